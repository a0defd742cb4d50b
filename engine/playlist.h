// The records a run hands from stage to stage: a playlist on its way to the disk, an earlier
// playlist to delete, and the folder either of them is in.
//
// Who may touch what: the sequencer fills a record and then hands it to the writers, which own
// it from then on and set `done` (with release order) when they are through; from then on the
// sequencer (Reports) reads it again. A record is never touched by two threads at once.
#pragma once

#include "engine/contentmatch.h"
#include "engine/earliercontent.h"
#include "engine/jobsettings.h"
#include "platform/newfile.h"
#include "platform/pathtext.h"
#include "platform/uniquefd.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvoni {

// A folder by its identity: one key however the walk reached it (through links too). {0, 0}
// stands for the custom folder that a dry run would create, which has no identity yet.
struct FolderKey {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FolderKey&) const = default;
};

struct FolderKeyHash {
    std::size_t operator()(const FolderKey& key) const noexcept
    {
        return std::hash<std::uint64_t>()(key.inode * 0x9E3779B97F4A7C15ULL ^ key.device);
    }
};

// A folder that playlists are saved in, or earlier playlists deleted from.
struct Destination {
    std::string path;                       // as text, for reports
    std::shared_ptr<platform::UniqueFd> fd; // open on it; null for a custom folder not there yet
    FolderKey key;
};

// A playlist of an earlier run found in a folder: a regular file with a playlist extension
// that carries the generator marker. Or, with `unreadReason`, a regular file with a playlist
// extension that could not be read to look for the marker: it cannot be deleted, which is
// reported.
struct GeneratedPlaylist {
    std::string name;
    std::uint64_t device = 0; // of the file, to tell it from what may hold its name later
    std::uint64_t inode = 0;
    std::string unreadReason; // the system's reason, when it could not be read
    // For a run that leaves unchanged playlists alone, in a folder it saves playlists in: the
    // file's stamp when it was read, and its whole content then, if the run holds it.
    FileStamp stamp;
    std::shared_ptr<const EarlierContent> content;
};

struct Deletion;

// One playlist of the run.
struct Playlist {
    // Filled by the sequencer.
    std::string sub;    // the folder it lists, below the music folder as walked
    Destination dest;   // where it is saved
    std::string wanted; // its file name before numbering
    std::string name;   // its file name as the Namer decided it (a writer may renumber it)
    std::string bytes;  // content not yet handed to its file
    std::int64_t entries = 0;
    std::vector<ConversionIssue> issues;

    // Filled by the sequencer when it cannot be written at all, else by its writer.
    bool failed = false;
    std::string failedPath, reason;
    // Filled by its writer: the earlier playlist that holds its name held exactly its content,
    // and was left as it is (no playlist file was linked in).
    bool kept = false;

    // The earlier playlist that holds the name the Namer gave it, if any: deleted by its writer
    // once its content is on disk, right before it is linked in under that name, so that a
    // playlist that cannot be written costs no earlier one. Then among `replaced`, which are
    // reported before it (more than one when a deletion failed and it took the next name).
    std::shared_ptr<Deletion> replacing;
    std::vector<std::shared_ptr<Deletion>> replaced;

    platform::NewFile file; // writers only: its unnamed file, once it has one
    ContentMatch match;     // writers only, when unchanged playlists are left alone
    // A dry run's writers only: the first entries it would list (RunObserver::playlistBeginning).
    std::string beginning;
    std::atomic<bool> done{false};

    std::string path() const { return platform::joinPath(dest.path, name); }
    std::string wantedPath() const { return platform::joinPath(dest.path, wanted); }
    void fail(std::string path, std::string why)
    {
        if (failed)
            return;
        failed = true;
        failedPath = std::move(path);
        reason = std::move(why);
        std::string().swap(bytes);
        file.discard();
    }
};

// An earlier playlist the run deletes.
struct Deletion {
    Destination folder;
    GeneratedPlaylist playlist;
    // How it went, once tried: deleted; not deleted, for the system's reason (a warning); or
    // neither: it was gone already, or what holds its name now is another file.
    bool deleted = false;
    std::string notDeletedReason;
    std::atomic<bool> done{false}; // it was tried

    std::string path() const { return platform::joinPath(folder.path, playlist.name); }
};

// The earlier playlists of a folder that the run saves playlists in whose names no playlist of
// the run took: deleted once the run has named what it saves there.
struct Settlement {
    Destination folder;
    std::vector<std::shared_ptr<Deletion>> deletions; // filled by its writer, in decision order
    std::atomic<bool> done{false};
};

} // namespace zelvoni
