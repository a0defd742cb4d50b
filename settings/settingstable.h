// The persisted settings: keys, kinds, defaults, valid ranges, fallbacks and the dialog's names
// of them, in one place for the dialog and zelvoni-cli.
#pragma once

#include "engine/jobsettings.h"
#include "settings/optionstore.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelvoni {

// The values of the persisted settings as the dialog shows them. A default-constructed record
// holds the defaults that apply when the settings file has no such key.
struct Settings {
    std::string srcDir;
    int destType = 0;
    std::string custDest;
    std::string prefix = "~";
    std::string exts = "mp3 wma ogg flac wav";
    bool recurse = false;
    bool delPrev = false;
    bool keepUnchanged = false;
    int plFormat = 3;
    int nameFormat = 0;
    std::string nameSep = " - ";
    int sort1 = 0;
    bool sortRev1 = false;
    int sort2 = 0;
    bool sortRev2 = false;
    // Added later: a file without them gives the playlists of before.
    bool extInf = false;
    int entryPaths = 0;
    std::string pathRoot;
    std::string excludes;
    bool naturalOrder = false;

    bool operator==(const Settings&) const = default;
};

// One persisted setting: its key and the field of Settings that holds it. The field's type is the
// setting's kind: a text, stored unchanged; an integer (a list index, valid from 0 to maxValue);
// or a flag, stored as 0 or 1, where any nonzero stored value means on. The setting's default,
// for a missing key, is the field's value in a default-constructed Settings.
//
// A setting is added to the program by a field in Settings and a row here: loading, saving, the
// check of a file's values and the listing of the settings in force all follow the table.
struct PersistedSetting {
    const char* key;
    std::variant<std::string Settings::*, int Settings::*, bool Settings::*> field;
    int maxValue = 0;  // integers: the last valid value
    int fallback = 0;  // integers: what a stored value outside 0..maxValue becomes
    // The dialog's caption of the setting ("Save to"), saying what it is.
    const char* caption = "";
    // Integers: the dialog's name of each value from 0 to maxValue ("Source folder", ...).
    std::span<const char* const> valueNames = {};
    // The setting's place when the settings are written: saved in ascending order of it.
    int saveRank = 0;
};

// The settings in load order.
std::span<const PersistedSetting> settingsTable();

// The row of the setting stored under `key` (compared ignoring ASCII case, as the file does), or
// null.
const PersistedSetting* findSetting(std::string_view key);

// The settings in save order, which differs from the load order in sort1, sort2, sortRev1 and
// sortRev2, and in keepUnchanged, saved last.
const std::vector<const PersistedSetting*>& settingsSaveOrder();

// The value of `setting` in `settings` as the settings file stores it ("3", "1", a text as it is).
std::string settingValue(const PersistedSetting& setting, const Settings& settings);

// What the value of `setting` in `settings` means, in the dialog's words: the caption, with the
// name of the chosen list item or "on"/"off" for a flag ("Format: M3U8 (UTF-8)").
std::string settingMeaning(const PersistedSetting& setting, const Settings& settings);

// True when `a` and `b` hold the same value of `setting`.
bool sameSetting(const PersistedSetting& setting, const Settings& a, const Settings& b);

// Reads one setting into its field of `settings`: the default when the key is missing, the
// fallback when an integer is out of range.
void loadSetting(OptionReader& reader, const PersistedSetting& setting, Settings& settings);

// Writes one setting from its field of `settings`; true when it was stored.
bool saveSetting(OptionWriter& writer, const PersistedSetting& setting, const Settings& settings);

// Reads every key of the table in load order; missing keys get their default, values out of
// range their fallback.
Settings loadSettings(OptionReader& reader);

// Writes every key of the table in save order; the writes' results are ignored.
void saveSettings(OptionWriter& writer, const Settings& settings);

// Something in a settings file that the reader passes over without a word, so that the user
// can be told: a value it replaces, or a key where it is never looked for.
struct SettingsProblem {
    enum Kind {
        OutOfRange,  // an integer outside 0..maxValue
        NotANumber,  // an integer or a flag whose value is not a decimal number
        Misplaced,   // the key is missing from the [] section but stands elsewhere (`where`)
    } kind = OutOfRange;
    const PersistedSetting* setting = nullptr;
    std::string stored;  // the value as the file holds it (trimmed, without enclosing quotes)
    // Misplaced: the section that holds the key ("General"), "" for a later [] section, or
    // nothing for lines above the first section header.
    std::optional<std::string> where;
};

// The problems of the settings text `iniText`, at most one per key, in load order.
std::vector<SettingsProblem> checkSettingsText(std::string_view iniText);

// The problem as a sentence that ends with the value in force: "plFormat=99 is out of range
// 0–4; using 3".
std::string describeProblem(const SettingsProblem& problem, const Settings& inForce);

// What reading the settings file gave.
struct SettingsFile {
    enum State {
        Read,     // the file was read; keys it does not hold have their default
        Missing,  // there is no file: every setting has its default
        Refused,  // the file could not be read (see `reason`): every setting has its default
    } state = Missing;
    Settings settings;
    std::string reason;  // why it was refused ("Not a regular file", "Permission denied", ...)
    std::vector<SettingsProblem> problems;  // what the reader passed over in a file it read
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

// The run parameters of these settings (the extensions text split by parseExtensions, the
// exclusions by parseExcludes).
JobSettings toJobSettings(const Settings& settings);

}  // namespace zelvoni
