// The basic tag of media files, and a folder's tags read on several threads.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvoni {

// The basic tag of one file. Texts are the tag library's text as UTF-8, unchanged.
struct TagInfo {
    std::string title;
    std::string artist;
    std::string album;
    std::string comment;
    std::string genre;
    std::uint32_t year = 0;
    std::uint32_t track = 0;
    // The playing time in whole seconds, rounded down; -1 when unknown, or not read.
    std::int32_t duration = -1;

    bool operator==(const TagInfo&) const = default;
};

// What a tag read takes from a file.
enum class TagRead : std::uint8_t {
    // The tag alone: the file's stream is not parsed and the duration stays -1.
    TagOnly,
    // The tag and the duration, from the audio properties read in the same open of the file.
    WithDuration,
};

// Which of the tag's texts a read takes (bits that can be or'ed); the others stay empty. The
// numbers are always taken: they cost nothing to take.
enum class TagTexts : std::uint8_t {
    Title = 1,
    Artist = 2,
    Album = 4,
    Comment = 8,
    Genre = 16,
    All = 31,
};
constexpr TagTexts operator|(TagTexts a, TagTexts b)
{
    return static_cast<TagTexts>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has(TagTexts texts, TagTexts text)
{
    return (static_cast<std::uint8_t>(texts) & static_cast<std::uint8_t>(text)) != 0;
}

// Reads the basic tag of one file; never throws. A file without a readable tag gives the
// all-empty TagInfo. The one-argument form reads the tag only. A run that orders by one text
// and writes another asks for those two alone: each text taken is converted from the tag
// library's form.
TagInfo readTagInfo(const boost::filesystem::path& file);
TagInfo readTagInfo(const boost::filesystem::path& file, TagRead what,
                    TagTexts texts = TagTexts::All);

// Reads the tag of one file: readTagInfo with or without the duration, as the run needs, or a
// test's own reader.
using TagReader = std::function<TagInfo(const boost::filesystem::path&)>;

// The tags of the files `names` in `folder`, element i the tag of names[i], each file read once
// through `reader`, on `threads` threads (the calling one among them; 0 counts as 1): the same
// tags for any thread count. The reader is called on several threads at once, so it must allow
// that: readTagInfo does. When it throws for some files, the first exception in the list's
// order is rethrown once every thread has ended.
std::vector<TagInfo> readFolderTags(const boost::filesystem::path& folder,
                                    const std::vector<std::string>& names, const TagReader& reader,
                                    unsigned threads);

}  // namespace zelvoni
