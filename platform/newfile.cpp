#include "platform/newfile.h"

#include "platform/folderentry.h"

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
std::string hiddenTempName()
{
    static std::atomic<unsigned long long> counter{std::random_device{}()};
    char name[48];
    std::snprintf(name, sizeof name, ".zelvoni-%016llx.tmp", counter.fetch_add(0x9E3779B97F4A7C15ULL));
    return name;
}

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

boost::system::error_code NewFile::create(int dirFd, NewFile& file, Method method)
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
    for (;;) {
        std::string name = hiddenTempName();
        file.fd_.reset(::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.fd_) {
            file.tempName_ = std::move(name);
            return {};
        }
        if (errno != EEXIST)
            return lastSystemError();
    }
}

boost::system::error_code NewFile::write(std::string_view bytes)
{
    return writeAll(fd_.get(), bytes);
}

boost::system::error_code NewFile::publish(const char* name)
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
    if (linked != 0) {
        const boost::system::error_code error = lastSystemError();
        if (error != boost::system::errc::file_exists)
            discard();
        return error;
    }
    // A close that fails may mean data that never reached the disk (on network file systems):
    // the name is taken back then, so no reader finds an incomplete playlist.
    if (const boost::system::error_code closed = fd_.close()) {
        ::unlinkat(dirFd_, name, 0);
        return closed;
    }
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

boost::system::error_code writeNewFile(const boost::filesystem::path& file,
                                       std::string_view content)
{
    const boost::filesystem::path parent = file.parent_path();
    UniqueFd folder;
    if (const auto error = openFolderAt(AT_FDCWD, parent.empty() ? "." : parent.c_str(), folder))
        return error;
    NewFile created;
    if (const auto error = NewFile::create(folder.get(), created))
        return error;
    if (const auto error = created.write(content))
        return error;
    return created.publish(file.filename().c_str());
}

} // namespace zelvoni::platform
