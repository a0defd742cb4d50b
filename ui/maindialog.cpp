#include "ui/maindialog.h"

#include "ui/aboutdialog.h"
#include "ui/buttoncommands.h"
#include "ui/controlids.h"
#include "ui/dialogutils.h"

#include "engine/job.h"
#include "settings/inioptionstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <boost/filesystem/operations.hpp>

#include <exception>

namespace zelvoni {

namespace {

// Keeps the wait cursor up while a run blocks the dialog.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void enableEntries(QWidget* dialog, std::initializer_list<ControlEntry> entries, bool enabled)
{
    for (const ControlEntry& entry : entries) {
        QWidget* control = dialogItem(dialog, entry.id);
        if (!control)
            continue;
        if (entry.relation == ControlRelation::Self) {
            control->setEnabled(enabled);
            continue;
        }
        // The label that captions a control is the one whose buddy it is.
        const auto labels = dialog->findChildren<QLabel*>();
        for (QLabel* label : labels)
            if (label->buddy() == control)
                label->setEnabled(enabled);
    }
}

QLabel* makeLabel(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(buddy);
    return label;
}

// A caption above its control.
QVBoxLayout* captioned(QLabel* label, QWidget* control, QWidget* below = nullptr)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label);
    column->addWidget(control);
    if (below)
        column->addWidget(below);
    return column;
}

} // namespace

void enableIfSelected(QWidget* dialog, int listId, int index,
                      std::initializer_list<ControlEntry> entries)
{
    enableEntries(dialog, entries, comboSelection(dialog, listId) == index);
}

void enableUnlessSelected(QWidget* dialog, int listId, int index,
                          std::initializer_list<ControlEntry> entries)
{
    enableEntries(dialog, entries, comboSelection(dialog, listId) != index);
}

MainDialog::MainDialog(QWidget* parent) : QDialog(parent)
{
    initResources();
    setWindowTitle("Zelvoni");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QIcon icon;
    for (const char* file : {":/icons/app-16.png", ":/icons/app-32.png", ":/icons/app-48.png"})
        icon.addFile(QString::fromLatin1(file));
    setWindowIcon(icon);

    buildControls();
    loadSettings();

    makeDropTarget(this, IDC_EDIT_SOURCE);
    makeDropTarget(this, IDC_EDIT_CUSTOM_FOLDER);

    connect(qobject_cast<QComboBox*>(dialogItem(this, IDC_COMBO_SAVE_TO)),
            &QComboBox::currentIndexChanged, this, &MainDialog::applySaveToRule);
    connect(qobject_cast<QComboBox*>(dialogItem(this, IDC_COMBO_NAME)),
            &QComboBox::currentIndexChanged, this, &MainDialog::applyNameRule);

    dialogItem(this, IDC_EDIT_SOURCE)->setFocus();

    // The dialog keeps the height its contents need; only the fields grow when it is widened.
    adjustSize();
    setFixedHeight(sizeHint().height());
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void MainDialog::buildControls()
{
    auto edit = [this](int id, const char* name) {
        auto* e = new QLineEdit(this);
        setControlId(e, id, name);
        // Only the two folder fields take drops, and those only as folders (makeDropTarget).
        e->setAcceptDrops(false);
        return e;
    };
    auto combo = [this](int id, const char* name) {
        auto* c = new QComboBox(this);
        setControlId(c, id, name);
        return c;
    };
    auto check = [this](int id, const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        setControlId(c, id, name);
        return c;
    };
    auto button = [this](int id, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        setControlId(b, id, name);
        // No button reacts to Enter: a press in a field must not start anything.
        b->setAutoDefault(false);
        b->setDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] {
            // A command that fails unexpectedly (the job reports its own failures as a status)
            // is reported, and the dialog with the user's settings stays usable.
            try {
                onButtonClicked(id);
            } catch (const std::exception& e) {
                showError(this, fromNativeText(e.what()));
            }
        });
        return b;
    };

    QLineEdit* source = edit(IDC_EDIT_SOURCE, "IDC_EDIT_SOURCE");
    QPushButton* browseSource = button(IDC_BTN_BROWSE_SOURCE, "IDC_BTN_BROWSE_SOURCE", "...");
    QLineEdit* extensions = edit(IDC_EDIT_EXTENSIONS, "IDC_EDIT_EXTENSIONS");
    QComboBox* saveTo = combo(IDC_COMBO_SAVE_TO, "IDC_COMBO_SAVE_TO");
    QComboBox* format = combo(IDC_COMBO_FORMAT, "IDC_COMBO_FORMAT");
    QLineEdit* custom = edit(IDC_EDIT_CUSTOM_FOLDER, "IDC_EDIT_CUSTOM_FOLDER");
    QPushButton* browseCustom = button(IDC_BTN_BROWSE_CUSTOM, "IDC_BTN_BROWSE_CUSTOM", "...");
    QComboBox* name = combo(IDC_COMBO_NAME, "IDC_COMBO_NAME");
    QLineEdit* prefix = edit(IDC_EDIT_PREFIX, "IDC_EDIT_PREFIX");
    QLineEdit* separator = edit(IDC_EDIT_SEPARATOR, "IDC_EDIT_SEPARATOR");
    QComboBox* order1 = combo(IDC_COMBO_ORDER1, "IDC_COMBO_ORDER1");
    QCheckBox* reverse1 = check(IDC_CHECK_REVERSE1, "IDC_CHECK_REVERSE1", "Reverse");
    QComboBox* order2 = combo(IDC_COMBO_ORDER2, "IDC_COMBO_ORDER2");
    QCheckBox* reverse2 = check(IDC_CHECK_REVERSE2, "IDC_CHECK_REVERSE2", "Reverse");
    QCheckBox* subfolders = check(IDC_CHECK_SUBFOLDERS, "IDC_CHECK_SUBFOLDERS",
                                  "For each folder include subfolder files");
    QPushButton* create = button(IDC_BTN_CREATE, "IDC_BTN_CREATE", "Create playlists");
    QCheckBox* deletePrevious = check(IDC_CHECK_DELETE_PREVIOUS, "IDC_CHECK_DELETE_PREVIOUS",
                                      "Delete previously created playlists");
    QPushButton* help = button(IDC_BTN_HELP, "IDC_BTN_HELP", "Help");
    QPushButton* about = button(IDC_BTN_ABOUT, "IDC_BTN_ABOUT", "About");
    QPushButton* close = button(IDC_BTN_CLOSE, "IDC_BTN_CLOSE", "Close");

    // The browse buttons show the folder icon in place of their "..." caption, which stays
    // their accessible name.
    const QIcon folder(":/icons/browse-16.png");
    for (QPushButton* b : {browseSource, browseCustom}) {
        b->setAccessibleName(b->text());
        if (!folder.pixmap(16, 16).isNull()) {
            b->setIcon(folder);
            b->setIconSize(QSize(16, 16));
            b->setText(QString());
        }
        b->setFixedWidth(source->sizeHint().height() + 8);
    }
    // The prefix and the separator are short texts; their fields may be narrow.
    for (QLineEdit* e : {prefix, separator})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 6);

    // Media
    auto* media = new QGroupBox("Media", this);
    auto* mediaLayout = new QVBoxLayout(media);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(source);
    sourceRow->addWidget(browseSource);
    auto* sourceColumn = new QVBoxLayout;
    sourceColumn->setSpacing(2);
    sourceColumn->addWidget(makeLabel("Source folder", source));
    sourceColumn->addLayout(sourceRow);
    mediaLayout->addLayout(sourceColumn);
    mediaLayout->addLayout(captioned(makeLabel("Extensions", extensions), extensions));

    // Playlists
    auto* playlists = new QGroupBox("Playlists", this);
    auto* playlistsLayout = new QVBoxLayout(playlists);
    auto* destinationRow = new QHBoxLayout;
    destinationRow->addLayout(captioned(makeLabel("Save to", saveTo), saveTo), 84);
    destinationRow->addLayout(captioned(makeLabel("Format", format), format), 100);
    playlistsLayout->addLayout(destinationRow);

    auto* customRow = new QHBoxLayout;
    customRow->addWidget(custom);
    customRow->addWidget(browseCustom);
    auto* customColumn = new QVBoxLayout;
    customColumn->setSpacing(2);
    customColumn->addWidget(makeLabel("Custom save folder", custom));
    customColumn->addLayout(customRow);
    auto* customIndent = new QHBoxLayout;
    // The custom folder belongs to "Save to" and stands indented below it.
    customIndent->addSpacing(24);
    customIndent->addLayout(customColumn);
    playlistsLayout->addLayout(customIndent);

    auto* nameRow = new QHBoxLayout;
    nameRow->addLayout(captioned(makeLabel("Name", name), name), 108);
    nameRow->addLayout(captioned(makeLabel("Prefix", prefix), prefix), 36);
    nameRow->addLayout(captioned(makeLabel("Separator", separator), separator), 36);
    playlistsLayout->addLayout(nameRow);

    auto* orderRow = new QHBoxLayout;
    orderRow->addLayout(captioned(makeLabel("File order (primary)", order1), order1, reverse1), 92);
    orderRow->addLayout(captioned(makeLabel("(secondary)", order2), order2, reverse2), 92);
    playlistsLayout->addLayout(orderRow);

    // Options
    auto* options = new QGroupBox("Options", this);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(subfolders);
    optionsLayout->addWidget(deletePrevious);

    auto* left = new QVBoxLayout;
    left->addWidget(media);
    left->addWidget(playlists);
    left->addWidget(options);

    auto* right = new QVBoxLayout;
    right->addWidget(create);
    right->addSpacing(12);
    right->addWidget(help);
    right->addWidget(about);
    right->addWidget(close);
    right->addStretch();

    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(right);

    // Tab order of the controls; "Create playlists" comes between the two option boxes.
    QWidget* const order[] = {source, browseSource,   extensions, saveTo,   format,
                              custom, browseCustom,   name,       prefix,   separator,
                              order1, reverse1,       order2,     reverse2, subfolders,
                              create, deletePrevious, help,       about,    close};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainDialog::loadSettings()
{
    const Settings s = loadSettingsFile(iniFilePath());
    auto check = [this](int id, bool on) {
        qobject_cast<QCheckBox*>(dialogItem(this, id))->setChecked(on);
    };
    auto list = [this](int id) { return qobject_cast<QComboBox*>(dialogItem(this, id)); };

    // The lists are filled and the settings put into the controls in the order in which the
    // settings are stored, so that each enabling rule sees its list already selected.
    putItemText(this, IDC_EDIT_SOURCE, fromNativePath(s.srcDir));

    ComboBox(list(IDC_COMBO_SAVE_TO))
        .add("Source folder")
        .add("Individual folders")
        .add("Custom folder");
    list(IDC_COMBO_SAVE_TO)->setCurrentIndex(s.destType);
    applySaveToRule();

    putItemText(this, IDC_EDIT_CUSTOM_FOLDER, fromNativePath(s.custDest));
    putItemText(this, IDC_EDIT_PREFIX, fromNativeText(s.prefix));
    putItemText(this, IDC_EDIT_EXTENSIONS, fromNativeText(s.exts));
    check(IDC_CHECK_SUBFOLDERS, s.recurse);
    check(IDC_CHECK_DELETE_PREVIOUS, s.delPrev);

    ComboBox(list(IDC_COMBO_FORMAT))
        .add("M3U (Latin1)")
        .add("M3U (ACP)")
        .add("M3U (ASCII)")
        .add("M3U8 (UTF-8)")
        .add("M3U8 (UTF-8 BOM)");
    list(IDC_COMBO_FORMAT)->setCurrentIndex(s.plFormat);

    ComboBox(list(IDC_COMBO_NAME))
        .add("Folder")
        .add("Parent - Folder")
        .add("Folder - Parent")
        .add("Grandparent - Parent - Folder")
        .add("Folder - Parent - Grandparent");
    list(IDC_COMBO_NAME)->setCurrentIndex(s.nameFormat);
    applyNameRule();

    putItemText(this, IDC_EDIT_SEPARATOR, fromNativeText(s.nameSep));

    const QStringList orders = {
        "None",       "File: name",  "File: size", "File: create date", "File: modify date",
        "Tag: title", "Tag: artist", "Tag: album", "Tag: comment",      "Tag: genre",
        "Tag: year",  "Tag: track"};
    ComboBox(list(IDC_COMBO_ORDER1)).addAll(orders);
    ComboBox(list(IDC_COMBO_ORDER2)).addAll(orders);
    list(IDC_COMBO_ORDER1)->setCurrentIndex(s.sort1);
    check(IDC_CHECK_REVERSE1, s.sortRev1);
    list(IDC_COMBO_ORDER2)->setCurrentIndex(s.sort2);
    check(IDC_CHECK_REVERSE2, s.sortRev2);
}

Settings MainDialog::currentSettings() const
{
    auto checked = [this](int id) {
        return qobject_cast<const QCheckBox*>(dialogItem(this, id))->isChecked();
    };
    Settings s;
    s.srcDir = toNativePath(itemText(this, IDC_EDIT_SOURCE));
    s.destType = comboSelection(this, IDC_COMBO_SAVE_TO);
    s.custDest = toNativePath(itemText(this, IDC_EDIT_CUSTOM_FOLDER));
    s.prefix = toNativeText(itemText(this, IDC_EDIT_PREFIX));
    s.exts = toNativeText(itemText(this, IDC_EDIT_EXTENSIONS));
    s.recurse = checked(IDC_CHECK_SUBFOLDERS);
    s.delPrev = checked(IDC_CHECK_DELETE_PREVIOUS);
    s.plFormat = comboSelection(this, IDC_COMBO_FORMAT);
    s.nameFormat = comboSelection(this, IDC_COMBO_NAME);
    s.nameSep = toNativeText(itemText(this, IDC_EDIT_SEPARATOR));
    s.sort1 = comboSelection(this, IDC_COMBO_ORDER1);
    s.sortRev1 = checked(IDC_CHECK_REVERSE1);
    s.sort2 = comboSelection(this, IDC_COMBO_ORDER2);
    s.sortRev2 = checked(IDC_CHECK_REVERSE2);
    return s;
}

void MainDialog::saveSettings()
{
    saveSettingsFile(iniFilePath(), currentSettings());
}

void MainDialog::applySaveToRule()
{
    enableIfSelected(this, IDC_COMBO_SAVE_TO, static_cast<int>(DestinationType::CustomFolder),
                     {{IDC_EDIT_CUSTOM_FOLDER, ControlRelation::Self},
                      {IDC_EDIT_CUSTOM_FOLDER, ControlRelation::Previous},
                      {IDC_BTN_BROWSE_CUSTOM, ControlRelation::Self}});
}

void MainDialog::applyNameRule()
{
    enableUnlessSelected(this, IDC_COMBO_NAME, static_cast<int>(NameFormat::Folder),
                         {{IDC_EDIT_SEPARATOR, ControlRelation::Self},
                          {IDC_EDIT_SEPARATOR, ControlRelation::Previous}});
}

void MainDialog::done(int result)
{
    if (!saved_) {
        saved_ = true;
        saveSettings();
    }
    QDialog::done(result);
}

void MainDialog::reject()
{
    done(IDCANCEL);
}

bool MainDialog::event(QEvent* event)
{
    if (event->type() == FolderDropEvent::eventType()) {
        const auto* drop = static_cast<FolderDropEvent*>(event);
        onFolderDropped(drop->controlId(), drop->urls());
        return true;
    }
    return QDialog::event(event);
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

void MainDialog::onFolderDropped(int id, const QList<QUrl>& urls)
{
    const std::vector<std::string> files = droppedFiles(urls);
    if (files.empty() || files.front().empty())
        return;
    // Only the first item counts, and only when it is a folder (links followed).
    boost::system::error_code ec;
    if (boost::filesystem::is_directory(files.front(), ec))
        putItemText(this, id, fromNativePath(files.front()));
}

bool MainDialog::onButtonClicked(int id)
{
    switch (id) {
    case IDOK:
    case IDCANCEL:
        return true;
    case IDC_BTN_BROWSE_SOURCE:
        browse(IDC_EDIT_SOURCE);
        return true;
    case IDC_BTN_BROWSE_CUSTOM:
        browse(IDC_EDIT_CUSTOM_FOLDER);
        return true;
    case IDC_BTN_CREATE:
        createPlaylists();
        return true;
    case IDC_BTN_HELP:
        openHelp();
        return true;
    case IDC_BTN_ABOUT:
        showAboutDialog(this);
        return true;
    case IDC_BTN_CLOSE:
        reject();
        return true;
    default:
        return false;
    }
}

void MainDialog::browse(int editId)
{
    const QString chosen = browseForFolder(itemText(this, editId), this);
    if (!chosen.isEmpty())
        putItemText(this, editId, chosen);
}

void MainDialog::createPlaylists()
{
    const JobSettings settings = readJobSettings(this);
    JobStats stats;
    std::vector<ConversionIssue> issues;
    std::string failure;
    JobStatus status;
    {
        WaitCursor wait;
        status = runJob(settings, stats, issues, &failure);
    }
    if (status != JobStatus::Ok) {
        const StatusMessage message = statusMessage(status, failure);
        showError(this, message.text);
        if (QWidget* control = dialogItem(this, message.focusId))
            control->setFocus();
        return;
    }
    reportRunResult(this, stats, issues);
}

void MainDialog::openHelp()
{
    const std::string help = findHelpFile();
    if (help.empty()) {
        showError(this, "Could not find help file.");
        return;
    }
    if (!openUrl(QUrl::fromLocalFile(fromNativePath(help))))
        showError(this, "Could not open help file.");
}

} // namespace zelvoni
