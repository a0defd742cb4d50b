// What zelvoni-cli shows of a run while it goes on: one line per action on standard output, the
// warnings on standard error, and a progress line on a terminal.
#pragma once

#include "cli/outputchannel.h"
#include "engine/runobserver.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace zelvoni {

struct ReportOptions {
    bool verbose = false;  // a line per action, and every warning
    bool dryRun = false;   // action lines say what would be done
    bool quiet = false;    // nothing on standard output
    bool progress = false; // keep a progress line on standard error (a terminal)
    int width = 80;        // the terminal's columns, to keep the progress line on one row
};

// Warnings listed before the rest are only counted.
constexpr int kListedWarnings = 10;

class RunReporter : public RunObserver {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    RunReporter(OutputChannel& out, OutputChannel& err, const ReportOptions& options,
                Clock clock = std::chrono::steady_clock::now);

    void phaseChanged(RunPhase phase) override;
    void progressed(const RunProgress& progress) override;
    void playlistDeleted(const std::string& path) override;
    void playlistWritten(const std::string& path, const std::string& folder,
                         std::int64_t entries) override;
    void playlistNotWritten(const std::string& path, const std::string& folder,
                            const std::string& reason) override;
    void folderNotRead(const std::string& path, const std::string& reason) override;
    void conversionIssue(const ConversionIssue& entry) override;

    // A line of standard error ("zelvoni-cli: " is put in front), shown at once and from any
    // thread; the progress line, if shown, stays below it.
    void message(const std::string& text);
    // A line of standard output (nothing with quiet).
    void outputLine(const std::string& text);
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
    bool showsActions() const { return (options_.verbose || options_.dryRun) && !options_.quiet; }
    void action(const std::string& text);
    void warning(const std::string& text);
    void writeErrLine(const std::string& line);
    void writeOutLine(const std::string& line);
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
};

} // namespace zelvoni
