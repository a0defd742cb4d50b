// The About dialog: the program's icon, name, version and build facts, and the libraries it is
// built with, each a link to its home page.
#pragma once

#include <QDialog>
#include <QString>

class QWidget;

namespace zelvoni {

// A version as the heading shows it: major "." minor, then "." patch when patch or tweak is not
// 0, then "." tweak when tweak is not 0 (2.4.0.0 gives "2.4", 2.4.1.0 "2.4.1", 2.4.0.7
// "2.4.0.7").
QString versionText(unsigned major, unsigned minor, unsigned patch, unsigned tweak);

class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    // Builds the dialog, filled and with the focus on OK; Qt centres it over `owner`.
    explicit AboutDialog(QWidget* owner);

    // "Zelvoni v1.0", the description and the copyright line, one a line.
    static QString heading();
    // "Libraries used:" and a linked line for each library with its version, as rich text.
    static QString libraries();

  private:
    // Opens a library's home page in the default browser; says so when that fails.
    void openLink(const QString& address);
};

// Shows the About dialog modally over `owner`.
void showAboutDialog(QWidget* owner);

} // namespace zelvoni
