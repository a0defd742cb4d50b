#include "platform/newfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni::platform {

namespace {

// Unnamed files are linked in through their /proc entry; without /proc they cannot be.
bool procAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

// A hidden name for a temporary file, different for each call of the process.
std::string defaultHiddenName()
{
    static std::atomic<unsigned long long> counter{std::random_device{}()};
    char name[48];
    std::snprintf(name, sizeof name, ".zelvoni-%016llx.tmp", counter.fetch_add(0x9E3779B97F4A7C15ULL));
    return name;
}

// How often a fresh hidden name is tried before the folder is taken to refuse them.
constexpr int kHiddenNameAttempts = 100;

std::atomic<NewFileHook> hook{nullptr};

// Locks the file of a hidden name as in use. False only when another holder has the lock; a
// file system that cannot lock is no reason to fail (nothing there can tell a live file from an
// abandoned one, so nothing there is removed either).
bool lockInUse(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK;
    }
    return true;
}

// Whether `name` in the folder `dirFd` is the file open at `fd`.
bool names(int dirFd, const char* name, int fd)
{
    struct stat named {}, opened {};
    return ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

} // namespace

void setNewFileHook(NewFileHook newHook)
{
    hook.store(newHook);
}

bool isHiddenTemporaryName(std::string_view name)
{
    constexpr std::string_view prefix = ".zelvoni-", suffix = ".tmp";
    if (name.size() != prefix.size() + 16 + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    for (const char c : name.substr(prefix.size(), 16))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool removeAbandonedHiddenFile(int dirFd, const char* name)
{
    struct stat status {};
    if (::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Open for writing where possible: some network file systems lock exclusively only what is
    // open for writing.
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd fd(::openat(dirFd, name, O_WRONLY | flags));
    if (!fd)
        fd.reset(::openat(dirFd, name, O_RDONLY | flags));
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Locked by us now: its writer is gone. The name must still lead to the file locked.
    return names(dirFd, name, fd.get()) && ::unlinkat(dirFd, name, 0) == 0;
}

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::move(other.fd_)), dirFd_(other.dirFd_), tempName_(std::move(other.tempName_))
{
    other.tempName_.clear();
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    if (this != &other) {
        discard();
        fd_ = std::move(other.fd_);
        dirFd_ = other.dirFd_;
        tempName_ = std::move(other.tempName_);
        other.tempName_.clear();
    }
    return *this;
}

NewFile::~NewFile()
{
    discard();
}

boost::system::error_code NewFile::create(int dirFd, NewFile& file, Method method,
                                          const HiddenNames& hiddenNames)
{
    file.discard();
    file.dirFd_ = dirFd;
    if (const NewFileHook testHook = hook.load())
        if (const boost::system::error_code error = testHook(method))
            return error;
    if (method == Method::Unnamed && procAvailable()) {
        file.fd_.reset(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (file.fd_)
            return {};
        // Only a file system without unnamed files sends us to the hidden name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return lastSystemError();
    }
    for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
        std::string name = hiddenNames ? hiddenNames() : defaultHiddenName();
        UniqueFd fd(::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd) {
            if (errno != EEXIST)
                return lastSystemError();
            continue;
        }
        // Between its creation and the lock, a writer removing abandoned files may have taken it
        // for one: then it holds the lock, or the name is gone. Another name then.
        if (!lockInUse(fd.get()) || !names(dirFd, name.c_str(), fd.get()))
            continue;
        file.fd_ = std::move(fd);
        file.tempName_ = std::move(name);
        return {};
    }
    return boost::system::errc::make_error_code(boost::system::errc::file_exists);
}

boost::system::error_code NewFile::write(std::string_view bytes)
{
    return writeAll(fd_.get(), bytes);
}

boost::system::error_code NewFile::linkIn(const char* name)
{
    int linked;
    if (tempName_.empty()) {
        // Linking the descriptor itself needs a privilege (CAP_DAC_READ_SEARCH) that most
        // processes lack; without it the kernel answers ENOENT, and the /proc entry of the
        // descriptor does the same for everyone, at the price of a path lookup.
        static std::atomic<bool> directLinks{true};
        linked = -1;
        errno = ENOENT;
        if (directLinks.load(std::memory_order_relaxed))
            linked = ::linkat(fd_.get(), "", dirFd_, name, AT_EMPTY_PATH);
        if (linked != 0 && errno == ENOENT) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            linked = ::linkat(AT_FDCWD, self.c_str(), dirFd_, name, AT_SYMLINK_FOLLOW);
            if (linked == 0)
                directLinks.store(false, std::memory_order_relaxed);
        }
    } else {
        linked = ::linkat(dirFd_, tempName_.c_str(), dirFd_, name, 0);
        if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK))
            // No hard links here: a rename that refuses to replace does the same in one step.
            linked = ::renameat2(dirFd_, tempName_.c_str(), dirFd_, name, RENAME_NOREPLACE);
        else if (linked == 0)
            ::unlinkat(dirFd_, tempName_.c_str(), 0);
        if (linked == 0)
            tempName_.clear();
    }
    return linked == 0 ? boost::system::error_code() : lastSystemError();
}

boost::system::error_code NewFile::publish(const char* name)
{
    if (const boost::system::error_code error = linkIn(name)) {
        if (error != boost::system::errc::file_exists)
            discard();
        return error;
    }
    // A close that fails may mean data that never reached the disk (on network file systems):
    // the name is taken back then, so no reader finds an incomplete file.
    if (const boost::system::error_code closed = fd_.close()) {
        ::unlinkat(dirFd_, name, 0);
        return closed;
    }
    return {};
}

boost::system::error_code NewFile::giveHiddenName(const HiddenNames& hiddenNames)
{
    if (tempName_.empty() && !lockInUse(fd_.get()))
        return boost::system::errc::make_error_code(boost::system::errc::device_or_resource_busy);
    for (int attempt = 0; tempName_.empty(); ++attempt) {
        std::string hidden = hiddenNames ? hiddenNames() : defaultHiddenName();
        const boost::system::error_code error = linkIn(hidden.c_str());
        if (!error)
            tempName_ = std::move(hidden);
        else if (error != boost::system::errc::file_exists || attempt + 1 == kHiddenNameAttempts)
            return error;
    }
    return {};
}

boost::system::error_code NewFile::replace(const char* name)
{
    if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name) != 0)
        return lastSystemError();
    tempName_.clear();
    return {};
}

void NewFile::discard() noexcept
{
    if (!tempName_.empty()) {
        ::unlinkat(dirFd_, tempName_.c_str(), 0);
        tempName_.clear();
    }
    fd_.reset();
}

} // namespace zelvoni::platform
