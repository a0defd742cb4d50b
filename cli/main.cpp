// zelvoni-cli: one generation run with the dialog's saved settings, overridden by options.
#include "cli/clioptions.h"
#include "cli/displaytext.h"
#include "cli/exitstatus.h"
#include "cli/outputchannel.h"
#include "cli/refusaltext.h"
#include "cli/runreporter.h"
#include "cli/settingsfile.h"
#include "cli/signalstop.h"
#include "cli/watcher.h"
#include "engine/errorlog.h"
#include "engine/job.h"
#include "settings/inioptionstore.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <exception>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace fs = boost::filesystem;
using namespace zelvoni;

namespace {

// Refuses an error log that cannot be written anywhere before the run starts, so that a
// mistyped path costs no run. Devices, FIFOs and links pass: the log is written into what they
// stand for.
void checkErrorLogPath(const std::string& path)
{
    boost::system::error_code ec;
    if (fs::is_directory(path, ec))
        throw UsageError("--error-log '" + path + "' is a folder");
    const fs::path parent = fs::path(path).parent_path();
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    if (!fs::is_directory(folder, ec))
        throw UsageError("--error-log '" + path + "': the folder '" + folder.string() +
                         "' does not exist");
}

std::string counted(std::int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}

class Program {
  public:
    Program()
    {
        const ClosedStreams closed = occupyClosedStandardStreams();
        if (closed.out)
            out_.fail(EBADF);
        if (closed.err)
            err_.fail(EBADF);
    }

    int run(int argc, char* argv[]);

  private:
    int usageError(const std::string& message);
    // --watch: a run, then another whenever the collection changed, until a signal ends it.
    int watchRuns(ReportOptions report);
    int finishRun(RunReporter& reporter, JobStatus status, const JobStats& stats,
                  const std::vector<ConversionIssue>& issues);
    void saveErrorLog(RunReporter& reporter, const std::vector<ConversionIssue>& issues,
                      bool& failed, std::optional<std::string>& written);
    // The saved settings the run starts from (the defaults with --no-settings), and what is
    // to be said of them.
    void readSettings(Settings& saved);
    // Refuses a run or a settings file that saves playlists to a custom folder naming none.
    void checkCustomFolder(const Settings& settings) const;
    // Refuses a run or a settings file that writes entries under another root naming none.
    void checkPathRoot(const Settings& settings) const;
    // The channel of standard output or standard error when `path` names it, else null.
    OutputChannel* standardStream(const std::string& path);
    // True when standard output took everything; otherwise says so on standard error.
    bool outputWritten(RunReporter* reporter);

    OutputChannel out_{STDOUT_FILENO, true};
    OutputChannel err_{STDERR_FILENO, false};
    std::stop_source stop_; // the run's, or the watch's: a signal or a closed output stops it
    CliOptions options_;
    JobSettings job_;
    std::string settingsPath_;                      // the settings file read, "" for none
    std::string settingsSource_;                    // where the settings come from, in words
    std::vector<SettingsProblem> settingsProblems_; // what the reader passed over in it
};

OutputChannel* Program::standardStream(const std::string& path)
{
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
        if (path == name)
            return &out_;
    for (const char* name : {"/dev/stderr", "/dev/fd/2", "/proc/self/fd/2"})
        if (path == name)
            return &err_;
    return nullptr;
}

int Program::usageError(const std::string& message)
{
    err_.write("zelvoni-cli: " + message + "\nTry 'zelvoni-cli --help' for more information.\n");
    return kExitUsage;
}

bool Program::outputWritten(RunReporter* reporter)
{
    if (reporter ? reporter->flushOutput() : (out_.flush(), !out_.failed()))
        return true;
    // A reader that went away is no error to report: the program ends as quietly as SIGPIPE
    // would end it (the run, if any, ends so in run()).
    if (out_.error() == EPIPE) {
        if (!reporter)
            endBySignal(SIGPIPE);
        return false;
    }
    const std::string text = "could not write to standard output: " + out_.errorText();
    if (reporter)
        reporter->message(text);
    else
        err_.write("zelvoni-cli: " + text + "\n");
    return false;
}

int Program::run(int argc, char* argv[])
{
    // A reader of standard output that went away is seen as a failed write (EPIPE), not as the
    // end of a run that is changing files: the run then stops as after an interrupt and the
    // program ends by SIGPIPE. A file-size limit is a failed playlist, not the end of the run.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    Settings saved;    // what the settings file holds, or the defaults
    Settings settings; // with the options over it
    try {
        options_ = parseCommandLine(argc, argv);
        if (options_.help || options_.version) {
            out_.write(options_.help ? helpText() : versionText());
            return outputWritten(nullptr) ? 0 : kExitOutputFailed;
        }
        if (options_.errorLog)
            checkErrorLogPath(*options_.errorLog);
        readSettings(saved);
        settings = saved;
        applyOptions(options_, settings);
        if (!options_.showSettings) {
            checkCustomFolder(settings);
            checkPathRoot(settings);
        }
    } catch (const UsageError& e) {
        return usageError(e.what());
    }
    // Said of the file once per key, unless an option takes the place of its value.
    for (const auto& problem : settingsProblems_)
        if (sameSetting(*problem.setting, saved, settings))
            err_.write("zelvoni-cli: " + displayText(settingsPath_) + ": " +
                       displayText(describeProblem(problem, settings)) + "\n");

    if (options_.showSettings) {
        out_.write(settingsListing(settings, settingsSource_));
        return outputWritten(nullptr) ? 0 : kExitOutputFailed;
    }
    if (options_.writeSettings) {
        std::string error;
        if (saveSettingsFile(*options_.writeSettings, settings, &error))
            return 0;
        err_.write("zelvoni-cli: could not write the settings file '" +
                   displayText(*options_.writeSettings) + "': " + error + "\n");
        return kExitCannotWrite;
    }
    if (options_.custDest && settings.destType != static_cast<int>(DestinationType::CustomFolder))
        err_.write("zelvoni-cli: --custom-folder is ignored (" +
                   settingMeaning(*findSetting("destType"), settings) +
                   "); add --save-to custom to save the playlists there\n");

    if (options_.keepUnchanged.value_or(false) && !settings.delPrev && !options_.watch)
        err_.write("zelvoni-cli: --keep-unchanged is ignored (" +
                   settingMeaning(*findSetting("delPrev"), settings) +
                   "); add --delete-previous to leave unchanged playlists as they are\n");

    job_ = toJobSettings(settings);
    if (options_.jobs)
        job_.threads = *options_.jobs;

    ReportOptions report;
    report.verbose = options_.verbose;
    report.dryRun = options_.dryRun;
    report.quiet = options_.quiet;
    report.json = options_.json;
    report.progress = err_.isTerminal() && !options_.quiet;
    report.width = 0; // asked of the terminal at every update, so a resized window is followed
    if (options_.watch)
        return watchRuns(report);
    RunReporter reporter(out_, err_, report);

    std::stop_source& stop = stop_;
    reporter.onOutputClosed([stop]() mutable { stop.request_stop(); });
    // A run on one thread takes a signal up itself, at its next report (after the folder or
    // playlist at hand), and so stays a process of one thread.
    const bool oneThread = job_.threads == 1;
    SignalStop signals(
        stop,
        [&reporter](int signal) {
            reporter.message(std::string("interrupted by ") + signalName(signal) +
                             "; stopping the run (interrupt again to end at once)");
        },
        oneThread ? SignalWatch::Run : SignalWatch::Thread);
    if (oneThread)
        reporter.onProgress([&signals] { signals.takeUp(); });
    RunControl control;
    control.observer = &reporter;
    control.stop = stop.get_token();
    control.dryRun = options_.dryRun;

    JobStats stats;
    std::vector<ConversionIssue> issues;
    std::string failure;
    JobStatus status = JobStatus::Ok;
    try {
        status = runJob(job_, stats, issues, control, &failure);
    } catch (const std::exception& e) {
        // The job reports what it foresees as a status; anything else (memory running out, a
        // file-system error it does not handle) still ends the run with a message, not a crash.
        reporter.finish();
        reporter.error(kExitInternal, std::string("the run stopped: ") + e.what());
        signals.finish();
        return kExitInternal;
    }
    reporter.finish();

    int exitStatus = 0;
    if (status != JobStatus::Ok && status != JobStatus::Stopped) {
        RunOutcome outcome;
        outcome.status = status;
        exitStatus = exitStatusFor(outcome);
        reporter.error(exitStatus, refusalText(status, job_, failure));
        reporter.flushOutput();
    } else {
        exitStatus = finishRun(reporter, status, stats, issues);
    }
    // Ends the process by the signal that stopped the run, if one did, and else by SIGPIPE when
    // the run stopped because nobody read its output any more.
    signals.finish();
    if (reporter.outputClosed())
        endBySignal(SIGPIPE);
    return exitStatus;
}

int Program::watchRuns(ReportOptions report)
{
    // Every run of a watch clears what the one before it wrote, or numbered copies would pile
    // up, and leaves what did not change as it is.
    job_.delPrev = true;
    job_.keepUnchanged = true;
    report.timestamps = true;
    const auto settle = std::chrono::milliseconds(
        std::llround(options_.settle.value_or(kDefaultSettle) * 1000));
    CollectionWatcher watcher(job_.exts, settle * 12);

    std::stop_source& stop = stop_;
    std::mutex reporting;           // guards `running`
    RunReporter* running = nullptr; // the reporter of the run going on, if any
    // Between runs a signal ends the watch at once; during a run it stops the run first.
    SignalStop signals(stop, [&](int signal) {
        const std::lock_guard lock(reporting);
        if (running)
            running->message(std::string("interrupted by ") + signalName(signal) +
                             "; stopping the run (interrupt again to end at once)");
    });
    const auto tell = [&](RunReporter& reporter) {
        for (const CollectionWatcher::Notice& notice : watcher.takeNotices())
            reporter.notice(notice.text, JsonLine("warning")
                                             .text("kind", notice.kind)
                                             .number("folders", notice.folders)
                                             .text("message", notice.text));
    };
    bool outputClosed = false;
    for (bool first = true; !stop.stop_requested(); first = false) {
        RunReporter reporter(out_, err_, report);
        reporter.onOutputClosed([stop]() mutable { stop.request_stop(); });
        reporter.onFolderEntered([&watcher](const std::string& path) { watcher.folderEntered(path); });
        RunControl control;
        control.observer = &reporter;
        control.stop = stop.get_token();
        control.tellFolders = true;
        {
            const std::lock_guard lock(reporting);
            running = &reporter;
        }
        JobStats stats;
        std::vector<ConversionIssue> issues;
        std::string failure;
        JobStatus status = JobStatus::Ok;
        watcher.runStarting();
        try {
            status = runJob(job_, stats, issues, control, &failure);
        } catch (const std::exception& e) {
            reporter.finish();
            reporter.error(kExitInternal, std::string("the run stopped: ") + e.what());
            {
                const std::lock_guard lock(reporting);
                running = nullptr;
            }
            signals.finish();
            return kExitInternal;
        }
        watcher.runFinished();
        reporter.finish();
        if (status != JobStatus::Ok && status != JobStatus::Stopped) {
            RunOutcome outcome;
            outcome.status = status;
            const int exitStatus = exitStatusFor(outcome);
            reporter.error(exitStatus, refusalText(status, job_, failure));
            reporter.flushOutput();
            // What no change of the collection mends ends the watch at its start; later, a
            // refused run is told and the watch goes on (a folder that went away may come back).
            const bool hopeless = status != JobStatus::NoMatchingFiles && status != JobStatus::Busy;
            if (first && hopeless) {
                {
                    const std::lock_guard lock(reporting);
                    running = nullptr;
                }
                signals.finish();
                if (reporter.outputClosed())
                    endBySignal(SIGPIPE);
                return exitStatus;
            }
            if (status == JobStatus::Busy)
                watcher.markChanged(); // tried again once the other run had time
        } else {
            finishRun(reporter, status, stats, issues);
        }
        tell(reporter);
        {
            const std::lock_guard lock(reporting);
            running = nullptr;
        }
        outputClosed = outputClosed || reporter.outputClosed();
        CollectionWatcher::Wake wake;
        while ((wake = watcher.wait(settle, stop.get_token())) == CollectionWatcher::Wake::Notice) {
            RunReporter between(out_, err_, report);
            tell(between);
        }
        if (wake == CollectionWatcher::Wake::Stopped)
            break;
    }
    // Ends the process by the signal that ended the watch, or by SIGPIPE when nobody read its
    // output any more.
    signals.finish();
    if (outputClosed)
        endBySignal(SIGPIPE);
    return 0;
}

void Program::readSettings(Settings& saved)
{
    if (options_.noSettings) {
        settingsSource_ = "no settings file (--no-settings): every setting starts at its default";
        return;
    }
    settingsPath_ = options_.settingsFile ? *options_.settingsFile : iniFilePath();
    SettingsFile file = readSavedSettings(settingsPath_, options_.settingsFile.has_value());
    saved = file.settings;
    settingsProblems_ = std::move(file.problems);
    settingsSource_ = "settings file " + displayText(settingsPath_);
    if (file.state == SettingsFile::Missing)
        settingsSource_ += " (not there: every setting starts at its default)";
}

void Program::checkCustomFolder(const Settings& settings) const
{
    if (settings.destType != static_cast<int>(DestinationType::CustomFolder) ||
        !settings.custDest.empty())
        return;
    if (options_.destType)
        throw UsageError("--save-to custom needs a playlist folder: give --custom-folder DIR");
    throw UsageError("the settings save playlists to a custom folder (destType=2) but name none "
                     "(custDest is empty): give --custom-folder DIR or --save-to");
}

void Program::checkPathRoot(const Settings& settings) const
{
    if (settings.entryPaths == static_cast<int>(EntryPaths::UnderRoot) && settings.pathRoot.empty())
        throw UsageError("the settings write entries under another root (entryPaths=2) but name "
                         "none (pathRoot is empty): give --entries root:PATH or --entries "
                         "relative");
}

int Program::finishRun(RunReporter& reporter, JobStatus status, const JobStats& stats,
                       const std::vector<ConversionIssue>& issues)
{
    RunOutcome outcome;
    outcome.status = status;
    outcome.stats = stats;
    RunSummary summary;
    summary.stats = stats;
    summary.stopped = status == JobStatus::Stopped;
    summary.conversionIssues = static_cast<std::int64_t>(issues.size());
    // The text summary comes first and the messages after it; the JSON summary, which names
    // the error log, last.
    if (!options_.json)
        reporter.summary(summary);
    if (!issues.empty())
        saveErrorLog(reporter, issues, outcome.errorLogFailed, summary.errorLog);
    // The job counts a run whose playlists could not all be written as done; a script must not
    // take that for success.
    if (stats.playlistsFailed > 0)
        reporter.message(counted(stats.playlistsFailed, "playlist", "playlists") +
                         (options_.dryRun ? " would not be written" : " could not be written"));
    if (stats.playlistsNotDeleted > 0)
        reporter.message(counted(stats.playlistsNotDeleted, "old playlist", "old playlists") +
                         (options_.dryRun ? " would not be deleted" : " could not be deleted"));
    if (stats.foldersUnread > 0)
        reporter.message(counted(stats.foldersUnread, "folder", "folders") +
                         " could not be read");
    if (options_.json)
        reporter.summary(summary);
    else if (options_.dryRun)
        reporter.outputLine("Dry run: nothing was changed.");
    outcome.outputFailed = !outputWritten(&reporter);
    return exitStatusFor(outcome);
}

void Program::saveErrorLog(RunReporter& reporter, const std::vector<ConversionIssue>& issues,
                           bool& failed, std::optional<std::string>& written)
{
    const std::string what = counted(static_cast<std::int64_t>(issues.size()), "entry", "entries") +
                             " could not be properly converted to the requested playlist encoding";
    if (!options_.errorLog) {
        reporter.message(what + "; use --error-log FILE to save a list of them.");
        return;
    }
    const std::string& log = *options_.errorLog;
    if (options_.dryRun) {
        reporter.message(what + "; a real run would list them in " + log);
        return;
    }
    std::string error;
    if (OutputChannel* stream = standardStream(log)) {
        // The program's own stream, wherever it goes (a pipe, a terminal, a file that already
        // holds what was written before): the log follows what is there.
        std::ostringstream text;
        writeErrorLog(text, issues);
        reporter.writeRaw(*stream, text.str());
        if (!stream->failed()) {
            reporter.message(what + "; the list is in " + log);
            written = log;
            return;
        }
        error = stream->errorText();
    } else if (saveErrorLogFile(log, issues, &error)) {
        reporter.message(what + "; the list is in " + log);
        written = log;
        return;
    }
    reporter.message(what + ".");
    reporter.errorLogNotWritten(log, error);
    failed = true;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        Program program;
        return program.run(argc, argv);
    } catch (const std::exception& e) {
        const std::string text = std::string("zelvoni-cli: ") + e.what() + "\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
        return kExitInternal;
    }
}
