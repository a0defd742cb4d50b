// Ordering inside whole generation runs: tags read once per run through TagLib itself.
#include "engine/job.h"
#include "ordering/sortkey.h"

#include "mediafiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::makeMediaFile;

// Sees every file TagLib is asked to open through a FileRef and counts it; it opens nothing
// itself, so TagLib goes on to its own readers.
class OpenCounter : public TagLib::FileRef::FileTypeResolver {
public:
    TagLib::File* createFile(TagLib::FileName file, bool, TagLib::AudioProperties::ReadStyle) const
        override
    {
        ++opens[file];
        return nullptr;
    }

    mutable std::map<std::string, int> opens;
};

// TagLib keeps its resolvers for the life of the process.
OpenCounter& openCounter()
{
    static OpenCounter* counter = [] {
        auto* c = new OpenCounter;
        TagLib::FileRef::addFileTypeResolver(c);
        return c;
    }();
    return *counter;
}

// The entries of a playlist: its lines without the comment lines and line ends.
std::vector<std::string> entriesOf(const fs::path& playlist)
{
    std::istringstream in(test::readFile(playlist));
    std::vector<std::string> entries;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            entries.push_back(line);
    }
    return entries;
}

TEST(OrderingRun, ReadsEachFileOncePerRunWithBothCriteriaOnTags)
{
    test::TempDir dir;
    const fs::path music = dir / "music";
    const auto tagged = [](const char* artist, const char* title) {
        return TagInfo{title, artist, "", "", "", 0, 0};
    };
    makeMediaFile(music / "same.mp3", tagged("B", "one"));
    makeMediaFile(music / "x.flac", tagged("A", "two"));
    makeMediaFile(music / "y.ogg", tagged("A", "one"));
    makeMediaFile(music / "rock" / "same.mp3", tagged("C", "b"));
    makeMediaFile(music / "rock" / "z.ogg", tagged("C", "a"));
    makeMediaFile(music / "rock" / "untagged.flac");

    JobSettings settings;
    settings.srcDir = music.string();
    settings.exts = {".mp3", ".flac", ".ogg"};
    settings.destType = static_cast<int>(DestinationType::IndividualFolders);
    settings.sort1 = static_cast<int>(SortKey::TagArtist);
    settings.sort2 = static_cast<int>(SortKey::TagTitle);
    settings.recurse = true;  // the subfolder's files are ordered once, not once per playlist

    OpenCounter& counter = openCounter();
    for (int run = 1; run <= 2; ++run) {
        counter.opens.clear();
        JobStats stats;
        std::vector<ConversionIssue> issues;
        ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        EXPECT_EQ(stats.filesFound, 6);

        // a new run starts with an empty cache, so it reads every file again, once
        ASSERT_EQ(counter.opens.size(), 6u) << "run " << run;
        for (const auto& [file, opens] : counter.opens)
            EXPECT_EQ(opens, 1) << file << " in run " << run;
    }

    EXPECT_EQ(entriesOf(music / "music.m3u8"),
              (std::vector<std::string>{"y.ogg", "x.flac", "same.mp3", "rock/untagged.flac",
                                        "rock/z.ogg", "rock/same.mp3"}));
    EXPECT_EQ(entriesOf(music / "rock" / "rock.m3u8"),
              (std::vector<std::string>{"untagged.flac", "z.ogg", "same.mp3"}));
}

}  // namespace
}  // namespace zelvoni
