// zelvoni-screenshot: saves a picture of one of the program's windows as it looks with the
// current settings, then quits without closing the main window, so the settings file stays
// untouched. For checking layouts and translations by eye and for the documentation; run it
// under QT_QPA_PLATFORM=offscreen (QT_SCALE_FACTOR=2 for a scaled screen).
//
//   zelvoni-screenshot [--lang LANGUAGE]
//                      [--about | --progress | --progress-of MUSIC_FOLDER | --preview [--rows N]
//                      | --summary [--stopped] [--details] | --more-options] FILE.png
//
// --rows lists N made-up playlists in the preview, for timing a large library by hand.
// --progress-of pictures the progress window of a real dry run, three tenths through.
// --summary shows the box after a run with some playlists not written, --stopped after a
// stopped one, --details with its details open.
#include "ui/aboutdialog.h"
#include "ui/dialogutils.h"
#include "ui/maindialog.h"
#include "ui/moreoptionsdialog.h"
#include "ui/previewdialog.h"
#include "ui/runreport.h"
#include "ui/runtask.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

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
    QString runOver; // a real (dry) run over this music folder for --progress
    if (const qsizetype at = args.indexOf("--progress-of"); at > 0 && at + 1 < args.size()) {
        runOver = args.at(at + 1);
        args.remove(at, 2);
    }
    const bool about = args.removeAll("--about") > 0;
    const bool progress = args.removeAll("--progress") > 0;
    const bool preview = args.removeAll("--preview") > 0;
    const bool summary = args.removeAll("--summary") > 0;
    const bool stopped = args.removeAll("--stopped") > 0;
    const bool details = args.removeAll("--details") > 0;
    const bool moreOptions = args.removeAll("--more-options") > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zelvoni-screenshot [--lang LANGUAGE] [--about | --progress | "
                             "--progress-of MUSIC_FOLDER | --preview [--rows N] | --summary "
                             "[--stopped] [--details] | --more-options] FILE.png\n");
        return 2;
    }
    QLocale::setDefault(locale);
    zelvoni::installTranslations(locale);
    zelvoni::MainDialog dialog;
    dialog.show();
    QApplication::processEvents();

    if (!runOver.isEmpty()) {
        // The progress window of a dry run over the folder (.mp3 files, a playlist in each
        // folder), pictured once the run is three tenths through; then the run is stopped.
        zelvoni::JobSettings settings;
        settings.srcDir = runOver.toStdString();
        settings.exts = {".mp3"};
        settings.prefix = "~";
        settings.destType = static_cast<int>(zelvoni::DestinationType::IndividualFolders);
        zelvoni::RunTask real(settings, true);
        zelvoni::ProgressDialog window(real, &dialog);
        window.show();
        bool saved = false;
        QObject::connect(&real, &zelvoni::RunTask::progressed, &window,
                         [&](zelvoni::RunPhase, const zelvoni::RunProgress& p) {
                             if (saved || p.share < 0.3)
                                 return;
                             saved = window.grab().save(args.at(1));
                             real.stop();
                         });
        QObject::connect(&real, &zelvoni::RunTask::finished, &app, [] { QCoreApplication::exit(0); });
        real.start();
        app.exec();
        if (!saved)
            std::fprintf(stderr, "zelvoni-screenshot: no picture: the run ended first\n");
        return saved ? 0 : 1;
    }

    std::unique_ptr<QWidget> shown;
    zelvoni::RunTask task({}, false);
    if (about) {
        shown = std::make_unique<zelvoni::AboutDialog>(&dialog);
    } else if (progress) {
        auto window = std::make_unique<zelvoni::ProgressDialog>(task, &dialog);
        // Three tenths through a large library: still scanning, many playlists written.
        window->showPhase(zelvoni::RunPhase::Scanning);
        window->showProgress({2417, 31058, -1, 1733, 0.3});
        shown = std::move(window);
    } else if (preview) {
        // A run into the music folder over an earlier one: playlists that replace earlier ones,
        // one deletion, and numbered playlists of folders of the same name.
        using Kind = zelvoni::PlaylistAction::Kind;
        zelvoni::RunOutcome run;
        run.stats.filesFound = 31058;
        const std::string root = "/media/music/";
        run.actions.push_back({Kind::Delete, root + "~Old.m3u8", 0, {}});
        const char* folders[] = {"Rock", "Rock/Live", "Pop/Live", "Jazz", "Jazz/Live"};
        std::map<std::string, int> named;
        int entries = 7;
        for (int row = 0; row < rows; ++row) {
            std::string folder = folders[row % 5];
            if (row >= 5)
                folder.append(1, '/').append(std::to_string(row));
            const std::string name = folder.substr(folder.rfind('/') + 1);
            const int number = ++named[name];
            const std::string file =
                root + "~" + name + (number > 1 ? " (" + std::to_string(number) + ")" : "") +
                ".m3u8";
            if (row % 3 != 2)
                run.actions.push_back({Kind::Delete, file, 0, {}});
            run.actions.push_back({Kind::Write, file, entries, folder});
            for (int entry = 1; entry <= std::min(entries, 5); ++entry)
                run.actions.back().beginning += "#EXTINF:" + std::to_string(180 + entry * 17) +
                                                ",Artist - Song " + std::to_string(entry) +
                                                "\r\n0" + std::to_string(entry) + " Song " +
                                                std::to_string(entry) + ".flac\r\n";
            entries = entries * 3 % 41 + 5;
        }
        run.foldersExcluded = {{root + "Audiobooks", zelvoni::Exclusion::Pattern, "Audio*"},
                               {root + "Podcasts", zelvoni::Exclusion::MarkerFile, ".nomedia"}};
        shown = std::make_unique<zelvoni::PreviewDialog>(run, &dialog);
    } else if (moreOptions) {
        zelvoni::Settings settings;
        settings.extInf = true;
        settings.entryPaths = 2;
        settings.pathRoot = "/storage/sdcard1/Music";
        settings.excludes = "Audiobooks Podcasts _*";
        shown = std::make_unique<zelvoni::MoreOptionsDialog>(settings, &dialog);
    } else if (summary) {
        zelvoni::RunOutcome run;
        run.status = stopped ? zelvoni::JobStatus::Stopped : zelvoni::JobStatus::Ok;
        run.stats = {31058, 2388, 2310, 2, 0};
        run.playlistsNotWritten = {
            {"/media/music/Classical/Beethoven/Symphonies/~Symphonies.m3u8", "Permission denied"},
            {"/media/music/Jazz/Quartets/~Quartets.m3u8", "No space left on device"}};
        auto box = zelvoni::makeMessageBox(&dialog, zelvoni::RunReport::message(run));
        box->show();
        QApplication::processEvents();
        if (details)
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                    button->click();
        shown = std::move(box);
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
