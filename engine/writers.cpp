#include "engine/writers.h"

#include "engine/namer.h"
#include "engine/orderedjobs.h"
#include "engine/playlistformat.h"
#include "platform/newfile.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni {

namespace {

// How many pieces of work may wait for the writers in all before the sequencer waits for room:
// each may hold a folder's descriptor, and a playlist's content.
constexpr std::size_t kMaxWaiting = 256;

OrderedJobs::Key jobKey(const FolderKey& folder)
{
    return {folder.device, folder.inode};
}

// Whether this process may create and remove names in the folder open at `dirFd`.
boost::system::error_code folderWritable(int dirFd)
{
    if (::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return platform::lastSystemError();
    return {};
}

// The earlier playlist whose name the playlist takes, or while it has none, would take now.
std::shared_ptr<Deletion> earlierOf(Playlist& playlist, Namer& namer)
{
    return playlist.name.empty() ? namer.candidate(playlist) : playlist.replacing;
}

// With unchanged playlists left alone: the next piece of a playlist's content, compared with
// the earlier playlist it is to replace. True when it is deferred: the earlier playlist holds
// it, and nothing is to be written. Otherwise the content deferred before it, if any, is to be
// written first (ContentMatch::writeDeferred), and then the piece.
bool deferSpilled(Playlist& playlist, Namer& namer, std::string_view bytes)
{
    ContentMatch& match = playlist.match;
    if (!match.started())
        match.start(earlierOf(playlist, namer));
    return match.feed(bytes) && match.deferring();
}

// With unchanged playlists left alone, at the end of a playlist: whether the earlier playlist
// whose name it takes holds exactly its content. Then the playlist takes that name (the Namer
// gives it the earlier one, which now stays) and is kept.
bool keepEarlier(Playlist& playlist, Namer& namer)
{
    const std::shared_ptr<Deletion> earlier = earlierOf(playlist, namer);
    if (!earlier || !playlist.match.endsAsIn(earlier, playlist.bytes))
        return false;
    if (playlist.name.empty()) {
        namer.decide(playlist);
        if (playlist.replacing != earlier)
            return false; // named otherwise meanwhile: written as usual
    }
    playlist.replacing.reset();
    playlist.kept = true;
    playlist.match.stop();
    return true;
}

// Deletes the earlier playlist and says how it went. The folder may have been read long
// before: what the name leads to now must be the playlist that was read then, not anything
// that took its place since (that is left alone, as is a name nothing holds any more).
void deleteEarlier(Deletion& deletion)
{
    const int dirFd = deletion.folder.fd->get();
    const GeneratedPlaylist& playlist = deletion.playlist;
    struct stat info {};
    if (::fstatat(dirFd, playlist.name.c_str(), &info, 0) != 0) {
        if (errno != ENOENT)
            deletion.notDeletedReason = platform::lastSystemError().message();
    } else if (static_cast<std::uint64_t>(info.st_dev) == playlist.device &&
               static_cast<std::uint64_t>(info.st_ino) == playlist.inode) {
        if (::unlinkat(dirFd, playlist.name.c_str(), 0) == 0)
            deletion.deleted = true;
        else if (errno != ENOENT)
            deletion.notDeletedReason = platform::lastSystemError().message();
    }
    deletion.folder.fd.reset();
    deletion.playlist.content.reset();
}

// Appends `bytes` to the playlist's file, which is created (unnamed) the first time. A
// failure is kept in the playlist's outcome; `bytes` may be its own content, which the
// sequencer no longer touches then, or a piece handed over apart.
void write(Playlist& playlist, std::string_view bytes)
{
    if (playlist.failed)
        return;
    boost::system::error_code error;
    if (!playlist.file)
        error = platform::NewFile::create(playlist.dest.fd->get(), playlist.file);
    if (!error && !bytes.empty())
        error = playlist.file.write(bytes);
    if (error) {
        playlist.failed = true;
        playlist.failedPath = playlist.wantedPath();
        playlist.reason = error.message();
        playlist.file.discard();
    }
}

// Writes what the comparison deferred, the content so far, and compares no more.
void writeDeferred(Playlist& playlist)
{
    if (playlist.match.deferring() && !playlist.match.writeDeferred([&](std::string_view piece) {
            write(playlist, piece);
            return !playlist.failed;
        }))
        playlist.fail(playlist.wantedPath(),
                      "The earlier playlist it replaces changed while the run compared them");
    playlist.match.stop();
}

// The playlist could not be written: the earlier playlist whose name it took, or would
// have taken, stays.
void forgo(Playlist& playlist, Namer& namer)
{
    if (playlist.name.empty())
        namer.forgo(playlist);
    playlist.replacing.reset();
}

// Names the complete file, unless it has its name, deletes the earlier playlist that holds
// the name, and links the file in under it, numbering further while something outside the
// run takes the name first or the earlier playlist cannot be deleted.
//
// With `compareAgain` (unchanged playlists left alone, and the whole content in
// `playlist.bytes`), the earlier playlist of a name it takes after the first is compared
// too: it stays, and the file written is dropped, when it holds exactly that content.
void linkIn(Playlist& playlist, Namer& namer, bool compareAgain)
{
    if (playlist.failed)
        return;
    if (playlist.name.empty())
        namer.decide(playlist);
    for (bool first = true;; first = false) {
        if (std::shared_ptr<Deletion> earlier = std::exchange(playlist.replacing, nullptr)) {
            if (!first && compareAgain && holdsExactly(*earlier, {}, playlist.bytes)) {
                playlist.file.discard();
                playlist.kept = true;
                return;
            }
            deleteEarlier(*earlier);
            const bool holdsName = !earlier->notDeletedReason.empty();
            playlist.replaced.push_back(std::move(earlier));
            if (holdsName) {
                playlist.name = namer.renamed(playlist);
                continue;
            }
        }
        const boost::system::error_code error = playlist.file.publish(playlist.name.c_str());
        if (!error)
            return;
        if (error != boost::system::errc::file_exists) {
            playlist.fail(playlist.path(), error.message());
            return;
        }
        playlist.name = namer.renamed(playlist);
    }
}

// The end of a playlist's work, written or not: a playlist that failed gives up what it would
// have taken, and the record is done.
void finishWith(Playlist& playlist, Namer& namer)
{
    if (playlist.failed)
        forgo(playlist, namer);
    playlist.file.discard();
    std::string().swap(playlist.bytes);
    playlist.dest.fd.reset(); // its folder's descriptor may close now
    playlist.done.store(true, std::memory_order_release);
}

// The writers' turns to create and fill new files: a count under a mutex. Not
// std::counting_semaphore: this C++ library's semaphore can miss a wake-up when many threads
// contend for it (GCC bug 98033), which left a run's writers asleep for good.
class CreatingTurns {
public:
    explicit CreatingTurns(unsigned turns) : free_(turns) {}

    void take()
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return free_ > 0; });
        --free_;
    }
    void giveBack()
    {
        {
            const std::lock_guard lock(mutex_);
            ++free_;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    unsigned free_; // under mutex_
};

// Holds one of the writers' turns to create and fill new files while it lives; with no turns
// (nothing is held back) it holds nothing, and costs nothing.
class CreatingTurn {
public:
    explicit CreatingTurn(std::optional<CreatingTurns>& turns) : turns_(turns ? &*turns : nullptr)
    {
        if (turns_)
            turns_->take();
    }
    ~CreatingTurn()
    {
        if (turns_)
            turns_->giveBack();
    }
    CreatingTurn(const CreatingTurn&) = delete;
    CreatingTurn& operator=(const CreatingTurn&) = delete;

private:
    CreatingTurns* const turns_;
};

class DiskWriters final : public Writers {
public:
    DiskWriters(unsigned threads, std::stop_token stop, Namer& namer, bool keepUnchanged,
                unsigned creating)
        : stop_(std::move(stop)), namer_(namer), keepUnchanged_(keepUnchanged),
          jobs_(threads, std::max<std::size_t>(8, kMaxWaiting / std::max(threads, 1u)))
    {
        if (creating > 0 && creating < threads)
            creating_.emplace(creating);
    }

    void remove(std::shared_ptr<Deletion> deletion) override
    {
        const FolderKey key = deletion->folder.key;
        jobs_.submit(jobKey(key), [this, deletion = std::move(deletion)] {
            if (stopped())
                return;
            deleteEarlier(*deletion);
            deletion->done.store(true, std::memory_order_release);
        });
    }

    void settle(std::shared_ptr<Settlement> settlement) override
    {
        const FolderKey key = settlement->folder.key;
        jobs_.submit(jobKey(key), [this, settlement = std::move(settlement)] {
            if (stopped())
                return;
            settlement->deletions = namer_.unclaimed(settlement->folder.key);
            for (const std::shared_ptr<Deletion>& deletion : settlement->deletions)
                deleteEarlier(*deletion);
            settlement->folder.fd.reset();
            settlement->done.store(true, std::memory_order_release);
        });
    }

    void removeLeftovers(const Destination& folder, std::vector<std::string> names) override
    {
        jobs_.submit(jobKey(folder.key), [this, fd = folder.fd, names = std::move(names)] {
            if (stopped())
                return;
            for (const std::string& name : names)
                platform::removeAbandonedHiddenFile(fd->get(), name.c_str());
        });
    }

    void spill(std::shared_ptr<Playlist> playlist, std::string bytes) override
    {
        const FolderKey key = playlist->dest.key;
        jobs_.submit(jobKey(key), [this, playlist = std::move(playlist), bytes = std::move(bytes)] {
            if (stopped())
                return;
            const CreatingTurn turn(creating_);
            if (keepUnchanged_ && !playlist->failed) {
                if (deferSpilled(*playlist, namer_, bytes))
                    return;
                if (playlist->match.deferring()) // it differs from here on
                    writeDeferred(*playlist);
            }
            write(*playlist, bytes);
        });
    }

    void link(std::shared_ptr<Playlist> playlist) override
    {
        const FolderKey key = playlist->dest.key;
        jobs_.submit(jobKey(key), [this, playlist = std::move(playlist)] {
            if (stopped())
                return;
            Playlist& list = *playlist;
            if (!list.failed && !(keepUnchanged_ && keepEarlier(list, namer_))) {
                // Whether the whole content is in hand: none of it went to its file before.
                const bool whole = !list.match.started();
                {
                    const CreatingTurn turn(creating_);
                    writeDeferred(list);
                    write(list, list.bytes);
                }
                linkIn(list, namer_, keepUnchanged_ && whole);
            }
            finishWith(list, namer_);
        });
    }

    void handOver() override { jobs_.handOverAll(); }
    void finish() override { jobs_.wait(); }

private:
    // The writers' one look at the stop request: work not started by then never is.
    bool stopped() const { return stop_.stop_requested(); }

    const std::stop_token stop_;
    Namer& namer_;
    const bool keepUnchanged_;
    // Turns of the writers to create and fill new files, when fewer may than there are writers.
    std::optional<CreatingTurns> creating_;
    OrderedJobs jobs_; // last: its threads end before the members they use
};

// How many entries a dry run keeps of each playlist, for a preview of what it would list.
constexpr int kEntriesShown = 5;

// The first entries of a playlist's content, each with the "#EXTINF:" line before it: the lines
// after the first ones that every playlist has, up to the kEntriesShown-th that is no comment.
std::string firstEntries(std::string_view bytes)
{
    for (const std::string_view first : {std::string_view("\xEF\xBB\xBF"), std::string_view("#EXTM3U\r\n")})
        if (bytes.starts_with(first))
            bytes.remove_prefix(first.size());
    if (bytes.starts_with(kGeneratorMarker) && bytes.substr(kGeneratorMarker.size()).starts_with("\r\n"))
        bytes.remove_prefix(kGeneratorMarker.size() + 2);
    std::size_t end = 0;
    for (int entries = 0; entries < kEntriesShown && end < bytes.size();) {
        const std::size_t lineEnd = bytes.find('\n', end);
        entries += bytes[end] != '#';
        end = lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1;
    }
    return std::string(bytes.substr(0, end));
}

class DryRunWriters final : public Writers {
public:
    DryRunWriters(Namer& namer, bool keepUnchanged) : namer_(namer), keepUnchanged_(keepUnchanged)
    {
    }

    void remove(std::shared_ptr<Deletion> deletion) override
    {
        wouldDelete(*deletion);
        deletion->done.store(true, std::memory_order_release);
    }

    void settle(std::shared_ptr<Settlement> settlement) override
    {
        settlement->deletions = namer_.unclaimed(settlement->folder.key);
        for (const std::shared_ptr<Deletion>& deletion : settlement->deletions)
            wouldDelete(*deletion);
        settlement->done.store(true, std::memory_order_release);
    }

    void removeLeftovers(const Destination&, std::vector<std::string>) override {}

    void spill(std::shared_ptr<Playlist> playlist, std::string bytes) override
    {
        if (playlist->beginning.empty())
            playlist->beginning = firstEntries(bytes);
        if (keepUnchanged_ && !playlist->failed)
            deferSpilled(*playlist, namer_, bytes); // once it differs, it is to be written
    }

    void link(std::shared_ptr<Playlist> playlist) override
    {
        if (playlist->beginning.empty())
            playlist->beginning = firstEntries(playlist->bytes);
        // A playlist kept changes nothing, so even a folder this process may not change keeps it.
        if (keepUnchanged_ && !playlist->failed && keepEarlier(*playlist, namer_)) {
            std::string().swap(playlist->bytes);
            playlist->done.store(true, std::memory_order_release);
            return;
        }
        playlist->match.stop();
        // A custom folder that the run would create has no descriptor yet: it would be writable.
        if (!playlist->failed && playlist->dest.fd)
            if (const auto error = folderWritable(playlist->dest.fd->get()))
                playlist->fail(playlist->wantedPath(), error.message());
        if (!playlist->failed && playlist->name.empty())
            namer_.decide(*playlist);
        if (playlist->failed && playlist->name.empty())
            namer_.forgo(*playlist);
        if (std::shared_ptr<Deletion> earlier = std::exchange(playlist->replacing, nullptr);
            earlier && !playlist->failed) {
            wouldDelete(*earlier);
            playlist->replaced.push_back(std::move(earlier));
        }
        std::string().swap(playlist->bytes);
        playlist->done.store(true, std::memory_order_release);
    }

    void finish() override {}

private:
    // The deletion would go, unless the process may not change the folder.
    static void wouldDelete(Deletion& deletion)
    {
        if (const auto error = folderWritable(deletion.folder.fd->get()))
            deletion.notDeletedReason = error.message();
        else
            deletion.deleted = true;
        deletion.folder.fd.reset();
        deletion.playlist.content.reset();
    }

    Namer& namer_;
    const bool keepUnchanged_;
};

} // namespace

void writeNow(Playlist& playlist, Namer& namer)
{
    if (!playlist.failed) {
        write(playlist, playlist.bytes);
        linkIn(playlist, namer, false);
    }
    finishWith(playlist, namer);
}

std::unique_ptr<Writers> diskWriters(unsigned threads, std::stop_token stop, Namer& namer,
                                     bool keepUnchanged, unsigned creating)
{
    return std::make_unique<DiskWriters>(threads, std::move(stop), namer, keepUnchanged, creating);
}

std::unique_ptr<Writers> dryRunWriters(Namer& namer, bool keepUnchanged)
{
    return std::make_unique<DryRunWriters>(namer, keepUnchanged);
}

} // namespace zelvoni
