/*
 * Checks the main dialog from the outside: widgets are found by object name or caption, operated
 * by setters or simulated input, and compared with settings() and the settings file. A test that
 * needs stored values writes them before it constructs MainDialog, because they are already in the
 * widgets when the constructor returns. Closing the dialog writes them back, and a second
 * MainDialog then shows whether they survive the round trip. Message boxes are collected in
 * messages, so a test can tell whether a run or a failure spoke up.
 */
#include "dialogharness.h"

#include "ui/maindialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <boost/filesystem/operations.hpp>

namespace zelvoni {
namespace {

using test::writeFile;

class MainDialogTest : public test::DialogHarness {
  protected:
    // Looks through the whole widget tree; a wrong name and a wrong class both give null. The
    // failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    template <class T> static T* control(const QWidget& dialog, const char* name)
    {
        T* found = dialog.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QLineEdit* edit(const QWidget& d, const char* name)
    {
        return control<QLineEdit>(d, name);
    }
    static QComboBox* list(const QWidget& d, const char* name)
    {
        return control<QComboBox>(d, name);
    }
    static QCheckBox* box(const QWidget& d, const char* name)
    {
        return control<QCheckBox>(d, name);
    }
    static QPushButton* button(const QWidget& d, const char* name)
    {
        return control<QPushButton>(d, name);
    }
    // The label showing `text`, its mnemonic marker left out.
    static QLabel* caption(const QWidget& dialog, const QString& text)
    {
        // The marker is removed from a copy, so a label reading "&Format" is found as "Format" and
        // stays unchanged. The first match in the tree wins.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (QString(label->text()).remove('&') == text)
                return label;
        ADD_FAILURE() << "no label " << text.toStdString();
        return nullptr;
    }

    // Drops `urls` (or, with none, plain text) on `target` the way a drag from a file manager
    // arrives: a drag-enter, then the drop.
    static bool drop(QWidget* target, const QList<QUrl>& urls, const QString& text = {})
    {
        // The events keep only a pointer to this object. It may live on the stack because
        // sendEvent() delivers at once and returns when the widget is done.
        QMimeData mime;
        if (!urls.isEmpty())
            mime.setUrls(urls);
        if (!text.isEmpty())
            mime.setText(text);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // Tells only whether the drag-enter was accepted. Whether the drop changed anything has to
        // be read from the field's text.
        return enter.isAccepted();
    }

    static QUrl url(const boost::filesystem::path& path)
    {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
};

TEST_F(MainDialogTest, FreshStartShowsTheDefaults)
{
    // No settings were stored, so everything below comes from the defaults.
    MainDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Zelvoni");
    EXPECT_EQ(edit(dialog, "sourceFolderEdit")->text(), "");
    EXPECT_EQ(edit(dialog, "extensionsEdit")->text(), "mp3 wma ogg flac wav");
    EXPECT_EQ(edit(dialog, "customFolderEdit")->text(), "");
    EXPECT_EQ(edit(dialog, "prefixEdit")->text(), "~");
    EXPECT_EQ(edit(dialog, "separatorEdit")->text(), " - ");
    EXPECT_EQ(list(dialog, "saveToCombo")->currentText(), "Source folder");
    EXPECT_EQ(list(dialog, "formatCombo")->currentText(), "M3U8 (UTF-8)");
    EXPECT_EQ(list(dialog, "nameCombo")->currentText(), "Folder");
    EXPECT_EQ(list(dialog, "order1Combo")->currentText(), "None");
    EXPECT_EQ(list(dialog, "order2Combo")->currentText(), "None");
    for (const char* name : {"subfoldersCheck", "deletePreviousCheck", "keepUnchangedCheck",
                             "reverse1Check", "reverse2Check"})
        EXPECT_FALSE(box(dialog, name)->isChecked()) << name;

    // Rule 1 and rule 2 applied at start: custom folder and separator are off, with their labels.
    EXPECT_FALSE(edit(dialog, "customFolderEdit")->isEnabled());
    EXPECT_FALSE(caption(dialog, "Custom save folder")->isEnabled());
    EXPECT_FALSE(button(dialog, "browseCustomButton")->isEnabled());
    EXPECT_FALSE(edit(dialog, "separatorEdit")->isEnabled());
    EXPECT_FALSE(caption(dialog, "Separator")->isEnabled());
    // Off because "Delete previously created playlists" starts unticked.
    EXPECT_FALSE(box(dialog, "keepUnchangedCheck")->isEnabled());
    // These names belong to edits, combos and check boxes, so they are looked up as plain QWidget.
    for (const char* name :
         {"prefixEdit", "order1Combo", "reverse1Check", "order2Combo", "reverse2Check",
          "subfoldersCheck", "deletePreviousCheck", "sourceFolderEdit"})
        EXPECT_TRUE(dialog.findChild<QWidget*>(name)->isEnabled()) << name;
    // focusWidget() names the child that will get the focus once the window is active, so it can
    // be checked without showing the dialog.
    EXPECT_EQ(dialog.focusWidget(), edit(dialog, "sourceFolderEdit"));
    // Nothing is written before the dialog closes.
    EXPECT_FALSE(boost::filesystem::exists(iniPath()));
}

TEST_F(MainDialogTest, ListsHoldTheirItemsInIndexOrder)
{
    MainDialog dialog;
    auto items = [&](const char* name) {
        QStringList texts;
        QComboBox* combo = list(dialog, name);
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // The settings file stores list positions, so the order is part of its format: destType=2
    // means "Custom folder", plFormat=4 means "M3U8 (UTF-8 BOM)". Moving or inserting an item
    // would change what existing files mean.
    EXPECT_EQ(items("saveToCombo"),
              QStringList({"Source folder", "Individual folders", "Custom folder"}));
    EXPECT_EQ(items("formatCombo"), QStringList({"M3U (Latin1)", "M3U (ACP)", "M3U (ASCII)",
                                                 "M3U8 (UTF-8)", "M3U8 (UTF-8 BOM)"}));
    EXPECT_EQ(items("nameCombo"),
              QStringList({"Folder", "Parent - Folder", "Folder - Parent",
                           "Grandparent - Parent - Folder", "Folder - Parent - Grandparent"}));
    const QStringList orders = {
        "None",       "File: name",  "File: size", "File: create date", "File: modify date",
        "Tag: title", "Tag: artist", "Tag: album", "Tag: comment",      "Tag: genre",
        "Tag: year",  "Tag: track"};
    // Both lists share one numbering; a stored sort2=11 selects "Tag: track", just as sort1=11
    // would.
    EXPECT_EQ(items("order1Combo"), orders);
    EXPECT_EQ(items("order2Combo"), orders);
}

TEST_F(MainDialogTest, ControlsCarryTheirCaptionsBuddiesGroupsAndTabOrder)
{
    MainDialog dialog;
    const std::vector<std::pair<QString, const char*>> buddies = {
        {"Source folder", "sourceFolderEdit"},
        {"Extensions", "extensionsEdit"},
        {"Save to", "saveToCombo"},
        {"Format", "formatCombo"},
        {"Custom save folder", "customFolderEdit"},
        {"Name", "nameCombo"},
        {"Prefix", "prefixEdit"},
        {"Separator", "separatorEdit"},
        {"File order (primary)", "order1Combo"},
        {"(secondary)", "order2Combo"},
    };
    for (const auto& [text, name] : buddies) {
        QLabel* label = caption(dialog, text);
        ASSERT_NE(label, nullptr);
        // The buddy receives the focus when the label's mnemonic is pressed, so a wrong one sends
        // the user to another field.
        EXPECT_EQ(label->buddy(), dialog.findChild<QWidget*>(name)) << text.toStdString();
    }
    const std::vector<std::pair<const char*, QString>> texts = {
        {"reverse1Check", "Reverse"},
        {"reverse2Check", "Reverse"},
        {"subfoldersCheck", "For each folder include subfolder files"},
        {"deletePreviousCheck", "Delete previously created playlists"},
        {"keepUnchangedCheck", "Leave unchanged playlists as they are"},
        {"createButton", "Create playlists"},
        {"helpButton", "Help"},
        {"aboutButton", "About"},
        {"closeButton", "Close"},
        {"previewButton", "Preview…"},
        {"moreOptionsButton", "More options…"},
    };
    // QAbstractButton covers the check boxes and the push buttons alike. Mnemonic markers are left
    // out, so they may move without breaking the test.
    for (const auto& [name, text] : texts)
        EXPECT_EQ(dialog.findChild<QAbstractButton*>(name)->text().remove('&'), text) << name;

    // The browse buttons show the folder icon; "..." stays their accessible name.
    for (const char* name : {"browseSourceButton", "browseCustomButton"}) {
        EXPECT_FALSE(button(dialog, name)->icon().isNull()) << name;
        EXPECT_EQ(button(dialog, name)->accessibleName(), "...") << name;
    }
    for (int size : {16, 32, 48})
        EXPECT_TRUE(dialog.windowIcon().availableSizes().contains(QSize(size, size))) << size;

    // Every control sits inside its group box, so no box can cover it.
    const std::vector<std::pair<QString, std::vector<const char*>>> groups = {
        {"Media", {"sourceFolderEdit", "browseSourceButton", "extensionsEdit"}},
        {"Playlists",
         {"saveToCombo", "formatCombo", "customFolderEdit", "browseCustomButton", "nameCombo",
          "prefixEdit", "separatorEdit", "order1Combo", "reverse1Check", "order2Combo",
          "reverse2Check"}},
        {"Options",
         {"subfoldersCheck", "deletePreviousCheck", "moreOptionsButton", "keepUnchangedCheck"}},
    };
    for (const auto& [title, members] : groups) {
        QGroupBox* group = nullptr;
        for (QGroupBox* g : dialog.findChildren<QGroupBox*>())
            if (g->title() == title)
                group = g;
        ASSERT_NE(group, nullptr) << title.toStdString();
        // isAncestorOf() accepts any depth, so extra containers inside a group box do no harm.
        for (const char* name : members)
            EXPECT_TRUE(group->isAncestorOf(dialog.findChild<QWidget*>(name))) << name;
    }

    // "Create playlists" comes between the two option boxes.
    const QStringList expected = {"sourceFolderEdit",   "browseSourceButton", "extensionsEdit",
                                  "saveToCombo",        "formatCombo",        "customFolderEdit",
                                  "browseCustomButton", "nameCombo",          "prefixEdit",
                                  "separatorEdit",      "order1Combo",        "reverse1Check",
                                  "order2Combo",        "reverse2Check",      "subfoldersCheck",
                                  "createButton",       "previewButton",      "deletePreviousCheck",
                                  "moreOptionsButton",  "keepUnchangedCheck", "helpButton",
                                  "aboutButton",        "closeButton"};
    // Gathers the names reached by Tab. Disabled controls stay in the chain, which is why
    // customFolderEdit and separatorEdit are expected although both start disabled.
    QStringList chain;
    QWidget* first = edit(dialog, "sourceFolderEdit");
    QWidget* w = first;
    do {
        // The focus chain also runs through labels, group boxes and the dialog itself; only
        // widgets that accept Tab count.
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
        // The chain is a ring, so the walk ends back at the first field. It also stops once it
        // holds one name more than expected, 24 against 23, which is already enough to fail the
        // comparison.
        w = w->nextInFocusChain();
    } while (w != first && chain.size() <= expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(MainDialogTest, StoredListSelectionsDecideTheEnabledControls)
{
    // Stored values have to drive the enabling rules just as a user's choice does. nameFormat=0 is
    // the delicate one: a filled combo box already stands at 0, so selecting 0 again sends no
    // change signal, and the rule must be applied without one.
    storeSettings("destType=2\nnameFormat=0\ncustDest=/media/lists\nnameSep=_\n");
    MainDialog dialog;
    EXPECT_EQ(list(dialog, "saveToCombo")->currentText(), "Custom folder");
    EXPECT_TRUE(edit(dialog, "customFolderEdit")->isEnabled());
    EXPECT_TRUE(caption(dialog, "Custom save folder")->isEnabled());
    EXPECT_TRUE(button(dialog, "browseCustomButton")->isEnabled());
    EXPECT_EQ(edit(dialog, "customFolderEdit")->text(), "/media/lists");
    EXPECT_FALSE(edit(dialog, "separatorEdit")->isEnabled());
    EXPECT_FALSE(caption(dialog, "Separator")->isEnabled());
    // A disabled field still shows its stored text.
    EXPECT_EQ(edit(dialog, "separatorEdit")->text(), "_");
}

TEST_F(MainDialogTest, StoredTextsAreShownAsTheStoreGivesThemAndWrittenBackSo)
{
    // A file with CR LF line ends, with a quoted value that keeps its blanks and a prefix
    // stored empty.
    writeFile(iniPath(), "[]\r\nsrcDir=\" /media/my music \"\r\nprefix=\r\nnameSep=_\r\n");
    {
        // The inner scope destroys this dialog before the next one reads the file it wrote.
        MainDialog dialog;
        EXPECT_EQ(edit(dialog, "sourceFolderEdit")->text(), " /media/my music ");
        // A key stored empty is not a missing key: the prefix stays empty instead of falling back
        // to "~".
        EXPECT_EQ(edit(dialog, "prefixEdit")->text(), "");
        EXPECT_EQ(edit(dialog, "separatorEdit")->text(), "_");
        // QDialog turns a close into reject() only while it is visible, so the dialog has to be
        // shown first.
        dialog.show();
        dialog.close();
    }
    MainDialog again;
    // The blanks at both ends survive only if the value was quoted again when it was written.
    EXPECT_EQ(edit(again, "sourceFolderEdit")->text(), " /media/my music ");
    EXPECT_EQ(edit(again, "prefixEdit")->text(), "");
}

TEST_F(MainDialogTest, EnablingRulesFollowTheSelectionAndKeepTypedText)
{
    MainDialog dialog;
    dialog.show();
    QComboBox* saveTo = list(dialog, "saveToCombo");
    QLineEdit* custom = edit(dialog, "customFolderEdit");
    saveTo->setCurrentIndex(2);
    EXPECT_TRUE(custom->isEnabled());
    EXPECT_TRUE(caption(dialog, "Custom save folder")->isEnabled());
    EXPECT_TRUE(button(dialog, "browseCustomButton")->isEnabled());
    QTest::keyClicks(custom, "/tmp/lists");
    // Goes from 2 to 1 and then to 0, so both remaining choices are seen to switch the field off
    // without clearing it.
    for (int other : {1, 0}) {
        saveTo->setCurrentIndex(other);
        EXPECT_FALSE(custom->isEnabled()) << other;
        EXPECT_FALSE(caption(dialog, "Custom save folder")->isEnabled()) << other;
        EXPECT_FALSE(button(dialog, "browseCustomButton")->isEnabled()) << other;
        EXPECT_EQ(custom->text(), "/tmp/lists");
    }

    QComboBox* name = list(dialog, "nameCombo");
    QLineEdit* separator = edit(dialog, "separatorEdit");
    // Every format except plain "Folder" joins at least two folder names and so needs the
    // separator.
    for (int other : {1, 2, 3, 4}) {
        name->setCurrentIndex(other);
        EXPECT_TRUE(separator->isEnabled()) << other;
        EXPECT_TRUE(caption(dialog, "Separator")->isEnabled()) << other;
    }
    // Clears the default " - " first, so that the field holds exactly "+" afterwards.
    separator->clear();
    QTest::keyClicks(separator, "+");
    name->setCurrentIndex(0);
    EXPECT_FALSE(separator->isEnabled());
    EXPECT_FALSE(caption(dialog, "Separator")->isEnabled());
    EXPECT_EQ(separator->text(), "+");
    // Unchanged playlists are left alone only among earlier playlists that are deleted; the
    // box keeps its mark while it is off.
    QCheckBox* deletePrevious = box(dialog, "deletePreviousCheck");
    QCheckBox* keepUnchanged = box(dialog, "keepUnchangedCheck");
    EXPECT_FALSE(keepUnchanged->isEnabled());
    QTest::mouseClick(deletePrevious, Qt::LeftButton);
    EXPECT_TRUE(keepUnchanged->isEnabled());
    QTest::mouseClick(keepUnchanged, Qt::LeftButton);
    EXPECT_TRUE(keepUnchanged->isChecked());
    QTest::mouseClick(deletePrevious, Qt::LeftButton);
    EXPECT_FALSE(keepUnchanged->isEnabled());
    EXPECT_TRUE(keepUnchanged->isChecked());
    // settings() reports the mark even while the box is disabled, so a save at this point does not
    // lose it.
    EXPECT_TRUE(dialog.settings().keepUnchanged);
    // The prefix belongs to no rule.
    EXPECT_TRUE(edit(dialog, "prefixEdit")->isEnabled());
}

TEST_F(MainDialogTest, ADroppedFolderReplacesAFolderFieldAndNothingElseDoes)
{
    const auto music = dir / "music";
    const auto lists = dir / "lists";
    boost::filesystem::create_directories(music);
    boost::filesystem::create_directories(lists);
    writeFile(dir / "song.mp3");

    // Selects the custom folder so that its field is enabled; Qt hands no drops to a disabled
    // widget.
    storeSettings("destType=2\n");
    MainDialog dialog;
    QLineEdit* source = edit(dialog, "sourceFolderEdit");
    QLineEdit* custom = edit(dialog, "customFolderEdit");
    // A marker text: a refused drop must leave it standing, while an accepted one replaces it.
    source->setText("before");
    custom->setText("before");

    EXPECT_TRUE(drop(source, {url(music)}));
    EXPECT_EQ(source->text().toStdString(), music.string());
    EXPECT_TRUE(drop(custom, {url(lists), url(music)}));
    EXPECT_EQ(custom->text().toStdString(), lists.string()) << "only the first item counts";

    // The accepted drop above overwrote the marker, so it is set again for the refusals.
    source->setText("before");
    drop(source, {url(dir / "song.mp3")});
    EXPECT_EQ(source->text(), "before") << "a file";
    // The first item decides alone: a folder further down the list does not rescue a drop that
    // starts with a file.
    drop(source, {url(dir / "song.mp3"), url(music)});
    EXPECT_EQ(source->text(), "before") << "a file first, then a folder";
    drop(source, {url(dir / "missing")});
    EXPECT_EQ(source->text(), "before") << "a missing path";
    drop(source, {QUrl("https://example.org/music/")});
    EXPECT_EQ(source->text(), "before") << "a remote address";
    // Without any URL the drag is already refused on entering, so the user sees that it will not
    // work.
    EXPECT_FALSE(drop(source, {}, "dropped text"));
    EXPECT_EQ(source->text(), "before") << "plain text";

    // The other fields take no drops, and neither does anything around them, so a drop there
    // is refused before it arrives.
    for (const char* name : {"extensionsEdit", "prefixEdit", "separatorEdit"})
        for (QWidget* w = edit(dialog, name); w; w = w->parentWidget())
            EXPECT_FALSE(w->acceptDrops()) << name << " " << w->metaObject()->className();
}

TEST_F(MainDialogTest, EnterAndEscapeDoNothing)
{
    const auto music = dir / "music";
    writeFile(music / "a.mp3");
    MainDialog dialog;
    dialog.show();
    QLineEdit* source = edit(dialog, "sourceFolderEdit");
    source->setText(QString::fromStdString(music.string()));

    // By default a QDialog presses its default button on Enter and rejects on Escape. Here the
    // first could start a run and the second would close the window and save.
    QTest::keyClick(source, Qt::Key_Return);
    // The keypad's Enter has its own key code, so it is tried separately.
    QTest::keyClick(edit(dialog, "prefixEdit"), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(list(dialog, "formatCombo"), Qt::Key_Return);
    QPushButton* create = button(dialog, "createButton");
    // A focused push button is the likeliest to react to Enter, so the one that starts a run is
    // tried with the focus on it.
    create->setFocus();
    QTest::keyClick(create, Qt::Key_Return);
    QTest::keyClick(source, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Escape);

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(messages.empty()) << "no run was started";
    EXPECT_FALSE(boost::filesystem::exists(music / "~music.m3u"));
    // Closing writes the settings, so a missing file confirms that neither Escape went through.
    EXPECT_FALSE(boost::filesystem::exists(iniPath()));
    // Push buttons inside a QDialog are autoDefault unless told otherwise, so a newly added button
    // fails here until that is switched off.
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        EXPECT_FALSE(b->autoDefault() || b->isDefault()) << b->objectName().toStdString();
}

TEST_F(MainDialogTest, EveryCloseSavesAllSettingsOnceWithTheResultTwo)
{
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Close button" : "close box");
        // Each round starts from the defaults, and the file found later can only come from this
        // round's close.
        boost::filesystem::remove(iniPath());
        MainDialog dialog;
        dialog.show();
        edit(dialog, "sourceFolderEdit")->setText("/media/music");
        list(dialog, "saveToCombo")->setCurrentIndex(1);
        list(dialog, "formatCombo")->setCurrentIndex(4);
        list(dialog, "order2Combo")->setCurrentIndex(11);
        box(dialog, "reverse2Check")->setChecked(true);
        box(dialog, "deletePreviousCheck")->setChecked(true);
        box(dialog, "keepUnchangedCheck")->setChecked(true);
        if (byButton)
            QTest::mouseClick(button(dialog, "closeButton"), Qt::LeftButton);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible());
        // QDialog's own reject() would leave 0, so 2 shows that both ways of closing end with the
        // dialog's own result code.
        EXPECT_EQ(dialog.result(), 2);

        const std::string ini = test::readFile(iniPath());
        // Untouched settings are written as well, such as prefix=~ and the empty custDest. The
        // separator is quoted because its outer blanks count. Lines are searched one by one, so
        // their order in the file is free.
        for (const char* line :
             {"srcDir=/media/music", "destType=1", "custDest=", "prefix=~",
              "exts=mp3 wma ogg flac wav", "recurse=0", "delPrev=1", "plFormat=4", "nameFormat=0",
              "nameSep=\" - \"", "sort1=0", "sort2=11", "sortRev1=0", "sortRev2=1",
              "keepUnchanged=1"})
            EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;

        // The next start finds everything as it was left.
        MainDialog again;
        // Compares the whole settings object, which reaches beyond the lines listed above.
        EXPECT_EQ(again.settings(), dialog.settings());
    }
}

TEST_F(MainDialogTest, ARefusedSettingsFileGivesTheDefaultsAndIsToldOnce)
{
    // A directory in the file's place cannot be read or written as a file whatever the user's
    // rights, whereas permission bits would not stop an administrator.
    boost::filesystem::create_directories(iniPath()); // not a regular file
    MainDialog dialog;
    EXPECT_EQ(dialog.settings(), Settings{});
    EXPECT_TRUE(messages.empty()) << "nothing is shown before the window";
    dialog.show();
    // The warning may come only after the event loop has run, so this keeps processing events
    // until it arrives or the time runs out.
    QTRY_COMPARE(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(iniPath())))
        << messages[0].text.toStdString();
    dialog.hide();
    dialog.show();
    // Gives a warning queued by the second show the chance to appear before the count is checked.
    QTest::qWait(10);
    EXPECT_EQ(messages.size(), 1u) << "told once";

    // Closing cannot save there either, and says so.
    dialog.close();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].caption, "Error");
    EXPECT_TRUE(messages[1].text.startsWith("The settings could not be saved to " +
                                            QString::fromStdString(iniPath())))
        << messages[1].text.toStdString();
    // The failed save must not remove or replace what stands at the path.
    EXPECT_TRUE(boost::filesystem::is_directory(iniPath()));
}

} // namespace
} // namespace zelvoni
