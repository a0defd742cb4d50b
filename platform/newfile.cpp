#include "platform/newfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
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

} // namespace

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
        file.fd_.reset(::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.fd_) {
            file.tempName_ = std::move(name);
            return {};
        }
        if (errno != EEXIST)
            return lastSystemError();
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
