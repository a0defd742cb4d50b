/*
 * Checks how settings pass between ini text and a Settings value, in both directions, and on into
 * JobSettings. The file cases put a small ini file in a fresh TempDir, call the load or save
 * functions on it, and compare single fields or the file's exact bytes. Two helpers carry the
 * expectations: sample() gives a value far from the defaults, and savedFile() gives the text a
 * save must produce for it. Key order, spelling and quoting are therefore fixed here, and a new
 * setting has to be added to both helpers. The check for unusable values works on text alone and
 * takes the values in force from a real load.
 */
#include "settings/settingstable.h"

#include "settings/inioptionstore.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// The file that saveSettings writes for `s`, keys in save order.
std::string savedFile(const Settings& s)
{
    // Returns a C string, which can be appended because the chain below is already a std::string
    // from srcDir onwards.
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // Flags are written as 1 or 0, and nameSep is the one value in quotes, which keep its outer
    // blanks: the default gives nameSep=" - ". The order is part of the expectation, with both
    // sort keys before both sortRev keys.
    return "[]\n"
           "srcDir=" + s.srcDir + "\n"
           "destType=" + std::to_string(s.destType) + "\n"
           "custDest=" + s.custDest + "\n"
           "prefix=" + s.prefix + "\n"
           "exts=" + s.exts + "\n"
           "recurse=" + flag(s.recurse) + "\n"
           "delPrev=" + flag(s.delPrev) + "\n"
           "plFormat=" + std::to_string(s.plFormat) + "\n"
           "nameFormat=" + std::to_string(s.nameFormat) + "\n"
           "nameSep=\"" + s.nameSep + "\"\n"  // these tests use a separator with blanks around it
           "sort1=" + std::to_string(s.sort1) + "\n"
           "sort2=" + std::to_string(s.sort2) + "\n"
           "sortRev1=" + flag(s.sortRev1) + "\n"
           "sortRev2=" + flag(s.sortRev2) + "\n"
           "extInf=" + flag(s.extInf) + "\n"
           "entryPaths=" + std::to_string(s.entryPaths) + "\n"
           "pathRoot=" + s.pathRoot + "\n"
           "excludes=" + s.excludes + "\n"
           "naturalOrder=" + flag(s.naturalOrder) + "\n"
           "keepUnchanged=" + flag(s.keepUnchanged) + "\n";
}

// Each field except sortRev1 differs from its default, so a key lost in saving or loading shows up
// as a difference. Several numbers sit at the top of their range, such as sort1 at 11 and plFormat
// at 4.
Settings sample()
{
    Settings s;
    s.srcDir = "/media/music";
    s.destType = 2;
    s.custDest = "/media/playlists";
    // Empty on purpose: the default is "~", so a load that treated empty as missing would not give
    // this value back.
    s.prefix = "";
    s.exts = "mp3 flac";
    s.recurse = true;
    s.delPrev = true;
    s.keepUnchanged = true;
    s.plFormat = 4;
    s.nameFormat = 3;
    s.nameSep = " _ ";
    s.sort1 = 11;
    s.sortRev1 = false;
    s.sort2 = 5;
    s.sortRev2 = true;
    s.extInf = true;
    s.entryPaths = 2;
    s.pathRoot = "E:\\Music";
    s.excludes = "Audiobooks _* Audio\\ Books";
    s.naturalOrder = true;
    return s;
}

TEST(SettingsTable, MissingFileGivesEveryDefault)
{
    TempDir dir;
    const Settings s = loadSettingsFile((dir / "Zelvoni.ini").string());
    // The defaults are spelled out instead of compared with Settings{}, so a changed default fails
    // here even though the other tests, which use Settings{}, would still pass.
    EXPECT_EQ(s.srcDir, "");
    EXPECT_EQ(s.destType, 0);
    EXPECT_EQ(s.custDest, "");
    EXPECT_EQ(s.prefix, "~");
    EXPECT_EQ(s.exts, "mp3 wma ogg flac wav");
    EXPECT_FALSE(s.recurse);
    EXPECT_FALSE(s.delPrev);
    EXPECT_FALSE(s.keepUnchanged);
    EXPECT_EQ(s.plFormat, 3);
    EXPECT_EQ(s.nameFormat, 0);
    EXPECT_EQ(s.nameSep, " - ");
    EXPECT_EQ(s.sort1, 0);
    EXPECT_FALSE(s.sortRev1);
    EXPECT_EQ(s.sort2, 0);
    EXPECT_FALSE(s.sortRev2);
    // The settings added later give the playlists of before.
    EXPECT_FALSE(s.extInf);
    EXPECT_EQ(s.entryPaths, 0);
    EXPECT_EQ(s.pathRoot, "");
    EXPECT_EQ(s.excludes, "");
    EXPECT_FALSE(s.naturalOrder);
    // Loading must not create the file; only a save does.
    EXPECT_FALSE(boost::filesystem::exists(dir / "Zelvoni.ini"));
}

// The fallback is not always the default: a missing sort1 loads as 0, but a stored 12 or -1
// becomes 1, while sort2=12 becomes 0. Numeric ranges are probed around their limits, as with
// destType, where 2 is kept and 3 and -1 give 0. Flags have no range: a nonzero number such as 5
// or -1 counts as on.
TEST(SettingsTable, StoredValuesOutOfRangeBecomeTheirFallback)
{
    const struct {
        const char* line;
        // Returns int so that flags and numbers fit in the same table.
        std::function<int(const Settings&)> shown;
        int expected;
    } cases[] = {
        {"destType=3", [](const Settings& s) { return s.destType; }, 0},
        {"destType=-1", [](const Settings& s) { return s.destType; }, 0},
        {"destType=2", [](const Settings& s) { return s.destType; }, 2},
        {"nameFormat=5", [](const Settings& s) { return s.nameFormat; }, 0},
        {"nameFormat=4", [](const Settings& s) { return s.nameFormat; }, 4},
        {"plFormat=5", [](const Settings& s) { return s.plFormat; }, 3},
        {"plFormat=-1", [](const Settings& s) { return s.plFormat; }, 3},
        {"plFormat=4", [](const Settings& s) { return s.plFormat; }, 4},
        {"sort1=12", [](const Settings& s) { return s.sort1; }, 1},
        {"sort1=-1", [](const Settings& s) { return s.sort1; }, 1},
        {"sort1=11", [](const Settings& s) { return s.sort1; }, 11},
        {"sort2=12", [](const Settings& s) { return s.sort2; }, 0},
        {"sort2=11", [](const Settings& s) { return s.sort2; }, 11},
        {"recurse=5", [](const Settings& s) { return int(s.recurse); }, 1},
        {"delPrev=-1", [](const Settings& s) { return int(s.delPrev); }, 1},
        {"sortRev2=0", [](const Settings& s) { return int(s.sortRev2); }, 0},
        {"entryPaths=3", [](const Settings& s) { return s.entryPaths; }, 0},
        {"entryPaths=-1", [](const Settings& s) { return s.entryPaths; }, 0},
        {"entryPaths=2", [](const Settings& s) { return s.entryPaths; }, 2},
        {"extInf=2", [](const Settings& s) { return int(s.extInf); }, 1},
    };
    TempDir dir;
    const std::string ini = (dir / "Zelvoni.ini").string();
    for (const auto& c : cases) {
        // Each round overwrites the file, so the case's key is the only one in it. The [] header
        // is needed because keys are read from the section with the empty name.
        writeFile(ini, std::string("[]\n") + c.line + "\n");
        EXPECT_EQ(c.shown(loadSettingsFile(ini)), c.expected) << c.line;
    }
}

// A key that is present without a value differs from a missing key: "prefix=" loads as empty text,
// whereas no prefix line at all gives "~".
TEST(SettingsTable, StoredEmptyTextStaysEmpty)
{
    TempDir dir;
    const std::string ini = (dir / "Zelvoni.ini").string();
    writeFile(ini, "[]\nprefix=\nexts=\nnameSep=\n");
    const Settings s = loadSettingsFile(ini);
    EXPECT_EQ(s.prefix, "");
    EXPECT_EQ(s.exts, "");
    EXPECT_EQ(s.nameSep, "");
}

TEST(SettingsTable, SaveWritesAllKeysInSaveOrder)
{
    TempDir dir;
    const std::string ini = (dir / "Zelvoni.ini").string();
    saveSettingsFile(ini, Settings{});
    EXPECT_EQ(readFile(ini), savedFile(Settings{}));
    // This save meets a file that already has the keys, so it also shows that rewriting them
    // neither moves nor repeats a line.
    saveSettingsFile(ini, sample());
    EXPECT_EQ(readFile(ini), savedFile(sample()));
}

TEST(SettingsTable, LoadAfterSaveGivesTheSameSettings)
{
    TempDir dir;
    const std::string ini = (dir / "Zelvoni.ini").string();
    // The second round saves over the first round's file, so the default prefix "~" has to be
    // replaced by sample()'s empty one.
    for (const Settings& s : {Settings{}, sample()}) {
        saveSettingsFile(ini, s);
        EXPECT_EQ(loadSettingsFile(ini), s);
    }
}

// Key names match without regard to case, so RECURSE=5 is the recurse flag and comes back as 1.
// The numbers are saved as they were loaded: sort1=12 as 1, plFormat=9 as 3, sortRev2=-3 as 1.
// Keys already in the file keep their places, missing ones follow in save order at the end of the
// [] section, and the comment and [other] stay as they were.
TEST(SettingsTable, OddStoredValuesAreWrittenBackNormalised)
{
    TempDir dir;
    const std::string ini = (dir / "Zelvoni.ini").string();
    writeFile(ini, "; kept\n[]\nRECURSE=5\nsort1=12\nplFormat=9\nsortRev2=-3\n[other]\nx=1\n");
    saveSettingsFile(ini, loadSettingsFile(ini));
    EXPECT_EQ(readFile(ini), "; kept\n[]\n"
                             "recurse=1\n"  // rewritten in place, under the program's spelling
                             "sort1=1\n"
                             "plFormat=3\n"
                             "sortRev2=1\n"
                             "srcDir=\n"
                             "destType=0\n"
                             "custDest=\n"
                             "prefix=~\n"
                             "exts=mp3 wma ogg flac wav\n"
                             "delPrev=0\n"
                             "nameFormat=0\n"
                             "nameSep=\" - \"\n"
                             "sort2=0\n"
                             "sortRev1=0\n"
                             "extInf=0\n"
                             "entryPaths=0\n"
                             "pathRoot=\n"
                             "excludes=\n"
                             "naturalOrder=0\n"
                             "keepUnchanged=0\n"
                             "[other]\nx=1\n");
}

TEST(SettingsTable, TableGivesPerKeyAccess)
{
    TempDir dir;
    const std::string ini = (dir / "Zelvoni.ini").string();
    writeFile(ini, "[]\nsort1=40\n");
    const auto& table = settingsTable();
    const auto sort1 = std::find_if(table.begin(), table.end(), [](const PersistedSetting& s) {
        return std::string(s.key) == "sort1";
    });
    // Stops the test here, because the iterator is dereferenced below.
    ASSERT_NE(sort1, table.end());
    Settings s;
    // The store, its group and the reader are temporaries that last until this statement ends; the
    // write below builds its own set. Reading one key applies the same range rule as a full load,
    // so 40 becomes 1.
    loadSetting(*createIniOptionStore(ini)->openGroup("")->createReader(), *sort1, s);
    EXPECT_EQ(s.sort1, 1);
    s.sort1 = 7;
    EXPECT_TRUE(saveSetting(*createIniOptionStore(ini)->openGroup("")->createWriter(), *sort1, s));
    // Only the given key is written: the other settings are not added, as saveSettingsFile would
    // do.
    EXPECT_EQ(readFile(ini), "[]\nsort1=7\n");
}

// What the reader passes over in silence is found, once per key, and said with the value that
// is used instead.
TEST(SettingsTable, CheckFindsValuesOutOfRangeAndKeysOutsideTheSection)
{
    // Problems come in the table's order, not the file's: destType is named before sort1 although
    // it stands after it. A key repeated under [General] is reported once, with its first value
    // and the program's spelling, so PLFORMAT=9 followed by plFormat=2 gives plFormat=9. A key
    // that [] does supply is not reported for a copy elsewhere. Signs and leading zeros still make
    // a number, so +4, 007 and -0 pass.
    const struct {
        const char* text;
        std::vector<std::string> problems;
    } cases[] = {
        {"[]\nplFormat=99\n", {"plFormat=99 is out of range 0\u20134; using 3"}},
        {"[]\nentryPaths=7\nnaturalOrder=yes\n",
         {"entryPaths=7 is out of range 0\u20132; using 0", "naturalOrder=yes is not a number; using 0"}},
        {"[]\nsort1=12\ndestType=-1\n",
         {"destType=-1 is out of range 0\u20132; using 0",
          "sort1=12 is out of range 0\u201311; using 1"}},
        // taken modulo 2^32 by the reader, which makes it 3
        {"[]\nplFormat=4294967299\n", {"plFormat=4294967299 is out of range 0\u20134; using 3"}},
        {"[]\nrecurse=yes\nplFormat=3abc\n",
         {"recurse=yes is not a number; using 0", "plFormat=3abc is not a number; using 3"}},
        {"[General]\nPLFORMAT=9\nplFormat=2\nnameSep=+\n[Other]\nplFormat=1\n",
         {"plFormat=9 is under [General], not under []; using 3",
          "nameSep=+ is under [General], not under []; using \" - \""}},
        {"prefix=x\n[]\n",
         {"prefix=x stands above the first section header, not under []; using ~"}},
        {"[]\nprefix=\n[other]\n[]\ndestType=1\n",
         {"destType=1 is in a second [] section, which is not read; using 0"}},
        // what the reader takes as it is
        {"[]\nplFormat=4\n[General]\nplFormat=1\n", {}},
        {"[]\nrecurse=7\nplFormat=+4\nsort1=007\nsort2=-0\nprefix=\nexts=\"a b\"\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        IniTextReader reader(c.text, "");
        // The value after "using" is taken from an actual load of the same text, so a message that
        // disagrees with the reader fails the test.
        const Settings inForce = loadSettings(reader);
        std::vector<std::string> found;
        for (const auto& problem : checkSettingsText(c.text))
            found.push_back(describeProblem(problem, inForce));
        EXPECT_EQ(found, c.problems) << c.text;
    }
}

TEST(SettingsTable, JobSettingsCarryEveryValue)
{
    const JobSettings j = toJobSettings(sample());
    EXPECT_EQ(j.srcDir, "/media/music");
    EXPECT_EQ(j.destType, 2);
    EXPECT_EQ(j.custDest, "/media/playlists");
    EXPECT_EQ(j.prefix, "");
    // The text "mp3 flac" is split at the blank and each part gets a leading dot.
    EXPECT_EQ(j.exts, (std::vector<std::string>{".mp3", ".flac"}));
    EXPECT_TRUE(j.recurse);
    EXPECT_TRUE(j.delPrev);
    EXPECT_EQ(j.plFormat, 4);
    EXPECT_EQ(j.nameFormat, 3);
    EXPECT_EQ(j.nameSep, " _ ");
    EXPECT_EQ(j.sort1, 11);
    EXPECT_FALSE(j.sortRev1);
    EXPECT_EQ(j.sort2, 5);
    EXPECT_TRUE(j.sortRev2);
    EXPECT_TRUE(j.extInf);
    EXPECT_EQ(j.entryPaths, 2);
    EXPECT_EQ(j.pathRoot, "E:\\Music");
    // Splitting stops only at unescaped blanks, and the backslash stays in the pattern.
    EXPECT_EQ(j.excludes, (std::vector<std::string>{"Audiobooks", "_*", "Audio\\ Books"}));
    EXPECT_TRUE(j.naturalOrder);
}

}  // namespace
}  // namespace zelvoni
