/*
 * Gives named drop-down lists an accessibility interface that reports their own name. A factory
 * registered with Qt picks the lists that qualify and wraps each in an AccessibleComboBox, which
 * answers from the live widget and keeps no copy of its state.
 */
#include "ui/accessiblecombobox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>

namespace zelvoni {

namespace {

QAccessibleInterface* namedComboBoxes(const QString& className, QObject* object)
{
    // Called for each class of the object's hierarchy, most derived first; the list itself is
    // the QComboBox step.
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    // A null result leaves the object to Qt's other factories. The name is looked at only now, so
    // it must be set before the interface is first requested.
    auto* box = qobject_cast<QComboBox*>(object);
    if (!box || box->isEditable() || box->accessibleName().isEmpty())
        return nullptr;
    return new AccessibleComboBox(box);
}

} // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
}

QComboBox* AccessibleComboBox::comboBox() const
{
    // The constructor accepts only a QComboBox, so the widget is known to be one.
    return static_cast<QComboBox*>(widget());
}

QString AccessibleComboBox::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return comboBox()->accessibleName();
    case QAccessible::Value:
        return comboBox()->currentText();
    case QAccessible::Accelerator:
        // The key that opens the list.
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
    default:
        return QAccessibleWidget::text(t);
    }
}

int AccessibleComboBox::childCount() const
{
    return 1;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const
{
    // Mirrors child(): the popup's view is index 0, and -1 means not a child.
    return child && child->object() == comboBox()->view() ? 0 : -1;
}

QStringList AccessibleComboBox::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void AccessibleComboBox::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction())
        return;
    // Both actions toggle, so repeating either one closes the list again.
    if (comboBox()->view()->isVisible())
        comboBox()->hidePopup();
    else
        comboBox()->showPopup();
}

void installAccessibleComboBoxes()
{
    // Qt would otherwise register the factory once more with each call.
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(namedComboBoxes);
    installed = true;
}

} // namespace zelvoni
