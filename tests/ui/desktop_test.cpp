// Keyboard and desktop conventions: mnemonics, the command line, translated windows.
#include "dialogharness.h"

#include "buildinfo.h"
#include "ui/aboutdialog.h"
#include "ui/commandline.h"
#include "ui/maindialog.h"
#include "ui/moreoptionsdialog.h"
#include "ui/previewdialog.h"
#include "ui/runtask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>

namespace zelvoni {
namespace {

// The character after the one "&" of a text that marks its mnemonic; 0 when there is none.
QChar mnemonic(const QString& text)
{
    // Stopping one character before the end keeps text[i + 1] in range; a lone "&" at the very end
    // marks nothing and falls through to the null result.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // Lower case makes "&Save" and "&save" the same key, so the uniqueness check sees them as
        // a clash. In "Cut && &Paste" the first pair is skipped as a literal and the result is
        // 'p'.
        if (text[i + 1] != '&')
            return text[i + 1].toLower();
        ++i; // "&&" is a literal ampersand
    }
    return {};
}

// Every caption of a control and every button with a text in `window`.
std::vector<QString> keyboardTexts(const QWidget& window)
{
    std::vector<QString> texts;
    // findChildren() also descends into dialogs owned by `window`, so label->window() filters out
    // the labels that belong to those. A label without a buddy has no control to hand the focus to
    // and needs no mnemonic.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->window() == &window && label->buddy())
            texts.push_back(label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->window() == &window && !button->text().isEmpty())
            texts.push_back(button->text());
    return texts;
}

// Fixture for tests that switch the language of the whole application and look at more than one
// window.
class DesktopTest : public test::DialogHarness {
  protected:
    void TearDown() override
    {
        // Translations apply to the application, not to one window, so the C locale is put back;
        // otherwise the next test would find German or French texts.
        installTranslations(QLocale::c());
        DialogHarness::TearDown();
    }

    // Every window of the program, as the user may see it.
    std::vector<std::unique_ptr<QWidget>> windows(QWidget* owner)
    {
        // The owner must outlive the returned vector: a child widget deleted first takes itself
        // off its parent's list, while a parent deleted first would delete the child and leave the
        // unique_ptr dangling. The tests therefore declare the vector after the main dialog.
        std::vector<std::unique_ptr<QWidget>> all;
        all.push_back(std::make_unique<AboutDialog>(owner));
        all.push_back(std::make_unique<ProgressDialog>(task, owner));
        // One playlist action and one unreadable folder give the preview something to show both in
        // its table and in its details.
        RunOutcome run;
        run.actions = {{PlaylistAction::Kind::Write, "/m/~m.m3u8", 3, ""}};
        run.foldersNotRead = {{"/m/private", "Permission denied"}};
        all.push_back(std::make_unique<PreviewDialog>(run, owner));
        all.push_back(std::make_unique<MoreOptionsDialog>(Settings{}, owner));
        return all;
    }

    // A member and not a local of windows(), because the ProgressDialog built on it lives on after
    // that method has returned.
    RunTask task{{}, false};
};

TEST_F(DesktopTest, EveryControlHasAMnemonicUniqueInItsWindow)
{
    for (const char* language : {"C", "de", "fr"}) {
        SCOPED_TRACE(language);
        // "C" has no translation to install, so false is the right answer there and true for the
        // other two. The test stops on a mismatch, since it would otherwise check English texts
        // under another language's name.
        ASSERT_EQ(installTranslations(QLocale(language), {ZELVONI_QM_DIR}),
                  QString(language) != "C");
        // The windows are built after the translation is installed, because a text translated in a
        // constructor keeps the language of that moment.
        MainDialog dialog;
        auto all = windows(&dialog);
        std::vector<const QWidget*> checked = {&dialog};
        for (const auto& w : all)
            checked.push_back(w.get());
        for (const QWidget* window : checked) {
            SCOPED_TRACE(window->metaObject()->className());
            // Starts empty for each window: the same letter may serve in two windows, just not
            // twice in one.
            std::map<QChar, QString> seen;
            for (const QString& text : keyboardTexts(*window)) {
                const QChar key = mnemonic(text);
                EXPECT_FALSE(key.isNull()) << text.toStdString();
                // emplace() leaves an existing entry alone and returns it, so on a clash `at`
                // holds the earlier text and the message can name both. Texts without a mnemonic
                // share the null key; they were reported by the check above and do not count as
                // clashes.
                const auto [at, added] = seen.emplace(key, text);
                EXPECT_TRUE(added || key.isNull())
                    << text.toStdString() << " and " << at->second.toStdString();
            }
        }
    }
}

TEST_F(DesktopTest, AltSReachesTheSourceFolder)
{
    MainDialog dialog;
    dialog.show();
    // Shortcuts are delivered in the active window only, and activation may take effect later,
    // hence the wait before the key is sent.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The focus starts on another control, so finding it on the source folder afterwards proves
    // that Alt+S moved it.
    dialog.findChild<QWidget*>("prefixEdit")->setFocus();
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dialog.findChild<QWidget*>("sourceFolderEdit"));
}

TEST_F(DesktopTest, TranslatedWindowsShowTheirTextsUnclipped)
{
    struct Case {
        const char* language;
        QString create; // the text of "Create playlists"
        QString custom; // the "Custom folder" item of "Save to"
    };
    for (const Case& c : {Case{"de", "Wiedergabelisten er&stellen", "Eigener Ordner"},
                          Case{"fr", "Créer les lis&tes de lecture", "Dossier personnalisé"}}) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(installTranslations(QLocale(c.language), {ZELVONI_QM_DIR}));
        MainDialog dialog;
        dialog.show();
        // These two texts prove that the translation reached the widgets; without them the width
        // checks could pass on the shorter English texts.
        EXPECT_EQ(dialog.findChild<QPushButton*>("createButton")->text(), c.create);
        EXPECT_EQ(dialog.findChild<QComboBox*>("saveToCombo")->itemText(2), c.custom);
        auto all = windows(&dialog);
        std::vector<QWidget*> shown = {&dialog};
        for (const auto& w : all) {
            w->show();
            shown.push_back(w.get());
        }
        for (QWidget* window : shown) {
            SCOPED_TRACE(window->metaObject()->className());
            // Widths are settled by the layout when a window is shown, so they are measured only
            // after it is exposed.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            // A text shows whole when its widget has at least the width the text asks for; a
            // group box or a list needs at least its smallest width.
            for (QWidget* w : window->findChildren<QWidget*>()) {
                // The main dialog's children include the other windows and their widgets; those
                // are measured in their own pass. Hidden widgets are left out because a layout
                // gives them no room.
                if (w->window() != window || !w->isVisible())
                    continue;
                // Stays 0 for other kinds of widget, such as line edits, which scroll their text;
                // the width check then holds trivially.
                int needed = 0;
                if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
                    needed = w->sizeHint().width();
                else if (qobject_cast<QComboBox*>(w) || qobject_cast<QGroupBox*>(w))
                    needed = w->minimumSizeHint().width();
                EXPECT_GE(w->width(), needed)
                    << w->objectName().toStdString() << " " << w->metaObject()->className();
            }
        }
    }
}

// Every text has its German and French translation, so no window mixes languages.
TEST(TranslationsTest, AreComplete)
{
    for (const char* language : {"de", "fr"}) {
        QFile ts(QString("%1/zelvoni_%2.ts").arg(ZELVONI_TS_DIR, language));
        ASSERT_TRUE(ts.open(QIODevice::ReadOnly)) << ts.fileName().toStdString();
        const QString text = QString::fromUtf8(ts.readAll());
        // A known source text, with its "&" escaped as XML requires, shows that a real translation
        // file was read. The two negative checks below would also pass on an empty file.
        EXPECT_TRUE(text.contains("<source>&amp;Source folder</source>")) << language;
        // Qt's translation tools mark an entry still to be done as unfinished; the next check
        // catches an empty translation that has lost this mark.
        EXPECT_FALSE(text.contains("type=\"unfinished\"")) << language;
        EXPECT_FALSE(text.contains("<translation></translation>")) << language;
    }
}

TEST(CommandLineTest, TakesOneFolderAndAnswersHelpAndVersion)
{
    // A relative folder is expected to come back joined to the current directory.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(parseCommandLine({"zelvoni"}).folder, "");
    EXPECT_FALSE(parseCommandLine({"zelvoni"}).exitCode);
    // The trailing slash is dropped, so one folder has one spelling.
    EXPECT_EQ(parseCommandLine({"zelvoni", "/media/music/"}).folder, "/media/music");
    EXPECT_EQ(parseCommandLine({"zelvoni", "music/Rock"}).folder, cwd + "/music/Rock");
    // A file URL becomes a local path with its escapes decoded: "%20" turns into a space.
    EXPECT_EQ(parseCommandLine({"zelvoni", "file:///media/my%20music"}).folder, "/media/my music");
    // After "--" a leading dash no longer makes an option, so "-odd" is a folder name.
    EXPECT_EQ(parseCommandLine({"zelvoni", "--", "-odd"}).folder, cwd + "/-odd");

    // One folder too many and an unknown option are both usage errors: the same exit code, and a
    // message that begins with the program's name.
    for (const QStringList& bad :
         {QStringList{"zelvoni", "a", "b"}, QStringList{"zelvoni", "--no-such-option"}}) {
        const CommandLine c = parseCommandLine(bad);
        EXPECT_EQ(c.exitCode, 64) << bad.join(' ').toStdString();
        EXPECT_TRUE(c.output.startsWith("zelvoni: ")) << c.output.toStdString();
    }
}

// The real program: --version and --help print to standard output and exit 0 without a window.
TEST(CommandLineTest, TheProgramPrintsItsVersionAndHelp)
{
    for (const char* option : {"--version", "--help"}) {
        QProcess program;
        program.start(ZELVONI_GUI, {option});
        // False when the program could not be started or still runs after five seconds, for
        // instance because it opened its window instead of exiting.
        ASSERT_TRUE(program.waitForFinished(5000)) << option;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << option;
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        // The version is compared whole, line end included; of the help text only the folder
        // argument is checked, so its wording may change.
        if (QString(option) == "--version")
            EXPECT_EQ(out, QString("zelvoni %1.%2.%3.%4\n")
                               .arg(ZELVONI_VERSION_MAJOR)
                               .arg(ZELVONI_VERSION_MINOR)
                               .arg(ZELVONI_VERSION_PATCH)
                               .arg(ZELVONI_VERSION_TWEAK));
        else
            EXPECT_TRUE(out.contains("[FOLDER]")) << out.toStdString();
    }
}

// Without a window system the program still answers a bad command line as such, and says that
// it has no display instead of ending in an abort inside Qt.
TEST(CommandLineTest, WithoutADisplayTheProgramSaysSo)
{
    // The rest of the environment is kept, since the program may need it to start; only what could
    // lead Qt to a display is taken out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(variable);
    // The expected messages are English, so the child must not pick up the user's language.
    environment.insert("LANG", "C");
    environment.insert("LC_ALL", "C");
    struct Case {
        QStringList arguments;
        int status;
        const char* says;
    };
    // The first two cases fail on their arguments with 64, display or not. The last two have valid
    // arguments and so get as far as the missing display, which ends in 1.
    for (const Case& c : {Case{{"--no-such-option"}, 64, "Try 'zelvoni --help'"},
                          Case{{"a", "b"}, 64, "only one folder may be given"},
                          Case{{}, 1, "zelvoni: no display to open the dialog on"},
                          Case{{"/media/music"}, 1, "zelvoni-cli"}}) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(ZELVONI_GUI, c.arguments);
        ASSERT_TRUE(program.waitForFinished(5000)) << c.says;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.says;
        EXPECT_EQ(program.exitCode(), c.status) << c.says;
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_TRUE(err.contains(c.says)) << err.toStdString();
        // Errors belong on standard error; a script that reads the output must get nothing.
        EXPECT_TRUE(program.readAllStandardOutput().isEmpty()) << c.says;
    }
}

} // namespace
} // namespace zelvoni
