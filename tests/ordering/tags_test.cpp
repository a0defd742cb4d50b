#include "ordering/tags.h"

#include "mediafiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::makeMediaFile;
using test::mediaFixture;

const std::string kFormats[] = {".mp3", ".flac", ".ogg"};

std::string formatLabel(const testing::TestParamInfo<std::string>& info)
{
    return info.param.substr(1);
}

class TagReading : public testing::TestWithParam<std::string> {};

TEST_P(TagReading, ReadsTheTagTheEncoderWrote)
{
    TagInfo expected{
        "Fixture Title", "Fixture Artist", "Fixture Album", "Fixture comment", "Rock", 1999, 7};
    EXPECT_EQ(readTagInfo(mediaFixture("tagged" + GetParam())), expected);
    EXPECT_EQ(readTagInfo(mediaFixture("plain" + GetParam())), TagInfo{});
}

TEST_P(TagReading, KeepsTextExactlyAsWritten)
{
    test::TempDir dir;
    const fs::path file = dir / ("song" + GetParam());
    // spaces, letter case, accents and a character above U+FFFF all survive unchanged
    const TagInfo tags{
        " Zoë  Ünal ", "mIxEd CaSe", "\xF0\x9F\x8E\xB5 Album", "ends with space ", "Jazz", 0, 0};
    makeMediaFile(file, tags);
    EXPECT_EQ(readTagInfo(file), tags);
}

// Reading only the tag must give what TagLib gives when it reads the audio properties as well.
TEST_P(TagReading, SkippingAudioPropertiesChangesNoValue)
{
    for (const char* stem : {"tagged", "plain"}) {
        const fs::path file = mediaFixture(stem + GetParam());
        const TagLib::FileRef full(file.c_str(), true, TagLib::AudioProperties::Average);
        ASSERT_FALSE(full.isNull()) << file;
        ASSERT_NE(full.audioProperties(), nullptr) << file;
        const TagLib::Tag& tag = *full.tag();
        const TagInfo withProperties{tag.title().to8Bit(true),
                                     tag.artist().to8Bit(true),
                                     tag.album().to8Bit(true),
                                     tag.comment().to8Bit(true),
                                     tag.genre().to8Bit(true),
                                     tag.year(),
                                     tag.track()};
        EXPECT_EQ(readTagInfo(file), withProperties) << file;
    }
}

// The duration comes with the tag from one read, rounded down: 2 s for the two and a half
// seconds of long.*, 0 s for the fortieth of a second of tagged.*; a tag-only read leaves it -1.
TEST_P(TagReading, ReadsTheDurationWithTheTagWhenAsked)
{
    test::TempDir dir;
    const fs::path file = dir / ("long" + GetParam());
    const TagInfo tags{"Long Title", "Long Artist", "", "", "", 2020, 2};
    makeMediaFile(file, tags, "long");
    TagInfo expected = tags;
    expected.duration = 2;
    EXPECT_EQ(readTagInfo(file, TagRead::WithDuration), expected);
    EXPECT_EQ(readTagInfo(file, TagRead::TagOnly), tags);
    EXPECT_EQ(readTagInfo(file), tags);

    expected = readTagInfo(mediaFixture("tagged" + GetParam()));
    expected.duration = 0;
    EXPECT_EQ(readTagInfo(mediaFixture("tagged" + GetParam()), TagRead::WithDuration), expected);
}

// A file opened for writing tells every watcher of its folder that it was written when it is
// closed (a player's library then reads it again): reading tags must open it for reading only.
TEST_P(TagReading, OpensTheFileForReadingOnly)
{
    test::TempDir dir;
    const fs::path file = dir / ("long" + GetParam());
    makeMediaFile(file, {"Title", "Artist", "", "", "", 0, 0}, "long");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);

    EXPECT_EQ(readTagInfo(file, TagRead::WithDuration).title, "Title");

    int written = 0, read = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            written += (event->mask & IN_CLOSE_WRITE) != 0;
            read += (event->mask & IN_CLOSE_NOWRITE) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    ::close(watch);
    EXPECT_EQ(written, 0);
    EXPECT_GE(read, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, TagReading, testing::ValuesIn(kFormats), formatLabel);

TEST(TagReading, UnreadableFilesGiveTheEmptyRecord)
{
    test::TempDir dir;
    test::writeFile(dir / "text.mp3", std::string(2000, 'x'));
    test::writeFile(dir / "empty.flac");
    test::writeFile(dir / "cut.ogg", test::readFile(mediaFixture("tagged.ogg")).substr(0, 60));
    test::writeFile(dir / "notes.txt", "Title: not a tag");
    fs::create_directories(dir / "folder.mp3");
    for (const char* name :
         {"missing.mp3", "text.mp3", "empty.flac", "cut.ogg", "notes.txt", "folder.mp3"}) {
        EXPECT_EQ(readTagInfo(dir / name), TagInfo{}) << name;
        EXPECT_EQ(readTagInfo(dir / name, TagRead::WithDuration), TagInfo{}) << name;
    }
}

// --- reading a folder's tags on several threads ---------------------------------------------

// A folder of real files in all three formats, each with its own tag, some long and some short,
// and two that cannot be read.
std::vector<std::string> makeFolder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "track " + std::to_string(i) + kFormats[i % 3];
        const std::string n = std::to_string(i);
        makeMediaFile(folder / name,
                      {"Title " + n, "Artist " + n, "Album", "", "Genre " + n,
                       static_cast<std::uint32_t>(1990 + i), static_cast<std::uint32_t>(i)},
                      i % 2 ? "long" : "plain");
        names.push_back(name);
    }
    test::writeFile(folder / "text.mp3", std::string(500, 'x'));
    names.insert(names.begin() + 7, {"text.mp3", "missing.ogg"});
    return names;
}

TEST(FolderTags, GivesWhatOneThreadReadsForAnyThreadCount)
{
    test::TempDir dir;
    const std::vector<std::string> names = makeFolder(dir.path());
    for (TagRead what : {TagRead::TagOnly, TagRead::WithDuration}) {
        std::vector<TagInfo> oneByOne;
        for (const std::string& name : names)
            oneByOne.push_back(readTagInfo(dir / name, what));
        const TagReader reader = [what](const fs::path& file) { return readTagInfo(file, what); };
        for (unsigned threads : {0u, 1u, 3u, 8u, 100u})
            EXPECT_EQ(readFolderTags(dir.path(), names, reader, threads), oneByOne)
                << threads << " threads";
    }
}

// Every file is read exactly once, and the reads overlap, so the threads really read side by
// side.
TEST(FolderTags, ReadsEachFileOnceOnSeveralThreadsAtOnce)
{
    test::TempDir dir;
    const std::vector<std::string> names = makeFolder(dir.path());
    std::mutex lock;
    std::condition_variable changed;
    int reading = 0, mostAtOnce = 0;
    bool awaitSecond = true;
    test::CountingReader counter;
    const TagReader counting = counter.reader();
    const TagReader overlapping = [&](const fs::path& file) {
        std::unique_lock<std::mutex> held(lock);
        mostAtOnce = std::max(mostAtOnce, ++reading);
        changed.notify_all();
        // until two reads overlapped, wait a moment for a second one, which a single thread
        // would never bring
        if (awaitSecond &&
            !changed.wait_for(held, std::chrono::seconds(2), [&] { return mostAtOnce > 1; }))
            awaitSecond = false; // once is enough to fail
        held.unlock();
        const TagInfo info = counting(file);
        held.lock();
        --reading;
        return info;
    };
    const std::vector<TagInfo> tags = readFolderTags(dir.path(), names, overlapping, 4);

    EXPECT_GE(mostAtOnce, 2);
    ASSERT_EQ(tags.size(), names.size());
    EXPECT_EQ(tags[0].title, "Title 0");
    ASSERT_EQ(counter.reads.size(), names.size());
    for (const auto& [file, reads] : counter.reads)
        EXPECT_EQ(reads, 1) << file;
}

// A reader that throws for two files: every other file is still read, once, and the error of
// the first in the list comes out once every thread has ended.
TEST(FolderTags, RethrowsTheFirstErrorInTheListOnceEveryThreadEnded)
{
    test::TempDir dir;
    const std::vector<std::string> names = makeFolder(dir.path());
    test::CountingReader counter;
    const TagReader counting = counter.reader();
    const TagReader failing = [&](const fs::path& file) {
        const TagInfo info = counting(file);
        if (file == dir / names[10] || file == dir / names[20])
            throw std::runtime_error(file.filename().string());
        return info;
    };
    for (unsigned threads : {1u, 4u}) {
        counter.reads.clear();
        try {
            readFolderTags(dir.path(), names, failing, threads);
            ADD_FAILURE() << "no error on " << threads << " threads";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), names[10]) << threads << " threads";
        }
        EXPECT_EQ(counter.reads.size(), names.size());
        for (const auto& [file, reads] : counter.reads)
            EXPECT_EQ(reads, 1) << file;
    }
}

}  // namespace
}  // namespace zelvoni
