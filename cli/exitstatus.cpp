#include "cli/exitstatus.h"

namespace zelvoni {

int exitStatusFor(const RunOutcome& o)
{
    switch (o.status) {
    case JobStatus::Ok:
    case JobStatus::Stopped:
        break;
    case JobStatus::Busy:
        return kExitBusy;
    default:
        return static_cast<int>(o.status);
    }
    if (o.stats.playlistsFailed > 0 || o.errorLogFailed)
        return kExitCannotWrite;
    if (o.stats.foldersUnread > 0)
        return kExitFoldersUnread;
    if (o.outputFailed)
        return kExitOutputFailed;
    return 0;
}

} // namespace zelvoni
