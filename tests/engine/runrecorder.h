// What a whole run did, in a form two runs can be compared by: every call the observer heard as
// one line, and every file, folder and link of a tree.
#pragma once

#include "engine/job.h"
#include "engine/runobserver.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace zelvoni::test {

// Every call as one line, paths shown below `root`. Progress calls are kept apart: how far the
// threads are when a count or a phase is sent is theirs to choose.
class Recorder : public RunObserver {
public:
    explicit Recorder(std::string root) : root_(std::move(root)) {}
    void phaseChanged(RunPhase phase) override
    {
        static const char* names[] = {"scanning", "deleting", "writing"};
        calls.push_back(std::string("phase ") + names[static_cast<int>(phase)]);
    }
    void progressed(const RunProgress& progress) override
    {
        last = progress;
        if (shares.empty() || shares.back() != progress.share)
            shares.push_back(progress.share);
    }
    void playlistDeleted(const std::string& path) override { calls.push_back("deleted " + shown(path)); }
    void playlistNotDeleted(const std::string& path, const std::string& reason) override
    {
        calls.push_back("not deleted " + shown(path) + ": " + reason);
    }
    void playlistWritten(const std::string& path, const std::string& folder,
                         std::int64_t entries) override
    {
        calls.push_back("wrote " + shown(path) + " " + std::to_string(entries) + " [" + folder + "]");
    }
    void playlistKept(const std::string& path, const std::string& folder,
                      std::int64_t entries) override
    {
        calls.push_back("kept " + shown(path) + " " + std::to_string(entries) + " [" + folder + "]");
    }
    void playlistNotWritten(const std::string& path, const std::string& folder,
                            const std::string& reason) override
    {
        calls.push_back("not written " + shown(path) + " [" + folder + "]: " + reason);
    }
    void folderNotRead(const std::string& path, const std::string& reason) override
    {
        calls.push_back("not read " + shown(path) + ": " + reason);
    }
    void folderExcluded(const std::string& path, Exclusion cause, const std::string& rule) override
    {
        calls.push_back("excluded " + shown(path) +
                        (cause == Exclusion::Pattern ? " by " : " marked by ") + rule);
    }
    void conversionIssue(const ConversionIssue& entry) override { calls.push_back("issue " + entry); }

    // The actions alone, without phases.
    std::vector<std::string> actions() const
    {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            if (call.rfind("phase ", 0) != 0)
                result.push_back(call);
        return result;
    }

    // The phases heard, in order.
    std::vector<std::string> phases() const
    {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            if (call.rfind("phase ", 0) == 0)
                result.push_back(call);
        return result;
    }

    std::vector<std::string> calls;
    RunProgress last;
    std::vector<double> shares; // each share of the run done as it changed

private:
    std::string shown(const std::string& path) const
    {
        return path.rfind(root_, 0) == 0 ? path.substr(root_.size() + 1) : path;
    }
    std::string root_;
};

// Every entry below `folder` by its path: a file's content, a link's target, or "folder".
inline std::map<std::string, std::string> snapshot(const boost::filesystem::path& folder)
{
    namespace fs = boost::filesystem;
    std::map<std::string, std::string> entries;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        const fs::file_status status = it->symlink_status();
        entries[it->path().string()] = fs::is_symlink(status)       ? "link to " + fs::read_symlink(it->path()).string()
                                       : fs::is_regular_file(status) ? readFile(it->path())
                                                                     : "folder";
    }
    return entries;
}

// What a Recorder hears of runs of `settings` one after the other, each a dry run or not as
// `dryRuns` says: each run's actions, a line each, and then its summary. Paths are shown below
// `root`.
inline std::string heardOfRuns(const JobSettings& settings, const std::string& root,
                               std::initializer_list<bool> dryRuns)
{
    std::string heard;
    for (const bool dryRun : dryRuns) {
        Recorder recorder(root);
        JobStats stats;
        std::vector<ConversionIssue> issues;
        runJob(settings, stats, issues, RunControl{&recorder, {}, dryRun});
        for (const std::string& action : recorder.actions())
            heard += action + "\n";
        heard += summaryText(stats) + "\n";
    }
    return heard;
}

} // namespace zelvoni::test
