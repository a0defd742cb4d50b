#include "ui/dialogutils.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelvoni {
namespace {

TEST(DialogUtilsTest, ItemsCarryTheirValuesAndARefusedItemThrows)
{
    QComboBox box;
    box.setMaxCount(3);
    addItems(&box, {{"a", 7}, {"b", 3}});
    addItems(&box, {{"c", 0}});
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(2), "c");
    EXPECT_EQ(box.itemData(0).toInt(), 7);
    EXPECT_EQ(box.findData(3), 1);
    try {
        addItems(&box, {{"d", 4}});
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "could not add combo string");
    }
    EXPECT_EQ(box.count(), 3);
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

} // namespace
} // namespace zelvoni
