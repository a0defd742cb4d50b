// The INI backend of the option store, and where the settings file lives.
#pragma once

#include "settings/optionstore.h"

#include <memory>
#include <string>

namespace zelvoni {

// A store over the INI file at `path`. Opening it touches no file.
std::unique_ptr<OptionStore> createIniOptionStore(const std::string& path);

// The settings file: "Zelvoni.ini" beside the executable when that file exists or that folder
// is writable, else $XDG_CONFIG_HOME/zelvoni/Zelvoni.ini (default ~/.config/zelvoni/).
std::string iniFilePath();

// The full path of the running executable, or "" when the platform cannot tell it.
std::string modulePath();

}  // namespace zelvoni
