// The program's main window: every parameter of a run, the persisted settings, and the buttons
// that run the job, open help and About, and close.
#pragma once

#include "settings/settingstable.h"

#include <QDialog>
#include <QList>
#include <QUrl>

#include <initializer_list>

namespace zelvoni {

// Which window an enabling rule switches besides a control: the control itself, or the label
// just before it that captions it.
enum class ControlRelation { Self = 0, Previous = 1 };

struct ControlEntry {
    int id;
    ControlRelation relation;
};

// Enable the entries when the list's selection equals `index` / differs from it.
void enableIfSelected(QWidget* dialog, int listId, int index,
                      std::initializer_list<ControlEntry> entries);
void enableUnlessSelected(QWidget* dialog, int listId, int index,
                          std::initializer_list<ControlEntry> entries);

class MainDialog : public QDialog {
    Q_OBJECT

  public:
    // Builds the controls and loads the settings file into them. Throws std::runtime_error when
    // a list cannot be filled.
    explicit MainDialog(QWidget* parent = nullptr);

    // Carries out the command of a button (or of the dialog's own Enter and Escape, which do
    // nothing). False for an id that is not a command.
    bool onButtonClicked(int id);

    // The fourteen settings as the controls show them.
    Settings currentSettings() const;

    // Every way of closing ends here: the settings are saved once and the dialog ends.
    void done(int result) override;

    // Closing by the close box or the window manager ends the dialog with the result 2. Escape
    // does not come here: it does nothing.
    void reject() override;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildControls();
    void loadSettings();
    void saveSettings();
    void applySaveToRule();
    void applyNameRule();
    void onFolderDropped(int id, const QList<QUrl>& urls);
    void browse(int editId);
    void createPlaylists();
    void openHelp();

    bool saved_ = false;
};

} // namespace zelvoni
