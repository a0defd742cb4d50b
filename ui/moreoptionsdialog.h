// The settings that take playlists to other players and devices, in a dialog of their own so
// that the main window keeps the controls every run needs: "#EXTINF:" lines, the form of the
// entries' paths, the folders left out and the natural order of names.
#pragma once

#include "settings/settingstable.h"

#include <QDialog>

#include <memory>

namespace zelvoni {

namespace Ui {
class MoreOptionsDialog;
}

class MoreOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    // Shows the five settings of `settings` (extInf, entryPaths, pathRoot, excludes,
    // naturalOrder); the others are not touched.
    MoreOptionsDialog(const Settings& settings, QWidget* owner);
    ~MoreOptionsDialog() override;

    // Puts the five settings as shown into `settings`.
    void apply(Settings& settings) const;

    // OK: refused, with a message and the field to fix focused, while entries under another
    // root name no root or a pattern holds "/", which no folder name does.
    void accept() override;

  private:
    void applyEnablingRule();

    std::unique_ptr<Ui::MoreOptionsDialog> ui_; // laid out in moreoptionsdialog.ui
};

// The text of the settings that the dialog shows for a run that cannot start as they are (entries
// under another root that name none), or "" when they can.
QString moreOptionsProblem(const Settings& settings);

// Shows the dialog modally over `owner` with `settings`; OK puts the values shown into it and
// returns true.
bool editMoreOptions(QWidget* owner, Settings& settings);

} // namespace zelvoni
