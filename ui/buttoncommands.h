// What the main dialog's buttons do beyond opening other dialogs: reading the fields into a
// run's parameters, turning a run's result into the messages the user sees, and finding the
// help page.
#pragma once

#include "engine/jobsettings.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace zelvoni {

// The run parameters as the main dialog's controls show them. Texts are taken exactly as they
// stand; disabled fields are read like any other.
JobSettings readJobSettings(const QWidget* dialog);

// The error message for a run that did not succeed, and the control that gets the keyboard
// focus once the message has been read (0: none).
struct StatusMessage {
    QString text;
    int focusId = 0;
};

StatusMessage statusMessage(JobStatus status, const std::string& failure = {});

// Saves the conversion issues of a run to an error log the user chooses.
using ErrorLogSaver =
    std::function<void(QWidget* owner, const std::vector<ConversionIssue>& issues)>;

// Shows the summary of a successful run. When some entries did not convert exactly, the box
// says so and offers the error log: OK calls `saveLog`, Cancel does nothing.
void reportRunResult(QWidget* owner, const JobStats& stats,
                     const std::vector<ConversionIssue>& issues, const ErrorLogSaver& saveLog);
void reportRunResult(QWidget* owner, const JobStats& stats,
                     const std::vector<ConversionIssue>& issues);

// The help page of the executable at `executablePath`: "readme.htm" beside it, or, for an
// installed program, share/zelvoni/readme.htm beside its bin folder. "" when neither exists.
std::string findHelpFile(const std::string& executablePath);

// findHelpFile for the running executable.
std::string findHelpFile();

} // namespace zelvoni
