// The lines and the progress display of zelvoni-cli, driven through its run observer.
#include "cli/displaytext.h"
#include "cli/exitstatus.h"
#include "cli/runreporter.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace zelvoni {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

// A stream that keeps what was written, readable back as text.
class Captured {
  public:
    // memfd_create gives an anonymous file in memory, so a channel can write to a real descriptor
    // and the test can read it back without a file on disk.
    Captured() : fd_(memfd_create("captured", 0)) {}
    ~Captured() { close(fd_); }
    int fd() const { return fd_; }
    std::string text() const
    {
        // Seeking to the end gives the size and leaves the offset where the next write continues;
        // pread reads from position 0 without moving it. So text() can be called between writes,
        // and it returns what was written since the start, not just what is new.
        std::string text(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
        pread(fd_, text.data(), text.size(), 0);
        return text;
    }

  private:
    int fd_;
};

// A reporter with both its channels on captured files, and a clock that stands still until a test
// moves `now`.
class Reporter : public testing::Test {
  protected:
    // Builds the reporter in place; its clock reads `now` afresh at each call. A second make() in
    // the same test destroys the first reporter, and references to that one dangle.
    RunReporter& make(ReportOptions options)
    {
        reporter_.emplace(out, err, options, [this] { return now; });
        return *reporter_;
    }
    // Output is flushed before it is read. The tests read errCapture without a flush, so warnings
    // and progress must reach the descriptor by themselves.
    std::string outText()
    {
        outChannel.flush();
        return outCapture.text();
    }

    // The order counts: the channels are built from the descriptors of the captures, and
    // destruction runs backwards, so the reporter goes first and the descriptors are closed last.
    Captured outCapture, errCapture;
    OutputChannel outChannel{outCapture.fd(), true};
    OutputChannel errChannel{errCapture.fd(), false};
    OutputChannel& out = outChannel;
    OutputChannel& err = errChannel;
    Time now{};
    std::optional<RunReporter> reporter_;
};

// Three entries and then one, so that both the plural and the singular show in the lines.
void runActions(RunObserver& observer)
{
    observer.playlistDeleted("/m/~old.m3u8");
    observer.playlistWritten("/m/~a.m3u8", "", 3);
    observer.playlistWritten("/m/b/~b.m3u8", "b", 1);
}

TEST_F(Reporter, ActionLinesSayWhatWasOrWouldBeDone)
{
    struct Case {
        bool verbose, dryRun, quiet;
        std::string lines;
    };
    // A plain run tells its actions when verbose is set; a dry run tells them without it, in the
    // conditional, unless quiet is set.
    const Case cases[] = {
        {false, false, false, ""},
        {true, false, false,
         "deleted /m/~old.m3u8\nwrote /m/~a.m3u8 (3 entries)\nwrote /m/b/~b.m3u8 (1 entry)\n"},
        {false, true, false,
         "would delete /m/~old.m3u8\nwould write /m/~a.m3u8 (3 entries)\n"
         "would write /m/b/~b.m3u8 (1 entry)\n"},
        {false, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Captures of its own for each case, since a capture keeps adding up and would still hold
        // the lines of the case before.
        Captured o, e;
        OutputChannel oc(o.fd(), true), ec(e.fd(), false);
        ReportOptions options;
        options.verbose = c.verbose;
        options.dryRun = c.dryRun;
        options.quiet = c.quiet;
        RunReporter reporter(oc, ec, options);
        runActions(reporter);
        reporter.finish();
        oc.flush();
        EXPECT_EQ(o.text(), c.lines);
        EXPECT_EQ(e.text(), "");
    }
}

// The limit of ten runs across the kinds of warning, not per kind: of 7 + 5 + 1 = 13 warnings, the
// 7 folders and the first 3 playlists are listed. The other 2 playlists and the conversion issue
// make the "3 more".
TEST_F(Reporter, ListsTheFirstTenWarningsAndCountsTheRest)
{
    RunReporter& reporter = make({});
    for (int i = 0; i < 7; ++i)
        reporter.folderNotRead("/m/f" + std::to_string(i), "Permission denied");
    for (int i = 0; i < 5; ++i)
        reporter.playlistNotWritten("/m/~p" + std::to_string(i) + ".m3u8", "", "File too large");
    reporter.conversionIssue("x.mp3");
    reporter.finish();
    std::string expected;
    for (int i = 0; i < 7; ++i)
        expected += "zelvoni-cli: could not read folder '/m/f" + std::to_string(i) +
                    "': Permission denied\n";
    for (int i = 0; i < 3; ++i)
        expected += "zelvoni-cli: could not write playlist '/m/~p" + std::to_string(i) +
                    ".m3u8': File too large\n";
    expected += "zelvoni-cli: \u2026 and 3 more; --verbose lists all\n";
    EXPECT_EQ(errCapture.text(), expected);
    EXPECT_EQ(outText(), "");
}

// A dry run deletes nothing, so the same call must be worded as a forecast there, and as a failure
// in a real run. Both keep the reason.
TEST_F(Reporter, AnOldPlaylistNotDeletedIsAWarningWithItsReason)
{
    for (const bool dryRun : {false, true}) {
        Captured o, e;
        OutputChannel oc(o.fd(), true), ec(e.fd(), false);
        ReportOptions options;
        options.dryRun = dryRun;
        RunReporter reporter(oc, ec, options);
        reporter.playlistNotDeleted("/m/~old.m3u8", "Operation not permitted");
        reporter.finish();
        EXPECT_EQ(e.text(), dryRun ? "zelvoni-cli: old playlist '/m/~old.m3u8' would not be "
                                     "deleted: Operation not permitted\n"
                                   : "zelvoni-cli: could not delete old playlist '/m/~old.m3u8': "
                                     "Operation not permitted\n");
    }
}

// With verbose the limit of ten falls away: 12 + 1 warnings give 13 lines and no closing count.
// The twelve are alike on purpose or not, and are still not merged into one.
TEST_F(Reporter, VerboseListsEveryWarning)
{
    ReportOptions options;
    options.verbose = true;
    RunReporter& reporter = make(options);
    for (int i = 0; i < 12; ++i)
        reporter.folderNotRead("/m/f", "Permission denied");
    // A lone E9 byte is not valid UTF-8, so the name must come out with the four characters \xE9
    // in place of the byte.
    reporter.conversionIssue("Caf\xE9.mp3");
    reporter.finish();
    const std::string text = errCapture.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
    EXPECT_EQ(text.find("more"), std::string::npos);
    EXPECT_NE(text.find("zelvoni-cli: entry not exactly representable in the playlist encoding: "
                        "'Caf\\xE9.mp3'\n"),
              std::string::npos);
}

// Valid UTF-8 passes through. Newline, carriage return and tab get their short escapes, and other
// control characters and stray bytes become \x with two upper-case hex digits.
TEST(DisplayText, KeepsPrintableTextAndEscapesWhatBreaksALine)
{
    struct Case {
        std::string name, shown;
    };
    // The backslash is doubled to keep the result unambiguous: a real line break shows as \n,
    // while a name that holds a backslash and an n shows as \\n.
    const Case cases[] = {
        {"#1 Hits/ lead: Caf\xC3\xA9 \xE6\x9B\xB2.mp3", "#1 Hits/ lead: Caf\xC3\xA9 \xE6\x9B\xB2.mp3"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"esc\x1B[2J bell\x07 del\x7F", "esc\\x1B[2J bell\\x07 del\\x7F"},
        {"csi\xC2\x9B", "csi\\xC2\\x9B"},     // a C1 control, as UTF-8
        {"latin1 \xE9\xFF", "latin1 \\xE9\\xFF"}, // bytes that are not UTF-8
        {"back\\slash", "back\\\\slash"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayText(c.name), c.shown) << c.shown;
}

// A raw line break in a folder's name would split the warning in two. The text is checked before
// finish(), so the warning must be out as soon as it is reported.
TEST_F(Reporter, WarningsKeepOneLineEach)
{
    RunReporter& reporter = make({});
    reporter.folderNotRead("/m/two\nlines \xFF", "Permission denied");
    EXPECT_EQ(errCapture.text(),
              "zelvoni-cli: could not read folder '/m/two\\nlines \\xFF': Permission denied\n");
}

// Hides Reporter::make with one that turns the progress display on and sets the width of the line.
class Progress : public Reporter {
  protected:
    RunReporter& make(int width = 80)
    {
        ReportOptions options;
        options.progress = true;
        options.width = width;
        return Reporter::make(options);
    }
    // A total of -1 stands for a number not known yet: the display then says "0 playlists", where
    // a total of 9 gives "1 of 9 playlists".
    static RunProgress counters(std::int64_t folders, std::int64_t files, std::int64_t total,
                                std::int64_t written)
    {
        RunProgress p;
        p.foldersScanned = folders;
        p.filesFound = files;
        p.playlistsTotal = total;
        p.playlistsWritten = written;
        return p;
    }
};

// The clock goes 0, 50, 90, 100 ms. The first report is drawn at once, those at 50 and 90 ms are
// held back, and the one at 100 ms is drawn with the phase that was set at 90 ms, so a held-back
// change is delayed and not lost.
TEST_F(Progress, RewritesOneLineAtMostTenTimesASecondAndErasesIt)
{
    RunReporter& reporter = make();
    reporter.progressed(counters(1, 2, -1, 0));
    const std::string first = "\rScanning: 1 folder, 2 files, 0 playlists";
    EXPECT_EQ(errCapture.text(), first);

    now += 50ms; // too soon: not shown
    reporter.progressed(counters(40, 300, -1, 0));
    now += 40ms;
    reporter.phaseChanged(RunPhase::Writing);
    EXPECT_EQ(errCapture.text(), first);

    now += 10ms; // 100 ms after the first: shown, the latest counters and phase
    reporter.progressed(counters(41, 301, 9, 1));
    const std::string second = "\rWriting playlists: 41 folders, 301 files, 1 of 9 playlists";
    EXPECT_EQ(errCapture.text(), first + second);

    // Erasing overwrites the line with blanks and returns to its start. `second` begins with a
    // carriage return, which takes no column, hence the size less one.
    reporter.finish();
    EXPECT_EQ(errCapture.text(),
              first + second + "\r" + std::string(second.size() - 1, ' ') + "\r");
    EXPECT_EQ(outText(), "");
}

// The line is blanked, the warning takes its place and ends with a line break, and the progress is
// drawn again below. The clock has not moved, so this redraw is not held to the 100 ms.
TEST_F(Progress, WarningsAndLinesAppearAboveIt)
{
    RunReporter& reporter = make();
    reporter.progressed(counters(10, 20, -1, 0));
    const std::string line = "Scanning: 10 folders, 20 files, 0 playlists";
    reporter.folderNotRead("/m/x", "Permission denied");
    EXPECT_EQ(errCapture.text(), "\r" + line + "\r" + std::string(line.size(), ' ') + "\r" +
                                     "zelvoni-cli: could not read folder '/m/x': Permission "
                                     "denied\n\r" +
                                     line);
}

// With a width of 60 at most 59 characters are drawn. The full text has 63, so it loses its last
// four; the next one has 54 and needs 5 blanks to cover what is left of the longer line.
TEST_F(Progress, LongTextIsCutToTheWidthAndShorterTextClearsTheRest)
{
    RunReporter& reporter = make(60);
    reporter.phaseChanged(RunPhase::Writing);
    // Without this step the next report would fall within 100 ms of the last drawing and not be
    // shown.
    now += 100ms;
    reporter.progressed(counters(12345, 67890, 9, 3));
    const std::string cut = "Writing playlists: 12345 folders, 67890 files, 3 of 9 playl";
    EXPECT_EQ(cut.size(), 59u);
    now += 100ms;
    reporter.phaseChanged(RunPhase::Scanning);
    const std::string shorter = "Scanning: 12345 folders, 67890 files, 3 of 9 playlists";
    EXPECT_EQ(errCapture.text(), "\rWriting playlists: 0 folders, 0 files, 0 playlists\r" + cut +
                                     "\r" + shorter + std::string(cut.size() - shorter.size(), ' '));
}

TEST(ExitStatus, RunOutcomesMapToTheirStatuses)
{
    struct Case {
        JobStatus status;
        int failed, unread;
        bool logFailed, outputFailed;
        int exit;
    };
    // The first five rows take one status each with nothing else wrong. The others show the order
    // when a run that is Ok has several troubles: a playlist or the error log not written (73)
    // comes before folders not read (66), and those before lost output (74).
    const Case cases[] = {
        {JobStatus::Ok, 0, 0, false, false, 0},
        {JobStatus::BadPrefix, 0, 0, false, false, 1},
        {JobStatus::FileSystemError, 0, 0, false, false, 5},
        {JobStatus::Busy, 0, 0, false, false, 75},
        {JobStatus::Stopped, 0, 0, false, false, 70},
        {JobStatus::Ok, 0, 2, false, false, 66},
        {JobStatus::Ok, 1, 2, false, true, 73},
        {JobStatus::Ok, 0, 2, true, false, 73},
        {JobStatus::Ok, 0, 2, false, true, 66},
        {JobStatus::Ok, 0, 0, false, true, 74},
    };
    for (const Case& c : cases) {
        RunOutcome outcome;
        outcome.status = c.status;
        outcome.stats.playlistsFailed = c.failed;
        outcome.stats.foldersUnread = c.unread;
        outcome.errorLogFailed = c.logFailed;
        outcome.outputFailed = c.outputFailed;
        EXPECT_EQ(exitStatusFor(outcome), c.exit) << static_cast<int>(c.status) << " " << c.failed
                                                  << " " << c.unread << " " << c.logFailed << " "
                                                  << c.outputFailed;
    }
}

// Earlier playlists that could not be deleted count as files that could not be written.
TEST(ExitStatus, OldPlaylistsNotDeletedAre73BeforeUnreadFoldersAndLostOutput)
{
    RunOutcome outcome;
    // playlistsFailed stays 0, so the 73 comes from this count alone; the two troubles added below
    // would give 66 and 74 on their own and must not displace it.
    outcome.stats.playlistsNotDeleted = 1;
    EXPECT_EQ(exitStatusFor(outcome), 73);
    outcome.stats.foldersUnread = 2;
    outcome.outputFailed = true;
    EXPECT_EQ(exitStatusFor(outcome), 73);
}

} // namespace
} // namespace zelvoni
