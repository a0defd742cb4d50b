// Windows that fit: their titles, a path in the details, and the screen.
#include "dialogharness.h"

#include "ui/maindialog.h"
#include "ui/previewdialog.h"
#include "ui/runreport.h"
#include "ui/runtask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

namespace zelvoni {
namespace {

// What a title bar needs to show `title` whole: the title in bold at the size of the window's
// text, and room for an icon and three buttons. Qt's own message boxes allow 50 pixels beside
// the title, which window managers cut to "Operat… mpleted".
int titleBarWidth(const QString& title)
{
    // The text width is in logical pixels, as is a widget's width(), so the tests can compare the
    // two directly whatever the scale of the screen.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 120;
}

class WindowSizeTest : public test::DialogHarness {
  protected:
    void TearDown() override
    {
        // Translations belong to the whole application, and the language loop ends in French.
        // Going back to the C locale here, which also happens when an ASSERT ended the test early,
        // keeps that language out of later tests.
        installTranslations(QLocale::c());
        DialogHarness::TearDown();
    }

    static void showDetails(QMessageBox& box)
    {
        // The button that unfolds a message box's details has the action role, while OK and Cancel
        // have roles of their own. Searching by role does not depend on the button's translated
        // caption.
        for (QAbstractButton* button : box.findChildren<QAbstractButton*>())
            if (box.buttonRole(button) == QMessageBox::ActionRole)
                button->click();
    }
};

TEST_F(WindowSizeTest, MessageBoxesAndTheProgressDialogShowTheirTitlesInEveryLanguage)
{
    for (const char* language : {"C", "de", "fr"}) {
        SCOPED_TRACE(language);
        installTranslations(QLocale(language), {ZELVONI_QM_DIR});
        RunOutcome done;
        RunOutcome stopped;
        stopped.status = JobStatus::Stopped;
        // Built anew for each language, because the captions are translated at the moment the
        // messages are made; outside the loop they would keep the texts of one language.
        const std::vector<Message> boxes = {RunReport::message(done),
                                            RunReport::message(stopped),
                                            {QMessageBox::Critical,
                                             QCoreApplication::translate("zelvoni", "Error"),
                                             RunReport::statusMessage(JobStatus::BadPrefix),
                                             QMessageBox::Ok,
                                             {}}};
        for (const Message& message : boxes) {
            SCOPED_TRACE(message.caption.toStdString());
            const std::unique_ptr<QMessageBox> box = makeMessageBox(nullptr, message);
            box->show();
            // The width is measured only once the window is up, since showing it settles its size.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
            EXPECT_GE(box->width(), titleBarWidth(message.caption));
        }
        for (const bool dryRun : {false, true}) {
            // The dialog is declared after the task it is given, so it is destroyed first and the
            // task outlives it.
            RunTask task({}, dryRun);
            ProgressDialog progress(task, nullptr);
            progress.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
            EXPECT_GE(progress.width(), titleBarWidth(progress.windowTitle()))
                << progress.windowTitle().toStdString();
        }
    }
}

TEST_F(WindowSizeTest, ThePathsInTheDetailsAreNotBrokenAtASlash)
{
    // Below 60 characters, in capitals and with spaces.
    const std::vector<std::string> paths = {
        "/media/music/Classical/Beethoven/Symphonies/~Symphonies.m3u",
        "/srv/MEDIA/MUSIC/ABBA/GOLD GREATEST HITS/~GOLD GREATEST.m3u",
        "/home/user/Music/Pink Floyd/The Wall (1979)/~The Wall.m3u8"};
    RunOutcome run;
    for (const std::string& path : paths) {
        // size() counts bytes, which here equals characters because the paths are plain ASCII; the
        // comparison with the line length below relies on that too.
        ASSERT_LT(path.size(), 60u);
        run.playlistsNotWritten.push_back({path, "Permission denied"});
    }
    const std::unique_ptr<QMessageBox> box = makeMessageBox(nullptr, RunReport::message(run));
    box->show();
    showDetails(*box);
    const auto* pane = box->findChild<QTextEdit*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    // Unfolding the details leaves layout and resize events waiting. They are handled before the
    // lines are measured, so that the breaks are those of the final width.
    QApplication::processEvents();
    int checked = 0;
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        for (const std::string& path : paths) {
            if (!block.text().startsWith(QString::fromStdString(path)))
                continue;
            ++checked;
            ASSERT_GT(block.layout()->lineCount(), 0);
            // The first line of the block must hold the whole path. The Beethoven path has 59
            // characters: a break after its last slash would leave 44 and fail, while a break in
            // the reason that follows the path passes.
            EXPECT_GE(block.layout()->lineAt(0).textLength(), static_cast<int>(path.size()))
                << block.text().toStdString();
        }
    }
    // Without this count the test would pass when no block begins with a path, as the loop would
    // then compare nothing.
    EXPECT_EQ(checked, 3);
}

TEST_F(WindowSizeTest, PreviewKeepsItsSizeForTheNextOneButNeverMoreThanTheScreen)
{
    const RunOutcome run;
    const QSize screen = QApplication::primaryScreen()->availableGeometry().size();
    {
        // Each block destroys its dialog before the next is built, so the size has to outlive the
        // dialog that had it.
        PreviewDialog preview(run, nullptr);
        preview.show();
        preview.resize(600, 420);
        preview.reject();
    }
    {
        PreviewDialog preview(run, nullptr);
        // Checked before show(), so it is the constructor that has to bring the size back.
        EXPECT_EQ(preview.size(), QSize(600, 420));
        preview.show();
        preview.resize(screen * 3);
        preview.reject();
    }
    PreviewDialog preview(run, nullptr);
    // The last dialog was closed at three times the screen's size, so what is brought back must be
    // cut to the screen in both directions.
    EXPECT_LE(preview.width(), screen.width());
    EXPECT_LE(preview.height(), screen.height());
    // Rules out a return to the earlier 600 by 420, which would also fit the screen.
    EXPECT_GT(preview.width(), 600) << "as large as the screen allows";
}

// At a scale factor of 2 on a 1280×1024 screen every window fits the screen, as the pictures of
// the screenshot tool show them. The tool is built beside the program.
TEST(WindowsAtScaleTwoTest, FitA1280By1024Screen)
{
    const QString screenshotTool = QFileInfo(ZELVONI_GUI).dir().filePath("zelvoni-screenshot");
    ASSERT_TRUE(QFileInfo(screenshotTool).isExecutable()) << screenshotTool.toStdString();
    test::TempDir dir;
    const std::string config = (dir / "screen.json").string();
    test::writeFile(config, R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280,
                                 "height": 1024, "logicalDpi": 96, "dpr": 1}]})");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config));
    // Qt reads the scale factor when an application starts, hence a separate process with its own
    // environment. At factor 2 the 1280 by 1024 screen leaves the windows 640 by 512 logical
    // pixels.
    environment.insert("QT_SCALE_FACTOR", "2");
    for (const QStringList& window :
         {QStringList{}, QStringList{"--preview", "--rows", "200"}, QStringList{"--progress"},
          QStringList{"--summary", "--details"}, QStringList{"--lang", "de", "--preview"}}) {
        SCOPED_TRACE(window.join(' ').toStdString());
        const QString picture = QString::fromStdString((dir / "window.png").string());
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(screenshotTool, QStringList(window) << picture);
        // False when the tool could not be started as well as when it takes longer than ten
        // seconds.
        ASSERT_TRUE(tool.waitForFinished(10000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        const QImage image(picture);
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(image.width(), 1280);
        EXPECT_LE(image.height(), 1024);
        // True for two of the five runs, the one with 200 rows and the German one.
        if (window.contains("--preview")) {
            EXPECT_GT(image.width(), 1000) << "the preview has the room it can get";
        }
    }
}

} // namespace
} // namespace zelvoni
