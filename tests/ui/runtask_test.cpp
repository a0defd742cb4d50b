// Runs on the worker thread: the window keeps running, Cancel stops, details are reported.
#include "dialogharness.h"

#include "ui/maindialog.h"
#include "ui/runtask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

// Blocks the calling thread until `done` holds or `stop` is requested, at most a few seconds, so
// a fault makes the test fail instead of hang. True when `done` came first.
template <class Done> bool waitFor(Done done, std::stop_token stop = {})
{
    // Nothing else locks this mutex or notifies the condition variable; together they serve as a
    // sleep that a stop request can end early.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto until = std::chrono::steady_clock::now() + 5s;
    // As nobody notifies, `done` is polled about every 2 ms. The predicate of the wait is always
    // false, so each wait lasts until its timeout or a stop request. The default token can never
    // be stopped, which leaves `done` and the 5 s limit.
    while (!done() && !stop.stop_requested() && std::chrono::steady_clock::now() < until)
        wake.wait_for(lock, stop, 2ms, [] { return false; });
    // Asked once more, so a condition that became true just as time ran out or the stop came still
    // counts.
    return done();
}

// Tests replace the job with a runner of their own to control how long it takes and what it
// reports, then click Create, which returns when the summary has been answered.
class RunTaskTest : public test::DialogHarness {
  protected:
    void TearDown() override
    {
        // Runners capture local variables of their test by reference and must not outlive it.
        setJobRunner({});
        DialogHarness::TearDown();
    }

    // The progress dialog while it is up, else nullptr.
    static ProgressDialog* progressDialog()
    {
        // Another modal window, such as a message box, fails the cast and gives nullptr as well.
        return qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
    }

    void click(const char* name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
    }

    // Built together with the fixture, so it exists before a test sets its job runner; the runner
    // is looked up when the run starts.
    MainDialog dialog;
};

TEST_F(RunTaskTest, TheWindowKeepsRunningWhileTheJobRuns)
{
    // The job does not start before a timer of the window's event loop has fired, then runs on a
    // large tree; a loop blocked by the run would never let it start.
    for (int folder = 0; folder < 200; ++folder)
        for (int file = 0; file < 10; ++file)
            test::writeFile(dir / "music" / ("f" + std::to_string(folder)) /
                            (std::to_string(file) + ".mp3"));
    // The timer writes these on the window's thread while the runner reads them on the worker,
    // hence atomics. clickedEarly stays on the window's thread and needs none.
    std::atomic<int> ticks = 0;
    std::atomic<bool> progressShown = false;
    bool clickedEarly = false;
    dialog.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // Once true it stays true, even after the dialog has closed again.
        progressShown = progressShown || progressDialog();
        // Before the progress dialog is up, a click on the window is held back, not queued.
        if (!progressShown && !clickedEarly) {
            // Set before the click, so that a timer event handled during the click could not send
            // a second one.
            clickedEarly = true;
            QTest::mouseClick(dialog.findChild<QPushButton*>("closeButton"), Qt::LeftButton);
        }
    });
    timer.start(1);
    // Stays at -1 if the runner is never called, which fails the check for more than 0.
    std::atomic<int> ticksBeforeRun = -1;
    setJobRunner([&](const JobSettings& s, JobStats& stats, std::vector<ConversionIssue>& issues,
                     const RunControl& control, std::string* failure) {
        // Holds the job back until the timer has seen the progress dialog. If the window's loop
        // were blocked, this would give up after 5 s and the tick count would still be 0.
        waitFor([&] { return progressShown.load(); });
        ticksBeforeRun = ticks.load();
        return runJob(s, stats, issues, control, failure);
    });
    dialog.findChild<QLineEdit*>("sourceFolderEdit")
        ->setText(QString::fromStdString((dir / "music").string()));
    click("createButton");

    // The 200 folders of 10 files each give the 2000 files and 200 playlists expected in the
    // summary.
    EXPECT_GT(ticksBeforeRun, 0);
    EXPECT_TRUE(clickedEarly);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(fs::exists(iniPath())) << "Close was not pressed";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("Files found: 2000\nPlaylists created: 200\n"))
        << messages[0].text.toStdString();
    EXPECT_EQ(progressDialog(), nullptr);
}

TEST_F(RunTaskTest, CancelStopsTheRunAndTheSummarySaysSo)
{
    std::atomic<bool> stopSeen = false;
    setJobRunner([&](const JobSettings&, JobStats& stats, std::vector<ConversionIssue>&,
                     const RunControl& control, std::string*) {
        // The label is expected to show the first, second and last of these numbers; the -1 does
        // not appear in it.
        control.observer->progressed({3, 5, -1, 0});
        // Without a Cancel this turns false after 5 s. The runner returns Stopped either way, so
        // this flag is what proves that the request arrived.
        stopSeen = waitFor([&] { return control.stop.stop_requested(); });
        stats.filesFound = 5;
        stats.playlistsCreated = 1;
        return JobStatus::Stopped;
    });
    // Cancel once the progress dialog shows the counters the run sent.
    QString shownCounts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ProgressDialog* progress = progressDialog();
        // The dialog can be up before the counters have crossed to the window's thread, so the
        // click waits for a label that contains the 5.
        if (!progress || !progress->findChild<QLabel*>("countsLabel")->text().contains("5"))
            return;
        // Copied now because the dialog is gone by the time the text is compared.
        shownCounts = progress->findChild<QLabel*>("countsLabel")->text();
        QTest::mouseClick(progress->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        // The button goes dead with the first click, while the worker may not have noticed the
        // request yet.
        EXPECT_FALSE(progress->findChild<QPushButton*>("cancelButton")->isEnabled());
        EXPECT_TRUE(progress->isVisible()) << "the dialog waits for the run to end";
        // Later ticks would find the dialog still open and click again.
        timer.stop();
    });
    timer.start(1);
    click("createButton");

    EXPECT_TRUE(stopSeen);
    EXPECT_EQ(shownCounts, "Folders scanned: 3\nFiles found: 5\nPlaylists: 0");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Run stopped");
    EXPECT_EQ(messages[0].text, "Files found: 5\nPlaylists created: 1\nOld playlists deleted: 0\n"
                                "Run stopped before the end");
}

// When the progress dialog showed and hid, and how it looked as it hid, in milliseconds on
// `clock`.
class ProgressWatch : public QObject {
  public:
    // The filter sits on the application because the progress dialog does not exist yet and is
    // created inside the click. The clock is held by reference and has to outlive the watch.
    explicit ProgressWatch(const QElapsedTimer& clock) : clock_(clock)
    {
        QApplication::instance()->installEventFilter(this);
    }
    ~ProgressWatch() override { QApplication::instance()->removeEventFilter(this); }

    // -1 means it has not happened; the handler records the first show and the first hide and
    // ignores later ones.
    qint64 shownAt = -1;
    qint64 hiddenAt = -1;
    bool cancelEnabledAtHide = true;
    int barAtHide = -1; // percent; -1 for a busy bar

  protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // Every event of the application passes here, so anything that is not a progress dialog
        // falls through.
        auto* dialog = qobject_cast<ProgressDialog*>(target);
        if (dialog && event->type() == QEvent::Show && shownAt < 0)
            shownAt = clock_.elapsed();
        if (dialog && event->type() == QEvent::Hide && hiddenAt < 0) {
            hiddenAt = clock_.elapsed();
            cancelEnabledAtHide = dialog->findChild<QPushButton*>("cancelButton")->isEnabled();
            // A maximum of 0 is how Qt marks a busy bar, and it would also divide by zero;
            // otherwise 4 of 4 gives 100.
            const auto* bar = dialog->findChild<QProgressBar*>("progressBar");
            barAtHide = bar->maximum() > 0 ? bar->value() * 100 / bar->maximum() : -1;
        }
        // False lets the event go on to its target, so watching changes nothing.
        return false;
    }

  private:
    const QElapsedTimer& clock_;
};

TEST_F(RunTaskTest, TheProgressDialogShowsAfter400MsAndThenStaysAtLeast500Ms)
{
    struct Case {
        int runMs;
        bool shown;
    };
    // A run of 100 ms ends before the 400 ms delay, so no dialog. One of 700 ms shows it at about
    // 400 and has to hold it until about 900. One of 1300 ms has shown it for about 900 by its
    // end, so nothing needs to be held.
    for (const Case& c : {Case{100, false}, Case{700, true}, Case{1300, true}}) {
        SCOPED_TRACE(c.runMs);
        setJobRunner([&](const JobSettings&, JobStats& stats, std::vector<ConversionIssue>&,
                         const RunControl& control, std::string*) {
            control.observer->progressed({1, 2, 4, 2});
            // Blocks the worker, not the window, whose timers keep counting towards showing the
            // dialog.
            std::this_thread::sleep_for(std::chrono::milliseconds(c.runMs));
            // The last counters come just before the end, too soon after the first to be
            // passed on at the usual pace.
            control.observer->progressed({1, 2, 4, 4});
            stats.filesFound = 2;
            return JobStatus::Ok;
        });
        QElapsedTimer clock;
        qint64 summaryAt = -1;
        // Takes the place of the recording handler, so `messages` stays empty here; the time of
        // the summary is what matters.
        setMessageBoxHandler([&](QWidget*, const Message&) {
            summaryAt = clock.elapsed();
            return QMessageBox::Ok;
        });
        // Declared after the clock it refers to, so it is destroyed first.
        ProgressWatch watch(clock);
        clock.start();
        click("createButton");

        ASSERT_GE(summaryAt, c.runMs);
        if (!c.shown) {
            EXPECT_EQ(watch.shownAt, -1) << "a quick run shows no progress dialog";
            continue;
        }
        EXPECT_GE(watch.shownAt, 400);
        EXPECT_LT(watch.shownAt, c.runMs);
        EXPECT_GE(watch.hiddenAt - watch.shownAt, 500);
        EXPECT_GE(watch.hiddenAt, c.runMs);
        // A dialog shown for longer than that closes with the run.
        if (c.runMs - watch.shownAt > 500) {
            EXPECT_LT(watch.hiddenAt, c.runMs + 250);
        }
        EXPECT_GE(summaryAt, watch.hiddenAt) << "the summary takes the dialog's place";
        EXPECT_FALSE(watch.cancelEnabledAtHide);
        // Had the last counters been dropped for coming too soon, the bar would still stand at 2
        // of 4, which is 50.
        EXPECT_EQ(watch.barAtHide, 100);
    }
}

TEST_F(RunTaskTest, TheSummaryCountsWhatFailedAndDetailsEachPathWithItsReason)
{
    // Reasons travel through the observer and totals through the stats, so the runner has to
    // supply both. The reports are mixed on purpose: the details group them by kind in a fixed
    // order and keep the order of arrival within a group.
    setJobRunner([&](const JobSettings&, JobStats& stats, std::vector<ConversionIssue>&,
                     const RunControl& control, std::string*) {
        control.observer->folderNotRead("/m/private", "Permission denied");
        control.observer->playlistNotWritten("/m/a/~a.m3u", "a", "File name too long");
        control.observer->folderNotRead("/m/b/\xC3\xBC", "Input/output error");
        control.observer->playlistNotDeleted("/m/~m.m3u", "Operation not permitted");
        stats.filesFound = 4;
        stats.playlistsCreated = 2;
        stats.playlistsFailed = 1;
        stats.foldersUnread = 2;
        stats.playlistsNotDeleted = 1;
        return JobStatus::Ok;
    });
    click("createButton");

    ASSERT_EQ(messages.size(), 1u);
    // The three extra lines appear because their counters are not zero; the first three are shown
    // in any case.
    EXPECT_EQ(messages[0].text, "Files found: 4\nPlaylists created: 2\nOld playlists deleted: 0\n"
                                "Old playlists not deleted: 1\nPlaylists not written: 1\n"
                                "Folders not read: 2");
    EXPECT_EQ(messages[0].details, "Old playlists not deleted:\n/m/~m.m3u: Operation not permitted\n\n"
                                   "Playlists not written:\n/m/a/~a.m3u: File name too long\n\n"
                                   "Folders not read:\n/m/private: Permission denied\n"
                                   "/m/b/\xC3\xBC: Input/output error");
}

TEST_F(RunTaskTest, ARunWithoutProblemsHasNoDetails)
{
    // No runner is set, so this goes through the real job on a real file.
    test::writeFile(dir / "music" / "a.mp3");
    dialog.findChild<QLineEdit*>("sourceFolderEdit")
        ->setText(QString::fromStdString((dir / "music").string()));
    click("createButton");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].details, "");
}

} // namespace
} // namespace zelvoni
