// The generation run: one synchronous call that scans the music folder and writes the playlists.
#pragma once

#include "engine/jobsettings.h"
#include "engine/runobserver.h"

#include <string>
#include <vector>

namespace zelvoni {

// Runs one generation job with the given settings. Fills `stats` (reset first) and appends to
// `issues` the entries that did not convert exactly. When the run ends with
// JobStatus::FileSystemError and `failure` is given, it receives a message that names the path
// and the system's reason.
JobStatus runJob(const JobSettings& settings, JobStats& stats, std::vector<ConversionIssue>& issues,
                 std::string* failure = nullptr);

// The same run, watched and steered through `control` (see RunControl). The run holds an
// exclusive lock on the music folder, and on the custom folder when it writes there, and a
// shared lock on every folder above them, for its whole length; a folder another run holds
// (the same folder, or one above or below) gives JobStatus::Busy. The first run of the process
// sets SIGXFSZ to be ignored when it has its default action, so that a file-size limit fails a
// write instead of killing the process.
JobStatus runJob(const JobSettings& settings, JobStats& stats, std::vector<ConversionIssue>& issues,
                 const RunControl& control, std::string* failure = nullptr);

// The message the user sees for a status other than Ok: "Name prefix contains illegal
// characters", "Invalid Music directory", "No matching files found", "Could not create playlist
// folder", for FileSystemError the failure message given, for Busy "Another run is using this
// folder", and "Unknown error" otherwise.
std::string statusText(JobStatus status, const std::string& failure = {});

// The summary of a successful or stopped run: "Files found: N\nPlaylists created: N\nOld
// playlists deleted: N", followed by "\nPlaylists unchanged: N", "\nOld playlists not deleted:
// N", "\nPlaylists not written: N" and "\nFolders not read: N" when N > 0, and by "\nRun stopped
// before the end" when `stopped`.
std::string summaryText(const JobStats& stats, bool stopped = false);

}  // namespace zelvoni
