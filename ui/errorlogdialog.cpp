#include "ui/errorlogdialog.h"

#include "engine/errorlog.h"
#include "ui/dialogutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

namespace zelvoni {

namespace {

SaveFileChooser& saveFileChooser()
{
    static SaveFileChooser chooser;
    return chooser;
}

// The path chosen last in this program run: the next save dialog opens on it.
QString& lastLogPath()
{
    static QString path;
    return path;
}

// The save dialog: asks before replacing a file and adds ".log" to a name typed without an
// extension.
QString chooseWithFileDialog(QWidget* owner, const QString& initialPath)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("log");
    // The first save of a run starts in the home folder, not in whatever folder the program
    // happened to be started from.
    if (initialPath.isEmpty())
        dialog.setDirectory(QDir::home());
    else
        dialog.selectFile(initialPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void setSaveFileChooser(SaveFileChooser chooser)
{
    saveFileChooser() = std::move(chooser);
}

void saveErrorLog(QWidget* owner, const std::vector<ConversionIssue>& issues)
{
    const QString chosen = saveFileChooser() ? saveFileChooser()(owner, lastLogPath())
                                             : chooseWithFileDialog(owner, lastLogPath());
    if (chosen.isEmpty())
        return;
    lastLogPath() = chosen;

    std::string reason;
    if (!saveErrorLogFile(toNativePath(chosen), issues, &reason))
        showError(owner,
                  QCoreApplication::translate("zelvoni", "Could not write the error log %1:\n%2")
                      .arg(chosen, fromNativeText(reason)));
}

} // namespace zelvoni
