/*
 * Drives the main dialog through its buttons and checks what the user gets back: the message
 * shown, the field that gets the focus, the files on disk and the fields left as they were.
 * Message boxes and folder choices are answered from fixture state, so a test sets `answer` or
 * `chosenFolder` before it clicks and reads `messages` or `browsedFrom` afterwards. A click on
 * Create returns after the run and its summary are over, which is why results are checked right
 * behind it. Other tests call the report, the settings conversion or the help file search
 * directly, to reach cases that are awkward to cause from the window.
 */
#include "dialogharness.h"

#include "ui/errorlogdialog.h"
#include "ui/maindialog.h"
#include "ui/runreport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <boost/filesystem/operations.hpp>

#include <functional>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;
using test::writeFile;

// Finds widgets by object name, so renaming one in the dialog breaks these tests at run time, not
// when they are built.
class ButtonCommandsTest : public test::DialogHarness {
  protected:
    void TearDown() override
    {
        // A test's chooser may capture its local variables by reference, so it has to be gone
        // before the next test runs.
        setSaveFileChooser({});
        DialogHarness::TearDown();
    }

    static QLineEdit* edit(const QWidget& d, const char* name)
    {
        return d.findChild<QLineEdit*>(name);
    }
    static QComboBox* list(const QWidget& d, const char* name)
    {
        return d.findChild<QComboBox*>(name);
    }
    static void click(const QWidget& d, const char* name)
    {
        QTest::mouseClick(d.findChild<QPushButton*>(name), Qt::LeftButton);
    }
    static QString text(const fs::path& path) { return QString::fromStdString(path.string()); }
};

// Each case breaks one more precondition of a run further down the line, and the message has to
// name the first one that fails.
TEST_F(ButtonCommandsTest, AFailedRunShowsItsErrorAndFocusesTheFieldToFix)
{
    struct Case {
        const char* what;
        std::function<void(MainDialog&, const fs::path& root)> setUp;
        QString message;
        const char* focus;
    };
    const std::vector<Case> cases = {
        {"prefix with a space, bad folder too",
         [](MainDialog& d, const fs::path& root) {
             // Both fields are wrong here; the prefix is expected to be reported, so it is checked
             // before the music folder.
             edit(d, "prefixEdit")->setText("a b");
             edit(d, "sourceFolderEdit")->setText(text(root / "missing"));
         },
         "Name prefix contains illegal characters", "prefixEdit"},
        {"missing music folder",
         [](MainDialog& d, const fs::path& root) {
             edit(d, "sourceFolderEdit")->setText(text(root / "missing"));
         },
         "Invalid Music directory", "sourceFolderEdit"},
        {"no matching file",
         [](MainDialog& d, const fs::path& root) {
             writeFile(root / "music" / "notes.txt");
             edit(d, "sourceFolderEdit")->setText(text(root / "music"));
         },
         "No matching files found", "extensionsEdit"},
        {"custom folder without parent",
         [](MainDialog& d, const fs::path& root) {
             // A matching file is needed to get past the "No matching files found" error and reach
             // the creation of the playlist folder.
             writeFile(root / "music" / "a.mp3");
             edit(d, "sourceFolderEdit")->setText(text(root / "music"));
             list(d, "saveToCombo")->setCurrentIndex(2);
             // The folder "no" does not exist, so "lists" would need its parent created too, and
             // the run is expected to refuse that.
             edit(d, "customFolderEdit")->setText(text(root / "no" / "lists"));
         },
         "Could not create playlist folder", "customFolderEdit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir root;
        // The messages of the previous case would otherwise break the check for exactly one.
        messages.clear();
        MainDialog dialog;
        dialog.show();
        c.setUp(dialog, root.path());
        // Puts the focus on a widget that no case expects, so the check below passes only when the
        // failed run has moved it.
        dialog.findChild<QWidget*>("closeButton")->setFocus();
        click(dialog, "createButton");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Error");
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QWidget*>(c.focus));
        EXPECT_TRUE(dialog.isVisible());
    }
    // Checked once after the loop, so it covers every case above.
    EXPECT_FALSE(fs::exists(iniPath())) << "a run never writes the settings";
}

TEST_F(ButtonCommandsTest, StatusesWithoutAFieldToFixFocusNothing)
{
    MainDialog dialog;
    // For a file system error the text passed along is the message itself, as it already names the
    // path and the reason.
    EXPECT_EQ(RunReport::statusMessage(JobStatus::FileSystemError,
                                       "Could not read /m/a.mp3: No such file"),
              "Could not read /m/a.mp3: No such file");
    EXPECT_EQ(dialog.fieldToFix(JobStatus::FileSystemError), nullptr);
    // A number outside the known statuses must still give a readable text and no field, rather
    // than nothing at all.
    EXPECT_EQ(RunReport::statusMessage(static_cast<JobStatus>(42)), "Unknown error");
    EXPECT_EQ(dialog.fieldToFix(static_cast<JobStatus>(42)), nullptr);
    EXPECT_EQ(RunReport::statusMessage(JobStatus::Busy), "Another run is using this folder");
    EXPECT_EQ(dialog.fieldToFix(JobStatus::Busy), nullptr);
}

TEST_F(ButtonCommandsTest, ASuccessfulRunShowsTheThreeCounters)
{
    // The two files differ in extension but share a folder, which gives two files found and one
    // playlist, named after the folder with the default prefix "~".
    const fs::path music = dir / "music";
    writeFile(music / "Rock" / "a.mp3");
    writeFile(music / "Rock" / "b.ogg");
    MainDialog dialog;
    edit(dialog, "sourceFolderEdit")->setText(text(music));
    click(dialog, "createButton");

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Operation completed");
    EXPECT_EQ(messages[0].icon, QMessageBox::Information);
    EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(messages[0].text, "Files found: 2\nPlaylists created: 1\nOld playlists deleted: 0");
    EXPECT_TRUE(fs::exists(music / "~Rock.m3u8"));
    // Neither the run nor its summary may reset the form, so that the user can run again with the
    // same values.
    EXPECT_EQ(edit(dialog, "sourceFolderEdit")->text(), text(music)) << "fields stay as they are";
    EXPECT_FALSE(fs::exists(iniPath()));
}

TEST_F(ButtonCommandsTest, IssuesOfARunOfferTheErrorLogAndOnlyOkSavesIt)
{
    // Both rounds run on this same folder, so the second one meets the playlist of the first and
    // still must report no old playlist deleted.
    const fs::path music = dir / "music";
    writeFile(music / "\xE6\x97\xA5\xE6\x9C\xAC" / "\xD0\x96.mp3"); // not representable in Latin-1
    int chooserCalls = 0;
    setSaveFileChooser([&](QWidget*, const QString&) {
        ++chooserCalls;
        return QString(); // the save dialog is cancelled
    });
    // Cancel has to come first: the counter is not reset between rounds, so it is expected to be 0
    // after Cancel and 1 after Ok. In the other order the Cancel round would see the 1 left by Ok.
    for (const auto choice : {QMessageBox::Cancel, QMessageBox::Ok}) {
        messages.clear();
        answer = choice;
        MainDialog dialog;
        edit(dialog, "sourceFolderEdit")->setText(text(music));
        // The default format can hold these names; the first entry of the list is the one that
        // cannot.
        list(dialog, "formatCombo")->setCurrentIndex(0);
        click(dialog, "createButton");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Operation completed");
        EXPECT_EQ(messages[0].icon, QMessageBox::Information);
        EXPECT_EQ(messages[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_TRUE(messages[0].text.startsWith("Files found: 1\nPlaylists created: 1\n"
                                                "Old playlists deleted: 0"));
        // The start and the end of the text are checked apart, which leaves room for further lines
        // between the counters and the question.
        EXPECT_TRUE(messages[0].text.endsWith(
            "\n\nSome file paths could not be properly converted to the requested playlist "
            "encoding.\nClick OK to save an error log."));
        EXPECT_EQ(chooserCalls, choice == QMessageBox::Ok ? 1 : 0);
    }
}

TEST_F(ButtonCommandsTest, TheSummaryHandsTheIssuesToTheErrorLogOnOk)
{
    // The summary passes the issues on without judging them, so the plain ASCII path does just as
    // well as the other.
    const std::vector<ConversionIssue> issues = {"/m/\xD0\x96.mp3", "/m/b.mp3"};
    RunOutcome run;
    run.issues = issues;
    run.stats.filesFound = 3;
    run.stats.playlistsCreated = 2;
    run.stats.playlistsFailed = 1;
    std::vector<ConversionIssue> saved;
    answer = QMessageBox::Ok;
    // The callback stands in for the error log dialog and copies the list, so the comparison does
    // not depend on how long the argument lives.
    RunReport::show(nullptr, run,
                    [&](QWidget*, const std::vector<ConversionIssue>& list) { saved = list; });
    EXPECT_EQ(saved, issues);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(
        "Files found: 3\nPlaylists created: 2\nOld playlists deleted: 0\n"
        "Playlists not written: 1\n\nSome file paths"));
}

TEST_F(ButtonCommandsTest, TheCaptionSaysWhetherTheRunStopped)
{
    struct Case {
        JobStatus status;
        bool issues;
        const char* caption;
    };
    // Issues add a question to the summary but must not change its caption, so each status is
    // tried with and without them.
    for (const Case& c : {Case{JobStatus::Ok, false, "Operation completed"},
                          Case{JobStatus::Ok, true, "Operation completed"},
                          Case{JobStatus::Stopped, false, "Run stopped"},
                          Case{JobStatus::Stopped, true, "Run stopped"}}) {
        SCOPED_TRACE(c.caption + std::string(c.issues ? " with issues" : ""));
        messages.clear();
        RunOutcome run;
        run.status = c.status;
        if (c.issues)
            run.issues = {"/m/\xD0\x96.mp3"};
        // With Cancel the error log is not wanted, so the callback passed below has nothing to do.
        answer = QMessageBox::Cancel;
        RunReport::show(nullptr, run, [](QWidget*, const std::vector<ConversionIssue>&) {});
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, c.caption);
        // Compared as two booleans, so the line must be there after a stop and must be missing
        // after a complete run.
        EXPECT_EQ(messages[0].text.contains("Run stopped before the end"),
                  c.status == JobStatus::Stopped);
    }
}

TEST_F(ButtonCommandsTest, RunParametersAreReadAsTheFieldsShowThemEvenWhenDisabled)
{
    MainDialog dialog;
    // The blanks around the path are kept: a folder name may really begin or end with one.
    edit(dialog, "sourceFolderEdit")->setText(" /media/music ");
    edit(dialog, "customFolderEdit")->setText("/media/lists"); // disabled: Source folder
    edit(dialog, "separatorEdit")->setText("_");               // disabled: Folder
    // The text is split at each single space, and a part that is not empty gets a dot if it lacks
    // one. Here "mp3" becomes ".mp3", the double space and the trailing one each leave an empty
    // part, and the tab does not split, so ".OGG\tflac" stays whole with its case unchanged.
    edit(dialog, "extensionsEdit")->setText("mp3  .OGG\tflac ");
    list(dialog, "order1Combo")->setCurrentIndex(6);
    // Guards the premise of the test: were the field enabled, reading it would prove nothing about
    // disabled ones.
    ASSERT_FALSE(edit(dialog, "customFolderEdit")->isEnabled());

    const JobSettings s = toJobSettings(dialog.settings());
    EXPECT_EQ(s.srcDir, " /media/music ");
    EXPECT_EQ(s.custDest, "/media/lists");
    EXPECT_EQ(s.nameSep, "_");
    EXPECT_EQ(s.prefix, "~");
    EXPECT_EQ(s.exts, (std::vector<std::string>{".mp3", "", ".OGG\tflac", ""}));
    // This and the two values of format and second sort order come from the defaults, as the test
    // does not touch those lists.
    EXPECT_EQ(s.destType, 0);
    EXPECT_EQ(s.plFormat, 3);
    EXPECT_EQ(s.sort1, 6);
    EXPECT_EQ(s.sort2, 0);
}

TEST_F(ButtonCommandsTest, BrowseOpensOnTheFieldAndACancelLeavesIt)
{
    // Has to be stored before the dialog is built. With the default destination 0 the custom
    // folder field is disabled, as the previous test asserts.
    storeSettings("destType=2\n");
    MainDialog dialog;
    struct Case {
        const char* button;
        const char* field;
        QString title;
    };
    for (const auto& [buttonName, editName, title] :
         {Case{"browseSourceButton", "sourceFolderEdit", "Choose the music folder"},
          Case{"browseCustomButton", "customFolderEdit", "Choose the playlist folder"}}) {
        SCOPED_TRACE(buttonName);
        browsedFrom.clear();
        browseTitles.clear();
        QLineEdit* field = edit(dialog, editName);
        field->setText("/old");
        // An empty choice is what a cancelled folder dialog returns.
        chosenFolder.clear();
        click(dialog, buttonName);
        // Checked before the second click, while exactly one browse has been recorded since the
        // lists were cleared.
        EXPECT_EQ(browsedFrom, std::vector<QString>{"/old"});
        EXPECT_EQ(browseTitles, std::vector<QString>{title});
        EXPECT_EQ(field->text(), "/old");
        chosenFolder = "/new";
        click(dialog, buttonName);
        EXPECT_EQ(field->text(), "/new");
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ButtonCommandsTest, HelpFileIsFoundBesideTheProgramOrInItsShareFolder)
{
    const fs::path bin = dir / "prefix" / "bin";
    const std::string program = (bin / "zelvoni").string();
    fs::create_directories(bin);
    // The bin folder exists but holds no help file, and neither does the share folder beside it,
    // so the result is empty.
    EXPECT_EQ(findHelpFile(program), "");
    EXPECT_EQ(findHelpFile(""), "");

    writeFile(dir / "prefix" / "share" / "zelvoni" / "readme.htm");
    EXPECT_EQ(findHelpFile(program),
              (dir / "prefix" / "share" / "zelvoni" / "readme.htm").string());
    // The file in the share folder is still there, so this also shows that the place beside the
    // program wins.
    fs::create_directories(bin / "readme.htm"); // a folder of that name counts as well
    EXPECT_EQ(findHelpFile(program), (bin / "readme.htm").string());
}

TEST_F(ButtonCommandsTest, HelpWithoutAHelpFileSaysSo)
{
    // A help file beside the test program would make the button open it, and the message checked
    // below would not come.
    ASSERT_EQ(findHelpFile(), "") << "the test program has a readme.htm beside it";
    std::vector<QUrl> opened;
    setUrlOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    MainDialog dialog;
    click(dialog, "helpButton");
    // The opener refers to a local variable and TearDown of this fixture does not reset it, so it
    // is removed as soon as the click is done.
    setUrlOpener({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Error");
    EXPECT_EQ(messages[0].text, "Could not find help file.");
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace zelvoni
