// What a run would do, listed before anything is done: each playlist it would delete or write,
// with the counts of the dry run, the first entries of the one selected, and the folders left
// out.
#pragma once

#include "ui/runtask.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>
#include <vector>

namespace zelvoni {

namespace Ui {
class PreviewDialog;
}

// The actions of a run as a list shows them: where an earlier playlist is deleted and a new one
// takes its path, the two become one Replace at the place of the write; every other action
// keeps its place.
std::vector<PlaylistAction> withReplacements(std::vector<PlaylistAction> actions);

// The actions of a run as a table: action, playlist path, the folder it lists, entries. A
// model over the outcome's list (withReplacements), so a library of a hundred thousand folders
// lists at once.
class PlaylistActionModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ActionColumn, PlaylistColumn, FolderColumn, EntriesColumn, ColumnCount };

    explicit PlaylistActionModel(std::vector<PlaylistAction> actions, QObject* parent = nullptr);

    // The action a row shows.
    const PlaylistAction& action(int row) const { return actions_[static_cast<std::size_t>(row)]; }

    // The text of each kind of action, as the first column shows it.
    static QString actionText(PlaylistAction::Kind kind);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<PlaylistAction> actions_;
};

// Lists what a dry run would do. "Create playlists" accepts the dialog, so that its owner runs
// the same settings for real; Close and Escape reject it.
class PreviewDialog : public QDialog {
    Q_OBJECT

  public:
    PreviewDialog(const RunOutcome& run, QWidget* owner);
    ~PreviewDialog() override;

    // Keeps the size the user gave the dialog for the next Preview of this program run.
    void done(int result) override;

  private:
    static QSize& lastSize();
    // Shows the first entries of the playlist in `row`, if it is one that is written.
    void showEntries(int row);

    std::unique_ptr<Ui::PreviewDialog> ui_; // laid out in previewdialog.ui
};

// Shows the preview of a dry run modally over `owner`; true when the user chose to create the
// playlists.
bool showPreviewDialog(QWidget* owner, const RunOutcome& run);

} // namespace zelvoni
