// The program's main window: every parameter of a run, the persisted settings, and the buttons
// that run or preview the job, open help and About, and close.
#pragma once

#include "engine/jobsettings.h"
#include "settings/settingstable.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelvoni {

struct RunOutcome;

class MainDialog : public QDialog {
    Q_OBJECT

  public:
    // Builds the controls and loads the settings file into them. Throws std::runtime_error when
    // a list cannot be filled.
    explicit MainDialog(QWidget* parent = nullptr);

    // The fourteen settings as the controls show them, and the other way round: the one place
    // where controls and settings meet.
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
    void buildControls();
    void applyEnablingRules();
    void browse(QLineEdit* field);
    void browseSource();
    void browseCustom();
    void showAbout();
    void createPlaylists();
    void preview();
    // Shows the message of a refused run and focuses the field to fix; false when the run was
    // not refused.
    bool reportRefusal(const RunOutcome& run);
    void openHelp();

    QLineEdit* sourceEdit_;
    QPushButton* browseSourceButton_;
    QLineEdit* extensionsEdit_;
    QComboBox* saveToCombo_;
    QComboBox* formatCombo_;
    QLabel* customFolderLabel_;
    QLineEdit* customFolderEdit_;
    QPushButton* browseCustomButton_;
    QComboBox* nameCombo_;
    QLineEdit* prefixEdit_;
    QLabel* separatorLabel_;
    QLineEdit* separatorEdit_;
    QComboBox* order1Combo_;
    QCheckBox* reverse1Check_;
    QComboBox* order2Combo_;
    QCheckBox* reverse2Check_;
    QCheckBox* subfoldersCheck_;
    QCheckBox* deletePreviousCheck_;
    QPushButton* createButton_;
    QPushButton* previewButton_;
    QPushButton* helpButton_;
    QPushButton* aboutButton_;
    QPushButton* closeButton_;
    bool saved_ = false;
    QString settingsRefusal_; // what to tell about a refused settings file; "" once told
};

} // namespace zelvoni
