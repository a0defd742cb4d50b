// Ordering inside whole generation runs: tags read once per run through TagLib itself.
#include "engine/job.h"
#include "ordering/sortkey.h"

#include "mediafiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <taglib/fileref.h>

#include <map>
#include <mutex>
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
    TagLib::File* createFile(TagLib::FileName file, bool properties,
                             TagLib::AudioProperties::ReadStyle) const override
    {
        const std::lock_guard lock(mutex); // runs read tags on several threads
        ++opens[file];
        withProperties[file] = properties;
        return nullptr;
    }

    mutable std::mutex mutex;
    mutable std::map<std::string, int> opens;
    mutable std::map<std::string, bool> withProperties; // the audio properties were asked for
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

// With "#EXTINF:" lines, the one read of a file serves its ordering and its line: its tag and its
// length come from one open, on the thread that reads its folder.
TEST(OrderingRun, ExtendedEntriesReadEachFileOnceForItsOrderAndItsLine)
{
    test::TempDir dir;
    const fs::path music = dir / "music";
    makeMediaFile(music / "b.mp3", TagInfo{"Beta", "Band", "", "", "", 0, 0}, "long");
    makeMediaFile(music / "a.flac", TagInfo{"Alpha", "", "", "", "", 0, 0});
    makeMediaFile(music / "live" / "c.ogg", TagInfo{"Gamma", "Band", "", "", "", 0, 0});

    JobSettings settings;
    settings.srcDir = music.string();
    settings.exts = {".mp3", ".flac", ".ogg"};
    settings.prefix = "~";
    settings.recurse = true;
    settings.extInf = true;
    settings.threads = 4;
    for (const int order : {static_cast<int>(SortKey::TagTitle), static_cast<int>(SortKey::FileSize)}) {
        SCOPED_TRACE(order);
        settings.sort1 = order;
        OpenCounter& counter = openCounter();
        counter.opens.clear();
        counter.withProperties.clear();
        JobStats stats;
        std::vector<ConversionIssue> issues;
        ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
        ASSERT_EQ(counter.opens.size(), 3u);
        for (const auto& [file, opens] : counter.opens) {
            EXPECT_EQ(opens, 1) << file;
            EXPECT_TRUE(counter.withProperties[file]) << file;
        }
        fs::remove(music / "~music.m3u8");
        fs::remove(music / "~live.m3u8");
    }
    settings.sort1 = static_cast<int>(SortKey::TagTitle);
    JobStats stats;
    std::vector<ConversionIssue> issues;
    ASSERT_EQ(runJob(settings, stats, issues), JobStatus::Ok);
    EXPECT_EQ(test::readFile(music / "~music.m3u8"),
              "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n#EXTINF:0,Alpha\r\na.flac\r\n"
              "#EXTINF:2,Band - Beta\r\nb.mp3\r\n#EXTINF:0,Band - Gamma\r\nlive/c.ogg\r\n");
}

// Every file below `folder`, by its path below it, with its content.
std::map<std::string, std::string> treeContents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it)
        if (fs::is_regular_file(it->symlink_status()))
            files[fs::relative(it->path(), folder).string()] = test::readFile(it->path());
    return files;
}

TEST(OrderingRun, GivesTheSameTreeIssuesAndCountsForOneThreadAndForEight)
{
    // Two copies of one library: artists with albums of the same names (numbered playlists),
    // a folder link, tagged files ordered by artist, names ASCII cannot hold, earlier playlists.
    test::TempDir dir;
    const auto build = [](const fs::path& music) {
        for (int artist = 0; artist < 4; ++artist)
            for (int album = 0; album < 4; ++album)
                for (int track = 0; track < 3; ++track) {
                    const fs::path folder =
                        music / ("Artist " + std::to_string(artist)) / ("CD" + std::to_string(album % 2));
                    const std::string title = track == 1 ? "Caf\xC3\xA9" : "t" + std::to_string(track);
                    makeMediaFile(folder / (title + std::to_string(album) + ".mp3"),
                                  TagInfo{title, std::to_string((track * 7 + album) % 5), "", "", "", 0, 0});
                }
        fs::create_directory_symlink("Artist 2", music / "Alias");
        test::writeFile(music / "~CD0.m3u", "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n");
    };
    for (const bool recurse : {true, false}) {
        SCOPED_TRACE(recurse ? "subfolders included" : "own files only");
        const fs::path top = dir / (recurse ? "recurse" : "plain");
        build(top / "one/music");
        build(top / "eight/music");

        JobSettings settings;
        settings.exts = {".mp3"};
        settings.prefix = "~";
        settings.nameSep = " - ";
        settings.plFormat = static_cast<int>(PlaylistFormat::M3uAscii);
        settings.sort1 = static_cast<int>(SortKey::TagArtist);
        settings.sort2 = static_cast<int>(SortKey::FileName);
        settings.recurse = recurse;
        settings.delPrev = true;
        // Each folder's own playlist in the folder: the alias shares its target's folders, so
        // their playlists are numbered in the folders' order whichever thread links them.
        if (!recurse)
            settings.destType = static_cast<int>(DestinationType::IndividualFolders);
        std::map<unsigned, std::vector<ConversionIssue>> issues;
        std::map<unsigned, JobStats> stats;
        for (const auto& [threads, name] : {std::pair{1u, "one"}, std::pair{8u, "eight"}}) {
            settings.threads = threads;
            settings.srcDir = (top / name / "music").string();
            ASSERT_EQ(runJob(settings, stats[threads], issues[threads]), JobStatus::Ok);
        }
        EXPECT_EQ(stats[1].playlistsCreated, stats[8].playlistsCreated);
        EXPECT_EQ(stats[1].playlistsDeleted, stats[8].playlistsDeleted);
        EXPECT_EQ(stats[1].playlistsDeleted, 1);
        EXPECT_EQ(stats[1].filesFound, stats[8].filesFound);
        EXPECT_FALSE(issues[1].empty());
        EXPECT_EQ(issues[1], issues[8]);
        const auto one = treeContents(top / "one/music");
        EXPECT_TRUE(one.count(recurse ? "~CD0 (3).m3u" : "Artist 2/CD0/~CD0 (2).m3u"))
            << "names collide";
        EXPECT_EQ(one, treeContents(top / "eight/music"));
    }
}

}  // namespace
}  // namespace zelvoni
