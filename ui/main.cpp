// zelvoni: the dialog that writes playlists for a music collection.
#include "ui/dialogutils.h"
#include "ui/maindialog.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    zelvoni::initResources();
    try {
        zelvoni::MainDialog dialog;
        // 2 after every ordinary close.
        return dialog.exec();
    } catch (const std::exception& e) {
        zelvoni::showError(nullptr, QString::fromUtf8(e.what()));
        return 1;
    }
}
