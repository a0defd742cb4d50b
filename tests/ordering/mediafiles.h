// Real media files for the ordering tests: the small encoded fixtures of tests/data/media,
// copied into a test's folder and tagged there with TagLib.
#pragma once

#include "ordering/tags.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <map>
#include <mutex>
#include <ostream>
#include <string>

namespace zelvoni {

// Shows a TagInfo in test failures.
inline void PrintTo(const TagInfo& t, std::ostream* os)
{
    *os << "{title \"" << t.title << "\", artist \"" << t.artist << "\", album \"" << t.album
        << "\", comment \"" << t.comment << "\", genre \"" << t.genre << "\", year " << t.year
        << ", track " << t.track << ", duration " << t.duration << "}";
}

}  // namespace zelvoni

namespace zelvoni::test {

inline boost::filesystem::path mediaFixture(const std::string& name)
{
    return boost::filesystem::path(ZELVONI_TEST_DATA_DIR) / "media" / name;
}

// Copies an untagged fixture of `file`'s format (its extension: .mp3, .flac or .ogg) to `file`
// and, unless `tags` is all empty, writes `tags` into it with TagLib. The fixture is a fortieth of
// a second long ("plain") or two and a half seconds ("long").
inline void makeMediaFile(const boost::filesystem::path& file, const TagInfo& tags = {},
                          const std::string& fixture = "plain")
{
    boost::filesystem::create_directories(file.parent_path());
    boost::filesystem::copy_file(mediaFixture(fixture + file.extension().string()), file,
                                 boost::filesystem::copy_options::overwrite_existing);
    if (tags == TagInfo{})
        return;
    TagLib::FileRef ref(file.c_str());
    ASSERT_FALSE(ref.isNull()) << file;
    TagLib::Tag* tag = ref.tag();
    ASSERT_NE(tag, nullptr) << file;
    const auto text = [](const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); };
    tag->setTitle(text(tags.title));
    tag->setArtist(text(tags.artist));
    tag->setAlbum(text(tags.album));
    tag->setComment(text(tags.comment));
    tag->setGenre(text(tags.genre));
    tag->setYear(tags.year);
    tag->setTrack(tags.track);
    ASSERT_TRUE(ref.save()) << file;
}

// A tag reader that reads real tags and counts the reads of each path. It may be
// called on several threads at once; look at `reads` once the reading is done.
struct CountingReader {
    std::map<boost::filesystem::path, int> reads;
    TagRead what = TagRead::TagOnly;
    std::mutex lock;

    TagReader reader()
    {
        return [this](const boost::filesystem::path& file) {
            {
                const std::lock_guard<std::mutex> counting(lock);
                ++reads[file];
            }
            return readTagInfo(file, what);
        };
    }
};

}  // namespace zelvoni::test
