// zelvoni-screenshot: saves a picture of one of the program's windows as it looks with the
// current settings, then quits without closing the main window, so the settings file stays
// untouched. For checking layouts and translations by eye and for the documentation; run it
// under QT_QPA_PLATFORM=offscreen (QT_SCALE_FACTOR=2 for a scaled screen).
//
//   zelvoni-screenshot [--lang LANGUAGE] [--about | --progress | --preview [--rows N]] FILE.png
//
// --rows lists N made-up playlists in the preview, for timing a large library by hand.
#include "ui/aboutdialog.h"
#include "ui/dialogutils.h"
#include "ui/maindialog.h"
#include "ui/previewdialog.h"
#include "ui/runtask.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    QLocale locale;
    if (const qsizetype at = args.indexOf("--lang"); at > 0 && at + 1 < args.size()) {
        locale = QLocale(args.at(at + 1));
        args.remove(at, 2);
    }
    int rows = 5;
    if (const qsizetype at = args.indexOf("--rows"); at > 0 && at + 1 < args.size()) {
        rows = args.at(at + 1).toInt();
        args.remove(at, 2);
    }
    const bool about = args.removeAll("--about") > 0;
    const bool progress = args.removeAll("--progress") > 0;
    const bool preview = args.removeAll("--preview") > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zelvoni-screenshot [--lang LANGUAGE] [--about | --progress | "
                             "--preview [--rows N]] FILE.png\n");
        return 2;
    }
    QLocale::setDefault(locale);
    zelvoni::installTranslations(locale);
    zelvoni::MainDialog dialog;
    dialog.show();
    QApplication::processEvents();

    std::unique_ptr<QWidget> shown;
    zelvoni::RunTask task({}, false);
    if (about) {
        shown = std::make_unique<zelvoni::AboutDialog>(&dialog);
    } else if (progress) {
        auto window = std::make_unique<zelvoni::ProgressDialog>(task, &dialog);
        window->showPhase(zelvoni::RunPhase::Writing);
        window->showProgress({2417, 31058, 2390, 1733});
        shown = std::move(window);
    } else if (preview) {
        zelvoni::RunOutcome run;
        run.stats.filesFound = 31058;
        const char* folders[] = {"Rock", "Rock/Live", "Jazz", "Jazz/Quartets", "Classical"};
        run.actions.push_back({zelvoni::PlaylistAction::Kind::Delete, "/media/music/~Old.m3u8", 0, {}});
        int entries = 7;
        for (int row = 0; row < rows; ++row) {
            std::string folder = folders[row % 5];
            if (row >= 5)
                folder.append(1, '/').append(std::to_string(row));
            const std::string name = folder.substr(folder.rfind('/') + 1);
            run.actions.push_back({zelvoni::PlaylistAction::Kind::Write,
                                   "/media/music/" + folder + "/~" + name + ".m3u8", entries, folder});
            entries = entries * 3 % 41 + 5;
        }
        shown = std::make_unique<zelvoni::PreviewDialog>(run, &dialog);
    }
    QWidget* picture = &dialog;
    if (shown) {
        shown->show();
        QApplication::processEvents();
        picture = shown.get();
    }
    if (!picture->grab().save(args.at(1))) {
        std::fprintf(stderr, "zelvoni-screenshot: could not write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
