#include "ordering/tags.h"

#include "platform/threadname.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tiostream.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni {

namespace {

// A media file as TagLib reads it: opened read-only, its length taken once, read with pread at a
// position kept here. TagLib's own file stream opens a file for writing where it may (it can
// save tags), so closing it tells every watcher of the folder that the file was written, and
// moves its stdio position with a system call at every seek: ten per file for an MP3's tag.
// Small reads come from a window of the file read at once, as they lie close together (an MP3:
// the tag's header, the first frame's header, the last bytes, which hold the older tags).
class ReadOnlyFile final : public TagLib::IOStream {
  public:
    explicit ReadOnlyFile(const char* path) : path_(path), fd_(::open(path, O_RDONLY | O_CLOEXEC))
    {
        struct stat info {};
        if (fd_ >= 0 && ::fstat(fd_, &info) == 0)
            length_ = static_cast<long>(info.st_size);
    }
    ~ReadOnlyFile() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    TagLib::FileName name() const override { return path_; }
    TagLib::ByteVector readBlock(unsigned long length) override
    {
        if (fd_ < 0 || position_ >= length_ || length == 0)
            return {};
        const auto wanted =
            std::min<std::size_t>(length, static_cast<std::size_t>(length_ - position_));
        TagLib::ByteVector block(static_cast<unsigned int>(wanted), '\0');
        std::size_t got = 0;
        if (wanted > kWindow) {
            got = readAt(block.data(), wanted, position_);
        } else {
            const bool inWindow =
                position_ >= windowStart_ && position_ + static_cast<long>(wanted) <=
                                                 windowStart_ + static_cast<long>(window_.size());
            if (!inWindow) {
                // Reads at the end go backwards from it: the window then ends there.
                windowStart_ =
                    std::max(0L, std::min(position_, length_ - static_cast<long>(kWindow)));
                window_.resize(std::min<std::size_t>(
                    kWindow, static_cast<std::size_t>(length_ - windowStart_)));
                window_.resize(readAt(window_.data(), window_.size(), windowStart_));
            }
            const auto from = static_cast<std::size_t>(position_ - windowStart_);
            got = from < window_.size() ? std::min(wanted, window_.size() - from) : 0;
            std::copy_n(window_.data() + from, got, block.data());
        }
        block.resize(static_cast<unsigned int>(got));
        position_ += static_cast<long>(got);
        return block;
    }
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return fd_ >= 0; }
    void seek(long offset, Position from) override
    {
        const long base = from == Beginning ? 0 : from == Current ? position_ : length_;
        if (base + offset >= 0) // as a stdio stream refuses a position before the start
            position_ = base + offset;
    }
    long tell() const override { return position_; }
    long length() override { return length_; }
    void truncate(long) override {}

  private:
    static constexpr std::size_t kWindow = 4096;

    // Up to `size` bytes at `at` into `into`; fewer where the file ends or cannot be read.
    std::size_t readAt(char* into, std::size_t size, long at) const
    {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::pread(fd_, into + got, size - got,
                                      static_cast<off_t>(at) + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    const char* path_;
    int fd_;
    long length_ = 0;
    long position_ = 0;
    std::vector<char> window_; // the bytes from windowStart_ on
    long windowStart_ = 0;
};

} // namespace

TagInfo readTagInfo(const boost::filesystem::path& file, TagRead what, TagTexts texts)
{
    try {
        // The file is opened by its name's bytes, so any name the scan listed opens.
        // The audio properties cost a parse of the stream and change nothing in the tag, so
        // they are read only for the duration. At the Average accuracy, TagLib's own default:
        // for MP3, FLAC and Ogg Vorbis, Fast costs the same and gives the same lengths.
        const bool properties = what == TagRead::WithDuration;
        ReadOnlyFile stream(file.c_str());
        const TagLib::FileRef ref(&stream, properties, TagLib::AudioProperties::Average);
        if (ref.isNull())
            return {};
        TagInfo info;
        if (const TagLib::Tag* tag = ref.tag()) {
            if (has(texts, TagTexts::Title))
                info.title = tag->title().to8Bit(true);
            if (has(texts, TagTexts::Artist))
                info.artist = tag->artist().to8Bit(true);
            if (has(texts, TagTexts::Album))
                info.album = tag->album().to8Bit(true);
            if (has(texts, TagTexts::Comment))
                info.comment = tag->comment().to8Bit(true);
            if (has(texts, TagTexts::Genre))
                info.genre = tag->genre().to8Bit(true);
            info.year = tag->year();
            info.track = tag->track();
        }
        // TagLib gives a length of 0 when it cannot tell one: that is unknown, -1. A file
        // shorter than a second that TagLib measured lasts 0 seconds.
        const TagLib::AudioProperties* audio = properties ? ref.audioProperties() : nullptr;
        if (audio && audio->lengthInMilliseconds() > 0)
            info.duration = audio->lengthInMilliseconds() / 1000;
        return info;
    } catch (...) {
        // A file TagLib cannot handle for any reason is taken as untagged, of unknown length.
        return {};
    }
}

TagInfo readTagInfo(const boost::filesystem::path& file)
{
    return readTagInfo(file, TagRead::TagOnly);
}

std::vector<TagInfo> readFolderTags(const boost::filesystem::path& folder,
                                    const std::vector<std::string>& names, const TagReader& reader,
                                    unsigned threads)
{
    std::vector<TagInfo> tags(names.size());
    std::vector<std::exception_ptr> errors; // made only when a read throws
    std::mutex errorsLock;
    // Each worker takes the next file that none has taken, so a slow file holds up one only.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        boost::filesystem::path file;
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < names.size();) {
            try {
                file = folder;
                file /= names[i];
                tags[i] = reader(file);
            } catch (...) {
                const std::lock_guard lock(errorsLock);
                errors.resize(names.size());
                errors[i] = std::current_exception();
            }
        }
    };
    {
        // This thread works too, so it starts one thread fewer than asked, and none that
        // would find no file left.
        const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), names.size());
        std::vector<std::jthread> workers;
        if (wanted > 1)
            workers.reserve(wanted - 1);
        try {
            while (workers.size() + 1 < wanted)
                workers.emplace_back([&work] {
                    platform::nameThisThread("zelvoni-tags");
                    work();
                });
        } catch (const std::system_error&) {
            // No more threads to be had: those running and this one read every file anyway.
        }
        work();
    } // the workers end here
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    return tags;
}

} // namespace zelvoni
