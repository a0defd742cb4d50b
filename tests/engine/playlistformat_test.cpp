#include "engine/playlistwriter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelvoni {
namespace {

std::string written(const std::vector<std::string>& entries, bool bom)
{
    std::ostringstream out;
    writePlaylist(out, entries, bom);
    return out.str();
}

TEST(PlaylistWriter, WritesHeaderMarkerAndOneCrLfLinePerEntry)
{
    EXPECT_EQ(written({"a.mp3", "", "Bj\xF6rk.mp3"}, false),
              "#EXTM3U\r\n#GENERATOR:Zelvoni\r\na.mp3\r\n\r\nBj\xF6rk.mp3\r\n");
    EXPECT_EQ(written({"a.mp3"}, true),
              "\xEF\xBB\xBF#EXTM3U\r\n#GENERATOR:Zelvoni\r\na.mp3\r\n");
}

TEST(PlaylistWriter, FormatsChooseCodePageExtensionAndByteOrderMark)
{
    struct Row {
        int format, codePage;
        const char* extension;
        bool bom;
    };
    for (const Row& row : {Row{0, 28591, ".m3u", false}, Row{1, 0, ".m3u", false},
                           Row{2, 20127, ".m3u", false}, Row{3, 65001, ".m3u8", false},
                           Row{4, 65001, ".m3u8", true}, Row{9, 65001, ".m3u", false},
                           Row{-1, 65001, ".m3u", false}}) {
        EXPECT_EQ(playlistCodePage(row.format), row.codePage) << row.format;
        EXPECT_EQ(playlistExtension(row.format), row.extension) << row.format;
        EXPECT_EQ(playlistHasByteOrderMark(row.format), row.bom) << row.format;
    }
}

} // namespace
} // namespace zelvoni
