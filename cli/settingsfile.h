// The saved settings zelvoni-cli starts from.
#pragma once

#include "settings/settingstable.h"

#include <string>

namespace zelvoni {

// The largest settings file read; a larger one is not a settings file.
constexpr long kMaxSettingsFileSize = 1024 * 1024;

// The settings saved in the file at `path`. Only a regular file of at most kMaxSettingsFileSize
// bytes that reads without error counts: anything else (a folder, a FIFO, a device, a read
// error) throws UsageError naming the file and the reason, at once and without waiting on the
// file. A missing file gives the defaults unless `mustExist`.
Settings readSavedSettings(const std::string& path, bool mustExist);

} // namespace zelvoni
