#include "engine/writers.h"

#include "engine/namer.h"
#include "engine/orderedjobs.h"
#include "engine/playlistformat.h"

#include <algorithm>
#include <fcntl.h>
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

class DiskWriters final : public Writers {
public:
    DiskWriters(unsigned threads, std::stop_token stop, Namer& namer)
        : stop_(std::move(stop)), namer_(namer),
          jobs_(threads, std::max<std::size_t>(8, kMaxWaiting / std::max(threads, 1u)))
    {
    }

    bool mayDelete(int) override { return true; }

    void remove(std::shared_ptr<Deletion> deletion) override
    {
        const FolderKey key = deletion->folder.key;
        jobs_.submit(jobKey(key), [this, deletion = std::move(deletion)] {
            if (stopped())
                return;
            deletion->deleted = deleteEarlier(deletion->folder.fd->get(), deletion->playlist);
            deletion->folder.fd.reset();
            deletion->done.store(true, std::memory_order_release);
        });
    }

    void spill(std::shared_ptr<Playlist> playlist, std::string bytes) override
    {
        const FolderKey key = playlist->dest.key;
        jobs_.submit(jobKey(key), [this, playlist = std::move(playlist), bytes = std::move(bytes)] {
            if (stopped())
                return;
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
            if (!list.failed) {
                write(list, list.bytes);
                linkIn(list);
            }
            list.file.discard();
            std::string().swap(list.bytes);
            list.dest.fd.reset(); // its folder's descriptor may close now
            list.done.store(true, std::memory_order_release);
        });
    }

    void handOver() override { jobs_.handOverAll(); }
    void finish() override { jobs_.wait(); }

private:
    // The writers' one look at the stop request: work not started by then never is.
    bool stopped() const { return stop_.stop_requested(); }

    // Appends `bytes` to the playlist's file, which is created (unnamed) the first time. A
    // failure is kept in the playlist's outcome; `bytes` may be its own content, which the
    // sequencer no longer touches then, or a piece handed over apart.
    static void write(Playlist& playlist, std::string_view bytes)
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

    // Names the complete file, unless it has its name, and links it in under it, numbering
    // further while something outside the run takes the name first.
    void linkIn(Playlist& playlist)
    {
        if (playlist.failed)
            return;
        if (playlist.name.empty())
            namer_.decide(playlist);
        for (;;) {
            const boost::system::error_code error = playlist.file.publish(playlist.name.c_str());
            if (!error)
                return;
            if (error != boost::system::errc::file_exists) {
                playlist.fail(playlist.path(), error.message());
                return;
            }
            playlist.name = namer_.renamed(playlist);
        }
    }

    // The folder may have been read long before: what the name leads to now must be the
    // playlist that was read then, not anything that took its place since.
    static bool deleteEarlier(int dirFd, const GeneratedPlaylist& playlist)
    {
        struct stat info {};
        return ::fstatat(dirFd, playlist.name.c_str(), &info, 0) == 0 &&
               static_cast<std::uint64_t>(info.st_dev) == playlist.device &&
               static_cast<std::uint64_t>(info.st_ino) == playlist.inode &&
               ::unlinkat(dirFd, playlist.name.c_str(), 0) == 0;
    }

    const std::stop_token stop_;
    Namer& namer_;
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
    explicit DryRunWriters(Namer& namer) : namer_(namer) {}

    bool mayDelete(int dirFd) override { return !folderWritable(dirFd); }

    void remove(std::shared_ptr<Deletion> deletion) override
    {
        deletion->deleted = true;
        deletion->done.store(true, std::memory_order_release);
    }

    void spill(std::shared_ptr<Playlist> playlist, std::string bytes) override
    {
        if (playlist->beginning.empty())
            playlist->beginning = firstEntries(bytes);
    }

    void link(std::shared_ptr<Playlist> playlist) override
    {
        if (playlist->beginning.empty())
            playlist->beginning = firstEntries(playlist->bytes);
        // A custom folder that the run would create has no descriptor yet: it would be writable.
        if (!playlist->failed && playlist->dest.fd)
            if (const auto error = folderWritable(playlist->dest.fd->get()))
                playlist->fail(playlist->wantedPath(), error.message());
        if (!playlist->failed && playlist->name.empty())
            namer_.decide(*playlist);
        std::string().swap(playlist->bytes);
        playlist->done.store(true, std::memory_order_release);
    }

    void finish() override {}

private:
    Namer& namer_;
};

} // namespace

std::unique_ptr<Writers> diskWriters(unsigned threads, std::stop_token stop, Namer& namer)
{
    return std::make_unique<DiskWriters>(threads, std::move(stop), namer);
}

std::unique_ptr<Writers> dryRunWriters(Namer& namer)
{
    return std::make_unique<DryRunWriters>(namer);
}

} // namespace zelvoni
