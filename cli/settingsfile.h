// The saved settings zelvoni-cli starts from.
#pragma once

#include "settings/settingstable.h"

#include <string>

namespace zelvoni {

// The settings saved in the file at `path`. A file the settings reader refuses (a folder, a FIFO,
// a device, one over 1 MiB, a read error) throws UsageError naming the file and the reason, and
// so does a missing file when `mustExist`; a missing file otherwise gives the defaults.
Settings readSavedSettings(const std::string& path, bool mustExist);

} // namespace zelvoni
