/*
 * Turns inotify's raw event records into FolderChange values. open() creates the instance and has
 * to come before add(), whose watch id is what later ties a change to its folder. read() empties
 * the system's queue into the caller's vector, one change for each record of a known kind, and
 * folderWatchLimit stands apart as a plain look at a system setting.
 */
#include "platform/folderwatch.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace zelvoni::platform {

namespace {

// The changes that can change what a run does: entries made, removed, renamed, and files
// written; and the folder's own end.
constexpr std::uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

boost::system::error_code FolderWatch::open()
{
    // Non-blocking, so that read() can go on until EAGAIN tells it that the queue is empty.
    fd_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    return fd_ ? boost::system::error_code() : lastSystemError();
}

boost::system::error_code FolderWatch::add(const std::string& path, int& watch)
{
    // IN_ONLYDIR in kWatched makes a path that is not a folder fail with ENOTDIR. Adding a folder
    // again sets the same mask, so its first watch loses nothing.
    watch = ::inotify_add_watch(fd_.get(), path.c_str(), kWatched);
    return watch >= 0 ? boost::system::error_code() : lastSystemError();
}

void FolderWatch::remove(int watch)
{
    ::inotify_rm_watch(fd_.get(), watch);
}

bool FolderWatch::read(std::vector<FolderChange>& changes)
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN;
        if (n == 0)
            return false;
        for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            // Records vary in length: the 16-byte header of an event with len 16 moves `at` by 32.
            // Moving on before the kind is chosen lets the `continue` below skip a record without
            // reading it again.
            at += sizeof event + event.len;
            FolderChange change;
            change.watch = event.wd;
            change.isFolder = (event.mask & IN_ISDIR) != 0;
            // len counts the NULs that pad the name, so the name ends at the first of them.
            if (event.len > 0)
                change.name.assign(name, ::strnlen(name, event.len));
            // The kind is chosen by single bits because IN_ISDIR can be set beside them. A moved
            // folder keeps its watch, so FolderGone after a move brings no Unwatched until that
            // watch ends.
            if (event.mask & IN_Q_OVERFLOW)
                change.kind = FolderChange::Kind::Overflow;
            else if (event.mask & IN_IGNORED)
                change.kind = FolderChange::Kind::Unwatched;
            else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                change.kind = FolderChange::Kind::FolderGone;
            else if (event.mask & IN_CREATE)
                change.kind = FolderChange::Kind::Created;
            else if (event.mask & IN_DELETE)
                change.kind = FolderChange::Kind::Deleted;
            else if (event.mask & IN_MOVED_TO)
                change.kind = FolderChange::Kind::MovedIn;
            else if (event.mask & IN_MOVED_FROM)
                change.kind = FolderChange::Kind::MovedOut;
            else if (event.mask & IN_CLOSE_WRITE)
                change.kind = FolderChange::Kind::Written;
            else
                continue;
            changes.push_back(std::move(change));
        }
    }
}

std::optional<std::int64_t> folderWatchLimit()
{
    std::ifstream file("/proc/sys/fs/inotify/max_user_watches");
    std::int64_t limit = 0;
    // The extraction fails for a file that did not open as well as for text that is no number.
    if (file >> limit)
        return limit;
    return std::nullopt;
}

} // namespace zelvoni::platform
