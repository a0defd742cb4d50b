#include "ordering/tagcache.h"

// Placeholder until the tag reading lands.

namespace zelvoni {

TagInfo readTagInfo(const boost::filesystem::path&) { return {}; }

TagCache::TagCache() : reader_(readTagInfo) {}
TagCache::TagCache(Reader reader) : reader_(std::move(reader)) {}

const TagInfo& TagCache::lookup(const boost::filesystem::path& file)
{
    auto it = entries_.find(file);
    if (it == entries_.end())
        it = entries_.emplace(file, reader_(file)).first;
    return it->second;
}

std::string TagCache::title(const boost::filesystem::path& f) { return lookup(f).title; }
std::string TagCache::artist(const boost::filesystem::path& f) { return lookup(f).artist; }
std::string TagCache::album(const boost::filesystem::path& f) { return lookup(f).album; }
std::string TagCache::comment(const boost::filesystem::path& f) { return lookup(f).comment; }
std::string TagCache::genre(const boost::filesystem::path& f) { return lookup(f).genre; }
std::uint32_t TagCache::year(const boost::filesystem::path& f) { return lookup(f).year; }
std::uint32_t TagCache::track(const boost::filesystem::path& f) { return lookup(f).track; }

}  // namespace zelvoni
