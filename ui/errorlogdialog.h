// Saving a run's conversion issues to an error log chosen by the user.
#pragma once

#include "engine/jobsettings.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace zelvoni {

// Asks for a file name with a save dialog owned by `owner` and writes the issues as an error
// log there. Cancelling writes nothing; a log that cannot be written is reported in an error box.
void saveErrorLog(QWidget* owner, const std::vector<ConversionIssue>& issues);

// Asks the user where to save the log, starting at `initialPath` (empty on the first save of the
// program run); returns the chosen path, or an empty text when the user cancels.
using SaveFileChooser = std::function<QString(QWidget* owner, const QString& initialPath)>;

// Replaces the save dialog (tests answer it here); an empty chooser restores the real one.
void setSaveFileChooser(SaveFileChooser chooser);

} // namespace zelvoni
