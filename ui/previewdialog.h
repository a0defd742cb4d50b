// What a run would do, listed before anything is done: each playlist it would delete or write,
// with the counts of the dry run.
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

// The actions of a run as a table: action, playlist path, entries. A model over the outcome's
// list, so a library of a hundred thousand folders lists at once.
class PlaylistActionModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PlaylistActionModel(std::vector<PlaylistAction> actions, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<PlaylistAction> actions_;
};

class PreviewDialog : public QDialog {
    Q_OBJECT

  public:
    PreviewDialog(const RunOutcome& run, QWidget* owner);
    ~PreviewDialog() override;

  private:
    std::unique_ptr<Ui::PreviewDialog> ui_; // laid out in previewdialog.ui
};

// Shows the preview of a dry run modally over `owner`.
void showPreviewDialog(QWidget* owner, const RunOutcome& run);

} // namespace zelvoni
