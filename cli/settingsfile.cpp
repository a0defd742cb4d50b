/*
 * Turns the outcome of reading a settings file into settings or a UsageError, and lists settings
 * in force with their values in stored form.
 */
#include "cli/settingsfile.h"

#include "cli/clioptions.h"
#include "cli/displaytext.h"
#include "platform/inifile.h"

#include <cerrno>
#include <cstring>

namespace zelvoni {

SettingsFile readSavedSettings(const std::string& path, bool mustExist)
{
    SettingsFile file = readSettingsFile(path);
    if (file.state == SettingsFile::Refused)
        throw UsageError("cannot read the settings file '" + path + "': " + file.reason);
    // The reader's own reason is not used for a missing file: the text comes from the ENOENT
    // constant, so it does not depend on what errno holds by now.
    if (file.state == SettingsFile::Missing && mustExist)
        throw UsageError("cannot read the settings file '" + path + "': " + std::strerror(ENOENT));
    return file;
}

std::string settingsListing(const Settings& settings, const std::string& source)
{
    std::string text = "# " + source + "\n";
    for (const auto& setting : settingsTable()) {
        text += setting.key;
        text += '=';
        text += displayText(platform::iniStoredForm(settingValue(setting, settings)));
        text += "  # ";
        text += settingMeaning(setting, settings);
        text += '\n';
    }
    return text;
}

} // namespace zelvoni
