#include "engine/ownplaylist.h"

#include "engine/namer.h"
#include "engine/writers.h"

#include <utility>

namespace zelvoni {

bool readersWriteOwnPlaylists(const JobSettings& settings, bool dryRun)
{
    return settings.destType == static_cast<int>(DestinationType::IndividualFolders) &&
           !settings.delPrev && !dryRun;
}

OwnPlaylists::OwnPlaylists(const JobSettings& settings, const EntryFormer& former, Namer& namer)
    : recurse_(settings.recurse), former_(former), namer_(namer)
{
}

std::shared_ptr<Playlist> OwnPlaylists::write(WalkFolder& folder, bool hasSubfolders) const
{
    FormedFolder& formed = folder.formed;
    if (folder.files.empty() || folder.throughLink || !folder.leftovers.empty() ||
        formed.chunks.empty() || !Namer::nameable(formed.wanted) || (recurse_ && hasSubfolders))
        return nullptr;
    const FolderKey key{folder.device, folder.inode};
    // The folder's first listing, unless a visit through a link came first (its playlist
    // waits for this one).
    namer_.listed(key, std::move(folder.playlistNames));
    auto playlist = std::make_shared<Playlist>();
    playlist->sub = formed.sub;
    playlist->dest = {folder.path, folder.handle, key};
    playlist->wanted = formed.wanted;
    // Without subfolders included, the folder's one chunk is its playlist, first lines and all.
    // With them, its own chunk is the last, or the one all playlists above it share: the
    // sequencer still adds it to theirs.
    EntryChunk& chunk = formed.chunks.back();
    playlist->entries = chunk.entries;
    if (!recurse_) {
        playlist->bytes = std::move(chunk.bytes);
        playlist->issues = std::move(chunk.issues);
    } else if (formed.chunks.size() > 1) {
        playlist->bytes = former_.header() + std::move(chunk.bytes);
        playlist->issues = std::move(chunk.issues);
    } else {
        playlist->bytes = former_.header() + chunk.bytes;
        playlist->issues = chunk.issues;
    }
    writeNow(*playlist, namer_);
    // Only the readers of its subfolders need the folder's descriptor now: it closes on a
    // reader's thread, not on the walk's, which every folder passes through.
    folder.handle.reset();
    folder.fd = -1;
    return playlist;
}

} // namespace zelvoni
