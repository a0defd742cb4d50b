// What zelvoni-cli shows of a run while it goes on: one line per action on standard output, the
// warnings on standard error, and a progress line on a terminal.
#pragma once

#include "cli/jsonline.h"
#include "cli/outputchannel.h"
#include "engine/runobserver.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace zelvoni {

struct ReportOptions {
    bool verbose = false;  // a line per action, and every warning
    bool dryRun = false;   // action lines say what would be done
    bool quiet = false;    // nothing on standard output
    bool json = false;     // standard output is JSON Lines: every action and warning, the summary
    bool progress = false; // keep a progress line on standard error (a terminal)
    int width = 80;        // the terminal's columns, to keep the progress line on one row
    // Every line of standard output begins with the local time ("2026-11-01 14:03:07 "), and
    // every JSON line ends with it ("time"), as a watch shows its runs.
    bool timestamps = false;
};

// What a run that went through came to, for its summary.
struct RunSummary {
    JobStats stats;
    bool stopped = false;                // a stop request ended the run
    std::int64_t conversionIssues = 0;   // entries the playlist encoding could not hold exactly
    std::optional<std::string> errorLog; // where their list was written, if it was
};

// Warnings listed before the rest are only counted.
constexpr int kListedWarnings = 10;

// Every event of the run is shown twice over: as text (action lines on standard output with
// --verbose or --dry-run, warnings on standard error) and, with --json, as one JSON line on
// standard output instead of the text lines there. A new event is a new override that forms
// both (see jsonline.h and the JSON section of zelvoni-cli(1)).
class RunReporter : public RunObserver {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    RunReporter(OutputChannel& out, OutputChannel& err, const ReportOptions& options,
                Clock clock = std::chrono::steady_clock::now);

    // Called once, from the thread that wrote and with the reporter's lock held (so it must not
    // call the reporter), when standard output's reader went away (EPIPE).
    // From then on the reporter writes nothing more on standard error either: the program is
    // to end as quietly as a broken pipe ends other tools.
    void onOutputClosed(std::function<void()> callback) { onOutputClosed_ = std::move(callback); }
    // True once standard output's reader went away.
    bool outputClosed() const { return outputClosed_; }
    // Called for every folder the run enters (RunObserver::folderEntered), on the run's thread.
    void onFolderEntered(std::function<void(const std::string&)> callback)
    {
        onFolderEntered_ = std::move(callback);
    }

    // Called at every progress report of the run (RunObserver::progressed), on the run's thread
    // and before the reporter takes its lock, so it may call the reporter.
    void onProgress(std::function<void()> callback) { onProgress_ = std::move(callback); }

    void phaseChanged(RunPhase phase) override;
    void progressed(const RunProgress& progress) override;
    void playlistDeleted(const std::string& path) override;
    void playlistNotDeleted(const std::string& path, const std::string& reason) override;
    void playlistWritten(const std::string& path, const std::string& folder,
                         std::int64_t entries) override;
    void playlistKept(const std::string& path, const std::string& folder,
                      std::int64_t entries) override;
    void playlistNotWritten(const std::string& path, const std::string& folder,
                            const std::string& reason) override;
    void folderNotRead(const std::string& path, const std::string& reason) override;
    void folderExcluded(const std::string& path, Exclusion cause, const std::string& rule) override;
    void conversionIssue(const ConversionIssue& entry) override;
    void folderEntered(const std::string& path) override;

    // A line of standard error ("zelvoni-cli: " is put in front), shown at once and from any
    // thread; the progress line, if shown, stays below it.
    void message(const std::string& text);
    // A notice of the program's own (not of a run): `text` on standard error and, with json,
    // `json` on standard output.
    void notice(const std::string& text, const JsonLine& json);
    // A line of standard output (nothing with quiet, nor with json).
    void outputLine(const std::string& text);
    // The summary of a run that went through: its text on standard output, or its JSON line.
    void summary(const RunSummary& summary);
    // A refusal or failure that ends the run with `exitStatus`: the message on standard error
    // and, with json, its JSON line.
    void error(int exitStatus, const std::string& text);
    // The requested error log could not be written: a warning, never left out.
    void errorLogNotWritten(const std::string& path, const std::string& reason);
    // `text` as it is, on standard output or standard error, even with quiet: what the user
    // sent there (an error log named /dev/stdout).
    void writeRaw(OutputChannel& channel, const std::string& text);
    // Writes out what standard output holds; false when standard output failed, now or before.
    bool flushOutput();

    // Ends the run's display: erases the progress line and says how many warnings were not
    // listed. Call once, after the run.
    void finish();

    // Warnings that were counted but not listed.
    int unlistedWarnings() const { return unlisted_; }

  private:
    // Whether a line per action goes to standard output; the options never change.
    bool showsActions() const
    {
        return options_.json || ((options_.verbose || options_.dryRun) && !options_.quiet);
    }
    void action(const std::string& text, const JsonLine& json);
    void warning(const std::string& text, const JsonLine& json);
    void writeErrLine(const std::string& line);
    void writeOutLine(const std::string& line);
    void writeJson(const JsonLine& json);
    // Notices a reader of standard output that went away.
    void checkOutput();
    void drawProgress(bool force);
    void eraseProgress();
    std::string progressText() const;

    // Guards both channels and the display: the signal thread writes notes while the run
    // reports and the program prints its summary.
    std::mutex mutex_;
    OutputChannel& out_;
    OutputChannel& err_;
    ReportOptions options_;
    Clock clock_;

    RunPhase phase_ = RunPhase::Scanning;
    RunProgress progress_;
    int warnings_ = 0;
    int unlisted_ = 0;
    bool finished_ = false;
    std::string shown_; // the progress line on the screen now, "" when none
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawnOnce_ = false;
    std::function<void()> onOutputClosed_;
    std::function<void(const std::string&)> onFolderEntered_;
    std::function<void()> onProgress_;
    std::atomic<bool> outputClosed_{false};
};

} // namespace zelvoni
