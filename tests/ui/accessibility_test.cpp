// What assistive technology is told about the main window's controls.
#include "dialogharness.h"

#include "ui/maindialog.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QLocale>

namespace zelvoni {
namespace {

class AccessibilityTest : public test::DialogHarness {
  protected:
    void TearDown() override
    {
        // The translations apply to the whole application, so they are set back to the C locale;
        // otherwise the last language, French, would carry over into the next test.
        installTranslations(QLocale::c());
        DialogHarness::TearDown();
    }

    static QAccessibleInterface* accessible(const QWidget& dialog, const char* name)
    {
        QWidget* widget = dialog.findChild<QWidget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        // Qt owns and caches the returned interface, so callers must not delete it. A missing
        // widget is recorded as a failure above and yields null here.
        return QAccessible::queryAccessibleInterface(widget);
    }
};

// Both order lists show "None" and both boxes below them say "Reverse"; each is named for the
// order it belongs to, in the window's language.
TEST_F(AccessibilityTest, TheOrderListsAndTheirReverseBoxesAreNamedApart)
{
    struct Case {
        const char* language;
        QString primary, secondary, reversePrimary, reverseSecondary, none;
    };
    for (const Case& c :
         {Case{"C", "Primary order", "Secondary order", "Reverse primary order",
               "Reverse secondary order", "None"},
          Case{"de", "Primäre Reihenfolge", "Sekundäre Reihenfolge", "Primäre Reihenfolge umkehren",
               "Sekundäre Reihenfolge umkehren", "Keine"},
          Case{"fr", "Ordre principal", "Ordre secondaire", "Inverser l’ordre principal",
               "Inverser l’ordre secondaire", "Aucun"}}) {
        SCOPED_TRACE(c.language);
        // Has to come before the dialog is built, so that its texts are created in this language.
        // Each round therefore makes its own dialog.
        installTranslations(QLocale(c.language), {ZELVONI_QM_DIR});
        MainDialog dialog;
        const std::vector<std::pair<const char*, QString>> names = {
            {"order1Combo", c.primary},
            {"order2Combo", c.secondary},
            {"reverse1Check", c.reversePrimary},
            {"reverse2Check", c.reverseSecondary}};
        for (const auto& [name, expected] : names) {
            QAccessibleInterface* control = accessible(dialog, name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->text(QAccessible::Name), expected) << name;
        }
        // The lists are still lists, with their current item as the value.
        for (const char* name : {"order1Combo", "order2Combo"}) {
            // Giving a list a name must not change what else it reports: the role stays that of a
            // combo box, and the value is the current item, not the name.
            QAccessibleInterface* list = accessible(dialog, name);
            EXPECT_EQ(list->role(), QAccessible::ComboBox) << name;
            EXPECT_EQ(list->text(QAccessible::Value), c.none) << name;
        }
    }
}

TEST_F(AccessibilityTest, ANamedListKeepsItsValueItemsAndPopup)
{
    MainDialog dialog;
    dialog.show();
    auto* box = dialog.findChild<QComboBox*>("order2Combo");
    QAccessibleInterface* list = accessible(dialog, "order2Combo");
    // The last entry: the list has 12 items, numbered 0 to 11.
    box->setCurrentIndex(11);
    EXPECT_EQ(list->text(QAccessible::Name), "Secondary order");
    EXPECT_EQ(list->text(QAccessible::Value), "Tag: track");

    // The popup's view is the list's single child, and the entries are children of that view. A
    // replacement interface has to keep this nesting, or assistive technology could no longer
    // reach the entries.
    ASSERT_EQ(list->childCount(), 1);
    QAccessibleInterface* items = list->child(0);
    ASSERT_NE(items, nullptr);
    // The cast gives both sides the same pointer type, so this compares identity: the child must
    // be the box's own view, not a copy.
    EXPECT_EQ(items->object(), static_cast<QObject*>(box->view()));
    EXPECT_EQ(list->indexOfChild(items), 0);
    EXPECT_EQ(items->childCount(), 12);

    QAccessibleActionInterface* actions = list->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // The one action works as a switch: the first call opens the popup and the second closes it.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(box->view()->isVisible());
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(box->view()->isVisible());

    // A list without a name of its own keeps Qt's interface.
    EXPECT_EQ(accessible(dialog, "saveToCombo")->text(QAccessible::Name), "Source folder");
}

} // namespace
} // namespace zelvoni
