// What zelvoni-cli --watch watches between its runs: every folder a run walked (folder links
// followed), for the changes that can change what the next run does.
#pragma once

#include "platform/folderwatch.h"
#include "platform/uniquefd.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zelvoni {

// Which changes count: media files (by the runs' extensions) created, deleted, renamed, or
// written and closed; folders created, deleted or renamed, and links to folders made or
// removed. Nothing a run itself does counts: it only links in, and deletes, names with a
// playlist extension, which no media file has, and writes its files under the kernel's names
// of unnamed files ("#" and digits) or under hidden temporary names, never under a media name.
//
// The folders a run enters are watched from then on; a folder that appears is watched at
// once, with the folders below it. When the user's limit of inotify watches (or of inotify
// instances) does not leave room for all, nothing is watched, the user is told, and the runs
// come every `rescan` instead; each of them tries to watch everything again. So do they while
// nothing is left to watch (the music folder went away).
class CollectionWatcher {
public:
    // `exts`: the media extensions of the runs, each with its dot (an empty one matches names
    // without a dot), compared ignoring ASCII case.
    CollectionWatcher(std::vector<std::string> exts, std::chrono::milliseconds rescan);
    ~CollectionWatcher();
    CollectionWatcher(const CollectionWatcher&) = delete;
    CollectionWatcher& operator=(const CollectionWatcher&) = delete;

    // A run starts.
    void runStarting();
    // The run entered the folder at `path`: watched from now on. Called on the run's thread.
    void folderEntered(const std::string& path);
    // The run is over: what it no longer walked, and what did not appear while it went, is no
    // longer watched.
    void runFinished();

    // Something to tell the user: a text for standard error and what it is, for --json.
    struct Notice {
        std::string text;
        std::string kind;        // "watchLimit", "watchInstances", "watching"
        std::int64_t folders = 0; // the folders to watch
    };
    std::vector<Notice> takeNotices();

    // Counts as a change now: the next run comes once changes have rested.
    void markChanged();

    enum class Wake {
        Changed, // changes rested for `settle`
        Rescan,  // nothing is watched, and `rescan` passed since the last run
        Notice,  // there is something to tell (takeNotices); wait again afterwards
        Stopped, // the stop was requested
    };
    Wake wait(std::chrono::milliseconds settle, std::stop_token stop);

    // Whether folders are watched now, and how many.
    std::size_t watchedFolders();

private:
    struct Watched {
        std::vector<std::string> paths; // by which it was reached; the first names its entries
        std::uint64_t generation = 0;   // the last run that entered it, or during which it appeared
    };

    void readChanges();
    // Under the lock, from here on.
    bool open();
    void handle(const platform::FolderChange& change);
    // Watches the folder at `path`; false when nothing can be watched any more.
    bool watch(const std::string& path);
    // Watches a folder that appeared, and every folder below it.
    void watchNewTree(const std::string& path);
    // The folder at `path`, and what lies below it, is no longer reached by that path.
    void forget(const std::string& path);
    void limitReached();
    void tellLimit(std::int64_t folders);
    void unwatchAll();
    void changed();
    bool counts(const std::string& name) const;
    bool rescanning() const { return limited_ || !watch_.isOpen() || watched_.empty(); }

    const std::vector<std::string> exts_;
    const std::chrono::milliseconds rescan_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    platform::FolderWatch watch_;
    platform::UniqueFd quitRead_, quitWrite_; // ends the reading thread
    std::thread reader_;

    std::unordered_map<int, Watched> watched_;
    std::unordered_map<std::string, int> byPath_;
    std::uint64_t generation_ = 0;
    std::int64_t entered_ = 0; // folders the current run entered
    bool inRun_ = false;
    bool limited_ = false;     // the limit of watches left no room for every folder
    bool toldLimit_ = false;
    bool toldInstances_ = false;
    bool retrying_ = false;    // a run tries to watch everything again
    bool changed_ = false;
    std::chrono::steady_clock::time_point lastChange_, lastRun_;
    std::uint64_t events_ = 0; // counts everything wait() must look at
    std::vector<Notice> notices_;
};

} // namespace zelvoni
