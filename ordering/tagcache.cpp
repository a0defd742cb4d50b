#include "ordering/tagcache.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tstring.h>

#include <utility>

namespace zelvoni {

TagInfo readTagInfo(const boost::filesystem::path& file)
{
    try {
        // TagLib's file names are the native bytes here, so any name the scan listed opens.
        // Only the tag is wanted: audio properties would cost a parse of the stream and change
        // nothing in the tag.
        const TagLib::FileRef ref(file.c_str(), false);
        const TagLib::Tag* tag = ref.isNull() ? nullptr : ref.tag();
        if (!tag)
            return {};
        TagInfo info;
        info.title = tag->title().to8Bit(true);
        info.artist = tag->artist().to8Bit(true);
        info.album = tag->album().to8Bit(true);
        info.comment = tag->comment().to8Bit(true);
        info.genre = tag->genre().to8Bit(true);
        info.year = tag->year();
        info.track = tag->track();
        return info;
    } catch (...) {
        // Tags only order entries: a file TagLib cannot handle for any reason sorts as untagged.
        return {};
    }
}

TagCache::TagCache() : reader_(readTagInfo) {}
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

}  // namespace zelvoni
