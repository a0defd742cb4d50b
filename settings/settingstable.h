// The fourteen persisted settings: keys, kinds, defaults, valid ranges and fallbacks, in one
// place for the dialog and zelvoni-cli.
#pragma once

#include "engine/jobsettings.h"
#include "settings/optionstore.h"

#include <array>
#include <cstddef>
#include <string>
#include <variant>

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
    int plFormat = 3;
    int nameFormat = 0;
    std::string nameSep = " - ";
    int sort1 = 0;
    bool sortRev1 = false;
    int sort2 = 0;
    bool sortRev2 = false;

    bool operator==(const Settings&) const = default;
};

// One persisted setting: its key and the field of Settings that holds it. The field's type is the
// setting's kind: a text, stored unchanged; an integer (a list index, valid from 0 to maxValue);
// or a flag, stored as 0 or 1, where any nonzero stored value means on. The setting's default,
// for a missing key, is the field's value in a default-constructed Settings.
struct PersistedSetting {
    const char* key;
    std::variant<std::string Settings::*, int Settings::*, bool Settings::*> field;
    int maxValue = 0;  // integers: the last valid value
    int fallback = 0;  // integers: what a stored value outside 0..maxValue becomes
};

// The fourteen settings in load order.
const std::array<PersistedSetting, 14>& settingsTable();

// The positions in settingsTable() in save order, which differs in the last four keys.
const std::array<std::size_t, 14>& settingsSaveOrder();

// Reads one setting into its field of `settings`: the default when the key is missing, the
// fallback when an integer is out of range.
void loadSetting(OptionReader& reader, const PersistedSetting& setting, Settings& settings);

// Writes one setting from its field of `settings`; true when it was stored.
bool saveSetting(OptionWriter& writer, const PersistedSetting& setting, const Settings& settings);

// Reads all fourteen keys in load order; missing keys get their default, values out of range
// their fallback.
Settings loadSettings(OptionReader& reader);

// Writes all fourteen keys in save order; the writes' results are ignored.
void saveSettings(OptionWriter& writer, const Settings& settings);

// What reading the settings file gave.
struct SettingsFile {
    enum State {
        Read,     // the file was read; keys it does not hold have their default
        Missing,  // there is no file: every setting has its default
        Refused,  // the file could not be read (see `reason`): every setting has its default
    } state = Missing;
    Settings settings;
    std::string reason;  // why it was refused ("Not a regular file", "Permission denied", ...)
};

// Reads the settings of the empty-named group of the INI file at `iniPath`, reading the file
// once. Only a regular file of at most 1 MiB is read; a folder, a device, a FIFO (never waited
// on), a larger file or one that cannot be read is Refused, never taken for a missing file.
SettingsFile readSettingsFile(const std::string& iniPath);

// The settings of readSettingsFile, the defaults when the file is refused.
Settings loadSettingsFile(const std::string& iniPath);

// Saves the settings into the empty-named group of the INI file at `iniPath` with one read and
// one replacement of the file, so that it holds the old settings or the new ones, whole. False,
// with the reason in `error` when given, when the file cannot be read or replaced.
bool saveSettingsFile(const std::string& iniPath, const Settings& settings,
                      std::string* error = nullptr);

// The run parameters of these settings (the extensions text split by parseExtensions).
JobSettings toJobSettings(const Settings& settings);

}  // namespace zelvoni
