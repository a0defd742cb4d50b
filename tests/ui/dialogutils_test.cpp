#include "ui/dialogutils.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelvoni {
namespace {

TEST(DialogUtilsTest, ComboBoxAddsInOrderAndThrowsWhenAnItemIsRefused)
{
    QComboBox box;
    box.setMaxCount(3);
    ComboBox(&box).add("a").add("b");
    ComboBox(&box).addAll({"c"});
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(2), "c");
    try {
        ComboBox(&box).add("d");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "could not add combo string");
    }
    EXPECT_EQ(box.count(), 3);
}

TEST(DialogUtilsTest, ControlTextsAreFoundByIdAndAnUnknownIdReadsEmpty)
{
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    setControlId(edit, 1020, "IDC_EDIT_SOURCE");
    auto* label = new QLabel(&dialog);
    setControlId(label, 7, "LABEL");
    auto* combo = new QComboBox(&dialog);
    setControlId(combo, 1017, "IDC_COMBO_SAVE_TO");

    EXPECT_EQ(edit->objectName(), "IDC_EDIT_SOURCE");
    EXPECT_EQ(dialogItem(&dialog, 1020), edit);
    putItemText(&dialog, 1020, "/media/music");
    putItemText(&dialog, 7, "caption");
    EXPECT_EQ(itemText(&dialog, 1020), "/media/music");
    EXPECT_EQ(label->text(), "caption");
    EXPECT_EQ(itemText(&dialog, 999), "");
    putItemText(&dialog, 999, "ignored");
    EXPECT_EQ(comboSelection(&dialog, 1017), -1) << "an empty list has no selection";
    EXPECT_EQ(comboSelection(&dialog, 1020), -1) << "not a list";
    EXPECT_TRUE(putWindowText(&dialog, "Zelvoni"));
    EXPECT_EQ(windowText(&dialog), "Zelvoni");
    EXPECT_FALSE(putWindowText(nullptr, "x"));
    EXPECT_EQ(windowText(nullptr), "");
}

TEST(DialogUtilsTest, CenterOnParentRoundsTowardZeroAndLeavesAnOrphanAlone)
{
    QWidget parent;
    parent.setGeometry(300, 200, 100, 80);
    QWidget window(&parent, Qt::Window);
    // 201 wide: half of -101 is -50 toward zero (not -51); 81 high: half of -1 is 0.
    window.setGeometry(0, 0, 201, 81);
    centerOnParent(&window);
    EXPECT_EQ(window.pos(), QPoint(250, 200));
    window.resize(50, 30);
    centerOnParent(&window);
    EXPECT_EQ(window.pos(), QPoint(325, 225));

    QWidget orphan;
    orphan.setGeometry(10, 20, 50, 50);
    centerOnParent(&orphan);
    EXPECT_EQ(orphan.pos(), QPoint(10, 20));
}

TEST(DialogUtilsTest, DroppedFilesKeepTheOrderAndGiveEmptyForRemoteItems)
{
    const QList<QUrl> urls = {QUrl::fromLocalFile("/media/music/Rock"),
                              QUrl("https://example.org/a.mp3"),
                              QUrl::fromLocalFile("/media/\xC3\xBC.mp3")};
    EXPECT_EQ(droppedFiles(urls),
              (std::vector<std::string>{"/media/music/Rock", "", "/media/\xC3\xBC.mp3"}));
    EXPECT_TRUE(droppedFiles({}).empty());
}

} // namespace
} // namespace zelvoni
