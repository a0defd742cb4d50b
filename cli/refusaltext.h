// The message zelvoni-cli prints when the job refuses a run.
#pragma once

#include "engine/jobsettings.h"

#include <string>

namespace zelvoni {

// The dialog's message for `status` (not Ok), with the path it concerns and, where the file
// system can tell it, the reason: "Could not create playlist folder '/x/y': Not a directory".
// `failure` is what the job said about the refusal, if anything; it is used where it names more.
std::string refusalText(JobStatus status, const JobSettings& settings,
                        const std::string& failure);

// Why the folder `folder` could not be made or used, as far as looking at it tells: "Not a
// directory" for a file in its place, the reason its parent cannot take it, or "" when nothing
// visible is wrong.
std::string folderCreationProblem(const std::string& folder);

} // namespace zelvoni
