// How Preview lists a run's actions: replacements as one row, each with the folder it lists.
#include "ui/previewdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zelvoni {
namespace {

using Kind = PlaylistAction::Kind;

// The entry count 0 and the empty folder come out as blank cells in the table, as the first
// expected row of the model test shows.
PlaylistAction deletion(const std::string& path)
{
    return {Kind::Delete, path, 0, {}};
}

// The defaults serve the tests that compare kind and path alone; the table test passes its own
// entries and folder.
PlaylistAction write(const std::string& path, std::int64_t entries = 1,
                     const std::string& folder = "f")
{
    return {Kind::Write, path, entries, folder};
}

TEST(PreviewRowsTest, ADeletionAndAWriteOfOnePathBecomeOneReplaceWhereTheWriteIs)
{
    struct Case {
        const char* what;
        std::vector<PlaylistAction> actions;
        std::vector<std::pair<Kind, std::string>> rows;
    };
    // The replacement takes the place of the write, not of the deletion. In the first case the
    // deletion of ~x stood first, yet the row for ~y comes before the Replace, because the write
    // of ~x came last.
    const std::vector<Case> cases = {
        {"deleted first",
         {deletion("/m/~x.m3u8"), deletion("/m/~y.m3u8"), write("/m/~x.m3u8")},
         {{Kind::Delete, "/m/~y.m3u8"}, {Kind::Replace, "/m/~x.m3u8"}}},
        {"written first",
         {write("/m/~x.m3u8"), deletion("/m/~x.m3u8")},
         {{Kind::Replace, "/m/~x.m3u8"}}},
        {"different paths",
         {deletion("/m/~x.m3u8"), write("/m/~x (2).m3u8")},
         {{Kind::Delete, "/m/~x.m3u8"}, {Kind::Write, "/m/~x (2).m3u8"}}},
        {"kept beside a replacement",
         {{Kind::Keep, "/m/~k.m3u8", 2, "k"}, deletion("/m/~x.m3u8"), write("/m/~x.m3u8")},
         {{Kind::Keep, "/m/~k.m3u8"}, {Kind::Replace, "/m/~x.m3u8"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<Kind, std::string>> rows;
        // Rows are reduced to kind and path, so a mismatch in folder or entries would not show
        // here.
        for (const PlaylistAction& a : withReplacements(c.actions))
            rows.emplace_back(a.kind, a.path);
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

TEST(PreviewRowsTest, TheTableShowsTheFolderAndEntriesOfWhatIsWritten)
{
    // Five actions give four rows: the deletion and the write of ~Old merge at the place of the
    // write, which is last. An empty folder reads "(music folder)" for a write but stays blank for
    // a deletion.
    const PlaylistActionModel model(
        {deletion("/m/~Old.m3u8"), deletion("/m/~Gone.m3u8"), write("/m/~m.m3u8", 3, ""),
         write("/m/~Live (2).m3u8", 7, "Rock/Live"), write("/m/~Old.m3u8", 1, "Old")});
    std::vector<QStringList> shown;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data().toString();
        shown.push_back(cells);
    }
    EXPECT_EQ(shown, (std::vector<QStringList>{
                         {"Delete", "/m/~Gone.m3u8", "", ""},
                         {"Write", "/m/~m.m3u8", "(music folder)", "3"},
                         {"Write", "/m/~Live (2).m3u8", "Rock/Live", "7"},
                         {"Replace", "/m/~Old.m3u8", "Old", "1"},
                     }));
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Action", "Playlist", "Folder", "Entries"}));
}

} // namespace
} // namespace zelvoni
