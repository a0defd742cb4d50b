#include "engine/earliercontent.h"

#include <sys/stat.h>
#include <time.h>

namespace zelvoni {

namespace {

constexpr std::int64_t kDefaultBudget = 64 * 1024 * 1024;

// FAT file systems (the memory cards of portable players) keep modification times in steps of
// two seconds; a change within the step of the last one would keep the stamp.
constexpr std::int64_t kSettledAfter = 3'000'000'000;

std::atomic<std::int64_t> budgetForTests{-1};

std::int64_t nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileStamp fileStamp(const struct stat& info)
{
    return {static_cast<std::int64_t>(info.st_size), nanoseconds(info.st_mtim),
            nanoseconds(info.st_ctim)};
}

bool isSettled(const FileStamp& stamp)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t settledBefore = nanoseconds(now) - kSettledAfter;
    return stamp.modified < settledBefore || stamp.changed < settledBefore;
}

bool ContentBudget::take(std::size_t bytes)
{
    std::size_t left = left_.load(std::memory_order_relaxed);
    do {
        if (left < bytes)
            return false;
    } while (!left_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
    return true;
}

void ContentBudget::giveBack(std::size_t bytes)
{
    left_.fetch_add(bytes, std::memory_order_relaxed);
}

std::shared_ptr<ContentBudget> runContentBudget()
{
    const std::int64_t forTests = budgetForTests.load();
    return std::make_shared<ContentBudget>(
        static_cast<std::size_t>(forTests >= 0 ? forTests : kDefaultBudget));
}

void setContentBudgetForTests(std::int64_t bytes)
{
    budgetForTests.store(bytes);
}

} // namespace zelvoni
