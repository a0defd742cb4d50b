#include "ui/maindialog.h"

#include "ui/aboutdialog.h"
#include "ui/dialogutils.h"
#include "ui/previewdialog.h"
#include "ui/runreport.h"
#include "ui/runtask.h"

#include "ordering/sortkey.h"
#include "settings/inioptionstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace zelvoni {

namespace {

// A caption above its control, optionally with a control below (a Reverse box) or beside it (a
// browse button).
QVBoxLayout* captioned(QLabel* label, QWidget* control, QWidget* below = nullptr,
                       QWidget* beside = nullptr)
{
    label->setBuddy(control);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label);
    if (beside) {
        auto* row = new QHBoxLayout;
        row->addWidget(control);
        row->addWidget(beside);
        column->addLayout(row);
    } else {
        column->addWidget(control);
    }
    if (below)
        column->addWidget(below);
    return column;
}

void select(QComboBox* box, int value)
{
    box->setCurrentIndex(box->findData(value));
}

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

MainDialog::MainDialog(QWidget* parent) : QDialog(parent)
{
    initResources();
    setWindowTitle("Zelvoni");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(programIcon());

    buildControls();
    const SettingsFile file = readSettingsFile(iniFilePath());
    setSettings(file.settings);
    if (file.state == SettingsFile::Refused)
        settingsRefusal_ = tr("The settings file %1 could not be read: %2\n"
                              "The dialog starts with the default settings.")
                               .arg(fromNativePath(iniFilePath()), fromNativeText(file.reason));

    connect(saveToCombo_, &QComboBox::currentIndexChanged, this, &MainDialog::applyEnablingRules);
    connect(nameCombo_, &QComboBox::currentIndexChanged, this, &MainDialog::applyEnablingRules);
    sourceEdit_->setFocus();

    // The dialog keeps the height its contents need; only the fields grow when it is widened.
    adjustSize();
    setFixedHeight(sizeHint().height());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void MainDialog::buildControls()
{
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // Only the two folder fields take drops, and those only as folders.
        e->setAcceptDrops(false);
        return e;
    };
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        return c;
    };
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        return c;
    };
    auto button = [this](const char* name, const QString& text, void (MainDialog::*command)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // No button reacts to Enter: a press in a field must not start anything.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, command] {
            // A command that fails unexpectedly (the job reports its own failures as a status)
            // is reported, and the dialog with the user's settings stays usable.
            try {
                (this->*command)();
            } catch (const std::exception& e) {
                showError(this, fromNativeText(e.what()));
            }
        });
        return b;
    };

    sourceEdit_ = edit("sourceFolderEdit");
    browseSourceButton_ = button("browseSourceButton", "...", &MainDialog::browseSource);
    extensionsEdit_ = edit("extensionsEdit");
    saveToCombo_ = combo("saveToCombo");
    formatCombo_ = combo("formatCombo");
    customFolderEdit_ = edit("customFolderEdit");
    browseCustomButton_ = button("browseCustomButton", "...", &MainDialog::browseCustom);
    nameCombo_ = combo("nameCombo");
    prefixEdit_ = edit("prefixEdit");
    separatorEdit_ = edit("separatorEdit");
    order1Combo_ = combo("order1Combo");
    reverse1Check_ = check("reverse1Check", tr("&Reverse"));
    order2Combo_ = combo("order2Combo");
    reverse2Check_ = check("reverse2Check", tr("Re&verse"));
    subfoldersCheck_ = check("subfoldersCheck", tr("For each folder &include subfolder files"));
    createButton_ = button("createButton", tr("&Create playlists"), &MainDialog::createPlaylists);
    previewButton_ = button("previewButton", tr("Previe&w…"), &MainDialog::preview);
    deletePreviousCheck_ = check("deletePreviousCheck", tr("&Delete previously created playlists"));
    helpButton_ = button("helpButton", tr("&Help"), &MainDialog::openHelp);
    aboutButton_ = button("aboutButton", tr("A&bout"), &MainDialog::showAbout);
    closeButton_ = button("closeButton", tr("C&lose"), &MainDialog::reject);
    customFolderLabel_ = new QLabel(tr("C&ustom save folder"), this);
    separatorLabel_ = new QLabel(tr("Sep&arator"), this);

    acceptFolderDrops(sourceEdit_);
    acceptFolderDrops(customFolderEdit_);

    addItems<DestinationType>(saveToCombo_,
                              {{tr("Source folder"), DestinationType::SourceFolder},
                               {tr("Individual folders"), DestinationType::IndividualFolders},
                               {tr("Custom folder"), DestinationType::CustomFolder}});
    addItems<PlaylistFormat>(formatCombo_, {{"M3U (Latin1)", PlaylistFormat::M3uLatin1},
                                            {"M3U (ACP)", PlaylistFormat::M3uAcp},
                                            {"M3U (ASCII)", PlaylistFormat::M3uAscii},
                                            {"M3U8 (UTF-8)", PlaylistFormat::M3u8Utf8},
                                            {"M3U8 (UTF-8 BOM)", PlaylistFormat::M3u8Utf8Bom}});
    addItems<NameFormat>(
        nameCombo_, {{tr("Folder"), NameFormat::Folder},
                     {tr("Parent - Folder"), NameFormat::ParentFolder},
                     {tr("Folder - Parent"), NameFormat::FolderParent},
                     {tr("Grandparent - Parent - Folder"), NameFormat::GrandparentParentFolder},
                     {tr("Folder - Parent - Grandparent"), NameFormat::FolderParentGrandparent}});
    for (QComboBox* order : {order1Combo_, order2Combo_})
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

    // The browse buttons show the folder icon in place of their "..." caption, which stays
    // their accessible name.
    const QIcon folder = browseIcon();
    for (QPushButton* b : {browseSourceButton_, browseCustomButton_}) {
        b->setAccessibleName(b->text());
        b->setToolTip(tr("Choose a folder"));
        if (!folder.isNull()) {
            b->setIcon(folder);
            b->setIconSize(QSize(16, 16));
            b->setText(QString());
        }
        b->setFixedWidth(sourceEdit_->sizeHint().height() + 8);
    }
    // The prefix and the separator are short texts; their fields may be narrow.
    for (QLineEdit* e : {prefixEdit_, separatorEdit_})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 6);

    auto* media = new QGroupBox(tr("Media"), this);
    auto* mediaLayout = new QVBoxLayout(media);
    mediaLayout->addLayout(captioned(new QLabel(tr("&Source folder"), this), sourceEdit_, nullptr,
                                     browseSourceButton_));
    mediaLayout->addLayout(captioned(new QLabel(tr("&Extensions"), this), extensionsEdit_));

    auto* playlists = new QGroupBox(tr("Playlists"), this);
    auto* playlistsLayout = new QVBoxLayout(playlists);
    auto* destinationRow = new QHBoxLayout;
    destinationRow->addLayout(captioned(new QLabel(tr("Save &to"), this), saveToCombo_), 84);
    destinationRow->addLayout(captioned(new QLabel(tr("&Format"), this), formatCombo_), 100);
    playlistsLayout->addLayout(destinationRow);
    auto* customIndent = new QHBoxLayout;
    // The custom folder belongs to "Save to" and stands indented below it.
    customIndent->addSpacing(24);
    customIndent->addLayout(
        captioned(customFolderLabel_, customFolderEdit_, nullptr, browseCustomButton_));
    playlistsLayout->addLayout(customIndent);
    auto* nameRow = new QHBoxLayout;
    nameRow->addLayout(captioned(new QLabel(tr("&Name"), this), nameCombo_), 108);
    nameRow->addLayout(captioned(new QLabel(tr("&Prefix"), this), prefixEdit_), 36);
    nameRow->addLayout(captioned(separatorLabel_, separatorEdit_), 36);
    playlistsLayout->addLayout(nameRow);
    auto* orderRow = new QHBoxLayout;
    orderRow->addLayout(
        captioned(new QLabel(tr("File &order (primary)"), this), order1Combo_, reverse1Check_), 92);
    orderRow->addLayout(
        captioned(new QLabel(tr("(secondar&y)"), this), order2Combo_, reverse2Check_), 92);
    playlistsLayout->addLayout(orderRow);

    auto* options = new QGroupBox(tr("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(subfoldersCheck_);
    optionsLayout->addWidget(deletePreviousCheck_);

    auto* left = new QVBoxLayout;
    left->addWidget(media);
    left->addWidget(playlists);
    left->addWidget(options);
    auto* right = new QVBoxLayout;
    right->addWidget(createButton_);
    right->addWidget(previewButton_);
    right->addSpacing(12);
    right->addWidget(helpButton_);
    right->addWidget(aboutButton_);
    right->addWidget(closeButton_);
    right->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);

    // Tab order of the controls; the two run buttons come between the two option boxes.
    QWidget* const order[] = {sourceEdit_,         browseSourceButton_, extensionsEdit_,
                              saveToCombo_,        formatCombo_,        customFolderEdit_,
                              browseCustomButton_, nameCombo_,          prefixEdit_,
                              separatorEdit_,      order1Combo_,        reverse1Check_,
                              order2Combo_,        reverse2Check_,      subfoldersCheck_,
                              createButton_,       previewButton_,      deletePreviousCheck_,
                              helpButton_,         aboutButton_,        closeButton_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

Settings MainDialog::settings() const
{
    Settings s;
    s.srcDir = toNativePath(sourceEdit_->text());
    s.destType = selected(saveToCombo_);
    s.custDest = toNativePath(customFolderEdit_->text());
    s.prefix = toNativeText(prefixEdit_->text());
    s.exts = toNativeText(extensionsEdit_->text());
    s.recurse = subfoldersCheck_->isChecked();
    s.delPrev = deletePreviousCheck_->isChecked();
    s.plFormat = selected(formatCombo_);
    s.nameFormat = selected(nameCombo_);
    s.nameSep = toNativeText(separatorEdit_->text());
    s.sort1 = selected(order1Combo_);
    s.sortRev1 = reverse1Check_->isChecked();
    s.sort2 = selected(order2Combo_);
    s.sortRev2 = reverse2Check_->isChecked();
    return s;
}

void MainDialog::setSettings(const Settings& s)
{
    sourceEdit_->setText(fromNativePath(s.srcDir));
    select(saveToCombo_, s.destType);
    customFolderEdit_->setText(fromNativePath(s.custDest));
    prefixEdit_->setText(fromNativeText(s.prefix));
    extensionsEdit_->setText(fromNativeText(s.exts));
    subfoldersCheck_->setChecked(s.recurse);
    deletePreviousCheck_->setChecked(s.delPrev);
    select(formatCombo_, s.plFormat);
    select(nameCombo_, s.nameFormat);
    separatorEdit_->setText(fromNativeText(s.nameSep));
    select(order1Combo_, s.sort1);
    reverse1Check_->setChecked(s.sortRev1);
    select(order2Combo_, s.sort2);
    reverse2Check_->setChecked(s.sortRev2);
    applyEnablingRules();
}

void MainDialog::setSourceFolder(const QString& folder)
{
    sourceEdit_->setText(folder);
}

void MainDialog::applyEnablingRules()
{
    // The custom folder counts only when playlists go there, the separator only when a name is
    // made of more than one folder name. Disabled fields keep their text.
    const bool custom = selected(saveToCombo_) == static_cast<int>(DestinationType::CustomFolder);
    for (QWidget* w :
         {static_cast<QWidget*>(customFolderLabel_), static_cast<QWidget*>(customFolderEdit_),
          static_cast<QWidget*>(browseCustomButton_)})
        w->setEnabled(custom);
    const bool joined = selected(nameCombo_) != static_cast<int>(NameFormat::Folder);
    separatorLabel_->setEnabled(joined);
    separatorEdit_->setEnabled(joined);
}

QWidget* MainDialog::fieldToFix(JobStatus status) const
{
    switch (status) {
    case JobStatus::BadPrefix:
        return prefixEdit_;
    case JobStatus::BadSourceFolder:
        return sourceEdit_;
    case JobStatus::NoMatchingFiles:
        return extensionsEdit_;
    case JobStatus::NoPlaylistFolder:
        return customFolderEdit_;
    default:
        // A file-system failure names its path in the message; no field would fix it.
        return nullptr;
    }
}

void MainDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Said once, when the window is on the screen.
    if (!settingsRefusal_.isEmpty())
        QTimer::singleShot(0, this, [this, text = std::exchange(settingsRefusal_, {})] {
            showMessage(this, {QMessageBox::Warning, tr("Settings"), text, QMessageBox::Ok, {}});
        });
}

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
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainDialog::browse(QLineEdit* field)
{
    const QString chosen = browseForFolder(field->text(), this);
    if (!chosen.isEmpty())
        field->setText(chosen);
}

void MainDialog::browseSource()
{
    browse(sourceEdit_);
}

void MainDialog::browseCustom()
{
    browse(customFolderEdit_);
}

void MainDialog::showAbout()
{
    showAboutDialog(this);
}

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
    const RunOutcome run = runWithProgress(this, toJobSettings(settings()), false);
    if (!reportRefusal(run))
        RunReport::show(this, run);
}

void MainDialog::preview()
{
    const RunOutcome run = runWithProgress(this, toJobSettings(settings()), true);
    if (!reportRefusal(run))
        showPreviewDialog(this, run);
}

void MainDialog::openHelp()
{
    const std::string help = findHelpFile();
    if (help.empty()) {
        showError(this, tr("Could not find help file."));
        return;
    }
    if (!openUrl(QUrl::fromLocalFile(fromNativePath(help))))
        showError(this, tr("Could not open help file."));
}

} // namespace zelvoni
