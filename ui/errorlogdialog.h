// Saving a run's conversion issues to an error log chosen by the user.
#pragma once

#include "engine/jobsettings.h"

#include <vector>

class QWidget;

namespace zelvoni {

// Asks for a file name with a save dialog owned by `owner` and writes the issues as an error
// log there. Cancelling writes nothing; a log that cannot be written is reported in an error box.
void saveErrorLog(QWidget* owner, const std::vector<ConversionIssue>& issues);

}  // namespace zelvoni
