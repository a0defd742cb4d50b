// What assistive technology is told about a drop-down list that has an accessible name of its
// own. Qt reports a list on Linux by its current item ("None") and ignores the accessible name
// set on it, so two lists with the same items cannot be told apart by ear; this interface
// reports the name, and the current item as the value.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace zelvoni {

class AccessibleComboBox : public QAccessibleWidget {
  public:
    explicit AccessibleComboBox(QComboBox* box);

    // Name: the list's accessible name; Value: its current item.
    QString text(QAccessible::Text t) const override;

    // The one child is the list of items that pops up.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // Showing the list (and pressing the box) opens or closes the popup.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

  private:
    QComboBox* comboBox() const;
};

// Makes every drop-down list (not editable) that has an accessible name use
// AccessibleComboBox. Other lists keep Qt's own interface. Call it before such a list is first
// asked for; calling it again does nothing.
void installAccessibleComboBoxes();

} // namespace zelvoni
