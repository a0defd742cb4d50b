// Stage C of a run, the writers: the system calls that change the disk (deleting earlier
// playlists; creating, filling and linking in the run's playlists), fanned out per destination
// folder. The work for one folder runs in the order it was given, so that what the Namer decided
// for it holds; different folders are written side by side. A dry run has writers that only
// look.
#pragma once

#include "engine/playlist.h"

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace zelvoni {

class Namer;

// Called by the sequencer thread only. Each record handed over belongs to the writers until
// they set its `done`; work that has not started when a stop is requested is dropped, and its
// record is never done.
class Writers {
public:
    virtual ~Writers() = default;

    // Deletes the earlier playlist, if what holds its name is still the file that was read.
    virtual void remove(std::shared_ptr<Deletion> deletion) = 0;
    // Deletes, as remove, the earlier playlists still waiting in the Namer for the folder of
    // `settlement`: no playlist handed over before took their names.
    virtual void settle(std::shared_ptr<Settlement> settlement) = 0;
    // Removes the hidden temporary files `names` in `folder` that writers which died left
    // there (those still held by a live writer stay). A dry run removes nothing.
    virtual void removeLeftovers(const Destination& folder, std::vector<std::string> names) = 0;
    // Content of a playlist still being formed (with subfolders included), to go to its file
    // now rather than wait in memory; the playlist is complete later (link).
    virtual void spill(std::shared_ptr<Playlist> playlist, std::string bytes) = 0;
    // The playlist is complete (or failed): its file gets the rest of its content, the Namer
    // names it unless it has its name (so a playlist that cannot be written takes no name), the
    // earlier playlist that held the name is deleted, and it is linked in under that name; a
    // name taken meanwhile, or held by an earlier playlist that could not be deleted, makes the
    // Namer number it further. The playlists of one folder are named in the order they were
    // handed over. When it cannot be written, the earlier playlist whose name it would have
    // taken stays.
    virtual void link(std::shared_ptr<Playlist> playlist) = 0;
    // The sequencer is about to wait for the readers: work it handed over but the writers
    // have not taken up yet goes to them now.
    virtual void handOver() {}
    // Returns once every piece of work handed over is done or dropped.
    virtual void finish() = 0;
};

// Writers that change the disk, with `threads` threads (0: everything on the caller's thread,
// inside the call that hands the work over), of which at most `creating` create and fill new
// files at the same time (0: all of them); deleting and linking in are not limited. `stop` is
// looked at before each piece of work.
//
// With `keepUnchanged`, a playlist whose content is exactly that of the earlier playlist whose
// name it takes leaves that one as it is: it is neither deleted nor linked in (Playlist::kept),
// and while its content so far is that of the earlier one held in memory, none of it is
// written at all.
std::unique_ptr<Writers> diskWriters(unsigned threads, std::stop_token stop, Namer& namer,
                                     bool keepUnchanged = false, unsigned creating = 0);

// Writes the complete playlist on the calling thread, as Writers::link does in a run that
// leaves no unchanged playlist alone: its file is filled, the Namer names it (so a playlist
// that cannot be written takes no name), the earlier playlist that holds the name is deleted,
// and it is linked in. Sets its `done`.
void writeNow(Playlist& playlist, Namer& namer);

// Writers that only decide: a deletion would go, a playlist would be written and named, unless
// its folder is one this process may not change (then the deletion would fail, and the playlist
// would not be written). With `keepUnchanged`, a playlist would be kept as the disk writers
// keep it.
std::unique_ptr<Writers> dryRunWriters(Namer& namer, bool keepUnchanged = false);

} // namespace zelvoni
