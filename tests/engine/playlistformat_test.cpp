/*
 * Checks the opening lines of a playlist and what each format number means for code page,
 * extension and byte order mark.
 */
#include "engine/playlistformat.h"

#include <gtest/gtest.h>

namespace zelvoni {
namespace {

TEST(PlaylistFormat, HeaderIsTheMarkerAfterAnyByteOrderMark)
{
    EXPECT_EQ(playlistHeader(3), "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n");
    EXPECT_EQ(playlistHeader(0), "#EXTM3U\r\n#GENERATOR:Zelvoni\r\n");
    // Format 4 alone puts the three bytes EF BB BF before the same two lines.
    EXPECT_EQ(playlistHeader(4), "\xEF\xBB\xBF#EXTM3U\r\n#GENERATOR:Zelvoni\r\n");
}

TEST(PlaylistFormat, FormatsChooseCodePageExtensionAndByteOrderMark)
{
    struct Row {
        int format, codePage;
        const char* extension;
        bool bom;
    };
    // 9 and -1 lie outside the formats 0 to 4: they get code page 65001 like format 3, but the
    // extension ".m3u" and no mark.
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
