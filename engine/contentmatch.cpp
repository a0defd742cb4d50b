#include "engine/contentmatch.h"

#include "engine/playlist.h"
#include "platform/folderentry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelvoni {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Whether the status `info` is that of the earlier playlist that was read.
bool isThatFile(const struct stat& info, const GeneratedPlaylist& playlist)
{
    return static_cast<std::uint64_t>(info.st_dev) == playlist.device &&
           static_cast<std::uint64_t>(info.st_ino) == playlist.inode;
}

// The status of what the earlier playlist's name leads to now; false when it leads nowhere.
bool statusOfName(const Deletion& earlier, struct stat& info)
{
    return earlier.folder.fd &&
           ::fstatat(earlier.folder.fd->get(), earlier.playlist.name.c_str(), &info, 0) == 0;
}

// Opens the earlier playlist for reading, with its status in `info`; closed (false) when its
// name leads elsewhere now.
bool openEarlier(const Deletion& earlier, platform::UniqueFd& file, struct stat& info)
{
    if (!earlier.folder.fd)
        return false;
    file.reset(platform::openLeavingAccessTimeAt(earlier.folder.fd->get(),
                                                 earlier.playlist.name.c_str(),
                                                 O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
        isThatFile(info, earlier.playlist))
        return true;
    file.reset();
    return false;
}

std::vector<char>& chunkBuffer(int which)
{
    thread_local std::vector<char> buffers[2] = {std::vector<char>(kChunk), std::vector<char>(kChunk)};
    return buffers[which];
}

// Reads up to `room` bytes from `fd` (at `offset`, or where it is when negative) into `into`.
ssize_t readSome(int fd, char* into, std::size_t room, off_t offset = -1)
{
    for (;;) {
        const ssize_t n = offset < 0 ? ::read(fd, into, room) : ::pread(fd, into, room, offset);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Whether the next bytes read from `fd` are exactly `expected`.
bool readsAs(int fd, std::string_view expected)
{
    std::vector<char>& buffer = chunkBuffer(0);
    while (!expected.empty()) {
        const ssize_t n = readSome(fd, buffer.data(), std::min(buffer.size(), expected.size()));
        if (n <= 0 || std::memcmp(buffer.data(), expected.data(), static_cast<std::size_t>(n)) != 0)
            return false;
        expected.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Whether the next `length` bytes read from `fd` are the first `length` of `source`.
bool readsAsFileStart(int fd, int source, std::size_t length)
{
    std::vector<char>& expected = chunkBuffer(1);
    for (std::size_t at = 0; at < length;) {
        const ssize_t n = readSome(source, expected.data(), std::min(kChunk, length - at),
                                   static_cast<off_t>(at));
        if (n <= 0 || !readsAs(fd, {expected.data(), static_cast<std::size_t>(n)}))
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether `fd` is at its end.
bool atEnd(int fd)
{
    char byte;
    return readSome(fd, &byte, 1) == 0;
}

// Whether `bytes` are exactly `prefix` followed by `rest`.
bool equalsJoined(std::string_view bytes, std::string_view prefix, std::string_view rest)
{
    return bytes.size() == prefix.size() + rest.size() && bytes.starts_with(prefix) &&
           bytes.substr(prefix.size()) == rest;
}

// Whether the earlier playlist, opened as `file` with the status `info`, holds what `reads`
// finds (reading the file from its start), nothing more, and did not change while it was read.
template <class Reads>
bool fileHolds(platform::UniqueFd& file, struct stat& info, Reads reads)
{
    const FileStamp opened = fileStamp(info);
    return reads(file.get()) && atEnd(file.get()) && ::fstat(file.get(), &info) == 0 &&
           fileStamp(info) == opened;
}

} // namespace

bool holdsExactly(const Deletion& earlier, std::string_view prefix, std::string_view rest)
{
    const GeneratedPlaylist& playlist = earlier.playlist;
    struct stat info {};
    if (!statusOfName(earlier, info) || !isThatFile(info, playlist) ||
        static_cast<std::uint64_t>(info.st_size) != prefix.size() + rest.size())
        return false;
    // The content read with the marker is the file's while the file's stamp is unchanged.
    if (playlist.content && fileStamp(info) == playlist.stamp)
        return equalsJoined(playlist.content->bytes(), prefix, rest);
    platform::UniqueFd file;
    return openEarlier(earlier, file, info) && fileHolds(file, info, [&](int fd) {
               return readsAs(fd, prefix) && readsAs(fd, rest);
           });
}

void ContentMatch::start(std::shared_ptr<Deletion> earlier)
{
    against_ = std::move(earlier);
    matched_ = 0;
    state_ = State::Off;
    if (!against_)
        return;
    // The earlier content in memory serves as the store of what is deferred, whether or not
    // the file still holds it: that is asked at the end.
    if (against_->playlist.content) {
        reference_ = against_->playlist.content;
        state_ = State::InMemory;
        return;
    }
    struct stat info {};
    if (openEarlier(*against_, file_, info)) {
        opened_ = fileStamp(info);
        state_ = isSettled(opened_) ? State::OnDisk : State::Along;
    }
}

bool ContentMatch::feed(std::string_view bytes)
{
    if (differs_)
        return false;
    switch (state_) {
    case State::InMemory: {
        const std::string& reference = reference_->bytes();
        if (reference.size() - matched_ < bytes.size() ||
            reference.compare(matched_, bytes.size(), bytes) != 0) {
            differs_ = true;
            return false;
        }
        break;
    }
    case State::OnDisk:
    case State::Along:
        if (!readsAs(file_.get(), bytes)) {
            differs_ = true;
            return false;
        }
        break;
    default:
        return false;
    }
    matched_ += bytes.size();
    return true;
}

bool ContentMatch::fileUnchanged() const
{
    struct stat info {};
    return ::fstat(file_.get(), &info) == 0 && fileStamp(info) == opened_;
}

bool ContentMatch::writeDeferred(const std::function<bool(std::string_view)>& write)
{
    if (state_ == State::InMemory)
        return write(std::string_view(reference_->bytes()).substr(0, matched_));
    if (state_ != State::OnDisk)
        return true;
    // The file was compared while it kept its stamp: while it still has that stamp, its first
    // bytes are still those compared.
    if (!fileUnchanged())
        return false;
    std::vector<char>& buffer = chunkBuffer(1);
    for (std::size_t at = 0; at < matched_;) {
        const ssize_t n = readSome(file_.get(), buffer.data(), std::min(kChunk, matched_ - at),
                                   static_cast<off_t>(at));
        if (n <= 0)
            return false;
        if (!write({buffer.data(), static_cast<std::size_t>(n)}))
            return true; // the writer's own failure, which it keeps
        at += static_cast<std::size_t>(n);
    }
    return fileUnchanged();
}

bool ContentMatch::endsAsIn(const std::shared_ptr<Deletion>& earlier, std::string_view rest)
{
    if (differs_)
        return false;
    switch (state_) {
    case State::NotStarted:
        return holdsExactly(*earlier, {}, rest);
    case State::InMemory:
        if (earlier == against_) {
            // The reference is that playlist's content as read: while its file is unchanged,
            // it is what the file holds.
            struct stat info {};
            if (!statusOfName(*earlier, info) || !isThatFile(info, earlier->playlist))
                return false;
            if (fileStamp(info) == earlier->playlist.stamp)
                return equalsJoined(reference_->bytes(),
                                    std::string_view(reference_->bytes()).substr(0, matched_), rest);
        }
        return holdsExactly(*earlier, std::string_view(reference_->bytes()).substr(0, matched_),
                            rest);
    case State::OnDisk:
    case State::Along: {
        struct stat info {};
        if (earlier == against_) {
            // Read along so far: the rest, then its end, and the name must still lead to it.
            return readsAs(file_.get(), rest) && atEnd(file_.get()) && fileUnchanged() &&
                   statusOfName(*earlier, info) && isThatFile(info, earlier->playlist);
        }
        // Another earlier playlist than the one compared with: the content so far is the first
        // bytes of that one (deferred), or written already, and then cannot be compared.
        if (state_ == State::Along || !fileUnchanged() || !statusOfName(*earlier, info) ||
            !isThatFile(info, earlier->playlist) ||
            static_cast<std::uint64_t>(info.st_size) != matched_ + rest.size())
            return false;
        platform::UniqueFd other;
        return openEarlier(*earlier, other, info) && fileHolds(other, info, [&](int fd) {
                   return readsAsFileStart(fd, file_.get(), matched_) && readsAs(fd, rest);
               }) && fileUnchanged();
    }
    case State::Off:
        break;
    }
    return false;
}

void ContentMatch::stop()
{
    state_ = State::Off;
    differs_ = false;
    reference_.reset();
    against_.reset();
    file_.reset();
}

} // namespace zelvoni
