/*
 * Edits five of the settings through controls that hold copies. The constructor fills the controls
 * from the caller's settings, apply() reads them back, and editMoreOptions writes to the caller's
 * object only after the dialog was accepted. Before it lets the dialog close, accept() applies the
 * controls to a scratch Settings, so its checks see the same native values that the caller would
 * receive. The check for a missing root is a free function, so it can also judge settings without
 * any dialog.
 */
#include "ui/moreoptionsdialog.h"
#include "ui_moreoptionsdialog.h"

#include "ui/dialogutils.h"

#include "engine/jobsettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace zelvoni {

namespace {

// Settings keeps the choice as a plain int, hence the cast of the enumerator instead of a
// comparison of enum values.
bool underRoot(int entryPaths)
{
    return entryPaths == static_cast<int>(EntryPaths::UnderRoot);
}

} // namespace

MoreOptionsDialog::MoreOptionsDialog(const Settings& settings, QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::MoreOptionsDialog>())
{
    ui_->setupUi(this);
    addItems<EntryPaths>(ui_->entryPathsCombo,
                         {{tr("Relative (absolute in a custom folder)"), EntryPaths::Relative},
                          {tr("Absolute"), EntryPaths::Absolute},
                          {tr("Under another root"), EntryPaths::UnderRoot}});
    ui_->extInfCheck->setChecked(settings.extInf);
    // The items must be in place by now: findData gives -1 for a value that no item carries, and
    // that leaves the list without a selection.
    ui_->entryPathsCombo->setCurrentIndex(ui_->entryPathsCombo->findData(settings.entryPaths));
    ui_->pathRootEdit->setText(fromNativePath(settings.pathRoot));
    ui_->excludesEdit->setText(fromNativeText(settings.excludes));
    ui_->naturalOrderCheck->setChecked(settings.naturalOrder);
    // The signal is connected only after the stored choice was selected, so the first state of the
    // root field needs this direct call.
    applyEnablingRule();
    connect(ui_->entryPathsCombo, &QComboBox::currentIndexChanged, this,
            &MoreOptionsDialog::applyEnablingRule);
    // The buttons in the desktop's order, with mnemonics as every other button has.
    ui_->buttons->button(QDialogButtonBox::Ok)->setText(tr("&OK"));
    ui_->buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
    connect(ui_->buttons, &QDialogButtonBox::accepted, this, &MoreOptionsDialog::accept);
    connect(ui_->buttons, &QDialogButtonBox::rejected, this, &MoreOptionsDialog::reject);
    // Room for a path such as /storage/sdcard1/Music/Audiobooks, and for the title.
    setMinimumWidth(std::max(fontMetrics().averageCharWidth() * 56, widthForTitle(windowTitle())));
    ui_->extInfCheck->setFocus();
}

MoreOptionsDialog::~MoreOptionsDialog() = default;

void MoreOptionsDialog::apply(Settings& settings) const
{
    settings.extInf = ui_->extInfCheck->isChecked();
    settings.entryPaths = ui_->entryPathsCombo->currentData().toInt();
    settings.pathRoot = toNativePath(ui_->pathRootEdit->text());
    settings.excludes = toNativeText(ui_->excludesEdit->text());
    settings.naturalOrder = ui_->naturalOrderCheck->isChecked();
}

void MoreOptionsDialog::accept()
{
    Settings shown;
    apply(shown);
    if (const QString problem = moreOptionsProblem(shown); !problem.isEmpty()) {
        showError(this, problem);
        ui_->pathRootEdit->setFocus();
        return;
    }
    // Stops at the first pattern with a slash, so that the user gets one message at a time.
    for (const std::string& pattern : parseExcludes(shown.excludes))
        if (pattern.find('/') != std::string::npos) {
            showError(this, tr("Folders are left out by their names, which hold no “/”: %1")
                                .arg(fromNativeText(patternAlone(pattern))));
            ui_->excludesEdit->setFocus();
            return;
        }
    // The only way to an accepted result; each return above leaves the dialog open with what the
    // user typed.
    QDialog::accept();
}

void MoreOptionsDialog::applyEnablingRule()
{
    // The root counts only for entries under another root; it keeps its text meanwhile.
    const bool root = underRoot(ui_->entryPathsCombo->currentData().toInt());
    ui_->pathRootLabel->setEnabled(root);
    ui_->pathRootEdit->setEnabled(root);
}

QString moreOptionsProblem(const Settings& settings)
{
    if (underRoot(settings.entryPaths) && settings.pathRoot.empty())
        return MoreOptionsDialog::tr("Entries under another root need the root under which the "
                                     "other device sees the music folder, such as "
                                     "/storage/sdcard1/Music.");
    return {};
}

bool editMoreOptions(QWidget* owner, Settings& settings)
{
    MoreOptionsDialog dialog(settings, owner);
    // Cancel leaves before apply(), so `settings` keeps its old values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.apply(settings);
    return true;
}

} // namespace zelvoni
