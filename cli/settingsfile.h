// The saved settings zelvoni-cli starts from.
#pragma once

#include "settings/settingstable.h"

#include <string>

namespace zelvoni {

// The settings saved in the file at `path`, with what the reader passed over in it. A file the
// settings reader refuses (a folder, a FIFO, a device, one over 1 MiB, a read error) throws
// UsageError naming the file and the reason, and so does a missing file when `mustExist`; a
// missing file otherwise gives the defaults.
SettingsFile readSavedSettings(const std::string& path, bool mustExist);

// What --show-settings prints: where the settings come from (`source`, a line of its own
// starting with "#"), then each setting in force as "key=value  # meaning", in load order. The
// value is written as the settings file would store it.
std::string settingsListing(const Settings& settings, const std::string& source);

} // namespace zelvoni
