#include "platform/replacefile.h"

#include "platform/newfile.h"
#include "platform/uniquefd.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

namespace zelvoni::platform {
namespace {

namespace fs = boost::filesystem;
using boost::system::error_code;
namespace errc = boost::system::errc;

ReplaceStepHook stepHook = nullptr;

void reached(ReplaceStep step)
{
    if (stepHook)
        stepHook(step);
}

// As many links as the system itself follows before it reports a loop.
constexpr int maxLinksFollowed = 40;

// Moves `file` along its chain of symbolic links to the path the last one names, which may not
// exist.
error_code followLinks(fs::path& file)
{
    for (int followed = 0; followed < maxLinksFollowed; ++followed) {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0)
            return errno == ENOENT ? error_code() : lastSystemError();
        if (!S_ISLNK(status.st_mode))
            return {};
        std::string target(256, '\0');
        for (;;) {
            const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
            if (n < 0)
                return lastSystemError();
            if (static_cast<std::size_t>(n) < target.size()) {
                target.resize(static_cast<std::size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        const fs::path next(target);
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return errc::make_error_code(errc::too_many_symbolic_link_levels);
}

// Temporary files of earlier versions of this program were called ".NAME.tmp-" and eight random
// characters; today's have the hidden names of NewFile.
std::string oldTemporaryPrefix(const std::string& name)
{
    return "." + name + ".tmp-";
}
constexpr std::size_t oldRandomLength = 8;

// Removes the temporary files that processes which died left in the folder: the hidden names of
// new files, and the temporary names of earlier versions for `name`. A live writer holds a lock
// on its temporary file, so it is recognised and left alone.
void removeAbandonedTemporaries(int folder, const std::string& name)
{
    UniqueFd listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed)
        return;
    DirStream stream(::fdopendir(listed.get()));
    if (!stream)
        return;
    listed.release(); // the stream owns it now
    const std::string prefix = oldTemporaryPrefix(name);
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string_view found(entry->d_name);
        if (isHiddenTemporaryName(found) ||
            (found.starts_with(prefix) && found.size() == prefix.size() + oldRandomLength))
            removeAbandonedHiddenFile(folder, entry->d_name);
    }
}

error_code replaceRegular(const fs::path& file, const struct stat* old, std::string_view content)
{
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..")
        return errc::make_error_code(errc::is_a_directory);
    const fs::path folderPath = file.has_parent_path() ? file.parent_path() : fs::path(".");
    UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder)
        return lastSystemError();

    NewFile created;
    if (const error_code error = NewFile::create(folder.get(), created))
        return error;
    reached(ReplaceStep::TemporaryCreated);

    if (const error_code error = created.write(content))
        return error;
    reached(ReplaceStep::ContentWritten);
    if (old) {
        // Ownership first: changing it may clear the set-user-ID bits that fchmod then restores.
        mode_t mode = old->st_mode & 07777;
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(created.fd(), old->st_uid, old->st_gid) != 0) {
            // Only root may give a file away, and only to a group the user is in: the new file
            // stays the user's, which is no reason to fail. It then must not carry the old
            // file's set-user-ID and set-group-ID bits, which would now stand for this user.
            mode &= ~mode_t{S_ISUID | S_ISGID};
        }
        if (::fchmod(created.fd(), mode) != 0)
            return lastSystemError();
    }
    if (::fsync(created.fd()) != 0)
        return lastSystemError();
    reached(ReplaceStep::ContentSynced);

    if (!old) {
        // Nothing to replace: the new file is linked in under the name directly, so no moment
        // of it has a temporary name. A name taken meanwhile is met as taken.
        if (const error_code error = created.publish(name.c_str()))
            return error;
    } else {
        if (const error_code error = created.giveHiddenName({}))
            return error;
        reached(ReplaceStep::TemporaryNamed);
        if (const error_code error = created.replace(name.c_str()))
            return error;
    }
    reached(ReplaceStep::Renamed);

    // The rename lasts through a crash only once the folder is synced too. The file is replaced
    // by now, so a folder that cannot be synced is no reason to report a failure.
    (void)::fsync(folder.get());
    created.discard();
    removeAbandonedTemporaries(folder.get(), name);
    reached(ReplaceStep::Done);
    return {};
}

// Keeps SIGPIPE from ending the process while this thread writes into a pipe whose reader may
// go away: the write then fails with EPIPE, which is reported like any other error.
class SigpipeBlocker {
  public:
    SigpipeBlocker()
    {
        sigemptyset(&sigpipe_);
        sigaddset(&sigpipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        blocked_ = pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_) == 0;
    }
    ~SigpipeBlocker()
    {
        if (!blocked_)
            return;
        // A SIGPIPE raised by our own write is taken away before the old mask returns.
        if (!wasPending_) {
            const timespec now{0, 0};
            while (sigtimedwait(&sigpipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlocker(const SigpipeBlocker&) = delete;
    SigpipeBlocker& operator=(const SigpipeBlocker&) = delete;

  private:
    sigset_t sigpipe_{};
    sigset_t previous_{};
    bool wasPending_ = false;
    bool blocked_ = false;
};

error_code writeInPlace(const fs::path& file, std::string_view content)
{
    // Non-blocking open: a FIFO without a reader fails with ENXIO instead of waiting for one.
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return lastSystemError();
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return lastSystemError();
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) // it changed since it was looked at
        return errc::make_error_code(errc::device_or_resource_busy);
    // Blocking writes from here on, so that a slow reader still gets everything.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return lastSystemError();
    const SigpipeBlocker noSigpipe;
    if (const error_code error = writeAll(fd.get(), content))
        return error;
    return fd.close();
}

} // namespace

error_code replaceFile(const fs::path& requested, std::string_view content)
{
    fs::path file = requested;
    if (const error_code error = followLinks(file))
        return error;
    // A file that appears while a new one is written is looked at again, and replaced.
    for (int attempt = 0;; ++attempt) {
        struct stat status {};
        if (::stat(file.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return lastSystemError();
            const error_code error = replaceRegular(file, nullptr, content);
            if (error != errc::file_exists || attempt == 2)
                return error;
            continue;
        }
        if (S_ISDIR(status.st_mode))
            return errc::make_error_code(errc::is_a_directory);
        if (S_ISREG(status.st_mode))
            return replaceRegular(file, &status, content);
        return writeInPlace(file, content);
    }
}

void setReplaceStepHook(ReplaceStepHook hook)
{
    stepHook = hook;
}

} // namespace zelvoni::platform
