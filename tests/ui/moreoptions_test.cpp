// The settings of "More options…": the dialog that shows and checks them, and the main window
// that keeps, saves and runs them.
#include "dialogharness.h"

#include "ui/maindialog.h"
#include "ui/moreoptionsdialog.h"
#include "ui/runtask.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace zelvoni {
namespace {

class MoreOptionsTest : public test::DialogHarness {
  protected:
    // A runner may refer to a test's local variables, as the run counter below does, so it is
    // taken out even when a test stops early. The base version has to be called explicitly because
    // this one overrides it.
    void TearDown() override
    {
        setJobRunner({});
        DialogHarness::TearDown();
    }
    template <class T> static T* control(const QWidget& dialog, const char* name)
    {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void clickOk(QDialog& dialog)
    {
        // The standard OK button is reached through its box by role. A real click takes the same
        // way through the dialog's checks as the user's.
        QTest::mouseClick(
            control<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    }
    // A combination that OK accepts: entryPaths 2 needs a root, and one is given.
    static Settings sample()
    {
        Settings s;
        s.extInf = true;
        s.entryPaths = 2;
        s.pathRoot = "E:\\Music";
        s.excludes = "Audiobooks _*";
        s.naturalOrder = true;
        return s;
    }
};

TEST_F(MoreOptionsTest, ShowsTheFiveSettingsAndGivesBackWhatWasChosen)
{
    MoreOptionsDialog dialog(sample(), nullptr);
    EXPECT_TRUE(control<QCheckBox>(dialog, "extInfCheck")->isChecked());
    auto* paths = control<QComboBox>(dialog, "entryPathsCombo");
    ASSERT_EQ(paths->count(), 3);
    // The item data equals the position, so the stored number and the selected index are
    // interchangeable.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(paths->itemData(i).toInt(), i);
    EXPECT_EQ(paths->currentText(), "Under another root");
    EXPECT_EQ(control<QLineEdit>(dialog, "pathRootEdit")->text(), "E:\\Music");
    EXPECT_EQ(control<QLineEdit>(dialog, "excludesEdit")->text(), "Audiobooks _*");
    EXPECT_TRUE(control<QCheckBox>(dialog, "naturalOrderCheck")->isChecked());
    // Each field is announced by its caption.
    for (const auto& [label, field] :
         {std::pair{"entryPathsLabel", "entryPathsCombo"}, std::pair{"pathRootLabel", "pathRootEdit"},
          std::pair{"excludesLabel", "excludesEdit"}})
        EXPECT_EQ(control<QLabel>(dialog, label)->buddy(), dialog.findChild<QWidget*>(field))
            << label;

    // The root counts only for entries under another root; it keeps its text.
    paths->setCurrentIndex(1);
    EXPECT_FALSE(control<QLineEdit>(dialog, "pathRootEdit")->isEnabled());
    EXPECT_FALSE(control<QLabel>(dialog, "pathRootLabel")->isEnabled());
    control<QCheckBox>(dialog, "extInfCheck")->setChecked(false);
    control<QLineEdit>(dialog, "excludesEdit")->setText("Audio\\ Books");
    // Starts from settings the dialog has never seen, with one foreign value set, to show that
    // apply() writes its own five fields and leaves the rest alone.
    Settings chosen;
    chosen.prefix = "kept";
    dialog.apply(chosen);
    EXPECT_FALSE(chosen.extInf);
    EXPECT_EQ(chosen.entryPaths, 1);
    // The root is handed back although its field is disabled, so it is still there when the user
    // returns to "Under another root".
    EXPECT_EQ(chosen.pathRoot, "E:\\Music");
    EXPECT_EQ(chosen.excludes, "Audio\\ Books");
    EXPECT_TRUE(chosen.naturalOrder);
    EXPECT_EQ(chosen.prefix, "kept"); // the others are not the dialog's
}

TEST_F(MoreOptionsTest, OkRefusesARootlessRootAndPatternsOfPaths)
{
    Settings settings = sample();
    // Leaves entryPaths at 2 without a root, the combination OK has to refuse.
    settings.pathRoot.clear();
    MoreOptionsDialog dialog(settings, nullptr);
    dialog.show();
    clickOk(dialog);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains("/storage/sdcard1/Music")) << messages[0].text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    // The focus lands on the field to be corrected.
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QWidget*>("pathRootEdit"));

    // The root is now valid, so the next refusal can only be about the patterns. Of the two,
    // "Rock/Live" holds a slash and is the one the message must name.
    control<QLineEdit>(dialog, "pathRootEdit")->setText("/sd");
    control<QLineEdit>(dialog, "excludesEdit")->setText("Rock/Live Pop");
    clickOk(dialog);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].text.contains("Rock/Live")) << messages[1].text.toStdString();
    EXPECT_TRUE(dialog.isVisible());

    control<QLineEdit>(dialog, "excludesEdit")->setText("Live Pop");
    clickOk(dialog);
    // Still two messages: the accepted values close the dialog silently.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The button opens the dialog with what the window keeps; OK keeps the new values, Cancel the
// old ones, and closing the window saves them with the other settings.
TEST_F(MoreOptionsTest, TheMainWindowKeepsSavesAndLoadsThem)
{
    // naturalOrder is not stored, so it starts off and any change to it comes from the dialog.
    storeSettings("extInf=1\nentryPaths=2\npathRoot=/sd/Music\nexcludes=Audiobooks\n");
    MainDialog dialog;
    EXPECT_EQ(dialog.settings().pathRoot, "/sd/Music");
    bool cancel = true;
    std::vector<QString> shownRoots;
    QTimer timer;
    // The click that opens the dialog returns only after the dialog has closed, so a timer started
    // beforehand has to operate it. It repeats because the dialog is opened twice, and ticks that
    // find no visible dialog do nothing.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* more = qobject_cast<MoreOptionsDialog*>(QApplication::activeModalWidget());
        if (!more || !more->isVisible())
            return;
        shownRoots.push_back(more->findChild<QLineEdit*>("pathRootEdit")->text());
        // Both openings make the same edits; only the button that ends them differs. That isolates
        // the effect of Cancel from that of OK.
        more->findChild<QCheckBox*>("naturalOrderCheck")->setChecked(true);
        more->findChild<QLineEdit*>("excludesEdit")->setText("Audiobooks _*");
        if (cancel)
            more->reject();
        else
            clickOk(*more);
    });
    timer.start(1);
    QTest::mouseClick(dialog.findChild<QPushButton*>("moreOptionsButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.settings().naturalOrder);
    cancel = false;
    QTest::mouseClick(dialog.findChild<QPushButton*>("moreOptionsButton"), Qt::LeftButton);
    timer.stop();
    // Exactly two entries: each opening was handled by a single tick and started from the root the
    // window keeps.
    EXPECT_EQ(shownRoots, (std::vector<QString>{"/sd/Music", "/sd/Music"}));
    EXPECT_TRUE(dialog.settings().naturalOrder);
    EXPECT_EQ(dialog.settings().excludes, "Audiobooks _*");

    // The window was never shown here; reject() is called directly and saves as closing does.
    dialog.reject();
    const std::string ini = test::readFile(iniPath());
    for (const char* line : {"extInf=1", "entryPaths=2", "pathRoot=/sd/Music",
                             "excludes=Audiobooks _*", "naturalOrder=1"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    MainDialog again;
    EXPECT_EQ(again.settings(), dialog.settings());
}

// A settings file may hold entries under another root that names none: the window says so, and
// no run starts.
TEST_F(MoreOptionsTest, ARunWithARootlessRootIsRefusedBeforeItStarts)
{
    storeSettings("srcDir=/media/music\nentryPaths=2\n");
    int runs = 0;
    // Only counts the calls and reports success, so a run that slipped past the check would show
    // up in runs.
    setJobRunner([&runs](const JobSettings&, JobStats&, std::vector<ConversionIssue>&,
                         const RunControl&, std::string*) {
        ++runs;
        return JobStatus::Ok;
    });
    MainDialog dialog;
    dialog.show();
    for (const char* button : {"createButton", "previewButton"}) {
        // Emptied for each button, so that one message is expected per click and not in total.
        messages.clear();
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1u) << button;
        EXPECT_TRUE(messages[0].text.contains("More options")) << messages[0].text.toStdString();
        // The focus goes to the button that opens the dialog where the missing root can be
        // entered.
        EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QWidget*>("moreOptionsButton"));
    }
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace zelvoni
