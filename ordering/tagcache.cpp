#include "ordering/tagcache.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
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

TagCache::TagCache() : TagCache(TagRead::TagOnly) {}
TagCache::TagCache(TagRead what)
    : reader_([what](const boost::filesystem::path& file) { return readTagInfo(file, what); })
{
}
TagCache::TagCache(Reader reader) : reader_(std::move(reader)) {}

const TagInfo& TagCache::lookup(const boost::filesystem::path& file)
{
    auto it = entries_.find(file.native());
    if (it == entries_.end())
        it = entries_.emplace(file.native(), reader_(file)).first;
    return it->second;
}

std::string TagCache::title(const boost::filesystem::path& f)
{
    return lookup(f).title;
}
std::string TagCache::artist(const boost::filesystem::path& f)
{
    return lookup(f).artist;
}
std::string TagCache::album(const boost::filesystem::path& f)
{
    return lookup(f).album;
}
std::string TagCache::comment(const boost::filesystem::path& f)
{
    return lookup(f).comment;
}
std::string TagCache::genre(const boost::filesystem::path& f)
{
    return lookup(f).genre;
}
std::uint32_t TagCache::year(const boost::filesystem::path& f)
{
    return lookup(f).year;
}
std::uint32_t TagCache::track(const boost::filesystem::path& f)
{
    return lookup(f).track;
}

void TagCache::prefetch(const boost::filesystem::path& folder,
                        const std::vector<std::string>& names, unsigned threads)
{
    // The entries to read are made empty here, on this thread; the workers only fill them, so
    // the map itself does not change while they run. A name given twice is one entry.
    struct Pending {
        boost::filesystem::path file;
        TagInfo* info;
        std::exception_ptr error;
    };
    std::vector<Pending> pending;
    entries_.reserve(entries_.size() + names.size());
    pending.reserve(names.size());
    try {
        for (const std::string& name : names) {
            boost::filesystem::path file = folder / name;
            const auto [it, added] = entries_.try_emplace(file.native());
            if (added)
                pending.push_back({std::move(file), &it->second, nullptr});
        }
    } catch (...) {
        for (const Pending& p : pending) // no empty entry may stay for a file never read
            entries_.erase(p.file.native());
        throw;
    }

    // Each worker takes the next file that none has taken, so a slow file holds up one only.
    std::atomic<std::size_t> next{0};
    const auto work = [this, &pending, &next] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pending.size();) {
            try {
                *pending[i].info = reader_(pending[i].file);
            } catch (...) {
                pending[i].error = std::current_exception();
            }
        }
    };
    {
        // This thread works too, so it starts one thread fewer than asked, and none that
        // would find no file left.
        const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), pending.size());
        std::vector<std::jthread> workers;
        workers.reserve(wanted);
        try {
            while (workers.size() + 1 < wanted)
                workers.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: those running and this one read every file anyway.
        }
        work();
    } // the workers end here

    std::exception_ptr first;
    for (const Pending& p : pending)
        if (p.error) {
            entries_.erase(p.file.native()); // read again when asked for, as lookup would
            if (!first)
                first = p.error;
        }
    if (first)
        std::rethrow_exception(first);
}

}  // namespace zelvoni
