#include "engine/sequencer.h"

#include "engine/playlistformat.h"
#include "platform/folderidentity.h"

#include <algorithm>

namespace zelvoni {

namespace {

// A playlist formed over many folders goes to its file in pieces of about this size, so that a
// playlist listing a whole library never sits in memory whole.
constexpr std::size_t kSpillSize = 64 * 1024;

void add(Playlist& playlist, EntryChunk chunk)
{
    if (playlist.bytes.empty())
        playlist.bytes = std::move(chunk.bytes); // a folder's own playlist: its one chunk
    else
        playlist.bytes.append(chunk.bytes);
    playlist.entries += chunk.entries;
    for (ConversionIssue& issue : chunk.issues)
        playlist.issues.push_back(std::move(issue));
}

} // namespace

Sequencer::Sequencer(const JobSettings& settings, const EntryFormer& former, Destination music,
                     CustomFolder* custom, Namer& namer, Writers& writers, Reports& reports)
    : settings_(settings), former_(former),
      individual_(settings.destType == static_cast<int>(DestinationType::IndividualFolders)),
      music_(std::move(music)), custom_(custom), namer_(namer), writers_(writers),
      reports_(reports)
{
}

bool Sequencer::enterFolder(WalkFolder& folder)
{
    if (folder.formed.abandoned)
        return false; // a stop came while its entries were formed
    reports_.entered(folder.path);
    reports_.scanned(folder.files.size());
    reports_.walked(folder.shareBefore);
    const FolderKey key{folder.device, folder.inode};
    Level& level = descent_.emplace_back();
    level.name = folder.name;
    level.sub = std::move(folder.formed.sub);
    level.wanted = std::move(folder.formed.wanted);
    level.folder = {folder.path, folder.handle, key};
    level.waits =
        individual_ && Namer::waitsForOwnPath(folder.throughLink, folder.alsoInsideMusicFolder,
                                              folder.ownPath, level.sub, settings_.naturalOrder);
    // The folders playlists are saved in: each folder itself, or the music folder.
    // Hidden files that died writers left there are noted from the same first listing.
    if (individual_) {
        if (namer_.listed(key, std::move(folder.playlistNames)))
            noteLeftovers(level.folder, std::move(folder.leftovers));
    } else if (folder.depth == 0 && settings_.destType == static_cast<int>(DestinationType::SourceFolder)) {
        if (namer_.listed(music_.key, std::move(folder.playlistNames)))
            noteLeftovers(music_, std::move(folder.leftovers));
    }

    // Only a folder's first visit counts: later ones may list what the run wrote there since.
    if (settings_.delPrev && cleaned_.tryEmplace(key).second && !folder.playlists.empty()) {
        if (state_ == State::Writing) {
            clean(level.folder, std::move(folder.playlists));
        } else if (state_ == State::Waiting) {
            FoundEarlier found{{}, folder.path, std::move(folder.playlists), {}};
            for (std::size_t i = 1; i < descent_.size(); ++i)
                found.names.push_back(descent_[i].name);
            queued_.push_back(std::move(found));
        }
    }

    if (!folder.files.empty() && startWriting()) {
        if (settings_.recurse) {
            addToDescent(folder.formed, folder.ownPlaylist != nullptr);
        }
        if (folder.ownPlaylist) {
            reports_.playlist(std::move(folder.ownPlaylist)); // its reader wrote it
        } else if (!settings_.recurse) {
            std::shared_ptr<Playlist> playlist = start(level, {});
            add(*playlist, std::move(folder.formed.chunks.front()));
            if (level.waits)
                namer_.hold(key, std::move(playlist));
            else
                publish(std::move(playlist));
        }
    }
    if (!settings_.recurse) {
        if (!folder.throughLink)
            release(key);
        if (individual_ && !level.waits)
            settle(key);
    }
    reports_.flush();
    return state_ != State::Busy;
}

void Sequencer::leaveFolder(WalkFolder& folder)
{
    Level& level = descent_.back();
    if (level.playlist) {
        if (level.waits)
            namer_.hold(level.folder.key, std::move(level.playlist));
        else
            publish(std::move(level.playlist));
    }
    if (settings_.recurse) {
        if (!folder.throughLink)
            release(level.folder.key);
        if (individual_ && !level.waits)
            settle(level.folder.key);
    }
    descent_.pop_back();
    reports_.walked(folder.shareAfter);
    reports_.flush();
}

void Sequencer::folderNotRead(const std::string& path, const std::string& reason)
{
    reports_.folderNotRead(path, reason);
}

void Sequencer::playlistWrittenAhead(std::shared_ptr<Playlist> playlist)
{
    // Its files were found too: one entry each.
    reports_.scanned(static_cast<std::size_t>(playlist->entries));
    reports_.playlist(std::move(playlist));
}

void Sequencer::folderExcluded(const std::string& path, Exclusion cause, const std::string& rule)
{
    reports_.folderExcluded(path, cause, rule);
}

bool Sequencer::finish(bool complete)
{
    for (std::shared_ptr<Playlist>& held : namer_.releaseAll())
        if (complete)
            publish(std::move(held));
    // Every playlist is named now: what no playlist took goes. After a stop, it stays.
    while (complete && !unsettled_.empty())
        settle(unsettled_.front().key);
    reports_.flush();
    reports_.walkEnded();
    writers_.finish();
    descent_.clear(); // playlists a stop left incomplete: never linked, now dropped
    return reports_.finish();
}

// Called before the first playlist: the point from which the run changes things. Makes sure the
// custom folder is ready, then deletes the earlier playlists found so far. False when nothing
// may be written (the custom folder is unusable, or another run took it meanwhile).
bool Sequencer::startWriting()
{
    if (state_ == State::Writing)
        return true;
    if (state_ != State::Waiting)
        return false;
    if (custom_) {
        switch (custom_->makeReady()) {
        case CustomFolder::Ready::Busy:
            state_ = State::Busy;
            return false;
        case CustomFolder::Ready::Unusable:
            state_ = State::CountingOnly;
            queued_.clear();
            return false;
        case CustomFolder::Ready::Yes:
            break;
        }
        customFolder_ = custom_->destination();
        std::vector<std::string> names, leftovers;
        custom_->list(playlistExtension(settings_.plFormat), names, leftovers);
        if (namer_.listed(customFolder_.key, std::move(names)))
            noteLeftovers(customFolder_, std::move(leftovers));
    }
    state_ = State::Writing;
    // Reached again by the same names, links followed as before.
    const auto cleanAgain = [this](const std::shared_ptr<platform::UniqueFd>& base,
                                   FoundEarlier& found, bool once) {
        const auto fd = reopenFolder(base, found.names);
        const auto identity = fd ? platform::folderIdentity(fd->get()) : std::nullopt;
        if (!identity)
            return;
        const FolderKey key{identity->device, identity->inode};
        if (!once || cleaned_.tryEmplace(key).second)
            clean({found.path, fd, key}, std::move(found.playlists));
    };
    for (FoundEarlier& found : queued_)
        cleanAgain(music_.fd, found, false);
    queued_.clear();
    // Those of the folders found so far whose walk is over: they had no files, and nothing
    // else this run writes takes their names but what the folders' own visits would have.
    if (individual_)
        for (std::size_t i = 0; i < unsettled_.size();) {
            const FolderKey key = unsettled_[i].key;
            if (std::any_of(descent_.begin(), descent_.end(),
                            [&key](const Level& level) { return level.folder.key == key; }))
                ++i;
            else
                settle(key);
        }
    if (custom_ && settings_.delPrev && custom_->fd())
        for (FoundEarlier found : custom_->earlier()) {
            if (!found.unreadReason.empty())
                reports_.folderNotRead(found.path, found.unreadReason);
            else
                cleanAgain(custom_->fd(), found, true);
        }
    return true;
}

// The folder's earlier playlists: where the run saves playlists, each waits for the playlist
// that takes its name (or for settle); elsewhere it goes now. One that could not be read is not
// deleted, which is reported.
void Sequencer::clean(const Destination& folder, std::vector<GeneratedPlaylist> playlists)
{
    bool waits = false;
    for (GeneratedPlaylist& earlier : playlists) {
        auto deletion = std::make_shared<Deletion>();
        deletion->folder = folder;
        deletion->playlist = std::move(earlier);
        if (!deletion->playlist.unreadReason.empty()) {
            deletion->notDeletedReason = deletion->playlist.unreadReason;
            deletion->folder.fd.reset();
            deletion->done.store(true, std::memory_order_relaxed);
            reports_.deletion(std::move(deletion));
        } else if (namer_.freed(folder.key, deletion)) {
            waits = true;
        } else {
            reports_.deletion(deletion);
            writers_.remove(std::move(deletion));
        }
    }
    if (waits && std::none_of(unsettled_.begin(), unsettled_.end(),
                              [&folder](const Destination& d) { return d.key == folder.key; }))
        unsettled_.push_back(folder);
}

void Sequencer::settle(const FolderKey& folder)
{
    const auto found = std::find_if(unsettled_.begin(), unsettled_.end(),
                                    [&folder](const Destination& d) { return d.key == folder; });
    if (found == unsettled_.end())
        return;
    auto settlement = std::make_shared<Settlement>();
    settlement->folder = std::move(*found);
    unsettled_.erase(found);
    reports_.settlement(settlement);
    writers_.settle(std::move(settlement));
}

void Sequencer::noteLeftovers(const Destination& folder, std::vector<std::string> names)
{
    if (!names.empty())
        leftovers_.try_emplace(folder.key, folder, std::move(names));
}

// A new playlist of the run for the folder of `level`, beginning with `bytes`.
std::shared_ptr<Playlist> Sequencer::start(const Level& level, std::string bytes)
{
    auto playlist = std::make_shared<Playlist>();
    playlist->sub = level.sub;
    switch (static_cast<DestinationType>(settings_.destType)) {
    case DestinationType::SourceFolder:
        playlist->dest = music_;
        break;
    case DestinationType::IndividualFolders:
        playlist->dest = level.folder;
        break;
    default:
        playlist->dest = customFolder_;
        break;
    }
    // The first playlist for a folder comes after the removal of what died writers left there.
    if (const auto left = leftovers_.find(playlist->dest.key);
        left != leftovers_.end() && !left->second.second.empty())
        writers_.removeLeftovers(left->second.first, std::exchange(left->second.second, {}));
    playlist->wanted = level.wanted;
    playlist->bytes = std::move(bytes);
    if (!Namer::nameable(playlist->wanted))
        playlist->fail(playlist->wantedPath(), "The playlist name would contain a path separator or NUL");
    return playlist;
}

// With subfolders included, the folder's files belong to the playlists of every folder on the
// descent path (but its own, when its reader wrote that: `ownWritten`). Those that had no files
// yet get theirs now, outermost first, which is the order of their folders in pre-order. In the
// source and the custom folder, where they all land in one folder, they are named then, so that
// a subfolder's playlist finishing first cannot take the name of one above it.
void Sequencer::addToDescent(FormedFolder& formed, bool ownWritten)
{
    const std::size_t levels = descent_.size() - (ownWritten ? 1 : 0);
    for (std::size_t i = 0; i < levels; ++i) {
        Level& level = descent_[i];
        if (!level.playlist) {
            level.playlist = start(level, former_.header());
            if (!individual_)
                namer_.decide(*level.playlist);
        }
        // With relative entries in the individual folders destination each playlist lists the
        // files relative to its own folder; elsewhere all of them alike, from one chunk.
        const bool last = i + 1 == levels;
        const bool perLevel = formed.chunks.size() > 1;
        EntryChunk& chunk = formed.chunks[perLevel ? i : 0];
        add(*level.playlist, perLevel || last ? std::move(chunk) : chunk);
        if (level.playlist->bytes.size() >= kSpillSize)
            writers_.spill(level.playlist, std::exchange(level.playlist->bytes, {}));
    }
}

// Hands the complete playlist to the writers, which name it (unless it has its name) when its
// content is on disk; it is reported once they are through with it.
void Sequencer::publish(std::shared_ptr<Playlist> playlist)
{
    reports_.playlist(playlist);
    writers_.link(std::move(playlist));
}

// The walk has reached `folder` by its own path, and its own playlist has its name: the
// playlists held back for it follow, in walk order.
void Sequencer::release(const FolderKey& folder)
{
    if (!namer_.holdsAny())
        return;
    for (std::shared_ptr<Playlist>& held : namer_.release(folder))
        publish(std::move(held));
}

} // namespace zelvoni
