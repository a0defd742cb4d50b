#include "ui/previewdialog.h"

#include "ui/dialogutils.h"
#include "ui/runreport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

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

PreviewDialog::PreviewDialog(const RunOutcome& run, QWidget* owner) : QDialog(owner)
{
    setObjectName("previewDialog");
    setWindowTitle(tr("Preview"));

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
    auto* summary = new QLabel(lines.join('\n'), this);
    summary->setObjectName("summaryLabel");

    auto* table = new QTableView(this);
    table->setObjectName("actionsView");
    table->setModel(new PlaylistActionModel(run.actions, table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing has to measure every row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    const int digit = table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    table->horizontalHeader()->resizeSection(0, digit * 10);
    table->horizontalHeader()->resizeSection(2, digit * 9);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(table, 1);
    const QString details = RunReport::details(run);
    if (!details.isEmpty()) {
        auto* detailsView = new QPlainTextEdit(details, this);
        detailsView->setObjectName("detailsView");
        detailsView->setReadOnly(true);
        auto* detailsLabel = new QLabel(tr("De&tails"), this);
        detailsLabel->setBuddy(detailsView);
        layout->addWidget(detailsLabel);
        layout->addWidget(detailsView);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(digit * 100, table->verticalHeader()->defaultSectionSize() * 24);
}

void showPreviewDialog(QWidget* owner, const RunOutcome& run)
{
    PreviewDialog dialog(run, owner);
    dialog.exec();
}

} // namespace zelvoni
