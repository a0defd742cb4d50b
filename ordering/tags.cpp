#include "ordering/tags.h"

#include "platform/threadname.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace zelvoni {

TagInfo readTagInfo(const boost::filesystem::path& file, TagRead what, TagTexts texts)
{
    try {
        // TagLib's file names are the native bytes here, so any name the scan listed opens.
        // The audio properties cost a parse of the stream and change nothing in the tag, so
        // they are read only for the duration. At the Average accuracy, TagLib's own default:
        // for MP3, FLAC and Ogg Vorbis, Fast costs the same and gives the same lengths.
        const bool properties = what == TagRead::WithDuration;
        const TagLib::FileRef ref(file.c_str(), properties, TagLib::AudioProperties::Average);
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

}  // namespace zelvoni
