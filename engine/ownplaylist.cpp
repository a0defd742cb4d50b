#include "engine/ownplaylist.h"

#include "engine/namer.h"
#include "engine/writers.h"

#include <utility>

namespace zelvoni {

bool readersWriteOwnPlaylists(const JobSettings& settings, bool dryRun)
{
    return settings.destType == static_cast<int>(DestinationType::IndividualFolders) &&
           !settings.recurse && !settings.delPrev && !dryRun;
}

std::shared_ptr<Playlist> writeOwnPlaylist(WalkFolder& folder, Namer& namer)
{
    FormedFolder& formed = folder.formed;
    if (folder.files.empty() || folder.throughLink || !folder.leftovers.empty() ||
        formed.chunks.size() != 1 || !Namer::nameable(formed.wanted))
        return nullptr;
    const FolderKey key{folder.device, folder.inode};
    // The folder's first listing, unless a visit through a link came first (its playlist
    // waits for this one).
    namer.listed(key, std::move(folder.playlistNames));
    auto playlist = std::make_shared<Playlist>();
    playlist->sub = formed.sub;
    playlist->dest = {folder.path, folder.handle, key};
    playlist->wanted = formed.wanted;
    EntryChunk& chunk = formed.chunks.front();
    playlist->bytes = std::move(chunk.bytes);
    playlist->entries = chunk.entries;
    playlist->issues = std::move(chunk.issues);
    writeNow(*playlist, namer);
    // Only the readers of its subfolders need the folder's descriptor now: it closes on a
    // reader's thread, not on the walk's, which every folder passes through.
    folder.handle.reset();
    folder.fd = -1;
    return playlist;
}

} // namespace zelvoni
