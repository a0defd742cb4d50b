// The basic tag of media files, read once per run and kept for the run.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <unordered_map>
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

// One run's tags: each file is read at most once, through the reader given at construction
// (readTagInfo, with or without the duration as the run needs it, unless a test supplies its
// own reader).
class TagCache {
public:
    using Reader = std::function<TagInfo(const boost::filesystem::path&)>;

    TagCache(); // reads the tag only
    explicit TagCache(TagRead what);
    explicit TagCache(Reader reader);

    // The file's tag, read on first request. The reference stays valid for the cache's life.
    const TagInfo& lookup(const boost::filesystem::path& file);

    std::string title(const boost::filesystem::path& file);
    std::string artist(const boost::filesystem::path& file);
    std::string album(const boost::filesystem::path& file);
    std::string comment(const boost::filesystem::path& file);
    std::string genre(const boost::filesystem::path& file);
    std::uint32_t year(const boost::filesystem::path& file);
    std::uint32_t track(const boost::filesystem::path& file);

    // Reads the files `names` of `folder` that the cache does not hold yet, on `threads`
    // threads (the calling one among them; 0 counts as 1), and keeps their tags, so that the
    // lookups that follow find them. Each file is read once, whatever the thread count, and the
    // cache then holds what lookups one by one would have put in it. The reader is called on
    // several threads at once, so it must allow that: readTagInfo does. When it throws for some
    // files, the others are kept and the first exception in the list's order is rethrown.
    void prefetch(const boost::filesystem::path& folder, const std::vector<std::string>& names,
                  unsigned threads);

private:
    Reader reader_;
    // Keyed by the path's native text: the scan spells each file's path one way (its folder's
    // path joined with its name), and hashing that text is far cheaper than comparing paths
    // element by element. Elements stay where they are as others are added (prefetch fills
    // them in place).
    std::unordered_map<std::string, TagInfo> entries_;
};

}  // namespace zelvoni
