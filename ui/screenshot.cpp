// zelvoni-screenshot: saves a picture of the main dialog as it opens with the current settings,
// then quits without closing the dialog, so the settings file stays untouched. For checking the
// layout by eye and for the documentation; run it under QT_QPA_PLATFORM=offscreen or xvfb-run.
#include "ui/dialogutils.h"
#include "ui/maindialog.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zelvoni-screenshot FILE.png\n");
        return 2;
    }
    zelvoni::initResources();
    zelvoni::MainDialog dialog;
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(args.at(1))) {
        std::fprintf(stderr, "zelvoni-screenshot: could not write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
