// A run of the job on a worker thread, and the window-modal progress dialog that shows it and
// offers Cancel, so the main window keeps painting and no click is lost or queued into the run.
#pragma once

#include "engine/job.h"

#include <QDialog>
#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zelvoni {

namespace Ui {
class ProgressDialog;
}

// One thing a run did (or, in a dry run, would do) to a playlist. A run reports deletions,
// writes and earlier playlists kept as they are; Replace is how a list shows a deletion and a
// write of the same path together.
struct PlaylistAction {
    enum class Kind { Delete, Write, Replace, Keep };
    Kind kind;
    std::string path;
    std::int64_t entries = 0; // Write, Replace and Keep only
    std::string folder;       // Write, Replace and Keep only: the folder it lists, below the
                              // music folder ("" for the music folder itself)
    std::string beginning{};  // a dry run's Write and Replace: its first entries, as UTF-8 lines
};

// A folder that could not be read, a playlist that could not be written or an earlier one that
// could not be deleted, and why.
struct RunProblem {
    std::string path;
    std::string reason;
};

// A folder the run left out, and the rule that did: a pattern of its name, or a marker file.
struct ExcludedFolder {
    std::string path;
    Exclusion cause = Exclusion::Pattern;
    std::string rule;
};

// Everything a finished run reports.
struct RunOutcome {
    JobStatus status = JobStatus::Ok;
    JobStats stats;
    std::vector<ConversionIssue> issues;
    std::string failure;
    std::vector<PlaylistAction> actions;
    std::vector<RunProblem> foldersNotRead;
    std::vector<RunProblem> playlistsNotWritten;
    std::vector<RunProblem> playlistsNotDeleted;
    std::vector<ExcludedFolder> foldersExcluded;
};

// The job a run calls; tests put their own here, an empty one restores runJob.
using JobRunner =
    std::function<JobStatus(const JobSettings&, JobStats&, std::vector<ConversionIssue>&,
                            const RunControl&, std::string* failure)>;
void setJobRunner(JobRunner runner);

// Runs the job on its own thread. Progress arrives as queued signals on the thread that made
// the task; the outcome is complete once finished() arrived.
class RunTask : public QObject {
    Q_OBJECT

  public:
    RunTask(JobSettings settings, bool dryRun);
    // Asks a run still going to stop and waits for it.
    ~RunTask() override;

    void start();
    // Asks the run to stop; it ends as soon as the job can (JobStatus::Stopped).
    void stop();
    bool dryRun() const { return dryRun_; }
    const RunOutcome& outcome() const { return outcome_; }

  signals:
    // The run's phase and counters, at most ten times a second.
    void progressed(zelvoni::RunPhase phase, zelvoni::RunProgress progress);
    void finished();

  private:
    class Observer;

    JobSettings settings_;
    bool dryRun_;
    RunOutcome outcome_;
    std::unique_ptr<Observer> observer_;
    std::jthread thread_;
};

// Shows a task's progress: the phase, folders and files found, playlists written (a bar that
// fills once the share of work done is known) and Cancel. Cancel, Escape and the close box ask
// the run to stop. When the run has ended the dialog shows so (a full bar, Cancel disabled) and
// waits for runWithProgress to close it.
class ProgressDialog : public QDialog {
    Q_OBJECT

  public:
    ProgressDialog(RunTask& task, QWidget* owner);
    ~ProgressDialog() override;

    void reject() override;

    void showPhase(RunPhase phase);
    void showProgress(const RunProgress& progress);
    // The run has ended: "Finished." with a full bar, or "Stopped." for a stopped run.
    void showFinished();

  private:
    RunTask& task_;
    bool finished_ = false;
    std::unique_ptr<Ui::ProgressDialog> ui_; // laid out in progressdialog.ui
};

// Runs the job (a dry run when `dryRun`) on a worker and returns its outcome. A run that lasts
// shows a progress dialog over `owner` after 400 ms; until then the owner takes no input. Once
// shown, the dialog stays at least 500 ms, so a run that ends soon after does not make it
// flash; the caller's summary then takes its place.
RunOutcome runWithProgress(QWidget* owner, const JobSettings& settings, bool dryRun);

} // namespace zelvoni

Q_DECLARE_METATYPE(zelvoni::RunPhase)
Q_DECLARE_METATYPE(zelvoni::RunProgress)
