/*
 * Exercises the option store that keeps its values in an INI file, and the rules for where that
 * file lies. The store tests work on real files in a temporary folder and check both what a reader
 * returns and, in many cases, the exact bytes left in the file. readerOf and writerOf build a new
 * store for each call, so a value can pass from one to the other only through the file. The tests
 * at the end cover the choice of the file's path, its override, which is state shared by the whole
 * process, and the path of the running executable.
 */
#include "settings/inioptionstore.h"

#include "support/tempdir.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::namesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The store and the group are temporaries that end with this statement, so the returned reader has
// to work without them.
std::unique_ptr<OptionReader> readerOf(const fs::path& file, const std::string& group = "")
{
    return createIniOptionStore(file.string())->openGroup(group)->createReader();
}

std::unique_ptr<OptionWriter> writerOf(const fs::path& file, const std::string& group = "")
{
    return createIniOptionStore(file.string())->openGroup(group)->createWriter();
}

// Reading alone must not create the file. The default 4000000000 is above the largest signed
// 32-bit value, so it also shows that readUInt does not pass through a signed number.
TEST(IniOptionStore, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    auto reader = readerOf(ini);
    EXPECT_EQ(reader->readInt("destType", 7), 7);
    EXPECT_EQ(reader->readUInt("destType", 4000000000u), 4000000000u);
    EXPECT_EQ(reader->readString("nameSep", " - "), " - ");  // a default is returned unchanged
    EXPECT_FALSE(fs::exists(ini));

    // The group with the empty name still gets a header line, "[]", which the first write puts in
    // front of the key.
    EXPECT_TRUE(writerOf(ini)->writeString("srcDir", "/media/music"));
    EXPECT_EQ(readFile(ini), "[]\nsrcDir=/media/music\n");
    // The folder holds nothing but the settings file, so the write left no temporary file behind.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zelvoni.ini"});
}

TEST(IniOptionStore, LongValuesAreReadWhole)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    // A reader with a buffer of fixed size would cut the longer values. Each pass replaces the
    // value of the one before under the same key.
    for (const std::size_t length : {259u, 260u, 600u, 5000u}) {
        const std::string value(length, 'x');
        ASSERT_TRUE(writerOf(ini)->writeString("long", value));
        EXPECT_EQ(readerOf(ini)->readString("long", ""), value) << length;
    }
}

TEST(IniOptionStore, IntegersAreStoredAsUnsignedDecimalDigits)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    // Negative numbers are stored modulo 2^32: -1 becomes 4294967296 - 1 = 4294967295, and readInt
    // turns it back into -1. The default 5 is none of the stored values, so a failed read cannot
    // pass for a good one.
    const struct {
        std::int32_t value;
        const char* stored;
    } cases[] = {{0, "0"}, {1020, "1020"}, {-1, "4294967295"}, {INT32_MIN, "2147483648"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(writerOf(ini)->writeInt("n", c.value));
        EXPECT_EQ(readFile(ini), std::string("[]\nn=") + c.stored + "\n") << c.value;
        EXPECT_EQ(readerOf(ini)->readInt("n", 5), c.value);
    }
    ASSERT_TRUE(writerOf(ini)->writeUInt("n", 4294967295u));
    EXPECT_EQ(readFile(ini), "[]\nn=4294967295\n");
    EXPECT_EQ(readerOf(ini)->readUInt("n", 5), 4294967295u);
}

// One reader is kept across several writes, so a value remembered from an earlier read would show
// up here as stale.
TEST(IniOptionStore, ReaderAndWriterOfOneGroupSeeEachOtherAtOnce)
{
    TempDir dir;
    std::unique_ptr<OptionReader> reader;
    std::unique_ptr<OptionWriter> writer;
    {
        auto store = createIniOptionStore((dir / "Zelvoni.ini").string());
        auto group = store->openGroup("");
        reader = group->createReader();
        writer = group->createWriter();
    }  // readers and writers outlive their group and store
    // The key is still missing, so this gives the default; the same reader must see the value as
    // soon as the write returns.
    EXPECT_EQ(reader->readString("prefix", "~"), "~");
    ASSERT_TRUE(writer->writeString("prefix", "a"));
    EXPECT_EQ(reader->readString("prefix", "~"), "a");
    ASSERT_TRUE(writer->writeString("prefix", "b"));
    EXPECT_EQ(reader->readString("prefix", "~"), "b");
    ASSERT_TRUE(writer->writeInt("sort1", 4));
    EXPECT_EQ(reader->readInt("sort1", 0), 4);
}

TEST(IniOptionStore, GroupsAreSeparateSections)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    ASSERT_TRUE(writerOf(ini, "")->writeString("key", "empty-named"));
    // A key missing from its own section gives the default and is not looked up in the section
    // with the empty name.
    EXPECT_EQ(readerOf(ini, "other")->readString("key", "none"), "none");
    ASSERT_TRUE(writerOf(ini, "other")->writeString("key", "other"));
    EXPECT_EQ(readerOf(ini, "")->readString("key", "none"), "empty-named");
    EXPECT_EQ(readerOf(ini, "other")->readString("key", "none"), "other");
    EXPECT_EQ(readFile(ini), "[]\nkey=empty-named\n[other]\nkey=other\n");
}

TEST(IniOptionStore, TextsSurviveAWriteAndARead)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    // Reading trims blanks around a value and takes off one pair of enclosing quotes. A value that
    // would lose something by this is written inside an extra pair: " - " for its blanks, and
    // "quoted" with its own quotes as ""quoted"". The value with only an opening quote loses
    // nothing and stays bare. Bytes that are not UTF-8 go through unchanged.
    const struct {
        std::string value;
        std::string line;  // as it stands in the file
    } cases[] = {
        {" - ", "v=\" - \""},
        {"plain text", "v=plain text"},
        {"", "v="},
        {" lead", "v=\" lead\""},
        {"trail\t", "v=\"trail\t\""},
        {"\"quoted\"", "v=\"\"quoted\"\""},
        {"\"half", "v=\"half"},
        {"a=b;c", "v=a=b;c"},
        {"Müsik ✓", "v=Müsik ✓"},
        {"\xff\xfe bytes", "v=\xff\xfe bytes"},
    };
    // All cases write the same key of the same file, so each must replace the line of the one
    // before and leave exactly one.
    for (const auto& c : cases) {
        ASSERT_TRUE(writerOf(ini)->writeString("v", c.value)) << c.value;
        EXPECT_EQ(readFile(ini), "[]\n" + c.line + "\n");
        EXPECT_EQ(readerOf(ini)->readString("v", "default"), c.value);
    }
}

TEST(IniOptionStore, ReadsHandWrittenFiles)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    // Blanks around headers, keys and values do not count, so "[ ]" is the section with the empty
    // name, and "SRCDIR" is found as "srcDir". The first of several equal keys or sections wins,
    // whatever its case: "[other]" at the end repeats "[Other]", so its custDest is not found.
    writeFile(ini, "outside=before any section\r\n"
                   "; a comment=not a key\r\n"
                   "[Other]\r\n"
                   "srcDir=/other\r\n"
                   "\r\n"
                   "  [ ]  \r\n"
                   "  SRCDIR  =   /media/music  \r\n"
                   "nameSep=\" - \"\r\n"
                   "quoted = \"  x \" \r\n"
                   "empty=\r\n"
                   "srcdir=second, ignored\r\n"
                   "[]\r\n"
                   "late=a second [] section is ignored\r\n"
                   "[other]\r\n"
                   "custDest=/playlists");  // no line end at the end
    // The default "-" stands for "not found" and so tells a missing key from one with an empty
    // value, which reads as "".
    const struct {
        std::string group, key, value;
    } cases[] = {
        {"", "srcDir", "/media/music"},
        {"", "nameSep", " - "},
        {"", "quoted", "  x "},
        {"", "empty", ""},
        {"", "outside", "-"},
        {"", "; a comment", "-"},
        {"", "late", "-"},
        {"OTHER", "srcDir", "/other"},
        {"other", "custDest", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readerOf(ini, c.group)->readString(c.key, "-"), c.value)
            << "[" << c.group << "] " << c.key;
}

TEST(IniOptionStore, WriteKeepsOtherLinesAndSections)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    writeFile(ini, "; settings\n"
                   "[]\n"
                   "srcDir=/old\n"
                   "  # note\n"
                   "exts=mp3\n"
                   "\n"
                   "[other]\n"
                   "prefix=keep\n");
    ASSERT_TRUE(writerOf(ini)->writeString("SrcDir", "/new"));  // replaces the key in place
    ASSERT_TRUE(writerOf(ini)->writeString("prefix", "~"));     // added after the last key
    ASSERT_TRUE(writerOf(ini, "third")->writeInt("n", 1));      // a new section at the end
    // The replaced line takes the spelling of the key from the writer, "SrcDir". The new prefix
    // goes above the blank line, so the gap before the next section remains, and the prefix of
    // "[other]" is not mistaken for it.
    EXPECT_EQ(readFile(ini), "; settings\n"
                             "[]\n"
                             "SrcDir=/new\n"
                             "  # note\n"
                             "exts=mp3\n"
                             "prefix=~\n"
                             "\n"
                             "[other]\n"
                             "prefix=keep\n"
                             "[third]\n"
                             "n=1\n");
}

TEST(IniOptionStore, WriteKeepsCrLfLineEnds)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    // Both the replaced line and the added one must take the line end in use in the file; a bare
    // line feed would leave it mixed.
    writeFile(ini, "[]\r\nsrcDir=/old\r\n");
    ASSERT_TRUE(writerOf(ini)->writeString("srcDir", "/new"));
    ASSERT_TRUE(writerOf(ini)->writeString("exts", "mp3"));
    EXPECT_EQ(readFile(ini), "[]\r\nsrcDir=/new\r\nexts=mp3\r\n");
}

// A line break inside a text would start a new line of the file, which a later read would take for
// a section or key of its own. Value, key and group name are therefore all checked, and a carriage
// return alone counts as a break too.
TEST(IniOptionStore, LineBreaksAreRefusedAndLeaveTheFileUnchanged)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    const std::string before = "[]\nsrcDir=/media/music\n";
    writeFile(ini, before);
    EXPECT_FALSE(writerOf(ini)->writeString("srcDir", "/x\n[evil]\nkey=1"));
    EXPECT_FALSE(writerOf(ini)->writeString("srcDir", "/x\rkey=1"));
    EXPECT_FALSE(writerOf(ini)->writeString("src\nDir", "/x"));
    EXPECT_FALSE(writerOf(ini, "a\r\nb")->writeString("srcDir", "/x"));
    EXPECT_EQ(readFile(ini), before);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Zelvoni.ini"});
}

// A name that would read back as another name (or as no key at all) is refused like a line break.
TEST(IniOptionStore, NamesThatWouldNotReadBackAreRefused)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    const std::string before = "[]\nsrcDir=/media/music\n";
    writeFile(ini, before);
    // Written out, "a=b" would read back as key "a" with the value "b=x", since the first equals
    // sign ends the key. Names starting with a semicolon, a hash sign or a bracket would look like
    // comments or headers, and outer blanks would be trimmed away, turning " srcDir" into the
    // existing "srcDir".
    const struct {
        std::string group, key;
    } cases[] = {
        {"", "a=b"}, {"", ";note"}, {"", "#note"}, {"", "[s]"}, {"", " srcDir"}, {"", "srcDir\t"},
        {"a]b", "k"}, {" a", "k"}, {"a ", "k"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(writerOf(ini, c.group)->writeString(c.key, "x")) << c.group << "|" << c.key;
    EXPECT_EQ(readFile(ini), before);
    // what such names may hold inside
    ASSERT_TRUE(writerOf(ini, "a b")->writeString("k;#[x", "v"));
    // The same characters do no harm further inside a name. The lookup ignores case for the group
    // as well as for the key.
    EXPECT_EQ(readerOf(ini, "A B")->readString("K;#[X", ""), "v");
}

TEST(IniOptionStore, ReadsFilesWithByteOrderMark)
{
    TempDir dir;
    const fs::path utf8 = dir / "utf8.ini";
    // If the mark were not skipped, it would belong to the first line, and "[]" would not be
    // recognised as a header.
    writeFile(utf8, "\xEF\xBB\xBF[]\nsrcDir=/musik/Mötley\n");
    EXPECT_EQ(readerOf(utf8)->readString("srcDir", ""), "/musik/Mötley");

    // "[]\r\nsrcDir=/Mö𝄞\r\n" in UTF-16 LE
    const std::u16string text = u"[]\r\nsrcDir=/M\u00f6\U0001D11E\r\n";
    // Each unit is stored low byte first, so U+00F6 becomes F6 00. U+1D11E takes the two units
    // D834 DD1E, which the reader has to join into one character of four UTF-8 bytes.
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    const fs::path utf16 = dir / "utf16.ini";
    writeFile(utf16, bytes);
    EXPECT_EQ(readerOf(utf16)->readString("srcDir", ""), "/Mö𝄞");

    // Writing turns either file into UTF-8 without byte order mark.
    ASSERT_TRUE(writerOf(utf16)->writeString("exts", "mp3"));
    // The change of encoding keeps the line ends: this file still has CR LF, and the added line
    // takes them over.
    EXPECT_EQ(readFile(utf16), "[]\r\nsrcDir=/Mö𝄞\r\nexts=mp3\r\n");
    ASSERT_TRUE(writerOf(utf8)->writeString("exts", "mp3"));
    EXPECT_EQ(readFile(utf8), "[]\nsrcDir=/musik/Mötley\nexts=mp3\n");
}

TEST(IniOptionStore, IntegersTakeASignAndTheLeadingDigitsModulo2To32)
{
    TempDir dir;
    const fs::path ini = dir / "Zelvoni.ini";
    // Digits are read up to the first other character and reduced modulo 2^32: 4294967297 gives 1,
    // and -4294967295 gives 4294967296 - 4294967295 = 1. Without a digit directly after the
    // optional sign the default is returned, so "- 3" and an empty value give 99. Enclosing quotes
    // are taken off first.
    const struct {
        const char* stored;
        std::uint32_t read;  // with the default 99
    } cases[] = {
        {"  42abc", 42},         {"-1", 4294967295u}, {"+7", 7},    {"x", 99},
        {"4294967297", 1},       {"", 99},            {"-", 99},    {"\"5\"", 5},
        {"007", 7},              {"2147483648", 2147483648u},       {"- 3", 99},
        {"-4294967295", 1},
    };
    for (const auto& c : cases) {
        writeFile(ini, std::string("[]\nn=") + c.stored + "\n");
        EXPECT_EQ(readerOf(ini)->readUInt("n", 99), c.read) << c.stored;
        // The signed read gives the same 32 bits as a signed number, so the stored 4294967295
        // comes out as -1.
        EXPECT_EQ(readerOf(ini)->readInt("n", 99), static_cast<std::int32_t>(c.read)) << c.stored;
    }
}

// Failure has to come back as false, since an exception from a write would fail these checks as
// well.
TEST(IniOptionStore, WriteThatCannotReplaceTheFileFailsCleanly)
{
    TempDir dir;
    writeFile(dir / "file", "not a folder");
    // below a regular file: neither the folder nor a temporary file can be made
    EXPECT_FALSE(writerOf(dir / "file" / "Zelvoni.ini")->writeString("k", "v"));
    EXPECT_FALSE(writerOf(dir / "file" / "sub" / "Zelvoni.ini")->writeInt("k", 1));
    // a folder in the file's place is neither read nor replaced
    fs::create_directory(dir / "Zelvoni.ini");
    EXPECT_FALSE(writerOf(dir / "Zelvoni.ini")->writeString("k", "v"));
    // Neither failed attempt may leave a temporary file or change what stood in the folder.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Zelvoni.ini", "file"}));
    EXPECT_TRUE(fs::is_empty(dir / "Zelvoni.ini"));
    EXPECT_EQ(readFile(dir / "file"), "not a folder");
}

TEST(IniOptionStore, WriteCreatesMissingFoldersAndKeepsLinksAndPermissions)
{
    TempDir dir;
    // Neither "config" nor "zelvoni" exists yet; the write has to make both folders.
    const fs::path nested = dir / "config" / "zelvoni" / "Zelvoni.ini";
    ASSERT_TRUE(writerOf(nested)->writeString("k", "v"));
    EXPECT_EQ(readFile(nested), "[]\nk=v\n");

    // A settings file that is a link to another file stays a link; the target is replaced.
    const fs::path target = dir / "dotfiles" / "Zelvoni.ini";
    writeFile(target, "[]\nk=old\n");
    fs::permissions(target, fs::owner_read | fs::owner_write);
    const fs::path link = dir / "Zelvoni.ini";
    fs::create_symlink(target, link);
    // Renaming a new file over the link itself would put a regular file in its place and leave the
    // target with the old text, so the link has to be followed first.
    ASSERT_TRUE(writerOf(link)->writeString("k", "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), "[]\nk=new\n");
    // The target is replaced by new content but keeps its access for the owner alone, so the
    // settings do not become readable to others.
    EXPECT_EQ(fs::status(target).permissions(), fs::owner_read | fs::owner_write);
}

TEST(IniFilePath, BesideTheProgramInItsBuildFolderOrWhereAFileIsElseInTheUsersFolder)
{
    TempDir dir;
    const fs::path bin = dir / "build" / "bin";
    // The marker file is what makes a folder count as a build folder; being able to write there is
    // not enough, as the case of ".local/bin" shows.
    writeFile(bin / kBuildTreeMarker);
    const std::string exe = (bin / "zelvoni").string();
    const std::string missing = (dir / "gone" / "zelvoni").string();  // no folder to write
    // A settings file that already stands beside the program is used without the marker, and comes
    // before the user's folder.
    writeFile(dir / "kept" / "Zelvoni.ini");
    const std::string kept = (dir / "kept" / "zelvoni").string();
    // installed into a folder of the user's own, where the user may write
    fs::create_directories(dir / ".local" / "bin");
    const std::string local = (dir / ".local" / "bin" / "zelvoni").string();
    // The user's folder is xdgConfigHome if that is an absolute path, otherwise ".config" below
    // home; "relative/xdg" is therefore passed over. With neither given, the path beside the
    // program is the last resort, even in a missing folder. Without an executable path the result
    // is the bare file name, although xdgConfigHome is set.
    const struct {
        std::string executable, xdgConfigHome, home, path;
    } cases[] = {
        {exe, "/xdg", "/home/u", (bin / "Zelvoni.ini").string()},
        {kept, "/xdg", "/home/u", (dir / "kept" / "Zelvoni.ini").string()},
        {local, "/xdg", "/home/u", "/xdg/zelvoni/Zelvoni.ini"},
        {local, "", dir.path().string(), (dir / ".config" / "zelvoni" / "Zelvoni.ini").string()},
        {missing, "/xdg", "/home/u", "/xdg/zelvoni/Zelvoni.ini"},
        {missing, "", "/home/u", "/home/u/.config/zelvoni/Zelvoni.ini"},
        {missing, "relative/xdg", "/home/u", "/home/u/.config/zelvoni/Zelvoni.ini"},
        {missing, "", "", (dir / "gone" / "Zelvoni.ini").string()},
        {"", "/xdg", "/home/u", "Zelvoni.ini"},
        // installed by the package manager: never beside the program, even for root, who could
        // write there
        {"/usr/bin/zelvoni", "/xdg", "/home/u", "/xdg/zelvoni/Zelvoni.ini"},
        {"/usr/local/bin/zelvoni", "", "/root", "/root/.config/zelvoni/Zelvoni.ini"},
        {"/bin/zelvoni", "", "/root", "/root/.config/zelvoni/Zelvoni.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iniFilePathFor(c.executable, c.xdgConfigHome, c.home), c.path) << c.executable;
}

TEST(IniFilePath, OverrideTakesThePlaceOfTheRule)
{
    // Taken before the override, so that the last check can tell that the rule applies again.
    const std::string normal = iniFilePath();
    EXPECT_EQ(fs::path(normal).filename(), "Zelvoni.ini");
    overrideIniFilePath("/tmp/elsewhere/test.ini");
    EXPECT_EQ(iniFilePath(), "/tmp/elsewhere/test.ini");
    // The override lasts until it is cleared; left in place, it would still redirect whatever asks
    // for the path later in this process.
    overrideIniFilePath("");
    EXPECT_EQ(iniFilePath(), normal);
}

TEST(ModulePath, IsThisExecutable)
{
    const fs::path exe = modulePath();
    EXPECT_TRUE(exe.is_absolute());
    // Ties the test to the name of its own program: renaming the test executable means changing
    // this line too.
    EXPECT_EQ(exe.filename(), "settings_tests");
    // Compares the files themselves and not their paths, as /proc/self/exe is a link to the
    // running program.
    EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
}

}  // namespace
}  // namespace zelvoni
