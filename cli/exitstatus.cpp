#include "cli/exitstatus.h"

namespace zelvoni {

int exitStatusFor(const RunOutcome& o)
{
    switch (o.status) {
    case JobStatus::Ok:
        break;
    case JobStatus::Stopped:
        // Only a signal stops a run of this program, and the process then ends by it; a run
        // that stopped for any other reason did not do what was asked.
        return kExitInternal;
    case JobStatus::Busy:
        return kExitBusy;
    default:
        return static_cast<int>(o.status);
    }
    if (o.stats.playlistsFailed > 0 || o.stats.playlistsNotDeleted > 0 || o.errorLogFailed)
        return kExitCannotWrite;
    if (o.stats.foldersUnread > 0)
        return kExitFoldersUnread;
    if (o.outputFailed)
        return kExitOutputFailed;
    return 0;
}

} // namespace zelvoni
