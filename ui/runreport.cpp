/*
 * Turns the result of a run into the texts the user sees, and finds the help page. For a run that
 * was not refused, message() joins summary() and details() into one box, and show() displays it
 * and passes the conversion issues to the log saver if the user agrees. The saver is a parameter
 * of one show() overload, while the other supplies saveErrorLog. A refused run takes a separate
 * path through statusMessage().
 */
#include "ui/runreport.h"

#include "ui/dialogutils.h"
#include "ui/errorlogdialog.h"

#include "settings/inioptionstore.h"

#include <boost/filesystem/operations.hpp>

namespace zelvoni {

QString RunReport::statusMessage(JobStatus status, const std::string& failure)
{
    switch (status) {
    case JobStatus::BadPrefix:
        return tr("Name prefix contains illegal characters");
    case JobStatus::BadSourceFolder:
        return tr("Invalid Music directory");
    case JobStatus::NoMatchingFiles:
        return tr("No matching files found");
    case JobStatus::NoPlaylistFolder:
        return tr("Could not create playlist folder");
    case JobStatus::FileSystemError:
        // The run's own message, naming the path and the system's reason.
        return fromNativeText(failure);
    case JobStatus::Busy:
        return tr("Another run is using this folder");
    // Ok and Stopped would end here too, so callers must rule them out first.
    default:
        return tr("Unknown error");
    }
}

QString RunReport::summary(const JobStats& stats, bool stopped)
{
    QStringList lines = {tr("Files found: %1").arg(stats.filesFound),
                         tr("Playlists created: %1").arg(stats.playlistsCreated),
                         tr("Old playlists deleted: %1").arg(stats.playlistsDeleted)};
    if (stats.playlistsUnchanged > 0)
        lines << tr("Playlists unchanged: %1").arg(stats.playlistsUnchanged);
    if (stats.playlistsNotDeleted > 0)
        lines << tr("Old playlists not deleted: %1").arg(stats.playlistsNotDeleted);
    if (stats.playlistsFailed > 0)
        lines << tr("Playlists not written: %1").arg(stats.playlistsFailed);
    if (stats.foldersUnread > 0)
        lines << tr("Folders not read: %1").arg(stats.foldersUnread);
    if (stopped)
        lines << tr("Run stopped before the end");
    return lines.join('\n');
}

QString RunReport::details(const RunOutcome& run)
{
    QStringList lines;
    // Adds nothing for an empty list, and puts a blank line before each heading but the first.
    auto section = [&lines](const QString& heading, const std::vector<RunProblem>& problems) {
        if (problems.empty())
            return;
        if (!lines.isEmpty())
            lines << QString();
        lines << heading;
        for (const RunProblem& p : problems)
            lines << tr("%1: %2").arg(fromNativePath(p.path), fromNativeText(p.reason));
    };
    section(tr("Old playlists not deleted:"), run.playlistsNotDeleted);
    section(tr("Playlists not written:"), run.playlistsNotWritten);
    section(tr("Folders not read:"), run.foldersNotRead);
    return lines.join('\n');
}

Message RunReport::message(const RunOutcome& run)
{
    const bool stopped = run.status == JobStatus::Stopped;
    Message message{QMessageBox::Information,
                    stopped ? tr("Run stopped") : tr("Operation completed"),
                    summary(run.stats, stopped), QMessageBox::Ok, details(run)};
    if (!run.issues.empty()) {
        message.text += "\n\n" +
                        tr("Some file paths could not be properly converted to the requested "
                           "playlist encoding.") +
                        "\n" + tr("Click OK to save an error log.");
        // Cancel appears only together with the offer of a log, so that the user can decline it.
        message.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    }
    return message;
}

void RunReport::show(QWidget* owner, const RunOutcome& run, const ErrorLogSaver& saveLog)
{
    // OK alone is not enough: the plain summary box has that button as well, and there is nothing
    // to log then.
    if (showMessage(owner, message(run)) == QMessageBox::Ok && !run.issues.empty())
        saveLog(owner, run.issues);
}

void RunReport::show(QWidget* owner, const RunOutcome& run)
{
    show(owner, run, saveErrorLog);
}

// For /opt/x/bin/prog this tries /opt/x/bin/readme.htm and then /opt/x/share/zelvoni/readme.htm;
// the first one found wins.
std::string findHelpFile(const std::string& executablePath)
{
    namespace fs = boost::filesystem;
    // Without this, an empty path would make the candidates relative to the current directory.
    if (executablePath.empty())
        return {};
    const fs::path folder = fs::path(executablePath).parent_path();
    // Beside the executable in a build; share/zelvoni/ beside bin/ when installed.
    for (const fs::path& candidate :
         {folder / "readme.htm", folder.parent_path() / "share" / "zelvoni" / "readme.htm"}) {
        boost::system::error_code ec;
        // With an error_code, status() reports failure in the file type instead of throwing, so a
        // candidate that cannot be examined gives way to the next.
        const fs::file_type type = fs::status(candidate, ec).type();
        if (type != fs::file_not_found && type != fs::status_error)
            return candidate.string();
    }
    return {};
}

std::string findHelpFile()
{
    return findHelpFile(modulePath());
}

} // namespace zelvoni
