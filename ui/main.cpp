// zelvoni: the dialog that writes playlists for a music collection.
#include "ui/commandline.h"
#include "ui/dialogutils.h"
#include "ui/maindialog.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    zelvoni::setApplicationFacts();
    // --help, --version and a bad command line are answered without the window system, so
    // they work without a display too.
    const bool windowed = !zelvoni::onlyAsksForText(argc, argv) && zelvoni::windowSystemNamed(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (windowed)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    zelvoni::installTranslations(QLocale());

    const zelvoni::CommandLine command = zelvoni::parseCommandLine(app->arguments());
    if (command.exitCode) {
        std::fputs(command.output.toLocal8Bit().constData(),
                   *command.exitCode == 0 ? stdout : stderr);
        return *command.exitCode;
    }
    if (!windowed) {
        std::fputs(zelvoni::noWindowSystemText().toLocal8Bit().constData(), stderr);
        return 1;
    }
    try {
        zelvoni::MainDialog dialog;
        if (!command.folder.isEmpty())
            dialog.setSourceFolder(command.folder);
        // 2 after every ordinary close.
        return dialog.exec();
    } catch (const std::exception& e) {
        zelvoni::showError(nullptr, QString::fromUtf8(e.what()));
        return 1;
    }
}
