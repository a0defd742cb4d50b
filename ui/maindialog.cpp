/*
 * Runs the main window: it collects the options for making playlists, starts preview and real
 * runs, and keeps the options between program starts. The constructor builds the controls, fills
 * the lists, loads the settings file and only then connects the change signals. Each command
 * button goes through connectCommand, which turns an exception into an error box. For a run,
 * settings() gathers the controls and more_ into one Settings, checkMoreOptions vets it,
 * toJobSettings converts it and runWithProgress carries it out; reportRefusal then decides whether
 * there is a result to show. Closing passes through done(), which saves the settings once.
 */
#include "ui/maindialog.h"
#include "ui_maindialog.h"

#include "ui/aboutdialog.h"
#include "ui/accessiblecombobox.h"
#include "ui/dialogutils.h"
#include "ui/moreoptionsdialog.h"
#include "ui/previewdialog.h"
#include "ui/runreport.h"
#include "ui/runtask.h"

#include "ordering/sortkey.h"
#include "settings/inioptionstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <exception>
#include <utility>

namespace zelvoni {

namespace {

// Selects by item data, not by position. A value the list does not hold makes findData return -1,
// which leaves the box with no current item.
void select(QComboBox* box, int value)
{
    box->setCurrentIndex(box->findData(value));
}

// Without a current item the data is an invalid QVariant, and toInt() gives 0. So a stored value
// of 99 that no item carries is read back, and saved, as 0.
int selected(const QComboBox* box)
{
    return box->currentData().toInt();
}

// The desktop theme's open-folder icon, else the program's own at 16 and 32 pixels (so it stays
// sharp at a scale factor of 2).
QIcon browseIcon()
{
    QIcon own;
    for (const char* file : {":/icons/browse-16.png", ":/icons/browse-32.png"})
        own.addFile(QString::fromLatin1(file));
    return QIcon::fromTheme("folder-open", own);
}

} // namespace

// The order matters: setupUi creates the widgets, completeControls fills the lists, and only then
// can setSettings find stored values in them.
MainDialog::MainDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::MainDialog>())
{
    // browseIcon reads its files from the resources without registering them itself.
    initResources();
    // Before the lists exist, so that assistive technology hears the order lists' names.
    installAccessibleComboBoxes();
    ui_->setupUi(this);
    // This replaces the whole set of flags, so a button not listed, such as maximize, is not
    // requested. It belongs before the first show, because changing the flags hides a visible
    // window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());
    completeControls();

    const SettingsFile file = readSettingsFile(iniFilePath());
    setSettings(file.settings);
    // The text is only stored here; showEvent reports it, since the dialog is not visible yet.
    if (file.state == SettingsFile::Refused)
        settingsRefusal_ = tr("The settings file %1 could not be read: %2\n"
                              "The dialog starts with the default settings.")
                               .arg(fromNativePath(iniFilePath()), fromNativeText(file.reason));

    // Connected after the settings are loaded, so that filling the controls does not run the rules
    // for each change; setSettings applies them once at its end.
    connect(ui_->saveToCombo, &QComboBox::currentIndexChanged, this,
            &MainDialog::applyEnablingRules);
    connect(ui_->nameCombo, &QComboBox::currentIndexChanged, this, &MainDialog::applyEnablingRules);
    connect(ui_->deletePreviousCheck, &QCheckBox::toggled, this, &MainDialog::applyEnablingRules);
    ui_->sourceFolderEdit->setFocus();

    // The dialog keeps the height its contents need; only the fields grow when it is widened.
    adjustSize();
    setFixedHeight(sizeHint().height());
    // Subtracting the dialog's own centre gives its top left corner. On an available area of 1920
    // x 1080 at the origin, a 600 x 400 dialog goes to (959 - 299, 539 - 199) = (660, 340).
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Defined here because unique_ptr can delete only a complete type, and ui_maindialog.h, which
// defines Ui::MainDialog, is included in this source.
MainDialog::~MainDialog() = default;

// Each item carries its enumerator as data, and that number is what settings() stores. Items can
// be reordered or translated freely, but renumbering an enumerator changes the meaning of settings
// already saved. A refused item throws out of the constructor, and main shows the error.
void MainDialog::fillLists()
{
    addItems<DestinationType>(ui_->saveToCombo,
                              {{tr("Source folder"), DestinationType::SourceFolder},
                               {tr("Individual folders"), DestinationType::IndividualFolders},
                               {tr("Custom folder"), DestinationType::CustomFolder}});
    addItems<PlaylistFormat>(ui_->formatCombo, {{"M3U (Latin1)", PlaylistFormat::M3uLatin1},
                                                {"M3U (ACP)", PlaylistFormat::M3uAcp},
                                                {"M3U (ASCII)", PlaylistFormat::M3uAscii},
                                                {"M3U8 (UTF-8)", PlaylistFormat::M3u8Utf8},
                                                {"M3U8 (UTF-8 BOM)", PlaylistFormat::M3u8Utf8Bom}});
    addItems<NameFormat>(
        ui_->nameCombo,
        {{tr("Folder"), NameFormat::Folder},
         {tr("Parent - Folder"), NameFormat::ParentFolder},
         {tr("Folder - Parent"), NameFormat::FolderParent},
         {tr("Grandparent - Parent - Folder"), NameFormat::GrandparentParentFolder},
         {tr("Folder - Parent - Grandparent"), NameFormat::FolderParentGrandparent}});
    for (QComboBox* order : {ui_->order1Combo, ui_->order2Combo})
        addItems<SortKey>(order, {{tr("None"), SortKey::None},
                                  {tr("File: name"), SortKey::FileName},
                                  {tr("File: size"), SortKey::FileSize},
                                  {tr("File: create date"), SortKey::FileCreateDate},
                                  {tr("File: modify date"), SortKey::FileModifyDate},
                                  {tr("Tag: title"), SortKey::TagTitle},
                                  {tr("Tag: artist"), SortKey::TagArtist},
                                  {tr("Tag: album"), SortKey::TagAlbum},
                                  {tr("Tag: comment"), SortKey::TagComment},
                                  {tr("Tag: genre"), SortKey::TagGenre},
                                  {tr("Tag: year"), SortKey::TagYear},
                                  {tr("Tag: track"), SortKey::TagTrack}});
}

void MainDialog::completeControls()
{
    fillLists();
    // The browse buttons show the folder icon in place of their "..." caption, which stays
    // their accessible name.
    const QIcon folder = browseIcon();
    for (QPushButton* b : {ui_->browseSourceButton, ui_->browseCustomButton}) {
        if (!folder.isNull()) {
            b->setIcon(folder);
            b->setIconSize(QSize(16, 16));
            b->setText(QString());
        }
        // The width follows the height of a line edit, so the buttons keep pace with the font: a
        // height of 24 gives 32 pixels.
        b->setFixedWidth(ui_->sourceFolderEdit->sizeHint().height() + 8);
    }
    // The prefix and the separator are short texts; their fields may be narrow.
    for (QLineEdit* e : {ui_->prefixEdit, ui_->separatorEdit})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 6);

    // Only the two folder fields take drops, and those only as folders.
    acceptFolderDrops(ui_->sourceFolderEdit);
    acceptFolderDrops(ui_->customFolderEdit);

    connectCommand(ui_->browseSourceButton, &MainDialog::browseSource);
    connectCommand(ui_->browseCustomButton, &MainDialog::browseCustom);
    connectCommand(ui_->createButton, &MainDialog::createPlaylists);
    connectCommand(ui_->previewButton, &MainDialog::preview);
    connectCommand(ui_->helpButton, &MainDialog::openHelp);
    connectCommand(ui_->aboutButton, &MainDialog::showAbout);
    connectCommand(ui_->moreOptionsButton, &MainDialog::showMoreOptions);
    connectCommand(ui_->closeButton, &MainDialog::reject);
}

// Exceptions must not travel through Qt's event loop, so every command is caught here, including
// what it calls in turn, such as run() from preview(). With this as the context object, the
// connection ends with the dialog.
void MainDialog::connectCommand(QPushButton* button, void (MainDialog::*command)())
{
    connect(button, &QPushButton::clicked, this, [this, command] {
        // The job reports its own failures as a status; anything else that fails is shown.
        try {
            (this->*command)();
        } catch (const std::exception& e) {
            showError(this, fromNativeText(e.what()));
        }
    });
}

// The counterpart of setSettings: a new option has to be added to both, or it is lost between
// loading and saving. Paths become file system bytes and other texts UTF-8. Disabled controls are
// read too, so their contents survive a restart.
Settings MainDialog::settings() const
{
    Settings s;
    s.srcDir = toNativePath(ui_->sourceFolderEdit->text());
    s.destType = selected(ui_->saveToCombo);
    s.custDest = toNativePath(ui_->customFolderEdit->text());
    s.prefix = toNativeText(ui_->prefixEdit->text());
    s.exts = toNativeText(ui_->extensionsEdit->text());
    s.recurse = ui_->subfoldersCheck->isChecked();
    s.delPrev = ui_->deletePreviousCheck->isChecked();
    s.keepUnchanged = ui_->keepUnchangedCheck->isChecked();
    s.plFormat = selected(ui_->formatCombo);
    s.nameFormat = selected(ui_->nameCombo);
    s.nameSep = toNativeText(ui_->separatorEdit->text());
    s.sort1 = selected(ui_->order1Combo);
    s.sortRev1 = ui_->reverse1Check->isChecked();
    s.sort2 = selected(ui_->order2Combo);
    s.sortRev2 = ui_->reverse2Check->isChecked();
    // These options have no control in this dialog; more_ holds them between setSettings and the
    // next reading.
    s.extInf = more_.extInf;
    s.entryPaths = more_.entryPaths;
    s.pathRoot = more_.pathRoot;
    s.excludes = more_.excludes;
    s.naturalOrder = more_.naturalOrder;
    return s;
}

void MainDialog::setSettings(const Settings& s)
{
    ui_->sourceFolderEdit->setText(fromNativePath(s.srcDir));
    select(ui_->saveToCombo, s.destType);
    ui_->customFolderEdit->setText(fromNativePath(s.custDest));
    ui_->prefixEdit->setText(fromNativeText(s.prefix));
    ui_->extensionsEdit->setText(fromNativeText(s.exts));
    ui_->subfoldersCheck->setChecked(s.recurse);
    ui_->deletePreviousCheck->setChecked(s.delPrev);
    ui_->keepUnchangedCheck->setChecked(s.keepUnchanged);
    select(ui_->formatCombo, s.plFormat);
    select(ui_->nameCombo, s.nameFormat);
    ui_->separatorEdit->setText(fromNativeText(s.nameSep));
    select(ui_->order1Combo, s.sort1);
    ui_->reverse1Check->setChecked(s.sortRev1);
    select(ui_->order2Combo, s.sort2);
    ui_->reverse2Check->setChecked(s.sortRev2);
    more_ = s;
    // Called directly because the signals are not connected during construction, and a control
    // that already has the loaded value emits none.
    applyEnablingRules();
}

// main calls this after construction, so a folder from the command line replaces the loaded one.
// It is then saved on closing like a typed one.
void MainDialog::setSourceFolder(const QString& folder)
{
    ui_->sourceFolderEdit->setText(folder);
}

void MainDialog::applyEnablingRules()
{
    // The custom folder counts only when playlists go there, the separator only when a name is
    // made of more than one folder name, unchanged playlists only when earlier ones are
    // deleted. Disabled fields keep their text, and check boxes their mark.
    const bool custom =
        selected(ui_->saveToCombo) == static_cast<int>(DestinationType::CustomFolder);
    // The casts give the braced list a single element type, without which the loop does not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(ui_->customFolderLabel),
                       static_cast<QWidget*>(ui_->customFolderEdit),
                       static_cast<QWidget*>(ui_->browseCustomButton)})
        w->setEnabled(custom);
    const bool joined = selected(ui_->nameCombo) != static_cast<int>(NameFormat::Folder);
    ui_->separatorLabel->setEnabled(joined);
    ui_->separatorEdit->setEnabled(joined);
    ui_->keepUnchangedCheck->setEnabled(ui_->deletePreviousCheck->isChecked());
}

QWidget* MainDialog::fieldToFix(JobStatus status) const
{
    switch (status) {
    case JobStatus::BadPrefix:
        return ui_->prefixEdit;
    case JobStatus::BadSourceFolder:
        return ui_->sourceFolderEdit;
    case JobStatus::NoMatchingFiles:
        return ui_->extensionsEdit;
    case JobStatus::NoPlaylistFolder:
        return ui_->customFolderEdit;
    default:
        // A file-system failure names its path in the message; no field would fix it.
        return nullptr;
    }
}

// The box is modal and would hold up the show event, so a zero timer defers it to the event loop.
// The exchange empties the stored text at once, so showing the window again repeats nothing.
void MainDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Said once, when the window is on the screen.
    if (!settingsRefusal_.isEmpty())
        QTimer::singleShot(0, this, [this, text = std::exchange(settingsRefusal_, {})] {
            showMessage(this, {QMessageBox::Warning, tr("Settings"), text, QMessageBox::Ok, {}});
        });
}

// The flag is set before saving because the error box runs its own event loop, from which done()
// could be entered again. A failed save is reported but not retried, and the dialog still closes.
void MainDialog::done(int result)
{
    if (!saved_) {
        saved_ = true;
        std::string reason;
        if (!saveSettingsFile(iniFilePath(), settings(), &reason))
            showError(this, tr("The settings could not be saved to %1:\n%2")
                                .arg(fromNativePath(iniFilePath()), fromNativeText(reason)));
    }
    QDialog::done(result);
}

// Both the Close button and the window's own close button arrive here, the latter through
// QDialog's close event. QDialog's version would end with 0 instead.
void MainDialog::reject()
{
    // The result every ordinary close ends the program with.
    done(2);
}

void MainDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter does not press a button and Escape does not close the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->matches(QKeySequence::Cancel)) {
        // Accepted, so that the key does not travel on to a parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The field's present text is where the browser opens; cancelling returns an empty text and leaves
// the field as it was.
void MainDialog::browse(QLineEdit* field, const QString& title)
{
    const QString chosen = browseForFolder(title, field->text(), this);
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void MainDialog::browseSource()
{
    browse(ui_->sourceFolderEdit, tr("Choose the music folder"));
}

void MainDialog::browseCustom()
{
    browse(ui_->customFolderEdit, tr("Choose the playlist folder"));
}

void MainDialog::showAbout()
{
    showAboutDialog(this);
}

// Edits land in more_, where settings() picks them up for the next run and for the save in done().
void MainDialog::showMoreOptions()
{
    editMoreOptions(this, more_);
}

bool MainDialog::checkMoreOptions()
{
    const QString problem = moreOptionsProblem(settings());
    if (problem.isEmpty())
        return true;
    showError(this, problem + '\n' + tr("Enter it under “More options…”."));
    // The faulty entry is in another dialog, so the focus goes to the button that opens it, after
    // the error box has closed.
    ui_->moreOptionsButton->setFocus();
    return false;
}

// Returns true when the run was refused and the user has been told, so the caller must show no
// result. A stopped run is not a refusal: its outcome is still shown.
bool MainDialog::reportRefusal(const RunOutcome& run)
{
    if (run.status == JobStatus::Ok || run.status == JobStatus::Stopped)
        return false;
    showError(this, RunReport::statusMessage(run.status, run.failure));
    if (QWidget* field = fieldToFix(run.status))
        field->setFocus();
    return true;
}

void MainDialog::createPlaylists()
{
    if (checkMoreOptions())
        run(toJobSettings(settings()));
}

void MainDialog::preview()
{
    if (!checkMoreOptions())
        return;
    // "Create playlists" in the preview runs the very settings the preview was made with.
    const JobSettings job = toJobSettings(settings());
    const RunOutcome dryRun = runWithProgress(this, job, true);
    // A dry run ending in BadPrefix shows its message, puts the focus on the prefix field and
    // returns true, so neither the preview nor the real run follows.
    if (!reportRefusal(dryRun) && showPreviewDialog(this, dryRun))
        run(job);
}

// Both callers have passed checkMoreOptions before building the job; it is not checked again here.
void MainDialog::run(const JobSettings& job)
{
    const RunOutcome outcome = runWithProgress(this, job, false);
    if (!reportRefusal(outcome))
        RunReport::show(this, outcome);
}

void MainDialog::openHelp()
{
    const std::string help = findHelpFile();
    if (help.empty()) {
        showError(this, tr("Could not find help file."));
        return;
    }
    // fromLocalFile encodes special characters, so a "#" in the path is not taken for the start of
    // a fragment.
    if (!openUrl(QUrl::fromLocalFile(fromNativePath(help))))
        showError(this, tr("Could not open help file."));
}

} // namespace zelvoni
