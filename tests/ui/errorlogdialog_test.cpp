/*
 * Checks saveErrorLog() by the file it leaves on disk, the paths its save dialog opens on and the
 * messages it raises. The fixture hooks both kinds of window: queued paths answer the save dialog,
 * and message boxes are only collected. A test queues its answers before calling saveErrorLog(),
 * then looks at the results. The last test takes the chooser hook out and operates the real
 * QFileDialog from timers, because the call blocks until that dialog closes.
 */
#include "ui/errorlogdialog.h"

#include "support/tempdir.h"
#include "ui/dialogutils.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace zelvoni {
namespace {

using test::readFile;
using test::TempDir;

// Records every message box instead of showing it, and answers each save dialog with the next
// of the given paths while recording the path it was opened on.
class ErrorLogDialogTest : public testing::Test {
  protected:
    void SetUp() override
    {
        setMessageBoxHandler([this](QWidget*, const Message& message) {
            messages.push_back(message);
            return QMessageBox::Ok;
        });
        setSaveFileChooser([this](QWidget*, const QString& initialPath) {
            openedOn.push_back(initialPath);
            // With the queue used up, the answer is a null string, the same as a cancelled dialog.
            const QString answer = answers.empty() ? QString() : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
    }
    void TearDown() override
    {
        // Both handlers capture this fixture, so they must be gone before it is destroyed.
        setSaveFileChooser({});
        setMessageBoxHandler({});
    }

    static QString qpath(const boost::filesystem::path& path)
    {
        return QString::fromStdString(path.string());
    }

    TempDir dir;
    std::vector<QString> answers;
    std::vector<QString> openedOn;
    std::vector<Message> messages;
};

TEST_F(ErrorLogDialogTest, WritesTheIssuesAsUtf8ReplacingAnOldFile)
{
    // a folder name outside Latin-1 in the chosen path, and in the entries
    const auto log = dir / "журнал" / "run.log";
    // 500 bytes is more than the new log takes, so an old tail would show up in the comparison if
    // the file were not truncated.
    test::writeFile(log, std::string(500, 'x'));
    answers = {qpath(log)};

    saveErrorLog(nullptr, {"Rock/Song.mp3", "日本の歌/Тест ü.flac"});

    EXPECT_EQ(readFile(log), "\xEF\xBB\xBF"
                             "Zelvoni error log\r\n"
                             "\r\n"
                             "The following items could not be properly converted to the "
                             "requested playlist encoding:\r\n"
                             "    Rock/Song.mp3\r\n"
                             "    日本の歌/Тест ü.flac\r\n");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ErrorLogDialogTest, CancellingWritesNothing)
{
    answers = {QString()};

    saveErrorLog(nullptr, {"Rock/Song.mp3"});

    // Shows that the chooser was really asked, so the empty folder results from the cancel and not
    // from an early return.
    EXPECT_EQ(openedOn.size(), 1u);
    EXPECT_TRUE(boost::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ErrorLogDialogTest, NextSaveOpensOnThePathChosenLast)
{
    const QString first = qpath(dir / "first.log");
    // The first call saves; the second is cancelled, since only the path it opens on matters.
    answers = {first, QString()};

    saveErrorLog(nullptr, {"a"});
    saveErrorLog(nullptr, {"b"});

    ASSERT_EQ(openedOn.size(), 2u);
    EXPECT_EQ(openedOn[1], first);
}

TEST_F(ErrorLogDialogTest, ReportsALogThatCannotBeWritten)
{
    const QString path = qpath(dir / "missing-folder" / "run.log");
    answers = {path};

    saveErrorLog(nullptr, {"a"});

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].caption, "Error");
    // Only the text up to the colon is compared; the reason after it is left open.
    EXPECT_TRUE(messages[0].text.startsWith("Could not write the error log " + path + ":"))
        << messages[0].text.toStdString();
    EXPECT_FALSE(boost::filesystem::exists(dir / "missing-folder"));
}

// The real save dialog: it opens on the path chosen last, asks before overwriting, and adds
// ".log" to a name typed without an extension.
TEST_F(ErrorLogDialogTest, SaveDialogAddsTheLogExtension)
{
    setSaveFileChooser({});
    const QString typed = qpath(dir / "typed");
    QString openedWith;
    bool confirmsOverwrite = false;
    // Queued before the blocking call, so it fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite) &&
                            dialog->acceptMode() == QFileDialog::AcceptSave;
        dialog->selectFile(typed);
        // QFileDialog makes accept() protected; through the base class it is callable, and the
        // virtual call still runs QFileDialog's version.
        static_cast<QDialog*>(dialog)->accept(); // as the Save button does
    });
    saveErrorLog(nullptr, {"a"});

    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_TRUE(boost::filesystem::exists(dir / "typed.log"));

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        openedWith = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    saveErrorLog(nullptr, {"b"});

    // The remembered path is the one with the extension added, not the name as typed.
    EXPECT_EQ(openedWith, typed + ".log");
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace zelvoni
