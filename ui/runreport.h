// What the user is told after a run: the message of a refused run, the summary of a finished or
// stopped one with the details of what could not be done, and the offer of an error log.
#pragma once

#include "ui/dialogutils.h"
#include "ui/runtask.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace zelvoni {

// Saves the conversion issues of a run to an error log the user chooses.
using ErrorLogSaver =
    std::function<void(QWidget* owner, const std::vector<ConversionIssue>& issues)>;

class RunReport {
    Q_DECLARE_TR_FUNCTIONS(RunReport)

  public:
    // The message for a run that was refused (any status but Ok and Stopped).
    static QString statusMessage(JobStatus status, const std::string& failure = {});

    // "Files found: N", "Playlists created: N", "Old playlists deleted: N", then "Playlists
    // unchanged: N", "Old playlists not deleted: N", "Playlists not written: N" and "Folders not
    // read: N" when N > 0, and "Run stopped before the end" for a stopped run, one a line.
    static QString summary(const JobStats& stats, bool stopped);

    // Each earlier playlist not deleted, each playlist not written and each folder not read,
    // with its reason; "" when none.
    static QString details(const RunOutcome& run);

    // The summary box of a finished or stopped run, captioned "Operation completed" or "Run
    // stopped", with the details. When some entries did not convert exactly, it says so and
    // offers the error log with OK and Cancel.
    static Message message(const RunOutcome& run);

    // Shows the summary box; OK in a box that offers the error log calls `saveLog`, Cancel does
    // nothing.
    static void show(QWidget* owner, const RunOutcome& run, const ErrorLogSaver& saveLog);
    static void show(QWidget* owner, const RunOutcome& run);
};

// The help page of the executable at `executablePath`: "readme.htm" beside it, or, for an
// installed program, share/zelvoni/readme.htm beside its bin folder. "" when neither exists.
std::string findHelpFile(const std::string& executablePath);

// findHelpFile for the running executable.
std::string findHelpFile();

} // namespace zelvoni
