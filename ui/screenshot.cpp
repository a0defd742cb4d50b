// zelvoni-screenshot: saves a picture of the main dialog (or, with --about, of the About dialog
// over it) as it opens with the current settings, then quits without closing the dialog, so the
// settings file stays untouched. For checking the layout by eye and for the documentation; run it
// under QT_QPA_PLATFORM=offscreen or xvfb-run.
#include "ui/aboutdialog.h"
#include "ui/dialogutils.h"
#include "ui/maindialog.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    const bool about = args.removeAll("--about") > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zelvoni-screenshot [--about] FILE.png\n");
        return 2;
    }
    zelvoni::initResources();
    zelvoni::MainDialog dialog;
    dialog.show();
    QApplication::processEvents();
    QWidget* shown = &dialog;
    zelvoni::AboutDialog aboutDialog(&dialog);
    if (about) {
        aboutDialog.show();
        QApplication::processEvents();
        shown = &aboutDialog;
    }
    if (!shown->grab().save(args.at(1))) {
        std::fprintf(stderr, "zelvoni-screenshot: could not write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
