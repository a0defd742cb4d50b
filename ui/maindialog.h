// The program's main window: every parameter of a run, the persisted settings, and the buttons
// that run or preview the job, open help and About, and close.
#pragma once

#include "engine/jobsettings.h"
#include "settings/settingstable.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace zelvoni {

namespace Ui {
class MainDialog;
}

struct RunOutcome;

class MainDialog : public QDialog {
    Q_OBJECT

  public:
    // Builds the controls and loads the settings file into them. Throws std::runtime_error when
    // a list cannot be filled.
    explicit MainDialog(QWidget* parent = nullptr);
    ~MainDialog() override;

    // The settings as the controls show them (those of More options as last chosen there), and
    // the other way round: the one place where controls and settings meet.
    Settings settings() const;
    void setSettings(const Settings& settings);

    // Puts a folder into the source folder field (the folder given on the command line).
    void setSourceFolder(const QString& folder);

    // The field that fixes what a refused run complains about, or nullptr.
    QWidget* fieldToFix(JobStatus status) const;

    // Every way of closing ends here: the settings are saved once and the dialog ends.
    void done(int result) override;

    // Closing by the close box, the window manager or "Close" ends the dialog with the result
    // 2. Escape does not come here: it does nothing.
    void reject() override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tells the user, once, that the settings file was refused.
    void showEvent(QShowEvent* event) override;

  private:
    // Gives each list its items, each carrying its value.
    void fillLists();
    // Fills the lists, puts the folder icon on the browse buttons, lets the two folder fields
    // take drops and connects every command: what the layout file cannot say.
    void completeControls();
    // Runs `command` when `button` is clicked; an exception it raises is reported and the
    // dialog with the user's settings stays usable.
    void connectCommand(QPushButton* button, void (MainDialog::*command)());
    void applyEnablingRules();
    // Lets the user choose the folder of `field` in a folder browser titled `title`.
    void browse(QLineEdit* field, const QString& title);
    void browseSource();
    void browseCustom();
    void showAbout();
    void showMoreOptions();
    // Says what keeps the settings from a run, if anything, and returns false then.
    bool checkMoreOptions();
    void createPlaylists();
    void preview();
    // Runs the job with `job` and reports how it went.
    void run(const JobSettings& job);
    // Shows the message of a refused run and focuses the field to fix; false when the run was
    // not refused.
    bool reportRefusal(const RunOutcome& run);
    void openHelp();

    std::unique_ptr<Ui::MainDialog> ui_; // the controls, laid out in maindialog.ui
    Settings more_; // the settings of More options (its five fields)
    bool saved_ = false;
    QString settingsRefusal_; // what to tell about a refused settings file; "" once told
};

} // namespace zelvoni
