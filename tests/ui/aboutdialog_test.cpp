/*
 * Exercises a real AboutDialog by finding its widgets by object name and sending them mouse and
 * key events, and checks versionText on its own. The fixture replaces the two outward calls,
 * opening an address and showing a message box, with recorders, so a test acts on the dialog and
 * then looks at opened and messages. The recorders are installed through free functions and
 * capture the fixture, so they have to be taken out again after each test. Tests that depend on
 * layout or keyboard focus show the dialog and wait for its window first.
 */
#include "ui/aboutdialog.h"

#include "buildinfo.h"
#include "ui/dialogutils.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <boost/version.hpp>
#include <taglib/taglib.h>

#include <gtest/gtest.h>

namespace zelvoni {
namespace {

// Records opened addresses and message boxes instead of starting a browser or showing a box.
class AboutDialogTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // The result is read when a link is opened, not here, so a test can still set
        // openerSucceeds to false after SetUp.
        setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return openerSucceeds;
        });
        setMessageBoxHandler([this](QWidget*, const Message& m) {
            // Kept as icon number, caption and text joined by bars, so one comparison covers the
            // whole message. Caption and text go in through a single arg call, so a percent sign
            // in the caption cannot be taken for a placeholder.
            messages.push_back(QString("%1|%2|%3").arg(int(m.icon)).arg(m.caption, m.text));
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // Both lambdas hold this, so they must be gone before the fixture is destroyed.
        setUrlOpener({});
        setMessageBoxHandler({});
    }

    // Gives null for an unknown name, so these object names have to stay in step with the dialog.
    QLabel* label(const char* name) { return dialog.findChild<QLabel*>(name); }

    // The point of the libraries label over the link to `address`, found by hovering.
    QPoint linkPosition(const QString& address)
    {
        // Scans the label in steps of 3 by 2 pixels and stops at the first point where the hovered
        // link is the wanted one. The label needs its final size for this, so the dialog has to be
        // shown beforehand.
        QLabel* libraries = label("librariesLabel");
        QString hovered;
        const auto connection = QObject::connect(libraries, &QLabel::linkHovered,
                                                 [&](const QString& link) { hovered = link; });
        // A negative x means not found; it also keeps both loops running.
        QPoint found(-1, -1);
        for (int y = 1; y < libraries->height() && found.x() < 0; y += 2)
            for (int x = 1; x < libraries->width() && found.x() < 0; x += 3) {
                QTest::mouseMove(libraries, QPoint(x, y));
                if (hovered == address)
                    found = QPoint(x, y);
            }
        // The lambda refers to the local variable hovered, so it must not outlive this call.
        QObject::disconnect(connection);
        return found;
    }

    // Must be declared before dialog: members are destroyed in reverse order, so the dialog goes
    // first. The other way round, the owner would delete its child, which is a member and not on
    // the heap.
    QWidget owner;
    AboutDialog dialog{&owner};
    std::vector<QUrl> opened;
    bool openerSucceeds = true;
    std::vector<QString> messages;
};

TEST_F(AboutDialogTest, ShowsTheBuildsFacts)
{
    EXPECT_EQ(dialog.windowTitle(), "About");
    const std::string version = versionText(ZELVONI_VERSION_MAJOR, ZELVONI_VERSION_MINOR,
                                            ZELVONI_VERSION_PATCH, ZELVONI_VERSION_TWEAK)
                                    .toStdString();
    EXPECT_EQ(label("headingLabel")->text().toStdString(),
              "Zelvoni v" + version + "\nAutomatic playlist generator\n" ZELVONI_COPYRIGHT);
    EXPECT_EQ(label("captionsLabel")->text(), "Release date:\nBuild info:\nLicense:\nContact:");
    // The four lines must match the four captions one for one, because the two labels are read
    // side by side. The macros are joined with "\n" by placing literals next to each other, so
    // each has to be a string literal.
    EXPECT_EQ(label("infoLabel")->text().toStdString(), ZELVONI_RELEASE_DATE
              "\n" ZELVONI_BUILD_INFO "\n" ZELVONI_LICENSE "\n" ZELVONI_CONTACT);
    EXPECT_FALSE(label("iconLabel")->pixmap().isNull());
    EXPECT_EQ(label("iconLabel")->pixmap().size(), QSize(48, 48));
}

TEST_F(AboutDialogTest, ListsTheLibrariesWithTheirVersionsAndHomePages)
{
    const QString html = label("librariesLabel")->text();
    // The rendered text shows what the user reads; the links are checked in the HTML itself
    // further down.
    QTextDocument document;
    document.setHtml(html);
    // BOOST_VERSION packs three numbers into one: 108300 gives 108300 / 100000 = 1, then 1083 %
    // 1000 = 83, then 108300 % 100 = 0, so "1.83.0".
    const std::string boost = std::to_string(BOOST_VERSION / 100000) + "." +
                              std::to_string(BOOST_VERSION / 100 % 1000) + "." +
                              std::to_string(BOOST_VERSION % 100);
    const std::string taglib = std::to_string(TAGLIB_MAJOR_VERSION) + "." +
                               std::to_string(TAGLIB_MINOR_VERSION) + "." +
                               std::to_string(TAGLIB_PATCH_VERSION);
    // Boost and taglib are named by the version compiled against, Qt by the one running, since
    // qVersion() is a runtime call.
    EXPECT_EQ(document.toPlainText().toStdString(), "Libraries used:\n    Boost " + boost +
                                                        "\n    taglib " + taglib + "\n    Qt " +
                                                        qVersion());
    EXPECT_TRUE(html.contains("<a href=\"https://www.boost.org/\">Boost " +
                              QString::fromStdString(boost) + "</a>"));
    EXPECT_TRUE(html.contains("<a href=\"https://taglib.org/\">taglib " +
                              QString::fromStdString(taglib) + "</a>"));
    EXPECT_TRUE(html.contains(QString("<a href=\"https://www.qt.io/\">Qt %1</a>").arg(qVersion())));
}

TEST_F(AboutDialogTest, ClickingALinkOpensItsAddress)
{
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint link = linkPosition("https://taglib.org/");
    ASSERT_GE(link.x(), 0);

    QTest::mouseClick(label("librariesLabel"), Qt::LeftButton, {}, link);

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://taglib.org/"));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(AboutDialogTest, EnterOnAFocusedLinkOpensItsAddress)
{
    dialog.show();
    // Key events are sent to the focus widget, which the application has only while one of its
    // windows is active.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QLabel* libraries = label("librariesLabel");

    // Tab from the build facts lands on the first link, the next Tab on the second
    label("infoLabel")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), libraries);
    QTest::keyClick(libraries, Qt::Key_Return);
    // This Tab stays inside the label and moves from its first link to the second. Return and the
    // keypad's Enter are different keys, so each is tried once.
    QTest::keyClick(libraries, Qt::Key_Tab);
    QTest::keyClick(libraries, Qt::Key_Enter);

    EXPECT_EQ(opened,
              (std::vector<QUrl>{QUrl("https://www.boost.org/"), QUrl("https://taglib.org/")}));
    EXPECT_TRUE(dialog.isVisible()); // Enter on a link does not press OK
}

TEST_F(AboutDialogTest, ALinkThatCannotBeOpenedIsReported)
{
    openerSucceeds = false;
    // Emitting the signal directly skips the search for the link, so the dialog need not be shown.
    emit label("librariesLabel")->linkActivated("https://www.boost.org/");

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString("%1|Error|Could not launch URL in default browser.")
                               .arg(int(QMessageBox::Critical)));
}

TEST_F(AboutDialogTest, OpensWithTheFocusOnOkCentredOverTheOwner)
{
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QPushButton*>("okButton"));
    const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
    // Centres are whole pixels, so odd sizes may round: one pixel off in each direction still
    // passes.
    EXPECT_LE(offset.manhattanLength(), 2);
}

TEST_F(AboutDialogTest, EscapeAndOkCloseTheDialog)
{
    // Queued before exec() because exec() blocks. The timer fires inside the dialog's own event
    // loop, when the dialog is the active modal widget that receives the key.
    QTimer::singleShot(0,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);

    QTimer::singleShot(0,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

struct VersionCase {
    unsigned major, minor, patch, tweak;
    const char* text;
};

TEST(VersionTextTest, DropsTrailingZeroParts)
{
    const VersionCase cases[] = {
        {2, 4, 0, 0, "2.4"},     {2, 4, 1, 0, "2.4.1"},
        {2, 4, 0, 7, "2.4.0.7"}, {2, 4, 1, 7, "2.4.1.7"},
        {3, 0, 0, 0, "3.0"},     {3, 0, 0, 5, "3.0.0.5"},
        {0, 0, 0, 0, "0.0"},     {65535, 65535, 65535, 65535, "65535.65535.65535.65535"}};
    for (const VersionCase& c : cases)
        EXPECT_EQ(versionText(c.major, c.minor, c.patch, c.tweak), c.text) << c.text;
}

} // namespace
} // namespace zelvoni
