/*
 * Stands between the main dialog's controls and the engine. Before a run it gathers the fields
 * into a JobSettings; afterwards it turns a failure into a text with a field to focus, or a
 * success into a summary box that may lead to an error log. Texts change between Qt's and the
 * engine's form here, in both directions. Finding the help page is independent of the rest.
 */
#include "ui/buttoncommands.h"

#include "ui/controlids.h"
#include "ui/dialogutils.h"
#include "ui/errorlogdialog.h"

#include "engine/job.h"
#include "settings/inioptionstore.h"

#include <QCheckBox>

#include <boost/filesystem/operations.hpp>

namespace zelvoni {

namespace {

bool isChecked(const QWidget* dialog, int id)
{
    // An item that is missing or is no check box reads as not checked.
    const auto* box = qobject_cast<const QCheckBox*>(dialogItem(dialog, id));
    return box && box->isChecked();
}

} // namespace

JobSettings readJobSettings(const QWidget* dialog)
{
    JobSettings s;
    s.srcDir = toNativePath(itemText(dialog, IDC_EDIT_SOURCE));
    s.destType = comboSelection(dialog, IDC_COMBO_SAVE_TO);
    s.custDest = toNativePath(itemText(dialog, IDC_EDIT_CUSTOM_FOLDER));
    s.prefix = toNativeText(itemText(dialog, IDC_EDIT_PREFIX));
    // The field's text is converted first and split into extensions afterwards, so the parser
    // works on the engine's form of the text.
    s.exts = parseExtensions(toNativeText(itemText(dialog, IDC_EDIT_EXTENSIONS)));
    s.recurse = isChecked(dialog, IDC_CHECK_SUBFOLDERS);
    s.delPrev = isChecked(dialog, IDC_CHECK_DELETE_PREVIOUS);
    s.plFormat = comboSelection(dialog, IDC_COMBO_FORMAT);
    s.nameFormat = comboSelection(dialog, IDC_COMBO_NAME);
    s.nameSep = toNativeText(itemText(dialog, IDC_EDIT_SEPARATOR));
    s.sort1 = comboSelection(dialog, IDC_COMBO_ORDER1);
    s.sort2 = comboSelection(dialog, IDC_COMBO_ORDER2);
    s.sortRev1 = isChecked(dialog, IDC_CHECK_REVERSE1);
    s.sortRev2 = isChecked(dialog, IDC_CHECK_REVERSE2);
    return s;
}

StatusMessage statusMessage(JobStatus status, const std::string& failure)
{
    // 0 stays in place for each status without a case of its own and tells the caller to move the
    // focus nowhere.
    int focus = 0;
    switch (status) {
    case JobStatus::BadPrefix:
        focus = IDC_EDIT_PREFIX;
        break;
    case JobStatus::BadSourceFolder:
        focus = IDC_EDIT_SOURCE;
        break;
    case JobStatus::NoMatchingFiles:
        focus = IDC_EDIT_EXTENSIONS;
        break;
    case JobStatus::NoPlaylistFolder:
        focus = IDC_EDIT_CUSTOM_FOLDER;
        break;
    default:
        // A file-system failure names its path in the message; no field would fix it.
        break;
    }
    return {fromNativeText(statusText(status, failure)), focus};
}

void reportRunResult(QWidget* owner, const JobStats& stats,
                     const std::vector<ConversionIssue>& issues, const ErrorLogSaver& saveLog)
{
    QString text = fromNativeText(summaryText(stats));
    if (issues.empty()) {
        showMessage(owner, QMessageBox::Information, "Operation completed", text, QMessageBox::Ok);
        return;
    }
    text += "\n\nSome file paths could not be properly converted to the requested playlist "
            "encoding.";
    text += "\nClick OK to save an error log.";
    // Closing the box without a button counts as Cancel, so the log is saved only on an explicit
    // OK.
    if (showMessage(owner, QMessageBox::Information, "Operation completed", text,
                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok)
        saveLog(owner, issues);
}

void reportRunResult(QWidget* owner, const JobStats& stats,
                     const std::vector<ConversionIssue>& issues)
{
    reportRunResult(owner, stats, issues, saveErrorLog);
}

std::string findHelpFile(const std::string& executablePath)
{
    namespace fs = boost::filesystem;
    // An empty path would give an empty folder, and the first candidate would become a plain
    // "readme.htm" looked up in the current directory.
    if (executablePath.empty())
        return {};
    // For /usr/bin/zelvoni the candidates are /usr/bin/readme.htm and then
    // /usr/share/zelvoni/readme.htm; the first one found wins.
    const fs::path folder = fs::path(executablePath).parent_path();
    // Beside the executable in a build; share/zelvoni/ beside bin/ when installed.
    for (const fs::path& candidate :
         {folder / "readme.htm", folder.parent_path() / "share" / "zelvoni" / "readme.htm"}) {
        // With an error code, status() reports a failed look-up through the file type instead of
        // throwing, and the loop goes on to the next candidate.
        boost::system::error_code ec;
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
