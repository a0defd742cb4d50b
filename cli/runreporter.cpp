/*
 * Turns the events of a run into lines on two channels: actions and the summary go to out_, as
 * text or as JSON, and warnings and errors to err_, with a JSON copy on out_ when JSON is on.
 * Event methods that print take mutex_ and pass their text down to writeOutLine() or
 * writeErrLine(), which expect the lock to be held already. Both channels may share a screen with
 * the progress line, so the two writers clear it and draw it again around their text. finish()
 * ends the progress line and counts the unlisted warnings, so it belongs after the last event.
 */
#include "cli/runreporter.h"

#include "cli/displaytext.h"
#include "engine/job.h"

#include <cerrno>
#include <ctime>
#include <sys/ioctl.h>

namespace zelvoni {

namespace {

// The progress line changes at most ten times a second: faster is unreadable and costs the run.
constexpr std::chrono::milliseconds kProgressInterval{100};

// The switch has no default, so a compiler can point out a new phase without a name; the last
// return covers values outside the enum.
const char* phaseName(RunPhase phase)
{
    switch (phase) {
    case RunPhase::Scanning:
        return "Scanning";
    case RunPhase::Deleting:
        return "Deleting old playlists";
    case RunPhase::Writing:
        return "Writing playlists";
    }
    return "Working";
}

std::string counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The local time as "2026-11-01 14:03:07", or for JSON "2026-11-01T14:03:07+01:00".
std::string localTime(bool forJson)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return {};
    char text[40];
    if (std::strftime(text, sizeof text, forJson ? "%Y-%m-%dT%H:%M:%S%z" : "%Y-%m-%d %H:%M:%S",
                      &local) == 0)
        return {};
    std::string time = text;
    if (forJson && time.size() >= 5)
        time.insert(time.size() - 2, ":"); // +0100 as RFC 3339 has it: +01:00
    return time;
}

// Falls back to 80 columns when the descriptor is no terminal or the terminal reports a width of
// 0.
int terminalWidth(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

} // namespace

RunReporter::RunReporter(OutputChannel& out, OutputChannel& err, const ReportOptions& options,
                         Clock clock)
    : out_(out), err_(err), options_(options), clock_(std::move(clock))
{
}

void RunReporter::phaseChanged(RunPhase phase)
{
    std::lock_guard lock(mutex_);
    phase_ = phase;
    drawProgress(false);
}

void RunReporter::progressed(const RunProgress& progress)
{
    // Called before the lock is taken, so a slow callback does not keep other threads from
    // reporting.
    if (onProgress_)
        onProgress_();
    std::lock_guard lock(mutex_);
    progress_ = progress;
    drawProgress(false);
}

void RunReporter::playlistDeleted(const std::string& path)
{
    if (!showsActions())
        return; // nothing to say: the line is not even formed
    std::lock_guard lock(mutex_);
    action((options_.dryRun ? "would delete " : "deleted ") + displayText(path),
           JsonLine("delete").text("path", path).flag("dryRun", options_.dryRun));
}

void RunReporter::playlistNotDeleted(const std::string& path, const std::string& reason)
{
    // Warnings do not depend on showsActions(). The plain text passes through displayText(), while
    // the JSON object is given the path and reason unchanged.
    std::lock_guard lock(mutex_);
    warning((options_.dryRun ? "old playlist '" + displayText(path) + "' would not be deleted: "
                             : "could not delete old playlist '" + displayText(path) + "': ") +
                displayText(reason),
            JsonLine("warning")
                .text("kind", "playlistNotDeleted")
                .text("path", path)
                .text("reason", reason));
}

void RunReporter::playlistWritten(const std::string& path, const std::string& folder,
                                  std::int64_t entries)
{
    if (!showsActions())
        return;
    std::lock_guard lock(mutex_);
    action((options_.dryRun ? "would write " : "wrote ") + displayText(path) + " (" +
               counted(entries, "entry", "entries") + ")",
           JsonLine("write")
               .text("path", path)
               .text("folder", folder)
               .number("entries", entries)
               .flag("dryRun", options_.dryRun));
}

void RunReporter::playlistKept(const std::string& path, const std::string& folder,
                               std::int64_t entries)
{
    if (!showsActions())
        return;
    std::lock_guard lock(mutex_);
    action((options_.dryRun ? "would keep " : "kept ") + displayText(path),
           JsonLine("keep")
               .text("path", path)
               .text("folder", folder)
               .number("entries", entries)
               .flag("dryRun", options_.dryRun));
}

void RunReporter::folderEntered(const std::string& path)
{
    if (onFolderEntered_)
        onFolderEntered_(path);
}

void RunReporter::playlistNotWritten(const std::string& path, const std::string& folder,
                                     const std::string& reason)
{
    std::lock_guard lock(mutex_);
    warning((options_.dryRun ? "playlist '" + displayText(path) + "' would not be written: "
                             : "could not write playlist '" + displayText(path) + "': ") +
                displayText(reason),
            JsonLine("warning")
                .text("kind", "playlistNotWritten")
                .text("path", path)
                .text("folder", folder)
                .text("reason", reason));
}

void RunReporter::folderNotRead(const std::string& path, const std::string& reason)
{
    std::lock_guard lock(mutex_);
    warning("could not read folder '" + displayText(path) + "': " + displayText(reason),
            JsonLine("warning")
                .text("kind", "folderNotRead")
                .text("path", path)
                .text("reason", reason));
}

void RunReporter::folderExcluded(const std::string& path, Exclusion cause, const std::string& rule)
{
    if (!showsActions())
        return;
    // The cause decides both the wording and the JSON key: a pattern gives "matches '...'" and
    // "pattern", anything else "holds ..." and "marker".
    const bool pattern = cause == Exclusion::Pattern;
    std::lock_guard lock(mutex_);
    action("excluded " + displayText(path) +
               (pattern ? " (matches '" + displayText(rule) + "')" : " (holds " + rule + ")"),
           JsonLine("exclude").text("path", path).text(pattern ? "pattern" : "marker", rule));
}

void RunReporter::conversionIssue(const ConversionIssue& entry)
{
    std::lock_guard lock(mutex_);
    warning("entry not exactly representable in the playlist encoding: '" + displayText(entry) +
                "'",
            JsonLine("warning").text("kind", "conversion").text("entry", entry));
}

void RunReporter::summary(const RunSummary& run)
{
    std::lock_guard lock(mutex_);
    // quiet silences only the text form; with JSON the summary object is written regardless.
    if (!options_.json) {
        if (options_.quiet)
            return;
        // One line at a time, so that each gets the time in front when it has one.
        const std::string text = summaryText(run.stats, run.stopped);
        // For "a\nb" the rounds write "a" and "b", then start is 4, past the size of 3, and the
        // loop ends. Because of the <=, a text ending in a line break gives one more, empty line.
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            writeOutLine(text.substr(start, end - start));
            start = end + 1;
        }
        return;
    }
    JsonLine json("summary");
    json.flag("dryRun", options_.dryRun)
        .flag("stopped", run.stopped)
        .number("filesFound", run.stats.filesFound)
        .number("playlistsCreated", run.stats.playlistsCreated)
        .number("playlistsDeleted", run.stats.playlistsDeleted)
        .number("playlistsNotDeleted", run.stats.playlistsNotDeleted)
        .number("playlistsUnchanged", run.stats.playlistsUnchanged)
        .number("playlistsNotWritten", run.stats.playlistsFailed)
        .number("foldersNotRead", run.stats.foldersUnread)
        .number("conversionIssues", run.conversionIssues);
    // Without an error log the key is left out rather than written empty.
    if (run.errorLog)
        json.text("errorLog", *run.errorLog);
    writeJson(json);
}

void RunReporter::error(int exitStatus, const std::string& text)
{
    std::lock_guard lock(mutex_);
    // Errors ignore quiet and the limit on listed warnings.
    writeErrLine("zelvoni-cli: " + text);
    if (options_.json)
        writeJson(JsonLine("error").number("exitStatus", exitStatus).text("message", text));
}

void RunReporter::errorLogNotWritten(const std::string& path, const std::string& reason)
{
    std::lock_guard lock(mutex_);
    writeErrLine("zelvoni-cli: could not write the error log '" + path + "': " + reason);
    if (options_.json)
        writeJson(JsonLine("warning")
                      .text("kind", "errorLogNotWritten")
                      .text("path", path)
                      .text("reason", reason));
}

void RunReporter::message(const std::string& text)
{
    std::lock_guard lock(mutex_);
    writeErrLine("zelvoni-cli: " + text);
}

void RunReporter::notice(const std::string& text, const JsonLine& json)
{
    std::lock_guard lock(mutex_);
    writeErrLine("zelvoni-cli: " + text);
    if (options_.json)
        writeJson(json);
}

void RunReporter::outputLine(const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (!options_.quiet && !options_.json)
        writeOutLine(text);
}

// Writes the text as it is, with no line end, time or program name added. Standard output is
// flushed first to keep the order when both channels lead to the same place, and text for err_ is
// dropped once the reader of standard output has gone, as in writeErrLine().
void RunReporter::writeRaw(OutputChannel& channel, const std::string& text)
{
    std::lock_guard lock(mutex_);
    out_.flush();
    checkOutput();
    if (&channel == &err_ && outputClosed_)
        return;
    channel.write(text);
    channel.flush();
    checkOutput();
}

bool RunReporter::flushOutput()
{
    std::lock_guard lock(mutex_);
    out_.flush();
    checkOutput();
    // A failure stays recorded in the channel, so this is also false when an earlier write failed
    // and nothing was left to flush now.
    return !out_.failed();
}

// Reacts once to a reader that went away. Other failures, such as a full disk, do not count, and
// standard error stays in use for them. EPIPE shows up here only if SIGPIPE does not end the
// process first. The callback runs with mutex_ held, so it must not call a method that takes the
// lock.
void RunReporter::checkOutput()
{
    if (outputClosed_ || out_.error() != EPIPE)
        return;
    outputClosed_ = true;
    eraseProgress();
    if (onOutputClosed_)
        onOutputClosed_();
}

void RunReporter::finish()
{
    std::lock_guard lock(mutex_);
    eraseProgress();
    // Set before the last line is written, so that nothing can draw the progress line again.
    finished_ = true;
    if (unlisted_ > 0)
        writeErrLine("zelvoni-cli: \u2026 and " + std::to_string(unlisted_) +
                     " more; --verbose lists all");
}

void RunReporter::action(const std::string& text, const JsonLine& json)
{
    if (options_.json)
        writeJson(json);
    else if (showsActions())
        writeOutLine(text);
}

void RunReporter::warning(const std::string& text, const JsonLine& json)
{
    // The JSON output lists every warning; standard error only the first ones without verbose.
    if (options_.json)
        writeJson(json);
    if (!options_.verbose && warnings_ >= kListedWarnings) {
        // Only counted here; finish() reports the number. With three warnings past the limit it
        // says "and 3 more".
        ++unlisted_;
        return;
    }
    ++warnings_;
    writeErrLine("zelvoni-cli: " + text);
}

void RunReporter::writeErrLine(const std::string& line)
{
    // Whatever standard output holds comes first, so that both streams read in the run's order
    // when they go to the same place.
    out_.flush();
    checkOutput();
    if (outputClosed_)
        return;
    // Kept because eraseProgress() empties shown_, and the line should come back only if it was
    // there before.
    const std::string shown = shown_;
    eraseProgress();
    err_.write(line + "\n");
    // Forced, since the line was probably drawn less than kProgressInterval ago and would
    // otherwise stay away until a later event.
    if (!shown.empty())
        drawProgress(true);
}

void RunReporter::writeOutLine(const std::string& line)
{
    // On a terminal the progress line is on the same screen: take it away while the line is
    // written, and show it again under it.
    const bool sameScreen = !shown_.empty() && out_.isTerminal();
    if (sameScreen)
        eraseProgress();
    if (options_.timestamps && !options_.json)
        out_.write(localTime(false) + " ");
    out_.write(line + "\n");
    // The line has to leave the buffer before drawProgress() writes to err_, or it would appear
    // after the progress line instead of above it.
    if (out_.isTerminal())
        out_.flush();
    checkOutput();
    if (sameScreen)
        drawProgress(true);
}

void RunReporter::writeJson(const JsonLine& json)
{
    std::string line;
    if (options_.timestamps) {
        // The time goes into a copy of the object as a field. In front of the line it would break
        // the JSON, which is why writeOutLine() adds no time in this mode.
        JsonLine timed = json;
        line = timed.text("time", localTime(true)).line();
    } else {
        line = json.line();
    }
    line.pop_back(); // the line end, which writeOutLine adds
    writeOutLine(line);
}

void RunReporter::drawProgress(bool force)
{
    if (!options_.progress || finished_ || outputClosed_)
        return;
    const auto now = clock_();
    // After a draw at 0 ms, a call at 60 ms is skipped and one at 100 ms draws. A skipped state is
    // not lost, as the next draw uses the current fields. drawnOnce_ lets the first call through,
    // when lastDraw_ does not yet hold a draw time.
    if (!force && drawnOnce_ && now - lastDraw_ < kProgressInterval)
        return;
    std::string text = progressText();
    // A width set in the options wins over the terminal's. It is asked for at each draw, so a
    // resized window is followed.
    const int width = options_.width > 0 ? options_.width : terminalWidth(err_.fd());
    // One column short of the width, so that the cursor never wraps to a new row.
    const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 1;
    if (text.size() > room)
        text.resize(room);
    std::string draw = "\r" + text;
    // Spaces cover the rest of a longer old line: going from 50 characters to 44 adds 6.
    if (shown_.size() > text.size())
        draw.append(shown_.size() - text.size(), ' ');
    err_.write(draw);
    shown_ = text;
    lastDraw_ = now;
    drawnOnce_ = true;
}

void RunReporter::eraseProgress()
{
    if (shown_.empty())
        return;
    // A return, one space for each shown character and another return: 5 characters need 7. The
    // cursor ends in the first column, ready for the next line.
    std::string erase(shown_.size() + 2, ' ');
    erase.front() = erase.back() = '\r';
    err_.write(erase);
    shown_.clear();
}

std::string RunReporter::progressText() const
{
    std::string text = std::string(phaseName(phase_)) + ": " +
                       counted(progress_.foldersScanned, "folder", "folders") + ", " +
                       counted(progress_.filesFound, "file", "files") + ", ";
    // A negative total means that it is not known yet. With 3 written, a total of 12 gives "3 of
    // 12 playlists" and a negative one just "3 playlists"; 0 is a real total.
    if (progress_.playlistsTotal >= 0)
        text += std::to_string(progress_.playlistsWritten) + " of " +
                counted(progress_.playlistsTotal, "playlist", "playlists");
    else
        text += counted(progress_.playlistsWritten, "playlist", "playlists");
    return text;
}

} // namespace zelvoni
