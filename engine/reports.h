// What a run tells its observer, and its counters: every report in the order of the sequencer's
// decisions, which is the order a run on one thread gives, whichever thread did the work behind
// it. Sequencer thread only.
#pragma once

#include "engine/playlist.h"
#include "engine/runobserver.h"

#include <deque>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zelvoni {

class Reports {
public:
    // With `tellFolders`, the folders the walk enters are told too (RunControl::tellFolders).
    Reports(RunObserver* observer, JobStats& stats, std::vector<ConversionIssue>& issues,
            bool tellFolders = false);
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    // A folder was read: counted at once.
    void scanned(std::size_t files);
    // The walk is through with `share` of the music folder (see RunProgress::share).
    void walked(double share);
    // The walk is over: the phase moves on to what is still to be done.
    void walkEnded();
    // The walk entered the folder at `path`: told in its place, when folders are told.
    void entered(const std::string& path);
    // A folder (or an entry whose type could not be read) was skipped.
    void folderNotRead(std::string path, std::string reason);
    // A folder was not scanned (RunObserver::folderExcluded).
    void folderExcluded(std::string path, Exclusion cause, std::string rule);
    // An earlier playlist is to be deleted: reported once its deletion was tried, if it went or
    // failed.
    void deletion(std::shared_ptr<Deletion> deletion);
    // The earlier playlists of a folder whose names no playlist took: reported once their
    // deletions were tried, as deletion.
    void settlement(std::shared_ptr<Settlement> settlement);
    // A playlist of the run: reported once done, written or not, with its conversion issues,
    // after the earlier playlists it replaces.
    void playlist(std::shared_ptr<Playlist> playlist);

    // Tells the observer everything done, up to the first report still waiting for its work.
    void flush();
    // After the writers have finished: what never happened (work a stop dropped) is left out,
    // everything else is told. True when something was left out.
    bool finish();

    // The progress counters, for the end of the run.
    RunProgress& progress() { return progress_; }
    void progressed();

private:
    struct NotRead {
        std::string path, reason;
    };
    struct Entered {
        std::string path;
    };
    struct Excluded {
        std::string path;
        Exclusion cause;
        std::string rule;
    };
    using Report = std::variant<NotRead, Entered, std::shared_ptr<Deletion>,
                                std::shared_ptr<Settlement>, std::shared_ptr<Playlist>, Excluded>;

    // Tells the report if its work is done; false when it is still waiting.
    bool tell(Report& report);
    void tellDeletion(const Deletion& deletion);
    // Moves the phase forward to `phase`; it never goes back.
    void advance(RunPhase phase);

    RunObserver* const observer_;
    const bool tellFolders_;
    JobStats& stats_;
    std::vector<ConversionIssue>& issues_;
    std::deque<Report> waiting_; // in the order of the decisions
    RunProgress progress_;
    RunPhase phase_ = RunPhase::Scanning;
    bool walkEnded_ = false;
};

} // namespace zelvoni
