#include "cli/settingsfile.h"

#include "cli/clioptions.h"

#include <cerrno>
#include <cstring>

namespace zelvoni {

Settings readSavedSettings(const std::string& path, bool mustExist)
{
    SettingsFile file = readSettingsFile(path);
    if (file.state == SettingsFile::Refused)
        throw UsageError("cannot read the settings file '" + path + "': " + file.reason);
    if (file.state == SettingsFile::Missing && mustExist)
        throw UsageError("cannot read the settings file '" + path + "': " + std::strerror(ENOENT));
    return file.settings;
}

} // namespace zelvoni
