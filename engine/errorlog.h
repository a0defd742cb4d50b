// The error log: the entries that did not convert exactly, in a UTF-8 text file.
#pragma once

#include "engine/jobsettings.h"

#include <ostream>
#include <string>
#include <vector>

namespace zelvoni {

// Writes the whole log to `out`: the UTF-8 byte order mark, the lines "Zelvoni error log", an
// empty line and "The following items could not be properly converted to the requested playlist
// encoding:", then one line per issue, four spaces before it (a CR or LF in it shown as U+240D
// or U+240A); every line ends in CR LF.
void writeErrorLog(std::ostream& out, const std::vector<ConversionIssue>& issues);

// Writes the log to the file at `path`, replacing what was there: a regular file is replaced
// whole or not at all, a link keeps leading to the file it names, which gets the log, and a
// device or FIFO has the log written into it. A folder is refused. On failure returns false and,
// when `error` is given, puts the system's reason there.
bool saveErrorLogFile(const std::string& path, const std::vector<ConversionIssue>& issues,
                      std::string* error = nullptr);

}  // namespace zelvoni
