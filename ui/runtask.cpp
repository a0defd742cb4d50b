#include "ui/runtask.h"
#include "ui_progressdialog.h"

#include "ui/dialogutils.h"

#include "engine/playlistformat.h"
#include "platform/codepageconverter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>

namespace zelvoni {

namespace {

JobRunner& jobRunner()
{
    static JobRunner runner;
    return runner;
}

// How often the progress display is told of new counters: often enough to look live, seldom
// enough that a run of a large library does not flood the window with repaints.
constexpr std::chrono::milliseconds progressInterval{100};

// How long a run goes on before its progress dialog shows, and how long the dialog then stays
// at least, so that it never flashes up and away.
constexpr std::chrono::milliseconds progressDelay{400};
constexpr std::chrono::milliseconds progressShownAtLeast{500};

// The share of the run's work done, from 0 to 1, or nothing while it cannot be told (before
// the music folder is listed): the engine's estimate, which only grows.
std::optional<double> shareDone(const RunProgress& p)
{
    if (p.share < 0)
        return std::nullopt;
    return std::clamp(p.share, 0.0, 1.0);
}

} // namespace

void setJobRunner(JobRunner runner)
{
    jobRunner() = std::move(runner);
}

// Called on the worker thread. What the window shows goes out as signals (queued to the
// window's thread); what the report needs is collected here and read once the run is over.
class RunTask::Observer : public RunObserver {
  public:
    explicit Observer(RunTask& task) : task_(task) {}

    // A run may switch phases for every folder, so phases are passed on at the same pace as
    // the counters.
    void phaseChanged(RunPhase phase) override
    {
        phase_ = phase;
        passOn();
    }
    void progressed(const RunProgress& progress) override
    {
        progress_ = progress;
        passOn();
    }
    void playlistDeleted(const std::string& path) override
    {
        task_.outcome_.actions.push_back({PlaylistAction::Kind::Delete, path, 0, {}});
    }
    void playlistNotDeleted(const std::string& path, const std::string& reason) override
    {
        task_.outcome_.playlistsNotDeleted.push_back({path, reason});
    }
    void playlistWritten(const std::string& path, const std::string& folder,
                         std::int64_t entries) override
    {
        task_.outcome_.actions.push_back({PlaylistAction::Kind::Write, path, entries, folder});
    }
    void playlistKept(const std::string& path, const std::string& folder,
                      std::int64_t entries) override
    {
        task_.outcome_.actions.push_back({PlaylistAction::Kind::Keep, path, entries, folder});
    }
    void playlistNotWritten(const std::string& path, const std::string& /*folder*/,
                            const std::string& reason) override
    {
        task_.outcome_.playlistsNotWritten.push_back({path, reason});
    }
    void folderNotRead(const std::string& path, const std::string& reason) override
    {
        task_.outcome_.foldersNotRead.push_back({path, reason});
    }
    void folderExcluded(const std::string& path, Exclusion cause, const std::string& rule) override
    {
        task_.outcome_.foldersExcluded.push_back({path, cause, rule});
    }
    // Comes right after its playlistWritten; kept as text, read in the playlist's code page.
    void playlistBeginning(const std::string& path, const std::string& lines) override
    {
        std::vector<PlaylistAction>& actions = task_.outcome_.actions;
        if (!actions.empty() && actions.back().path == path)
            actions.back().beginning =
                platform::CodePageConverter(playlistCodePage(task_.settings_.plFormat)).toUtf8(lines);
    }

    // Passes on the last phase and counters however recently the ones before went out, so that
    // a window still showing the run shows where it ended.
    void passOnLast() { emit task_.progressed(phase_, progress_); }

  private:
    void passOn()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - passedOn_ < progressInterval)
            return;
        passedOn_ = now;
        emit task_.progressed(phase_, progress_);
    }

    RunTask& task_;
    RunPhase phase_ = RunPhase::Scanning;
    RunProgress progress_;
    std::chrono::steady_clock::time_point passedOn_{};
};

RunTask::RunTask(JobSettings settings, bool dryRun)
    : settings_(std::move(settings)), dryRun_(dryRun), observer_(std::make_unique<Observer>(*this))
{
    qRegisterMetaType<RunPhase>();
    qRegisterMetaType<RunProgress>();
}

RunTask::~RunTask() = default; // the thread's destructor asks it to stop and joins it

void RunTask::start()
{
    thread_ = std::jthread([this](std::stop_token stop) {
        const RunControl control{observer_.get(), stop, dryRun_};
        try {
            outcome_.status = jobRunner() ? jobRunner()(settings_, outcome_.stats, outcome_.issues,
                                                        control, &outcome_.failure)
                                          : runJob(settings_, outcome_.stats, outcome_.issues,
                                                   control, &outcome_.failure);
        } catch (const std::exception& e) {
            // Anything the job raises instead of returning a status (memory running out) is
            // shown like a file-system failure: its message, no field to fix.
            outcome_.status = JobStatus::FileSystemError;
            outcome_.failure = e.what();
        }
        observer_->passOnLast();
        emit finished();
    });
}

void RunTask::stop()
{
    thread_.request_stop();
}

ProgressDialog::ProgressDialog(RunTask& task, QWidget* owner)
    : QDialog(owner), task_(task), ui_(std::make_unique<Ui::ProgressDialog>())
{
    ui_->setupUi(this);
    setWindowTitle(task.dryRun() ? tr("Preview") : tr("Creating playlists"));
    setWindowModality(Qt::WindowModal);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &ProgressDialog::reject);
    // Wide enough for large counters, so the window does not grow while it counts, and for its
    // title.
    setMinimumWidth(std::max(fontMetrics().averageCharWidth() * 48, widthForTitle(windowTitle())));

    connect(&task, &RunTask::progressed, this, [this](RunPhase phase, const RunProgress& p) {
        showPhase(phase);
        showProgress(p);
    });
    connect(&task, &RunTask::finished, this, &ProgressDialog::showFinished);
    showPhase(RunPhase::Scanning);
    showProgress({});
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::reject()
{
    // The run decides when it ends; the dialog closes with it.
    if (finished_)
        return;
    task_.stop();
    ui_->cancelButton->setEnabled(false);
    ui_->phaseLabel->setText(tr("Stopping…"));
}

void ProgressDialog::showPhase(RunPhase phase)
{
    // Once Cancel was pressed the label says "Stopping…" until the end.
    if (!ui_->cancelButton->isEnabled())
        return;
    switch (phase) {
    case RunPhase::Scanning:
        ui_->phaseLabel->setText(tr("Scanning folders…"));
        break;
    case RunPhase::Deleting:
        ui_->phaseLabel->setText(tr("Deleting old playlists…"));
        break;
    case RunPhase::Writing:
        ui_->phaseLabel->setText(task_.dryRun() ? tr("Planning playlists…")
                                                : tr("Writing playlists…"));
        break;
    }
}

void ProgressDialog::showProgress(const RunProgress& p)
{
    QString playlists;
    if (p.playlistsTotal < 0)
        playlists = tr("Playlists: %1").arg(p.playlistsWritten);
    else
        playlists = tr("Playlists: %1 of %2").arg(p.playlistsWritten).arg(p.playlistsTotal);
    ui_->countsLabel->setText(tr("Folders scanned: %1").arg(p.foldersScanned) + '\n' +
                              tr("Files found: %1").arg(p.filesFound) + '\n' + playlists);
    // The bar is busy until the run can tell its share done, and a percentage from then on.
    if (const std::optional<double> share = shareDone(p)) {
        ui_->progressBar->setRange(0, 100);
        ui_->progressBar->setValue(static_cast<int>(std::lround(*share * 100)));
    }
}

void ProgressDialog::showFinished()
{
    finished_ = true;
    ui_->cancelButton->setEnabled(false);
    if (task_.outcome().status == JobStatus::Stopped) {
        ui_->phaseLabel->setText(tr("Stopped."));
        return;
    }
    ui_->phaseLabel->setText(tr("Finished."));
    ui_->progressBar->setRange(0, 100);
    ui_->progressBar->setValue(100);
}

namespace {

// Holds back the user's clicks, keys and closing for a window while a run has started but its
// progress dialog, which blocks the window from then on, is not up yet.
class InputBlocker : public QObject {
  public:
    explicit InputBlocker(QWidget* window) : window_(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        const auto* widget = qobject_cast<QWidget*>(target);
        if (!active || !window_ || !widget || widget->window() != window_)
            return false;
        event->ignore();
        return true;
    }

  public:
    bool active = true;

  private:
    QPointer<QWidget> window_;
};

} // namespace

RunOutcome runWithProgress(QWidget* owner, const JobSettings& settings, bool dryRun)
{
    RunTask task(settings, dryRun);
    ProgressDialog dialog(task, owner);
    QEventLoop loop;
    QObject::connect(&task, &RunTask::finished, &loop, &QEventLoop::quit);
    // A quick run ends before its progress dialog would show, so no window flashes up and away.
    // Precise timers, since coarse ones may fire early.
    InputBlocker blocker(owner ? owner->window() : nullptr);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool busyCursor = true;
    QElapsedTimer shown;
    QTimer delay;
    delay.setSingleShot(true);
    delay.setTimerType(Qt::PreciseTimer);
    QObject::connect(&delay, &QTimer::timeout, &dialog, [&] {
        QApplication::restoreOverrideCursor();
        busyCursor = false;
        blocker.active = false; // the window-modal dialog blocks the window now
        dialog.open();
        shown.start();
    });
    delay.start(progressDelay);
    task.start();
    loop.exec();
    delay.stop();
    if (busyCursor)
        QApplication::restoreOverrideCursor();
    // A dialog that came up stays long enough to be read, showing where the run ended.
    if (shown.isValid()) {
        const auto left = progressShownAtLeast - std::chrono::milliseconds(shown.elapsed());
        if (left.count() > 0) {
            QTimer::singleShot(left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
            loop.exec();
        }
        dialog.hide();
    }
    return task.outcome();
}

} // namespace zelvoni
