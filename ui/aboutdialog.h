// The About dialog.
#pragma once

class QWidget;

namespace zelvoni {

// Shows the About dialog modally over `owner`.
void showAboutDialog(QWidget* owner);

}  // namespace zelvoni
