#include "ui/previewdialog.h"
#include "ui_previewdialog.h"

#include "ui/dialogutils.h"
#include "ui/runreport.h"

#include <QHeaderView>

#include <algorithm>

namespace zelvoni {

PlaylistActionModel::PlaylistActionModel(std::vector<PlaylistAction> actions, QObject* parent)
    : QAbstractTableModel(parent), actions_(std::move(actions))
{
}

int PlaylistActionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(actions_.size());
}

int PlaylistActionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant PlaylistActionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PlaylistAction& action = actions_[static_cast<std::size_t>(index.row())];
    const bool write = action.kind == PlaylistAction::Kind::Write;
    if (role == Qt::TextAlignmentRole && index.column() == 2)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return write ? tr("Write") : tr("Delete");
    case 1:
        return fromNativePath(action.path);
    default:
        return write ? QVariant(static_cast<qlonglong>(action.entries)) : QVariant();
    }
}

QVariant PlaylistActionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Action");
    case 1:
        return tr("Playlist");
    default:
        return tr("Entries");
    }
}

PreviewDialog::PreviewDialog(const RunOutcome& run, QWidget* owner)
    : QDialog(owner), ui_(std::make_unique<Ui::PreviewDialog>())
{
    ui_->setupUi(this);

    const auto count = [&run](PlaylistAction::Kind kind) {
        return std::count_if(run.actions.begin(), run.actions.end(),
                             [kind](const PlaylistAction& a) { return a.kind == kind; });
    };
    QStringList lines = {
        RunReport::tr("Files found: %1").arg(run.stats.filesFound),
        tr("Playlists to write: %1").arg(count(PlaylistAction::Kind::Write)),
        tr("Old playlists to delete: %1").arg(count(PlaylistAction::Kind::Delete))};
    if (!run.playlistsNotWritten.empty())
        lines << RunReport::tr("Playlists not written: %1").arg(run.playlistsNotWritten.size());
    if (!run.foldersNotRead.empty())
        lines << RunReport::tr("Folders not read: %1").arg(run.foldersNotRead.size());
    if (run.status == JobStatus::Stopped)
        lines << RunReport::tr("Run stopped before the end");
    ui_->summaryLabel->setText(lines.join('\n'));

    QTableView* table = ui_->actionsView;
    table->setModel(new PlaylistActionModel(run.actions, table));
    // Fixed row heights and column widths: nothing has to measure every row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    const int digit = table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    table->horizontalHeader()->resizeSection(0, digit * 10);
    table->horizontalHeader()->resizeSection(2, digit * 9);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    const QString details = RunReport::details(run);
    ui_->detailsView->setPlainText(details);
    ui_->detailsLabel->setVisible(!details.isEmpty());
    ui_->detailsView->setVisible(!details.isEmpty());
    connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(digit * 100, table->verticalHeader()->defaultSectionSize() * 24);
}

PreviewDialog::~PreviewDialog() = default;

void showPreviewDialog(QWidget* owner, const RunOutcome& run)
{
    PreviewDialog dialog(run, owner);
    dialog.exec();
}

} // namespace zelvoni
