/*
 * Shows the outcome of a dry run as a summary, a table of actions, the first lines of the selected
 * playlist and a list of problems. The constructor does nearly all the work: it counts the raw
 * actions, hands a copy of them to PlaylistActionModel, which merges deletions with writes through
 * withReplacements, and connects the table's current row to showEntries. Row numbers therefore
 * refer to the merged list in the model, not to the outcome's own list. The size of the dialog
 * outlives it in a static that done() updates and the next constructor reads.
 */
#include "ui/previewdialog.h"
#include "ui_previewdialog.h"

#include "ui/dialogutils.h"
#include "ui/runreport.h"

#include <QHeaderView>

#include <algorithm>
#include <unordered_set>

namespace zelvoni {

// Works in two passes, because a deletion can only be dropped once it is known that a later write
// takes its path. For example, Delete a, Delete b, Write c, Write a becomes Delete b, Write c,
// Replace a. Kept playlists enter neither set and so pass through unchanged.
std::vector<PlaylistAction> withReplacements(std::vector<PlaylistAction> actions)
{
    std::unordered_set<std::string> deleted;
    std::unordered_set<std::string> written;
    for (const PlaylistAction& a : actions)
        if (a.kind != PlaylistAction::Kind::Keep)
            (a.kind == PlaylistAction::Kind::Delete ? deleted : written).insert(a.path);
    std::vector<PlaylistAction> rows;
    rows.reserve(actions.size());
    for (PlaylistAction& a : actions) {
        if (a.kind == PlaylistAction::Kind::Delete && written.count(a.path))
            continue; // shown where the new playlist is written
        if (a.kind == PlaylistAction::Kind::Write && deleted.count(a.path))
            a.kind = PlaylistAction::Kind::Replace;
        // Moving the action out is harmless to later lookups, since the sets hold their own copies
        // of the paths.
        rows.push_back(std::move(a));
    }
    return rows;
}

PlaylistActionModel::PlaylistActionModel(std::vector<PlaylistAction> actions, QObject* parent)
    : QAbstractTableModel(parent), actions_(withReplacements(std::move(actions)))
{
}

QString PlaylistActionModel::actionText(PlaylistAction::Kind kind)
{
    switch (kind) {
    case PlaylistAction::Kind::Delete:
        return tr("Delete");
    case PlaylistAction::Kind::Write:
        return tr("Write");
    case PlaylistAction::Kind::Replace:
        return tr("Replace");
    case PlaylistAction::Kind::Keep:
        return tr("Keep");
    }
    return {};
}

int PlaylistActionModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(actions_.size());
}

int PlaylistActionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlaylistActionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PlaylistAction& action = actions_[static_cast<std::size_t>(index.row())];
    // True for Keep as well, so that an unchanged playlist shows its folder and entries; only
    // Delete rows leave those two cells empty.
    const bool writes = action.kind != PlaylistAction::Kind::Delete;
    // Has to come before the test for the display role, which turns away every other role.
    if (role == Qt::TextAlignmentRole && index.column() == EntriesColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ActionColumn:
        return actionText(action.kind);
    case PlaylistColumn:
        return fromNativePath(action.path);
    case FolderColumn:
        if (!writes)
            return {};
        return action.folder.empty() ? tr("(music folder)") : fromNativePath(action.folder);
    default:
        // The cast selects QVariant's qlonglong constructor whatever integer type the count has.
        return writes ? QVariant(static_cast<qlonglong>(action.entries)) : QVariant();
    }
}

QVariant PlaylistActionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ActionColumn:
        return tr("Action");
    case PlaylistColumn:
        return tr("Playlist");
    case FolderColumn:
        return tr("Folder");
    default:
        return tr("Entries");
    }
}

PreviewDialog::PreviewDialog(const RunOutcome& run, QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::PreviewDialog>())
{
    ui_->setupUi(this);

    // Counts the actions before they are merged, so a replaced playlist counts both as one to
    // write and as one to delete. Delete a, Delete b, Write c, Write a gives 2 and 2, although the
    // table shows three rows.
    const auto count = [&run](PlaylistAction::Kind kind) {
        return std::count_if(run.actions.begin(), run.actions.end(),
                             [kind](const PlaylistAction& a) { return a.kind == kind; });
    };
    QStringList lines = {
        RunReport::tr("Files found: %1").arg(run.stats.filesFound),
        tr("Playlists to write: %1").arg(count(PlaylistAction::Kind::Write)),
        tr("Old playlists to delete: %1").arg(count(PlaylistAction::Kind::Delete))};
    if (const auto kept = count(PlaylistAction::Kind::Keep); kept > 0)
        lines << RunReport::tr("Playlists unchanged: %1").arg(kept);
    if (!run.playlistsNotWritten.empty())
        lines << RunReport::tr("Playlists not written: %1").arg(run.playlistsNotWritten.size());
    if (!run.foldersNotRead.empty())
        lines << RunReport::tr("Folders not read: %1").arg(run.foldersNotRead.size());
    if (!run.foldersExcluded.empty())
        lines << tr("Folders left out: %1").arg(run.foldersExcluded.size());
    if (run.status == JobStatus::Stopped)
        lines << RunReport::tr("Run stopped before the end");
    ui_->summaryLabel->setText(lines.join('\n'));

    QTableView* table = ui_->actionsView;
    // The table owns the model and deletes it. The model has its own copy of the actions, so `run`
    // need not outlive this constructor.
    auto* model = new PlaylistActionModel(run.actions, table);
    // Must precede the code below: the header has no sections to size, and the table no selection
    // model to connect, until a model is set.
    table->setModel(model);
    // Fixed row heights and column widths: nothing has to measure every row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    const QFontMetrics metrics = table->fontMetrics();
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    // Measures the heading and every action text in the current translation, so that the widest
    // one fits; three digit widths are added as padding.
    int actionWidth = metrics.horizontalAdvance(PlaylistActionModel::tr("Action"));
    for (const auto kind : {PlaylistAction::Kind::Delete, PlaylistAction::Kind::Write,
                            PlaylistAction::Kind::Replace, PlaylistAction::Kind::Keep})
        actionWidth =
            std::max(actionWidth, metrics.horizontalAdvance(PlaylistActionModel::actionText(kind)));
    QHeaderView* header = table->horizontalHeader();
    header->resizeSection(PlaylistActionModel::ActionColumn, actionWidth + digit * 3);
    header->resizeSection(PlaylistActionModel::FolderColumn, digit * 28);
    header->resizeSection(PlaylistActionModel::EntriesColumn, digit * 9);
    header->setSectionResizeMode(PlaylistActionModel::PlaylistColumn, QHeaderView::Stretch);

    // The first entries of the selected playlist: what the settings make of its lines.
    // Five entries with their #EXTINF lines, and the frame: the table keeps the room it had.
    const int frame = 2 * ui_->entriesView->frameWidth() +
                      2 * static_cast<int>(ui_->entriesView->document()->documentMargin()) + 4;
    ui_->entriesView->setFixedHeight(ui_->entriesView->fontMetrics().lineSpacing() * 10 + frame);
    // Connected before the first row is selected, or that selection would not fill the entries
    // view.
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showEntries(current.isValid() ? current.row() : -1); });
    // The first playlist written is selected, so that its entries show at once.
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->action(row).kind != PlaylistAction::Kind::Delete) {
            // An unchanged playlist qualifies too. When all rows are deletions, nothing is
            // selected and the entries view stays empty.
            table->selectRow(row);
            break;
        }

    QString details = RunReport::details(run);
    if (!run.foldersExcluded.empty()) {
        QStringList excluded{tr("Folders left out:")};
        // The two values go in through a single arg() call, which replaces both markers at once,
        // so a folder named "100%2" keeps its name instead of having the rule put into it.
        for (const ExcludedFolder& folder : run.foldersExcluded)
            excluded << (folder.cause == Exclusion::Pattern
                             ? tr("%1: its name matches “%2”")
                             : tr("%1: it holds %2"))
                            .arg(fromNativePath(folder.path), fromNativeText(folder.rule));
        // The blank line is needed only when run problems come before the excluded folders.
        details += (details.isEmpty() ? "" : "\n\n") + excluded.join('\n');
    }
    ui_->detailsView->setPlainText(details);
    // The list of actions is what the preview is for: the details take no more than eight lines.
    ui_->detailsView->setMaximumHeight(ui_->detailsView->fontMetrics().lineSpacing() * 8 + frame);
    ui_->detailsLabel->setVisible(!details.isEmpty());
    ui_->detailsView->setVisible(!details.isEmpty());
    connect(ui_->createButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // The size the user left the last Preview at, else room for 24 rows; either within the
    // screen, which may be smaller now than when that size was left.
    const QSize standard(digit * 100, table->verticalHeader()->defaultSectionSize() * 24 +
                                          ui_->entriesView->height());
    // A default QSize is -1 by -1 and thus invalid, which here means that no Preview has been
    // closed yet in this program run.
    resize(boundedByScreen(lastSize().isValid() ? lastSize() : standard, this));
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::showEntries(int row)
{
    // The cast holds because the constructor gives the view this type of model and nothing here
    // replaces it.
    const auto* model = static_cast<const PlaylistActionModel*>(ui_->actionsView->model());
    // A row of -1 is what the connection passes when no row is current.
    if (row < 0 || row >= model->rowCount()) {
        ui_->entriesView->clear();
        return;
    }
    QString lines = fromNativeText(model->action(row).beginning);
    // Leaves plain line feeds and drops the last one, so that no empty line ends the view:
    // "a\r\nb\r\n" is shown as "a\nb".
    lines.remove('\r');
    if (lines.endsWith('\n'))
        lines.chop(1);
    ui_->entriesView->setPlainText(lines);
}

void PreviewDialog::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so the size is kept whichever way the
    // dialog closes.
    lastSize() = size();
    QDialog::done(result);
}

QSize& PreviewDialog::lastSize()
{
    // One object shared by all previews, returned by reference so that the same function serves to
    // read and to store the size.
    static QSize size;
    return size;
}

bool showPreviewDialog(QWidget* owner, const RunOutcome& run)
{
    PreviewDialog dialog(run, owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace zelvoni
