/*
 * Checks that the combo box helpers store each item's text and value at the position it was added,
 * and that an item the box refuses raises an exception.
 */
#include "ui/dialogutils.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelvoni {
namespace {

TEST(DialogUtilsTest, ItemsCarryTheirValuesAndARefusedItemThrows)
{
    QComboBox box;
    // QComboBox ignores insertions beyond this count, which makes "d" the refused item.
    box.setMaxCount(3);
    addItems<int>(&box, {{"a", 7}, {"b", 3}});
    addItem(&box, "c", 0);
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(2), "c");
    EXPECT_EQ(box.itemData(0).toInt(), 7);
    EXPECT_EQ(box.findData(3), 1);
    try {
        addItem(&box, "d", 4);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "could not add combo string");
    }
    EXPECT_EQ(box.count(), 3);
}

} // namespace
} // namespace zelvoni
