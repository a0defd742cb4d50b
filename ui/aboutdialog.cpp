#include "ui/aboutdialog.h"

#include "ui/dialogutils.h"

// Placeholder until the About dialog lands.

namespace zelvoni {

void showAboutDialog(QWidget* owner)
{
    showMessage(owner, QMessageBox::Information, "About", "Zelvoni", QMessageBox::Ok);
}

}  // namespace zelvoni
