// What a run that leaves unchanged playlists alone keeps of the earlier playlists it reads: their
// size and times, and, within a budget for the whole run, their bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct stat;

namespace zelvoni {

// A file's size and its modification and status-change times: while they are those seen when
// the file was read, what was read is what the file holds (a write changes the modification
// time, and a time set back by hand changes the status-change time).
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modified = 0; // nanoseconds since the epoch
    std::int64_t changed = 0;  // nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};

FileStamp fileStamp(const struct stat& info);

// Whether any later change of a file's content gives it another stamp: a change sets both its
// times to the time of the change, which can only be equal to both of them when they are that
// recent (a few seconds: more than the coarsest time stamps of common file systems). Only then
// does an unchanged stamp prove that the file holds what was read from it.
bool isSettled(const FileStamp& stamp);

// The bytes of earlier playlists a run may hold in memory at once, shared by its readers. Beyond
// it, an earlier playlist is read only up to its marker, and compared by reading its file again
// when a playlist of the run takes its name, so that a music folder holding the playlists of a
// whole library costs no more memory than this.
class ContentBudget {
public:
    explicit ContentBudget(std::size_t bytes) : left_(bytes) {}
    ContentBudget(const ContentBudget&) = delete;
    ContentBudget& operator=(const ContentBudget&) = delete;

    // Takes `bytes` of the budget; false, taking nothing, when fewer are left.
    bool take(std::size_t bytes);
    void giveBack(std::size_t bytes);

private:
    std::atomic<std::size_t> left_;
};

// The budget of one run: 64 MiB (for tests, what setContentBudgetForTests set).
std::shared_ptr<ContentBudget> runContentBudget();

// For tests: the budget of the runs that start from now on; 0 keeps no bytes, so that every
// comparison reads the file. Negative: the default again.
void setContentBudgetForTests(std::int64_t bytes);

// The whole content of an earlier playlist, read with its marker, counted against the budget as
// long as it lives.
class EarlierContent {
public:
    // `bytes` were read under `counted` bytes of `budget`, which are given back at the end.
    EarlierContent(std::string bytes, std::shared_ptr<ContentBudget> budget, std::size_t counted)
        : bytes_(std::move(bytes)), budget_(std::move(budget)), counted_(counted)
    {
    }
    ~EarlierContent()
    {
        if (budget_)
            budget_->giveBack(counted_);
    }
    EarlierContent(const EarlierContent&) = delete;
    EarlierContent& operator=(const EarlierContent&) = delete;

    const std::string& bytes() const { return bytes_; }

private:
    const std::string bytes_;
    const std::shared_ptr<ContentBudget> budget_;
    const std::size_t counted_;
};

} // namespace zelvoni
