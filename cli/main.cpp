// zelvoni-cli: one generation run with the dialog's saved settings, overridden by options.
#include "cli/clioptions.h"
#include "cli/exitstatus.h"
#include "cli/outputchannel.h"
#include "cli/refusaltext.h"
#include "cli/runreporter.h"
#include "cli/settingsfile.h"
#include "cli/signalstop.h"
#include "engine/errorlog.h"
#include "engine/job.h"
#include "settings/inioptionstore.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <csignal>
#include <exception>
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
    int finishRun(RunReporter& reporter, JobStatus status, const JobStats& stats,
                  const std::vector<ConversionIssue>& issues);
    void saveErrorLog(RunReporter& reporter, const std::vector<ConversionIssue>& issues,
                      bool& failed);
    // The channel of standard output or standard error when `path` names it, else null.
    OutputChannel* standardStream(const std::string& path);
    // True when standard output took everything; otherwise says so on standard error.
    bool outputWritten(RunReporter* reporter);

    OutputChannel out_{STDOUT_FILENO, true};
    OutputChannel err_{STDERR_FILENO, false};
    CliOptions options_;
    JobSettings job_;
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
    const std::string text = "could not write to standard output: " + out_.errorText();
    if (reporter)
        reporter->message(text);
    else
        err_.write("zelvoni-cli: " + text + "\n");
    return false;
}

int Program::run(int argc, char* argv[])
{
    // A reader of standard output that went away is a failed write (74), not the end of a run
    // that is changing files; a file-size limit is a failed playlist, not the end of the run.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    Settings settings;
    try {
        options_ = parseCommandLine(argc, argv);
        if (options_.help || options_.version) {
            out_.write(options_.help ? helpText() : versionText());
            return outputWritten(nullptr) ? 0 : kExitOutputFailed;
        }
        if (options_.errorLog)
            checkErrorLogPath(*options_.errorLog);
        if (!options_.noSettings)
            settings = options_.settingsFile ? readSavedSettings(*options_.settingsFile, true)
                                             : readSavedSettings(iniFilePath(), false);
    } catch (const UsageError& e) {
        return usageError(e.what());
    }
    applyOptions(options_, settings);
    job_ = toJobSettings(settings);
    if (options_.jobs)
        job_.threads = *options_.jobs;

    ReportOptions report;
    report.verbose = options_.verbose;
    report.dryRun = options_.dryRun;
    report.quiet = options_.quiet;
    report.progress = err_.isTerminal() && !options_.quiet;
    report.width = 0; // asked of the terminal at every update, so a resized window is followed
    RunReporter reporter(out_, err_, report);

    std::stop_source stop;
    SignalStop signals(stop, [&reporter](int signal) {
        reporter.message(std::string("interrupted by ") + signalName(signal) +
                         "; stopping the run (interrupt again to end at once)");
    });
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
        reporter.message(std::string("the run stopped: ") + e.what());
        signals.finish();
        return kExitInternal;
    }
    reporter.finish();

    int exitStatus = 0;
    if (status != JobStatus::Ok && status != JobStatus::Stopped) {
        reporter.message(refusalText(status, job_, failure));
        RunOutcome outcome;
        outcome.status = status;
        exitStatus = exitStatusFor(outcome);
    } else {
        exitStatus = finishRun(reporter, status, stats, issues);
    }
    // Ends the process by the signal that stopped the run, if one did.
    signals.finish();
    return exitStatus;
}

int Program::finishRun(RunReporter& reporter, JobStatus status, const JobStats& stats,
                       const std::vector<ConversionIssue>& issues)
{
    RunOutcome outcome;
    outcome.status = status;
    outcome.stats = stats;
    reporter.outputLine(summaryText(stats, status == JobStatus::Stopped));
    if (!issues.empty())
        saveErrorLog(reporter, issues, outcome.errorLogFailed);
    // The job counts a run whose playlists could not all be written as done; a script must not
    // take that for success.
    if (stats.playlistsFailed > 0)
        reporter.message(counted(stats.playlistsFailed, "playlist", "playlists") +
                         (options_.dryRun ? " would not be written" : " could not be written"));
    if (stats.foldersUnread > 0)
        reporter.message(counted(stats.foldersUnread, "folder", "folders") +
                         " could not be read");
    if (options_.dryRun)
        reporter.outputLine("Dry run: nothing was changed.");
    outcome.outputFailed = !outputWritten(&reporter);
    return exitStatusFor(outcome);
}

void Program::saveErrorLog(RunReporter& reporter, const std::vector<ConversionIssue>& issues,
                           bool& failed)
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
            return;
        }
        error = stream->errorText();
    } else if (saveErrorLogFile(log, issues, &error)) {
        reporter.message(what + "; the list is in " + log);
        return;
    }
    reporter.message(what + ".");
    reporter.message("could not write the error log '" + log + "': " + error);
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
