// Stage B of a run, the sequencer: it takes the folders from the walk in walk order and decides
// everything there is to decide, one folder after another: which playlists the run writes and
// what they list, their names (through the Namer), which earlier playlists go, and what the
// observer is told (through Reports). The writers (stage C) carry the decisions out.
//
// Sequencer thread only: every member is touched by the thread that runs the walk alone.
#pragma once

#include "engine/customfolder.h"
#include "engine/entries.h"
#include "engine/foldertable.h"
#include "engine/namer.h"
#include "engine/playlist.h"
#include "engine/readers.h"
#include "engine/reports.h"
#include "engine/writers.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelvoni {

class Sequencer final : public WalkVisitor {
public:
    // `music` is the music folder, `custom` the custom folder for a run that saves there (else
    // null). Nothing here outlives the run.
    Sequencer(const JobSettings& settings, const EntryFormer& former, Destination music,
              CustomFolder* custom, Namer& namer, Writers& writers, Reports& reports);

    bool enterFolder(WalkFolder& folder) override;
    void leaveFolder(WalkFolder& folder) override;
    void folderNotRead(const std::string& path, const std::string& reason) override;
    void folderExcluded(const std::string& path, Exclusion cause, const std::string& rule) override;
    void playlistWrittenAhead(std::shared_ptr<Playlist> playlist) override;

    // After the walk: the playlists still held back follow when the walk is `complete` and are
    // dropped otherwise; then the writers finish and what they did is reported. True when work
    // was dropped: a stop came before it was done.
    bool finish(bool complete);

    enum class State {
        Waiting,      // no file found yet: nothing is changed before one is
        Writing,      // playlists are written
        CountingOnly, // the custom folder cannot be used: files are only counted
        Busy,         // another run took the custom folder
    };
    State state() const { return state_; }

private:
    // One folder of the current descent path.
    struct Level {
        std::string name;
        std::string sub;
        std::string wanted;
        Destination folder; // the folder itself
        bool waits = false; // its playlist waits for the folder's own path (Namer)
        std::shared_ptr<Playlist> playlist; // with subfolders included: once it lists a file
    };

    bool startWriting();
    void clean(const Destination& folder, std::vector<GeneratedPlaylist> playlists);
    std::shared_ptr<Playlist> start(const Level& level, std::string bytes);
    void addToDescent(FormedFolder& formed, bool ownWritten);
    void publish(std::shared_ptr<Playlist> playlist);
    void release(const FolderKey& folder);
    // The run is through naming playlists in `folder`: its earlier playlists whose names no
    // playlist took go now.
    void settle(const FolderKey& folder);
    // Hidden temporary files that the folder's listing showed, of writers that died: removed
    // before the run's first playlist goes there.
    void noteLeftovers(const Destination& folder, std::vector<std::string> names);

    const JobSettings& settings_;
    const EntryFormer& former_;
    const bool individual_; // each folder's playlist in the folder itself
    const Destination music_;
    CustomFolder* const custom_;
    Destination customFolder_; // once it is ready
    Namer& namer_;
    Writers& writers_;
    Reports& reports_;

    State state_ = State::Waiting;
    std::vector<Level> descent_;
    std::vector<FoundEarlier> queued_; // earlier playlists found while Waiting
    // Folders whose earlier playlists were dealt with: each folder is cleaned once, from what
    // its first listing showed, before the run could write anything there.
    FolderTable<bool> cleaned_;
    // Folders with deletions waiting in the Namer for the playlists that take their names, in
    // the order they were cleaned.
    std::vector<Destination> unsettled_;
    // Hidden temporary files left in folders the run may save playlists in, by folder.
    std::unordered_map<FolderKey, std::pair<Destination, std::vector<std::string>>, FolderKeyHash>
        leftovers_;
};

} // namespace zelvoni
