#include "dialogharness.h"

#include "ui/controlids.h"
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
    static QLabel* caption(const QWidget& dialog, const QString& text)
    {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        ADD_FAILURE() << "no label " << text.toStdString();
        return nullptr;
    }

    // Drops `urls` (or, with none, plain text) on `target` the way a drag from a file manager
    // arrives: a drag-enter, then the drop.
    static bool drop(QWidget* target, const QList<QUrl>& urls, const QString& text = {})
    {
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
        return enter.isAccepted();
    }

    static QUrl url(const boost::filesystem::path& path)
    {
        return QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
};

TEST_F(MainDialogTest, FreshStartShowsTheDefaults)
{
    MainDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Zelvoni");
    EXPECT_EQ(edit(dialog, "IDC_EDIT_SOURCE")->text(), "");
    EXPECT_EQ(edit(dialog, "IDC_EDIT_EXTENSIONS")->text(), "mp3 wma ogg flac wav");
    EXPECT_EQ(edit(dialog, "IDC_EDIT_CUSTOM_FOLDER")->text(), "");
    EXPECT_EQ(edit(dialog, "IDC_EDIT_PREFIX")->text(), "~");
    EXPECT_EQ(edit(dialog, "IDC_EDIT_SEPARATOR")->text(), " - ");
    EXPECT_EQ(list(dialog, "IDC_COMBO_SAVE_TO")->currentText(), "Source folder");
    EXPECT_EQ(list(dialog, "IDC_COMBO_FORMAT")->currentText(), "M3U (Latin1)");
    EXPECT_EQ(list(dialog, "IDC_COMBO_NAME")->currentText(), "Folder");
    EXPECT_EQ(list(dialog, "IDC_COMBO_ORDER1")->currentText(), "None");
    EXPECT_EQ(list(dialog, "IDC_COMBO_ORDER2")->currentText(), "None");
    for (const char* name : {"IDC_CHECK_SUBFOLDERS", "IDC_CHECK_DELETE_PREVIOUS",
                             "IDC_CHECK_REVERSE1", "IDC_CHECK_REVERSE2"})
        EXPECT_FALSE(box(dialog, name)->isChecked()) << name;

    // Rule 1 and rule 2 applied at start: custom folder and separator are off, with their labels.
    EXPECT_FALSE(edit(dialog, "IDC_EDIT_CUSTOM_FOLDER")->isEnabled());
    EXPECT_FALSE(caption(dialog, "Custom save folder")->isEnabled());
    EXPECT_FALSE(button(dialog, "IDC_BTN_BROWSE_CUSTOM")->isEnabled());
    EXPECT_FALSE(edit(dialog, "IDC_EDIT_SEPARATOR")->isEnabled());
    EXPECT_FALSE(caption(dialog, "Separator")->isEnabled());
    for (const char* name : {"IDC_EDIT_PREFIX", "IDC_COMBO_ORDER1", "IDC_CHECK_REVERSE1",
                             "IDC_COMBO_ORDER2", "IDC_CHECK_REVERSE2", "IDC_CHECK_SUBFOLDERS",
                             "IDC_CHECK_DELETE_PREVIOUS", "IDC_EDIT_SOURCE"})
        EXPECT_TRUE(dialog.findChild<QWidget*>(name)->isEnabled()) << name;
    EXPECT_EQ(dialog.focusWidget(), edit(dialog, "IDC_EDIT_SOURCE"));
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
    EXPECT_EQ(items("IDC_COMBO_SAVE_TO"),
              QStringList({"Source folder", "Individual folders", "Custom folder"}));
    EXPECT_EQ(items("IDC_COMBO_FORMAT"), QStringList({"M3U (Latin1)", "M3U (ACP)", "M3U (ASCII)",
                                                      "M3U8 (UTF-8)", "M3U8 (UTF-8 BOM)"}));
    EXPECT_EQ(items("IDC_COMBO_NAME"),
              QStringList({"Folder", "Parent - Folder", "Folder - Parent",
                           "Grandparent - Parent - Folder", "Folder - Parent - Grandparent"}));
    const QStringList orders = {
        "None",       "File: name",  "File: size", "File: create date", "File: modify date",
        "Tag: title", "Tag: artist", "Tag: album", "Tag: comment",      "Tag: genre",
        "Tag: year",  "Tag: track"};
    EXPECT_EQ(items("IDC_COMBO_ORDER1"), orders);
    EXPECT_EQ(items("IDC_COMBO_ORDER2"), orders);
}

TEST_F(MainDialogTest, ControlsCarryTheirCaptionsBuddiesGroupsAndTabOrder)
{
    MainDialog dialog;
    const std::vector<std::pair<QString, const char*>> buddies = {
        {"Source folder", "IDC_EDIT_SOURCE"},
        {"Extensions", "IDC_EDIT_EXTENSIONS"},
        {"Save to", "IDC_COMBO_SAVE_TO"},
        {"Format", "IDC_COMBO_FORMAT"},
        {"Custom save folder", "IDC_EDIT_CUSTOM_FOLDER"},
        {"Name", "IDC_COMBO_NAME"},
        {"Prefix", "IDC_EDIT_PREFIX"},
        {"Separator", "IDC_EDIT_SEPARATOR"},
        {"File order (primary)", "IDC_COMBO_ORDER1"},
        {"(secondary)", "IDC_COMBO_ORDER2"},
    };
    for (const auto& [text, name] : buddies) {
        QLabel* label = caption(dialog, text);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), dialog.findChild<QWidget*>(name)) << text.toStdString();
    }
    const std::vector<std::pair<const char*, QString>> texts = {
        {"IDC_CHECK_REVERSE1", "Reverse"},
        {"IDC_CHECK_REVERSE2", "Reverse"},
        {"IDC_CHECK_SUBFOLDERS", "For each folder include subfolder files"},
        {"IDC_CHECK_DELETE_PREVIOUS", "Delete previously created playlists"},
        {"IDC_BTN_CREATE", "Create playlists"},
        {"IDC_BTN_HELP", "Help"},
        {"IDC_BTN_ABOUT", "About"},
        {"IDC_BTN_CLOSE", "Close"},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(dialog.findChild<QAbstractButton*>(name)->text(), text) << name;

    // The browse buttons show the folder icon; "..." stays their accessible name.
    for (const char* name : {"IDC_BTN_BROWSE_SOURCE", "IDC_BTN_BROWSE_CUSTOM"}) {
        EXPECT_FALSE(button(dialog, name)->icon().isNull()) << name;
        EXPECT_EQ(button(dialog, name)->accessibleName(), "...") << name;
    }
    for (int size : {16, 32, 48})
        EXPECT_TRUE(dialog.windowIcon().availableSizes().contains(QSize(size, size))) << size;

    // Every control sits inside its group box, so no box can cover it.
    const std::vector<std::pair<QString, std::vector<const char*>>> groups = {
        {"Media", {"IDC_EDIT_SOURCE", "IDC_BTN_BROWSE_SOURCE", "IDC_EDIT_EXTENSIONS"}},
        {"Playlists",
         {"IDC_COMBO_SAVE_TO", "IDC_COMBO_FORMAT", "IDC_EDIT_CUSTOM_FOLDER",
          "IDC_BTN_BROWSE_CUSTOM", "IDC_COMBO_NAME", "IDC_EDIT_PREFIX", "IDC_EDIT_SEPARATOR",
          "IDC_COMBO_ORDER1", "IDC_CHECK_REVERSE1", "IDC_COMBO_ORDER2", "IDC_CHECK_REVERSE2"}},
        {"Options", {"IDC_CHECK_SUBFOLDERS", "IDC_CHECK_DELETE_PREVIOUS"}},
    };
    for (const auto& [title, members] : groups) {
        QGroupBox* group = nullptr;
        for (QGroupBox* g : dialog.findChildren<QGroupBox*>())
            if (g->title() == title)
                group = g;
        ASSERT_NE(group, nullptr) << title.toStdString();
        for (const char* name : members)
            EXPECT_TRUE(group->isAncestorOf(dialog.findChild<QWidget*>(name))) << name;
    }

    // "Create playlists" comes between the two option boxes.
    const QStringList expected = {"IDC_EDIT_SOURCE",
                                  "IDC_BTN_BROWSE_SOURCE",
                                  "IDC_EDIT_EXTENSIONS",
                                  "IDC_COMBO_SAVE_TO",
                                  "IDC_COMBO_FORMAT",
                                  "IDC_EDIT_CUSTOM_FOLDER",
                                  "IDC_BTN_BROWSE_CUSTOM",
                                  "IDC_COMBO_NAME",
                                  "IDC_EDIT_PREFIX",
                                  "IDC_EDIT_SEPARATOR",
                                  "IDC_COMBO_ORDER1",
                                  "IDC_CHECK_REVERSE1",
                                  "IDC_COMBO_ORDER2",
                                  "IDC_CHECK_REVERSE2",
                                  "IDC_CHECK_SUBFOLDERS",
                                  "IDC_BTN_CREATE",
                                  "IDC_CHECK_DELETE_PREVIOUS",
                                  "IDC_BTN_HELP",
                                  "IDC_BTN_ABOUT",
                                  "IDC_BTN_CLOSE"};
    QStringList chain;
    QWidget* first = edit(dialog, "IDC_EDIT_SOURCE");
    QWidget* w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first && chain.size() <= expected.size());
    EXPECT_EQ(chain, expected);
}

TEST_F(MainDialogTest, StoredListSelectionsDecideTheEnabledControls)
{
    storeSettings("destType=2\nnameFormat=0\ncustDest=/media/lists\nnameSep=_\n");
    MainDialog dialog;
    EXPECT_EQ(list(dialog, "IDC_COMBO_SAVE_TO")->currentText(), "Custom folder");
    EXPECT_TRUE(edit(dialog, "IDC_EDIT_CUSTOM_FOLDER")->isEnabled());
    EXPECT_TRUE(caption(dialog, "Custom save folder")->isEnabled());
    EXPECT_TRUE(button(dialog, "IDC_BTN_BROWSE_CUSTOM")->isEnabled());
    EXPECT_EQ(edit(dialog, "IDC_EDIT_CUSTOM_FOLDER")->text(), "/media/lists");
    EXPECT_FALSE(edit(dialog, "IDC_EDIT_SEPARATOR")->isEnabled());
    EXPECT_FALSE(caption(dialog, "Separator")->isEnabled());
    EXPECT_EQ(edit(dialog, "IDC_EDIT_SEPARATOR")->text(), "_");
}

TEST_F(MainDialogTest, StoredTextsAreShownAsTheStoreGivesThemAndWrittenBackSo)
{
    // A file with CR LF line ends, with a quoted value that keeps its blanks and a prefix
    // stored empty.
    writeFile(iniPath(), "[]\r\nsrcDir=\" /media/my music \"\r\nprefix=\r\nnameSep=_\r\n");
    {
        MainDialog dialog;
        EXPECT_EQ(edit(dialog, "IDC_EDIT_SOURCE")->text(), " /media/my music ");
        EXPECT_EQ(edit(dialog, "IDC_EDIT_PREFIX")->text(), "");
        EXPECT_EQ(edit(dialog, "IDC_EDIT_SEPARATOR")->text(), "_");
        dialog.show();
        dialog.close();
    }
    MainDialog again;
    EXPECT_EQ(edit(again, "IDC_EDIT_SOURCE")->text(), " /media/my music ");
    EXPECT_EQ(edit(again, "IDC_EDIT_PREFIX")->text(), "");
}

TEST_F(MainDialogTest, EnablingRulesFollowTheSelectionAndKeepTypedText)
{
    MainDialog dialog;
    dialog.show();
    QComboBox* saveTo = list(dialog, "IDC_COMBO_SAVE_TO");
    QLineEdit* custom = edit(dialog, "IDC_EDIT_CUSTOM_FOLDER");
    saveTo->setCurrentIndex(2);
    EXPECT_TRUE(custom->isEnabled());
    EXPECT_TRUE(caption(dialog, "Custom save folder")->isEnabled());
    EXPECT_TRUE(button(dialog, "IDC_BTN_BROWSE_CUSTOM")->isEnabled());
    QTest::keyClicks(custom, "/tmp/lists");
    for (int other : {1, 0}) {
        saveTo->setCurrentIndex(other);
        EXPECT_FALSE(custom->isEnabled()) << other;
        EXPECT_FALSE(caption(dialog, "Custom save folder")->isEnabled()) << other;
        EXPECT_FALSE(button(dialog, "IDC_BTN_BROWSE_CUSTOM")->isEnabled()) << other;
        EXPECT_EQ(custom->text(), "/tmp/lists");
    }

    QComboBox* name = list(dialog, "IDC_COMBO_NAME");
    QLineEdit* separator = edit(dialog, "IDC_EDIT_SEPARATOR");
    for (int other : {1, 2, 3, 4}) {
        name->setCurrentIndex(other);
        EXPECT_TRUE(separator->isEnabled()) << other;
        EXPECT_TRUE(caption(dialog, "Separator")->isEnabled()) << other;
    }
    separator->clear();
    QTest::keyClicks(separator, "+");
    name->setCurrentIndex(0);
    EXPECT_FALSE(separator->isEnabled());
    EXPECT_FALSE(caption(dialog, "Separator")->isEnabled());
    EXPECT_EQ(separator->text(), "+");
    // The prefix belongs to no rule.
    EXPECT_TRUE(edit(dialog, "IDC_EDIT_PREFIX")->isEnabled());
}

TEST_F(MainDialogTest, ADroppedFolderReplacesAFolderFieldAndNothingElseDoes)
{
    const auto music = dir / "music";
    const auto lists = dir / "lists";
    boost::filesystem::create_directories(music);
    boost::filesystem::create_directories(lists);
    writeFile(dir / "song.mp3");

    storeSettings("destType=2\n");
    MainDialog dialog;
    QLineEdit* source = edit(dialog, "IDC_EDIT_SOURCE");
    QLineEdit* custom = edit(dialog, "IDC_EDIT_CUSTOM_FOLDER");
    source->setText("before");
    custom->setText("before");

    EXPECT_TRUE(drop(source, {url(music)}));
    EXPECT_EQ(source->text().toStdString(), music.string());
    EXPECT_TRUE(drop(custom, {url(lists), url(music)}));
    EXPECT_EQ(custom->text().toStdString(), lists.string()) << "only the first item counts";

    source->setText("before");
    drop(source, {url(dir / "song.mp3")});
    EXPECT_EQ(source->text(), "before") << "a file";
    drop(source, {url(dir / "song.mp3"), url(music)});
    EXPECT_EQ(source->text(), "before") << "a file first, then a folder";
    drop(source, {url(dir / "missing")});
    EXPECT_EQ(source->text(), "before") << "a missing path";
    drop(source, {QUrl("https://example.org/music/")});
    EXPECT_EQ(source->text(), "before") << "a remote address";
    EXPECT_FALSE(drop(source, {}, "dropped text"));
    EXPECT_EQ(source->text(), "before") << "plain text";

    // The other fields take no drops, and neither does anything around them, so a drop there
    // is refused before it arrives.
    for (const char* name : {"IDC_EDIT_EXTENSIONS", "IDC_EDIT_PREFIX", "IDC_EDIT_SEPARATOR"})
        for (QWidget* w = edit(dialog, name); w; w = w->parentWidget())
            EXPECT_FALSE(w->acceptDrops()) << name << " " << w->metaObject()->className();
}

TEST_F(MainDialogTest, EnterAndEscapeDoNothing)
{
    const auto music = dir / "music";
    writeFile(music / "a.mp3");
    MainDialog dialog;
    dialog.show();
    QLineEdit* source = edit(dialog, "IDC_EDIT_SOURCE");
    source->setText(QString::fromStdString(music.string()));

    QTest::keyClick(source, Qt::Key_Return);
    QTest::keyClick(edit(dialog, "IDC_EDIT_PREFIX"), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(list(dialog, "IDC_COMBO_FORMAT"), Qt::Key_Return);
    QPushButton* create = button(dialog, "IDC_BTN_CREATE");
    create->setFocus();
    QTest::keyClick(create, Qt::Key_Return);
    QTest::keyClick(source, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Escape);

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(messages.empty()) << "no run was started";
    EXPECT_FALSE(boost::filesystem::exists(music / "~music.m3u"));
    EXPECT_FALSE(boost::filesystem::exists(iniPath()));
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        EXPECT_FALSE(b->autoDefault() || b->isDefault()) << b->objectName().toStdString();
}

TEST_F(MainDialogTest, EveryCloseSavesAllSettingsOnceWithTheResultTwo)
{
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Close button" : "close box");
        boost::filesystem::remove(iniPath());
        MainDialog dialog;
        dialog.show();
        edit(dialog, "IDC_EDIT_SOURCE")->setText("/media/music");
        list(dialog, "IDC_COMBO_SAVE_TO")->setCurrentIndex(1);
        list(dialog, "IDC_COMBO_FORMAT")->setCurrentIndex(4);
        list(dialog, "IDC_COMBO_ORDER2")->setCurrentIndex(11);
        box(dialog, "IDC_CHECK_REVERSE2")->setChecked(true);
        if (byButton)
            QTest::mouseClick(button(dialog, "IDC_BTN_CLOSE"), Qt::LeftButton);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 2);

        const std::string ini = test::readFile(iniPath());
        for (const char* line :
             {"srcDir=/media/music", "destType=1", "custDest=", "prefix=~",
              "exts=mp3 wma ogg flac wav", "recurse=0", "delPrev=0", "plFormat=4", "nameFormat=0",
              "nameSep=\" - \"", "sort1=0", "sort2=11", "sortRev1=0", "sortRev2=1"})
            EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;

        // The next start finds everything as it was left.
        MainDialog again;
        EXPECT_EQ(again.currentSettings(), dialog.currentSettings());
    }
}

} // namespace
} // namespace zelvoni
