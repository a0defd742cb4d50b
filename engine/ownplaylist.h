// A folder's own playlist, written by the reader that read the folder: in a run where nothing
// but the folder itself decides that playlist, the reader that listed it also writes it, as one
// thread's work, instead of handing the content on to a writer.
#pragma once

#include "engine/entries.h"
#include "engine/jobsettings.h"
#include "engine/playlist.h"
#include "engine/readers.h"

#include <memory>

namespace zelvoni {

class Namer;

// Whether the readers of a run write folders' own playlists: each playlist goes into its own
// folder, and the run neither deletes earlier playlists (their names wait in walk order for the
// playlists that take them) nor only pretends (a dry run). With subfolders included, only the
// playlists of folders without subfolders are the folder's alone.
bool readersWriteOwnPlaylists(const JobSettings& settings, bool dryRun);

class OwnPlaylists {
public:
    // For a run whose readers write (readersWriteOwnPlaylists) with these settings, whose
    // entries `former` forms.
    OwnPlaylists(const JobSettings& settings, const EntryFormer& former, Namer& namer);

    // On the reader's thread, once the folder is formed: writes its playlist as the writers
    // would (writeNow), with the content and names the folder holds, and returns the record,
    // done; null when the playlist is left to the sequencer: the folder has no files, or
    // subfolders whose files its playlist lists too, was reached through a link (its playlist
    // may wait for its own path's, which takes the plain name), holds hidden files that died
    // writers left (removed before its first playlist), or its playlist's name cannot be given.
    std::shared_ptr<Playlist> write(WalkFolder& folder, bool hasSubfolders) const;

private:
    const bool recurse_;
    const EntryFormer& former_;
    Namer& namer_;
};

} // namespace zelvoni
