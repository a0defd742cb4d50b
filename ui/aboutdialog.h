// The About dialog: the program's icon, name, version and build facts, and the libraries it is
// built with, each a link to its home page.
#pragma once

#include <QDialog>

class QWidget;

namespace zelvoni {

class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    // Builds the dialog, filled and with the focus on OK, centred over `owner`.
    explicit AboutDialog(QWidget* owner);

  protected:
    // Centres the dialog over its owner each time it is shown.
    void showEvent(QShowEvent* event) override;

  private:
    // Opens a library's home page in the default browser; says so when that fails.
    void openLink(const QString& address);
};

// Shows the About dialog modally over `owner`.
void showAboutDialog(QWidget* owner);

} // namespace zelvoni
