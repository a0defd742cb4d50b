// The fourteen persisted settings: keys, kinds, defaults, valid ranges and fallbacks, in one
// place for the dialog and zelvoni-cli.
#pragma once

#include "engine/jobsettings.h"
#include "settings/optionstore.h"

#include <string>

namespace zelvoni {

// The values of the fourteen settings as the dialog shows them. A default-constructed record
// holds the defaults that apply when the settings file has no such key.
struct Settings {
    std::string srcDir;
    int destType = 0;
    std::string custDest;
    std::string prefix = "~";
    std::string exts = "mp3 wma ogg flac wav";
    bool recurse = false;
    bool delPrev = false;
    int plFormat = 0;
    int nameFormat = 0;
    std::string nameSep = " - ";
    int sort1 = 0;
    bool sortRev1 = false;
    int sort2 = 0;
    bool sortRev2 = false;

    bool operator==(const Settings&) const = default;
};

// Reads all fourteen keys in load order; missing keys get their default, values out of range
// their fallback.
Settings loadSettings(OptionReader& reader);

// Writes all fourteen keys in save order; the writes' results are ignored.
void saveSettings(OptionWriter& writer, const Settings& settings);

// Loads the settings of the empty-named group of the INI file at `iniPath`.
Settings loadSettingsFile(const std::string& iniPath);

// Saves the settings into the empty-named group of the INI file at `iniPath`.
void saveSettingsFile(const std::string& iniPath, const Settings& settings);

// The run parameters of these settings (the extensions text split by parseExtensions).
JobSettings toJobSettings(const Settings& settings);

}  // namespace zelvoni
