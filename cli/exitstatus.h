// The exit statuses of zelvoni-cli and how a run's outcome maps onto them.
#pragma once

#include "engine/jobsettings.h"

namespace zelvoni {

// A bad command line (an unknown option, a missing or bad value, a conflict, a settings file
// that cannot be read).
constexpr int kExitUsage = 64;
// Some folders below the music folder could not be read; every playlist was written.
constexpr int kExitFoldersUnread = 66;
// The run stopped on an error that the job does not report as a status.
constexpr int kExitInternal = 70;
// The run went through but some of its files (playlists, the requested error log) could not be
// written, or some earlier playlists could not be deleted.
constexpr int kExitCannotWrite = 73;
// The run went through but its summary could not be written to standard output.
constexpr int kExitOutputFailed = 74;
// Another run is using the music folder or the custom folder.
constexpr int kExitBusy = 75;

// What a run came to, as far as the exit status is concerned.
struct RunOutcome {
    JobStatus status = JobStatus::Ok;
    JobStats stats;
    bool errorLogFailed = false; // the requested error log could not be written
    bool outputFailed = false;   // standard output could not be written
};

// The exit status for `outcome`. A refusal keeps its status number (Busy has 75); of a run that
// went through, missing files or earlier playlists that could not be deleted (73) count before
// unread folders (66), and those before lost output
// (74): the status says first what happened to the music folder, and every one of them has its
// message on standard error. A stopped run ends by its signal instead (see SignalStop); should
// it get here, it is an internal error.
int exitStatusFor(const RunOutcome& outcome);

} // namespace zelvoni
