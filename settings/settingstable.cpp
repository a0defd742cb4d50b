#include "settings/settingstable.h"

#include "settings/inioptionstore.h"

namespace zelvoni {
namespace {

template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

const std::array<PersistedSetting, 14>& settingsTable()
{
    static const std::array<PersistedSetting, 14> table{{
        {"srcDir", &Settings::srcDir},
        {"destType", &Settings::destType, 2, 0},
        {"custDest", &Settings::custDest},
        {"prefix", &Settings::prefix},
        {"exts", &Settings::exts},
        {"recurse", &Settings::recurse},
        {"delPrev", &Settings::delPrev},
        // an unknown format falls back to UTF-8, which holds every name
        {"plFormat", &Settings::plFormat, 4, 3},
        {"nameFormat", &Settings::nameFormat, 4, 0},
        {"nameSep", &Settings::nameSep},
        // an unknown primary order falls back to ordering by file name
        {"sort1", &Settings::sort1, 11, 1},
        {"sortRev1", &Settings::sortRev1},
        {"sort2", &Settings::sort2, 11, 0},
        {"sortRev2", &Settings::sortRev2},
    }};
    return table;
}

const std::array<std::size_t, 14>& settingsSaveOrder()
{
    // srcDir … nameSep, sort1, sort2, sortRev1, sortRev2
    static const std::array<std::size_t, 14> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13};
    return order;
}

void loadSetting(OptionReader& reader, const PersistedSetting& setting, Settings& settings)
{
    static const Settings defaults;
    std::visit(Overloaded{
                   [&](std::string Settings::*text) {
                       settings.*text = reader.readString(setting.key, defaults.*text);
                   },
                   [&](int Settings::*number) {
                       const std::int32_t stored = reader.readInt(setting.key, defaults.*number);
                       settings.*number =
                           stored < 0 || stored > setting.maxValue ? setting.fallback : stored;
                   },
                   [&](bool Settings::*flag) {
                       settings.*flag = reader.readInt(setting.key, defaults.*flag ? 1 : 0) != 0;
                   },
               },
               setting.field);
}

bool saveSetting(OptionWriter& writer, const PersistedSetting& setting, const Settings& settings)
{
    return std::visit(
        Overloaded{
            [&](std::string Settings::*text) {
                return writer.writeString(setting.key, settings.*text);
            },
            [&](int Settings::*number) { return writer.writeInt(setting.key, settings.*number); },
            [&](bool Settings::*flag) {
                return writer.writeInt(setting.key, settings.*flag ? 1 : 0);
            },
        },
        setting.field);
}

Settings loadSettings(OptionReader& reader)
{
    Settings settings;
    for (const auto& setting : settingsTable())
        loadSetting(reader, setting, settings);
    return settings;
}

void saveSettings(OptionWriter& writer, const Settings& settings)
{
    // A failed write loses only that run's values; there is nobody to tell.
    for (const std::size_t index : settingsSaveOrder())
        saveSetting(writer, settingsTable()[index], settings);
}

SettingsFile readSettingsFile(const std::string& iniPath)
{
    platform::IniFileText file = platform::loadIniFile(iniPath);
    SettingsFile result;
    result.state = file.state == platform::IniFileText::Read      ? SettingsFile::Read
                   : file.state == platform::IniFileText::Missing ? SettingsFile::Missing
                                                                  : SettingsFile::Refused;
    result.reason = std::move(file.reason);
    IniTextReader reader(std::move(file.text), "");
    result.settings = loadSettings(reader);
    return result;
}

Settings loadSettingsFile(const std::string& iniPath) { return readSettingsFile(iniPath).settings; }

bool saveSettingsFile(const std::string& iniPath, const Settings& settings, std::string* error)
{
    IniBatchWriter writer(iniPath, "");
    saveSettings(writer, settings);
    return writer.commit(error);
}

JobSettings toJobSettings(const Settings& s)
{
    JobSettings j;
    j.srcDir = s.srcDir;
    j.destType = s.destType;
    j.custDest = s.custDest;
    j.prefix = s.prefix;
    j.exts = parseExtensions(s.exts);
    j.recurse = s.recurse;
    j.delPrev = s.delPrev;
    j.plFormat = s.plFormat;
    j.nameFormat = s.nameFormat;
    j.nameSep = s.nameSep;
    j.sort1 = s.sort1;
    j.sort2 = s.sort2;
    j.sortRev1 = s.sortRev1;
    j.sortRev2 = s.sortRev2;
    return j;
}

}  // namespace zelvoni
