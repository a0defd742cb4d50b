// The dialog's runs through the real engine: Preview lists exactly what the run then does,
// Cancel stops it with nothing half-done, and what could not be written is detailed.
#include "dialogharness.h"

#include "ui/maindialog.h"
#include "ui/previewdialog.h"
#include "ui/runtask.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <chrono>
#include <set>
#include <thread>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;

using Row = std::tuple<QString, QString, QString, QString>; // action, path, folder, entries

// The rows of a table as it shows them.
std::vector<Row> tableRows(const QAbstractItemModel& model)
{
    std::vector<Row> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        // data() without a role asks for the display text, so the tests compare what the user
        // reads and not the actions behind it.
        auto cell = [&](int column) { return model.index(r, column).data().toString(); };
        rows.emplace_back(
            cell(PlaylistActionModel::ActionColumn), cell(PlaylistActionModel::PlaylistColumn),
            cell(PlaylistActionModel::FolderColumn), cell(PlaylistActionModel::EntriesColumn));
    }
    return rows;
}

bool sameSettings(const JobSettings& a, const JobSettings& b)
{
    // std::tie builds tuples of references, so the fields are compared one by one without being
    // copied. A new field of JobSettings takes part in the comparison only once it is listed here.
    auto fields = [](const JobSettings& s) {
        return std::tie(s.srcDir, s.destType, s.custDest, s.prefix, s.exts, s.recurse, s.delPrev,
                        s.keepUnchanged, s.plFormat, s.nameFormat, s.nameSep, s.sort1, s.sort2,
                        s.sortRev1, s.sortRev2, s.threads, s.extInf, s.entryPaths, s.pathRoot,
                        s.excludes, s.naturalOrder);
    };
    return fields(a) == fields(b);
}

// Blocks the calling thread until `done` holds, at most a few seconds, so that a fault makes
// the test fail instead of hang.
template <class Done> void waitFor(Done done)
{
    // The steady clock does not jump when the system time is set. Running out of time is not
    // reported here: the caller simply goes on, and its later checks fail.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Passes every step of the run on to the dialog's observer and records the playlist actions.
class Recorder : public RunObserver {
  public:
    // `next` is not owned and must outlive the recorder; the tests create the recorder inside the
    // job runner, where the dialog's observer is in use.
    explicit Recorder(RunObserver* next) : next_(next) {}
    void playlistDeleted(const std::string& path) override
    {
        // A deletion has neither an entry count nor a folder, so these are 0 and empty.
        actions.push_back({PlaylistAction::Kind::Delete, path, 0, {}});
        next_->playlistDeleted(path);
    }
    void playlistWritten(const std::string& path, const std::string& folder,
                         std::int64_t entries) override
    {
        // The action takes the entry count before the folder, the reverse of the parameters here.
        actions.push_back({PlaylistAction::Kind::Write, path, entries, folder});
        next_->playlistWritten(path, folder, entries);
    }
    void playlistNotWritten(const std::string& path, const std::string& folder,
                            const std::string& reason) override
    {
        // Passed on but not recorded: `actions` holds what was done, and a refused playlist was
        // not.
        next_->playlistNotWritten(path, folder, reason);
    }
    void folderNotRead(const std::string& path, const std::string& reason) override
    {
        next_->folderNotRead(path, reason);
    }
    void progressed(const RunProgress& p) override { next_->progressed(p); }
    void phaseChanged(RunPhase phase) override { next_->phaseChanged(phase); }

    // Has no lock of its own; the tests read it after runJob() has returned.
    std::vector<PlaylistAction> actions;

  private:
    RunObserver* next_;
};

// Folders are included as well, since the iterator yields them too, so a new empty folder also
// makes two results differ. The set makes them comparable whatever order the disk lists them in.
std::set<std::string> filesBelow(const fs::path& root)
{
    std::set<std::string> files;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it)
        files.insert(it->path().string());
    return files;
}

// Drives a real MainDialog over a temporary music folder. A test either lets the default job
// runner work or installs its own, which calls runJob() with an observer placed in between.
class EngineRunTest : public test::DialogHarness {
  protected:
    void SetUp() override
    {
        // The harness goes first, so that message boxes are caught before the dialog is used.
        DialogHarness::SetUp();
        music = dir / "music";
        dialog.findChild<QLineEdit*>("sourceFolderEdit")
            ->setText(QString::fromStdString(music.string()));
    }
    void TearDown() override
    {
        // The runners installed by the tests capture local variables by reference; dropping them
        // here keeps a later test from calling into a finished one.
        setJobRunner({});
        DialogHarness::TearDown();
    }
    void click(const char* name)
    {
        // The modal windows of a run open and close inside this call, so it returns when the run
        // is over and its message has been answered. Whatever must happen in between is done by a
        // timer.
        QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton);
    }

    fs::path music;
    MainDialog dialog;
};

// Previews twice and records every run. The first preview is rejected and must leave the disk
// alone; the second is confirmed, and the real run must then do what the table listed, with the
// same settings and in the same order.
TEST_F(EngineRunTest, PreviewChangesNothingAndItsCreateButtonRunsWhatItLists)
{
    test::writeFile(music / "A" / "1.mp3");
    test::writeFile(music / "A" / "2.mp3");
    test::writeFile(music / "B" / "3.mp3");
    // With this item each playlist goes into the folder it lists, as the expected paths below
    // show.
    dialog.findChild<QComboBox*>("saveToCombo")->setCurrentIndex(1);
    dialog.findChild<QCheckBox*>("deletePreviousCheck")->setChecked(true);
    click("createButton"); // playlists of an earlier run, to be replaced
    // B now has two files while its playlist still lists one, so the preview has a real change to
    // show.
    test::writeFile(music / "B" / "4.mp3");
    // Drops the summary of the preparing run, so the counts below start from zero.
    messages.clear();
    const std::set<std::string> before = filesBelow(music);

    // Every run from here on: its settings, whether it was a dry run, and what it did.
    struct Run {
        JobSettings settings;
        bool dryRun;
        std::vector<PlaylistAction> actions;
    };
    std::vector<Run> runs;
    // Both flags are atomic because the runner waits in one thread while the timer, in the
    // dialog's thread, answers it.
    std::atomic<bool> realRunStarted = false;
    std::atomic<bool> previewCheckedClosed = false;
    setJobRunner([&](const JobSettings& s, JobStats& stats, std::vector<ConversionIssue>& issues,
                     const RunControl& control, std::string* failure) {
        // A real run is held back until the timer has looked for an open preview. This small job
        // could otherwise finish before the timer fires, and the check would be skipped.
        if (!control.dryRun) {
            realRunStarted = true;
            waitFor([&] { return previewCheckedClosed.load(); });
        }
        Recorder recorder(control.observer);
        // The stop token and the dry-run flag are handed on unchanged; only the observer is
        // replaced, so the engine behaves as the dialog asked.
        const JobStatus status =
            runJob(s, stats, issues, {&recorder, control.stop, control.dryRun}, failure);
        // Filled while a run is under way and read by the test only after click() has returned.
        runs.push_back({s, control.dryRun, recorder.actions});
        return status;
    });

    // The first preview is closed, the second one runs what it lists.
    std::vector<std::vector<Row>> previewed;
    bool previewOpenAtRun = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (realRunStarted && !previewCheckedClosed) {
            // Looks through all top-level windows, since by now another window, such as the
            // progress window, may be the active modal one and hide a preview still open behind
            // it.
            for (QWidget* w : QApplication::topLevelWidgets())
                previewOpenAtRun =
                    previewOpenAtRun || (qobject_cast<PreviewDialog*>(w) && w->isVisible());
            previewCheckedClosed = true;
        }
        // While the dry run is going on the active modal window may be the progress window; the
        // cast then gives null and the timer tries again a millisecond later.
        auto* preview = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible())
            return;
        // The rows are copied before the preview is closed, because its model is not to be used
        // afterwards.
        previewed.push_back(tableRows(*preview->findChild<QTableView*>("actionsView")->model()));
        if (previewed.size() == 1)
            preview->reject();
        else
            QTest::mouseClick(preview->findChild<QPushButton*>("createButton"), Qt::LeftButton);
    });
    // Started before the click, because the click does not return until the timer has closed the
    // modal windows.
    timer.start(1);
    click("previewButton");
    EXPECT_EQ(filesBelow(music), before) << "a preview changes nothing";
    EXPECT_TRUE(messages.empty());
    // One run means that rejecting the preview started nothing more.
    ASSERT_EQ(runs.size(), 1u);
    // This one click covers both the second preview and the real run started from it, which brings
    // the total to three.
    click("previewButton");
    timer.stop();

    // An earlier playlist deleted and a new one written under its name is one row.
    const std::vector<Row> expected = {
        {"Replace", QString::fromStdString((music / "A" / "~A.m3u8").string()), "A", "2"},
        {"Replace", QString::fromStdString((music / "B" / "~B.m3u8").string()), "B", "2"}};
    ASSERT_EQ(previewed.size(), 2u);
    // The first comparison is about content only, so the rows are sorted; the second one, between
    // the two previews, keeps the order and shows that it is repeatable.
    auto sorted = [](std::vector<Row> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(sorted(previewed[0]), expected);
    EXPECT_EQ(previewed[1], previewed[0]);

    // The button ran the same settings for real, after the preview had closed, and did what it
    // listed, in the same order.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(runs[1].dryRun);
    EXPECT_FALSE(runs[2].dryRun);
    EXPECT_TRUE(sameSettings(runs[2].settings, runs[1].settings));
    EXPECT_FALSE(previewOpenAtRun);
    // The recorded deletions and writes go through the same model as the preview, so a delete and
    // a write of one path merge into "Replace" here too and the rows can be compared directly.
    EXPECT_EQ(tableRows(PlaylistActionModel(runs[2].actions)), previewed[1]);
    ASSERT_EQ(messages.size(), 1u);
    // Two files in A and two in B make four; both earlier playlists were deleted and written anew.
    EXPECT_EQ(messages[0].text, "Files found: 4\nPlaylists created: 2\nOld playlists deleted: 2");
}

// In the music folder, numbered playlists of folders of the same name say which folder each
// lists.
TEST_F(EngineRunTest, PreviewSaysWhichFolderEachPlaylistLists)
{
    // A file directly in the music folder gives that folder a playlist of its own, which has no
    // relative path and is shown as "(music folder)".
    test::writeFile(music / "intro.mp3");
    test::writeFile(music / "Pop" / "Live" / "1.mp3");
    // "Save to" keeps its default here, which puts all playlists into the music folder. The two
    // folders named Live then want the same file name, and the second one gets " (2)".
    test::writeFile(music / "Rock" / "Live" / "2.mp3");
    test::writeFile(music / "Rock" / "Live" / "3.mp3");
    std::vector<Row> previewed;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* preview = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget())) {
            // Read before reject(), which ends the preview and lets click() return.
            previewed = tableRows(*preview->findChild<QTableView*>("actionsView")->model());
            preview->reject();
        }
    });
    timer.start(1);
    click("previewButton");

    const QString root = QString::fromStdString(music.string());
    // Compared unsorted: the music folder comes first, then Pop before Rock, and the numbering
    // follows that order.
    EXPECT_EQ(previewed, (std::vector<Row>{
                             {"Write", root + "/~music.m3u8", "(music folder)", "1"},
                             {"Write", root + "/~Live.m3u8", "Pop/Live", "1"},
                             {"Write", root + "/~Live (2).m3u8", "Rock/Live", "2"},
                         }));
}

// With unchanged playlists left alone, Preview lists them as kept, and the run keeps them:
// its summary counts them, and their files stay as they were.
TEST_F(EngineRunTest, PreviewAndRunKeepWhatDidNotChange)
{
    test::writeFile(music / "A" / "1.mp3");
    test::writeFile(music / "B" / "2.mp3");
    dialog.findChild<QComboBox*>("saveToCombo")->setCurrentIndex(1);
    dialog.findChild<QCheckBox*>("deletePreviousCheck")->setChecked(true);
    dialog.findChild<QCheckBox*>("keepUnchangedCheck")->setChecked(true);
    // Creates both playlists; the file added next makes only B's out of date.
    click("createButton");
    test::writeFile(music / "B" / "3.mp3");
    messages.clear();
    const fs::path keptPath = music / "A" / "~A.m3u8";
    const std::time_t keptTime = fs::last_write_time(keptPath);
    // The time is kept in whole seconds, so a file rewritten within the same second could look
    // untouched. Set back by 100 seconds, any rewrite shows.
    fs::last_write_time(keptPath, keptTime - 100);

    std::vector<Row> previewed;
    QString summary;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible())
            return;
        previewed = tableRows(*preview->findChild<QTableView*>("actionsView")->model());
        summary = preview->findChild<QLabel*>("summaryLabel")->text();
        // The first visible preview is confirmed, so one click on the Preview button leads through
        // the dry run and the real run.
        QTest::mouseClick(preview->findChild<QPushButton*>("createButton"), Qt::LeftButton);
    });
    timer.start(1);
    click("previewButton");
    timer.stop();

    EXPECT_EQ(previewed,
              (std::vector<Row>{{"Keep", QString::fromStdString(keptPath.string()), "A", "1"},
                                {"Replace",
                                 QString::fromStdString((music / "B" / "~B.m3u8").string()),
                                 "B", "2"}}));
    // A has one file and B two, which makes three. B's old playlist is deleted and written again,
    // and A's counts only as unchanged.
    EXPECT_EQ(summary, "Files found: 3\nPlaylists to write: 1\nOld playlists to delete: 1\n"
                       "Playlists unchanged: 1");
    ASSERT_EQ(messages.size(), 1u);
    // The finished run reports the same numbers as the preview, worded as done and not as planned.
    EXPECT_EQ(messages[0].text, "Files found: 3\nPlaylists created: 1\nOld playlists deleted: 1\n"
                                "Playlists unchanged: 1");
    EXPECT_EQ(fs::last_write_time(keptPath), keptTime - 100);
}

// The settings of More options show in the preview: the first entries of the selected playlist
// as the file would hold them, read back from its encoding, and the folders left out.
TEST_F(EngineRunTest, PreviewShowsTheFirstEntriesOfTheSelectedPlaylistAndTheFoldersLeftOut)
{
    // The names are given as UTF-8 bytes. The literal is split before the "d" because that letter
    // is a hex digit and would otherwise be read as part of the escape "\xB3".
    test::writeFile(music / "Caf\xC3\xA9" / "1 \xC5\x81\xC3\xB3" "d\xC5\xBA.mp3");
    test::writeFile(music / "Caf\xC3\xA9" / "2 \xE2\x82\xAC.mp3");
    test::writeFile(music / "Audiobooks" / "3.mp3");
    test::writeFile(music / "Rock" / "4.mp3");
    // Starting from the dialog's own settings keeps the source folder that SetUp() entered.
    Settings settings = dialog.settings();
    settings.plFormat = static_cast<int>(PlaylistFormat::M3uAcp);
    // Adds an #EXTINF line before each path, so every entry takes two lines in the expected text.
    settings.extInf = true;
    settings.entryPaths = static_cast<int>(EntryPaths::UnderRoot);
    // Takes the place of the music folder in each path and brings backslashes with it: Rock/4.mp3
    // below the music folder becomes E:\Music\Rock\4.mp3.
    settings.pathRoot = "E:\\Music";
    // Matches "Audiobooks" although the case differs, so that folder gets no row and is named in
    // the details instead.
    settings.excludes = "audio*";
    dialog.setSettings(settings);

    std::vector<QString> entries;
    QString details;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        auto* table = preview->findChild<QTableView*>("actionsView");
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            // Selecting a row makes the view below show that playlist's entries, so each row is
            // selected in turn and its text collected. Café and Rock give two texts.
            table->selectRow(row);
            entries.push_back(preview->findChild<QPlainTextEdit*>("entriesView")->toPlainText());
        }
        details = preview->findChild<QPlainTextEdit*>("detailsView")->toPlainText();
        preview->reject();
    });
    timer.start(1);
    click("previewButton");
    // Windows-1252 holds the euro sign but not the Polish letters.
    EXPECT_EQ(entries, (std::vector<QString>{
                           "#EXTINF:-1,1 ?\u00F3d?\nE:\\Music\\Caf\u00E9\\1 ?\u00F3d?.mp3\n"
                           "#EXTINF:-1,2 \u20AC\nE:\\Music\\Caf\u00E9\\2 \u20AC.mp3",
                           "#EXTINF:-1,4\nE:\\Music\\Rock\\4.mp3"}));
    // The details give the full path of the folder and the pattern as it was entered, in
    // typographic quotes.
    EXPECT_EQ(details, "Folders left out:\n" + QString::fromStdString((music / "Audiobooks").string()) +
                           ": its name matches \u201Caudio*\u201D");
}

TEST_F(EngineRunTest, CancelStopsTheRunWithNothingWritten)
{
    // Enough folders that a run which ignored the stop request would leave playlists behind.
    for (int folder = 0; folder < 20; ++folder)
        test::writeFile(music / ("f" + std::to_string(folder)) / "a.mp3");
    const std::set<std::string> before = filesBelow(music);
    // The job starts only once Cancel was pressed, so the stop request is there from its start.
    setJobRunner([&](const JobSettings& s, JobStats& stats, std::vector<ConversionIssue>& issues,
                     const RunControl& control, std::string* failure) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The deadline lets the job go ahead if Cancel has no effect; the test then fails on the
        // caption and the files instead of hanging.
        while (!control.stop.stop_requested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return runJob(s, stats, issues, control, failure);
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* progress = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget())) {
            QTest::mouseClick(progress->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            // Cancel is pressed once; the timer must not click again while the window is closing.
            timer.stop();
        }
    });
    timer.start(1);
    click("createButton");

    // A stopped run still ends in exactly one message, which has its own caption and gives the
    // counts reached so far.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Run stopped");
    EXPECT_TRUE(messages[0].text.endsWith("\nRun stopped before the end"))
        << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains("Playlists created: 0\n"))
        << messages[0].text.toStdString();
    EXPECT_EQ(filesBelow(music), before) << "no playlist, whole or partial, and no temporary file";
}

// Cancel while playlists are written: the run completes the playlists being written and stops;
// every playlist on disk is whole, and reported. The folders are more than the readers may
// write ahead of what the dialog has shown.
TEST_F(EngineRunTest, CancelWhileWritingLeavesOnlyWholePlaylists)
{
    constexpr std::size_t kFolders = 1000;
    // Three files in each folder give every complete playlist the same number of lines, which the
    // check at the end relies on.
    for (std::size_t folder = 0; folder < kFolders; ++folder)
        for (int file = 0; file < 3; ++file)
            test::writeFile(music / ("f" + std::to_string(folder)) /
                            (std::to_string(file) + ".mp3"));
    // Each playlist goes into its own folder, so the files found later can be matched to folders
    // one to one.
    dialog.findChild<QComboBox*>("saveToCombo")->setCurrentIndex(1);

    // After its first playlist the run waits until Cancel was pressed.
    class StopAfterFirst : public Recorder {
      public:
        // `written` belongs to the test and is shared with the timer. It is a reference, so
        // setting it here is what releases the click on Cancel.
        StopAfterFirst(RunObserver* next, std::stop_token stop, std::atomic<bool>& written)
            : Recorder(next), stop_(std::move(stop)), written_(written)
        {
        }
        void playlistWritten(const std::string& path, const std::string& folder,
                             std::int64_t entries) override
        {
            // The order matters: the playlist is recorded and reported first, then the flag lets
            // the timer press Cancel, and only then does the run wait for the request. Waiting
            // before setting the flag would last until the deadline. Later playlists find the stop
            // already requested and do not wait.
            Recorder::playlistWritten(path, folder, entries);
            written_ = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!stop_.stop_requested() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

      private:
        std::stop_token stop_;
        std::atomic<bool>& written_;
    };
    std::atomic<bool> written = false;
    // Set by the runner when runJob() has returned and read after click(), so it needs no atomic.
    std::size_t writes = 0;
    setJobRunner([&](const JobSettings& s, JobStats& stats, std::vector<ConversionIssue>& issues,
                     const RunControl& control, std::string* failure) {
        StopAfterFirst observer(control.observer, control.stop, written);
        const JobStatus status =
            runJob(s, stats, issues, {&observer, control.stop, control.dryRun}, failure);
        // The library holds no earlier playlists, so nothing is deleted and the recorded actions
        // are all writes.
        writes = observer.actions.size();
        return status;
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        // Waits for the first playlist, so that Cancel falls in the middle of the writing and not
        // before it.
        if (progress && written) {
            QTest::mouseClick(progress->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            timer.stop();
        }
    });
    timer.start(1);
    click("createButton");

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith("\nRun stopped before the end"))
        << messages[0].text.toStdString();
    std::size_t playlists = 0;
    for (const std::string& file : filesBelow(music)) {
        // Folders and the music itself are expected. Anything else must be a playlist, so a
        // temporary file left over fails the next check.
        if (fs::is_directory(file) || fs::path(file).extension().string() == ".mp3")
            continue;
        ASSERT_EQ(fs::path(file).extension().string(), ".m3u8")
            << file << " is neither media nor a playlist";
        ++playlists;
        const std::string content = test::readFile(file);
        // Two lines come on top of the three entries, five line ends in all; a playlist cut short
        // would have fewer.
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2 + 3) << file;
    }
    // At least one playlist shows that the run had begun writing, and fewer than 1000 that Cancel
    // took effect. The equality then ties the files on disk to those reported to the observer.
    EXPECT_GE(playlists, 1u);
    EXPECT_LT(playlists, kFolders);
    EXPECT_EQ(playlists, writes);
    EXPECT_TRUE(messages[0].text.contains(QString("Playlists created: %1\n").arg(playlists)))
        << messages[0].text.toStdString();
}

TEST_F(EngineRunTest, APlaylistThatCannotBeWrittenIsDetailedWithItsReason)
{
    // The music folder itself holds no file, so this is the only playlist the run wants to write.
    test::writeFile(music / "A" / "1.mp3");
    // "Parent - Folder" joined by "/" would put the playlist into another folder: refused.
    dialog.findChild<QComboBox*>("nameCombo")->setCurrentIndex(1);
    dialog.findChild<QLineEdit*>("separatorEdit")->setText("/");
    click("createButton");

    ASSERT_EQ(messages.size(), 1u);
    // The refusal does not abort the run: it still ends with its summary, which counts the
    // playlist as not written.
    EXPECT_TRUE(messages[0].text.endsWith("\nPlaylists not written: 1"))
        << messages[0].text.toStdString();
    // One heading and one line per playlist make two lines here.
    const QStringList details = messages[0].details.split('\n');
    ASSERT_EQ(details.size(), 2) << messages[0].details.toStdString();
    EXPECT_EQ(details[0], "Playlists not written:");
    EXPECT_TRUE(details[1].startsWith(QString::fromStdString(music.string())))
        << details[1].toStdString();
    // The line has the form "path: reason"; a position above 0 means that something stands before
    // the separator.
    EXPECT_GT(details[1].indexOf(": "), 0);
}

TEST_F(EngineRunTest, AFolderInUseByAnotherRunIsRefusedLikeTheOtherRefusals)
{
    test::writeFile(music / "A" / "1.mp3");
    // flock() locks belong to the open file description and not to the process, so this second
    // descriptor stands in for another program even though the test runs in the same one.
    const int other = ::open(music.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // The lock is held during the whole click and given up only when the descriptor is closed
    // after it.
    click("createButton");
    ::close(other);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Error");
    EXPECT_EQ(messages[0].text, "Another run is using this folder");
    // The refusal comes before any writing, so no playlist appears in the folder.
    EXPECT_FALSE(fs::exists(music / "~music.m3u8"));
}

// Passes every step on, but takes its time over each folder, so that a run of a few hundred
// folders lasts long enough for the progress window to show.
class SlowObserver : public Recorder {
  public:
    using Recorder::Recorder;
    void progressed(const RunProgress& p) override
    {
        // The delay holds up the run itself, since the engine waits for its observer. One call for
        // each of the 320 albums of makeLibrary() adds up to about a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        Recorder::progressed(p);
    }
};

// 8 folders of 40 albums each.
void makeLibrary(const fs::path& music)
{
    // This makes 320 album folders with one file each.
    for (int artist = 0; artist < 8; ++artist)
        for (int album = 0; album < 40; ++album)
            test::writeFile(music / ("a" + std::to_string(artist)) / ("b" + std::to_string(album)) /
                            "x.mp3");
}

// The bar is a percentage from the first listing on, only ever grows, ends full, and the
// accessibility bus reads the same value.
TEST_F(EngineRunTest, TheProgressBarFillsAsTheRunGoesAndEndsFull)
{
    makeLibrary(music);
    setJobRunner([](const JobSettings& s, JobStats& stats, std::vector<ConversionIssue>& issues,
                    const RunControl& control, std::string* failure) {
        SlowObserver observer(control.observer);
        return runJob(s, stats, issues, {&observer, control.stop, control.dryRun}, failure);
    });
    // Holds the values of the bar in the order they were set, but only those from the percentage
    // phase.
    std::vector<int> values;
    bool accessibleAgrees = true;
    QProgressBar* watched = nullptr;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
        auto* bar = progress ? progress->findChild<QProgressBar*>("progressBar") : nullptr;
        // `watched` remembers the bar already connected; without it each tick of the timer would
        // connect again and every value would be recorded several times.
        if (!bar || bar == watched)
            return;
        watched = bar;
        // The bar is captured by value because the pointer is local to the timer's callback, while
        // the handler is called long after that has returned. The other variables belong to the
        // test and outlast the run.
        QObject::connect(bar, &QProgressBar::valueChanged, [&, bar](int value) {
            // Until its maximum is 100 the bar does not show a percentage, and its values would
            // upset the check for rising order.
            if (bar->maximum() != 100)
                return;
            values.push_back(value);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
            // Once false it stays false, so a single disagreement during the run is enough to fail
            // the test.
            accessibleAgrees = accessibleAgrees && accessible && accessible->valueInterface() &&
                               accessible->valueInterface()->currentValue().toInt() == value;
        });
    });
    timer.start(1);
    click("createButton");

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Operation completed");
    // Without this a bar that jumped straight to 100 would pass the order check, and front() would
    // have no value to return on an empty list.
    ASSERT_GE(values.size(), 5u) << "the bar moved in steps";
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.front(), 0);
    // The first value has to leave room to grow; a bar that starts near its end tells the user
    // little.
    EXPECT_LT(values.front(), 60);
    EXPECT_EQ(values.back(), 100);
    EXPECT_TRUE(accessibleAgrees);
}

// Cancel ends the run within half a second wherever it is pressed.
TEST_F(EngineRunTest, CancelAtAnyPointEndsTheRunWithinHalfASecond)
{
    makeLibrary(music);
    dialog.findChild<QComboBox*>("saveToCombo")->setCurrentIndex(1);
    // Ten passes press Cancel at 9, 18 and so on up to 90 percent, so that each phase of the run
    // gets its turn.
    for (int point = 1; point <= 10; ++point) {
        SCOPED_TRACE(point);
        messages.clear();
        // New in each pass, so a time left from the pass before cannot be mistaken for this one's.
        // It is set by the runner and read after click() has returned.
        std::chrono::steady_clock::time_point returned;
        setJobRunner([&](const JobSettings& s, JobStats& stats, std::vector<ConversionIssue>& issues,
                         const RunControl& control, std::string* failure) {
            SlowObserver observer(control.observer);
            const JobStatus status =
                runJob(s, stats, issues, {&observer, control.stop, control.dryRun}, failure);
            returned = std::chrono::steady_clock::now();
            return status;
        });
        std::chrono::steady_clock::time_point pressed;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* progress = qobject_cast<ProgressDialog*>(QApplication::activeModalWidget());
            auto* bar = progress ? progress->findChild<QProgressBar*>("progressBar") : nullptr;
            // Waits for the percentage phase first, since a value means nothing before it. The bar
            // may step over the exact mark, hence "less than" and not "unequal".
            if (!bar || bar->maximum() != 100 || bar->value() < point * 9)
                return;
            // Taken before the click, so the time the dialog needs to handle the button counts
            // towards the half second.
            pressed = std::chrono::steady_clock::now();
            QTest::mouseClick(progress->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            timer.stop();
        });
        timer.start(1);
        click("createButton");
        ASSERT_EQ(messages.size(), 1u);
        // A time point that was never set is zero. The test stops here because the difference
        // below has no meaning without a press.
        ASSERT_NE(pressed.time_since_epoch().count(), 0) << "Cancel was never pressed";
        EXPECT_LT(returned - pressed, std::chrono::milliseconds(500));
        // Pressed before the end, the run stopped, and the summary says so.
        EXPECT_EQ(messages[0].caption, "Run stopped") << messages[0].text.toStdString();
        // The paths are collected first and removed afterwards, so the folders do not change under
        // the iterator. Removing them gives each pass the same library to start from.
        std::vector<fs::path> written;
        for (fs::recursive_directory_iterator it(music), end; it != end; ++it)
            if (it->path().extension() == ".m3u8")
                written.push_back(it->path());
        for (const fs::path& playlist : written)
            fs::remove(playlist);
    }
}

} // namespace
} // namespace zelvoni
