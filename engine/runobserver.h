// What a front end can see of a run while it goes on, and how it can steer it: an observer told
// of every step, a stop request, and the dry run that decides everything and changes nothing.
#pragma once

#include "engine/jobsettings.h"

#include <cstdint>
#include <stop_token>
#include <string>

namespace zelvoni {

// The stage a run is in; it only goes forward. Earlier playlists are deleted and playlists
// written while the scan goes on, so the run is Scanning until the last folder is read, then
// Deleting while deletions it decided are still to be done, then Writing while playlists are.
enum class RunPhase {
    Scanning, // listing folders, reading tags
    Deleting, // removing the playlists of earlier runs
    Writing,  // writing playlists
};

// Why a folder was not scanned.
enum class Exclusion {
    Pattern,    // its name, or that of the folder a link to it leads to, matches a pattern
    MarkerFile, // it holds a file that keeps it out (".nomedia", ".zelvoni-ignore")
};

// The counters of a run so far, for a progress display.
struct RunProgress {
    std::int64_t foldersScanned = 0;   // folders listed so far
    std::int64_t filesFound = 0;       // matching media files found so far
    std::int64_t playlistsTotal = -1;  // playlists the run will write; -1 while not yet known
    std::int64_t playlistsWritten = 0; // playlists written or failed so far
    // The share of the run done, from 0 to 1, which only grows: the share of the music folder's
    // subfolders, weighed at the first two levels, that the scan is through with; 1 at the
    // end. -1 until the music folder has been listed.
    double share = -1;
};

// Told of every step of a run. Every call comes from one thread at a time (not necessarily the
// thread that started the run) and in the order of the run, so an implementation needs no lock
// of its own but must pass what it shows to its own thread if it has one. Paths are native text,
// as the file system spells them. Every member has an empty default, so an observer overrides
// only what it shows.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void phaseChanged(RunPhase /*phase*/) {}
    // The counters changed; called often, a front end throttles its display itself.
    virtual void progressed(const RunProgress& /*progress*/) {}
    // A playlist of an earlier run was deleted (in a dry run: would be deleted).
    virtual void playlistDeleted(const std::string& /*path*/) {}
    // A playlist of an earlier run (or a file with a playlist extension that could not be read
    // to tell) could not be deleted; `reason` is the system's explanation. It is kept, and a
    // new playlist takes another name.
    virtual void playlistNotDeleted(const std::string& /*path*/, const std::string& /*reason*/) {}
    // A playlist was written completely with `entries` entries (in a dry run: would be).
    // `folder` is the folder it lists, below the music folder as the walk reached it ("" for
    // the music folder itself, "Rock/Live" below it).
    virtual void playlistWritten(const std::string& /*path*/, const std::string& /*folder*/,
                                 std::int64_t /*entries*/) {}
    // An earlier playlist already held exactly what the run would write under its name, and was
    // left as it is, neither deleted nor written (in a dry run: would be), with unchanged
    // playlists left alone (JobSettings::keepUnchanged). `folder` and `entries` as for
    // playlistWritten.
    virtual void playlistKept(const std::string& /*path*/, const std::string& /*folder*/,
                              std::int64_t /*entries*/) {}
    // In a dry run, right after playlistWritten: the first entries the playlist would list, at
    // most five, each after its "#EXTINF:" line when it has one, as lines ending in CR LF in the
    // playlist's encoding (its code page, without the first lines every playlist has).
    virtual void playlistBeginning(const std::string& /*path*/, const std::string& /*lines*/) {}
    // A playlist could not be written; `reason` is the system's (or the run's own) explanation.
    virtual void playlistNotWritten(const std::string& /*path*/, const std::string& /*folder*/,
                                    const std::string& /*reason*/) {}
    // A folder below the music folder could not be listed and was skipped.
    virtual void folderNotRead(const std::string& /*path*/, const std::string& /*reason*/) {}
    // A folder below the music folder was not scanned, nor anything below it: `rule` is the
    // pattern that its name matches, or the name of the file that marks it. It counts neither
    // as scanned nor as not read.
    virtual void folderExcluded(const std::string& /*path*/, Exclusion /*cause*/,
                                const std::string& /*rule*/) {}
    // An entry did not convert exactly into the playlist's encoding (the same entry that is
    // appended to the run's issue list).
    virtual void conversionIssue(const ConversionIssue& /*entry*/) {}
    // The walk entered the folder at `path` (the music folder, a folder below it, or one reached
    // through a folder link, by the path it was reached at), before anything it did there is
    // told. Only when RunControl::tellFolders is set.
    virtual void folderEntered(const std::string& /*path*/) {}
};

// How a front end steers one run.
struct RunControl {
    // Told of every step; may be null.
    RunObserver* observer = nullptr;
    // A stop request ends the scan at once with nothing written or deleted; while playlists are
    // written it completes the one being written and stops. The run then returns
    // JobStatus::Stopped with the counters of what was done.
    std::stop_token stop;
    // Decide everything a real run would do at this moment and tell the observer, but create,
    // delete or write nothing (neither playlists nor the custom folder).
    bool dryRun = false;
    // Tell the observer of every folder the walk enters (RunObserver::folderEntered).
    bool tellFolders = false;
};

} // namespace zelvoni
