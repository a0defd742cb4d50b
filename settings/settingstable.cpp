/*
 * Loads, saves, compares, describes and checks the program's settings from one table, whose rows
 * tie a key to a member of Settings. Each operation visits the row's member pointer, and its type
 * (text, integer or flag) selects the treatment, so a new row is covered by all of them; only
 * toJobSettings lists the fields by hand. Loading follows the table's order, saving follows
 * saveRank. Reading a file checks and loads the same text, and saving collects every value before
 * a single commit.
 */
#include "settings/settingstable.h"

#include "platform/asciicase.h"
#include "platform/inifile.h"
#include "settings/inioptionstore.h"

#include <algorithm>

namespace zelvoni {
namespace {

// Joins several lambdas into one callable by inheriting their call operators. std::visit then
// picks the lambda whose parameter matches the member pointer held by the row.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} take its template arguments from the lambdas in the braces.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

namespace {

// The names of the dialog's lists, in the order of their items (their values are the indices).
constexpr const char* kSaveToNames[] = {"Source folder", "Individual folders", "Custom folder"};
// The position is the number stored in the file, so reordering a list would change the meaning of
// files already saved. The last index must agree with maxValue in the row that uses the list: five
// formats, maxValue 4.
constexpr const char* kFormatNames[] = {"M3U (Latin1)", "M3U (ACP)", "M3U (ASCII)",
                                        "M3U8 (UTF-8)", "M3U8 (UTF-8 BOM)"};
constexpr const char* kNameNames[] = {"Folder", "Parent - Folder", "Folder - Parent",
                                      "Grandparent - Parent - Folder",
                                      "Folder - Parent - Grandparent"};
// Shared by sort1 and sort2, whose maxValue is 11. Their fallbacks differ: 1 is "File: name" for
// the primary order, 0 is "None" for the secondary.
constexpr const char* kOrderNames[] = {"None",          "File: name",        "File: size",
                                       "File: create date", "File: modify date", "Tag: title",
                                       "Tag: artist",   "Tag: album",        "Tag: comment",
                                       "Tag: genre",    "Tag: year",         "Tag: track"};
constexpr const char* kEntryPathNames[] = {"Relative (absolute in a custom folder)", "Absolute",
                                           "Under another root"};

// In load order. The save order differs in sort1, sort2, sortRev1 and sortRev2, and in
// keepUnchanged, which is saved after every key that came before it, so that a file written
// before it keeps its order.
const PersistedSetting kTable[] = {
    {.key = "srcDir", .field = &Settings::srcDir, .caption = "Source folder", .saveRank = 0},
    {.key = "destType", .field = &Settings::destType, .maxValue = 2, .fallback = 0,
     .caption = "Save to", .valueNames = kSaveToNames, .saveRank = 1},
    {.key = "custDest", .field = &Settings::custDest, .caption = "Custom save folder",
     .saveRank = 2},
    {.key = "prefix", .field = &Settings::prefix, .caption = "Prefix", .saveRank = 3},
    {.key = "exts", .field = &Settings::exts, .caption = "Extensions", .saveRank = 4},
    {.key = "recurse", .field = &Settings::recurse,
     .caption = "For each folder include subfolder files", .saveRank = 5},
    {.key = "delPrev", .field = &Settings::delPrev,
     .caption = "Delete previously created playlists", .saveRank = 6},
    {.key = "keepUnchanged", .field = &Settings::keepUnchanged,
     .caption = "Leave unchanged playlists as they are", .saveRank = 19},
    // an unknown format falls back to UTF-8, which holds every name
    {.key = "plFormat", .field = &Settings::plFormat, .maxValue = 4, .fallback = 3,
     .caption = "Format", .valueNames = kFormatNames, .saveRank = 7},
    {.key = "nameFormat", .field = &Settings::nameFormat, .maxValue = 4, .fallback = 0,
     .caption = "Name", .valueNames = kNameNames, .saveRank = 8},
    {.key = "nameSep", .field = &Settings::nameSep, .caption = "Separator", .saveRank = 9},
    // an unknown primary order falls back to ordering by file name
    {.key = "sort1", .field = &Settings::sort1, .maxValue = 11, .fallback = 1,
     .caption = "File order (primary)", .valueNames = kOrderNames, .saveRank = 10},
    {.key = "sortRev1", .field = &Settings::sortRev1, .caption = "Reverse (primary)",
     .saveRank = 12},
    {.key = "sort2", .field = &Settings::sort2, .maxValue = 11, .fallback = 0,
     .caption = "File order (secondary)", .valueNames = kOrderNames, .saveRank = 11},
    {.key = "sortRev2", .field = &Settings::sortRev2, .caption = "Reverse (secondary)",
     .saveRank = 13},
    {.key = "extInf", .field = &Settings::extInf,
     .caption = "Extended entries (#EXTINF: length, artist, title)", .saveRank = 14},
    {.key = "entryPaths", .field = &Settings::entryPaths, .maxValue = 2, .fallback = 0,
     .caption = "Entry paths", .valueNames = kEntryPathNames, .saveRank = 15},
    {.key = "pathRoot", .field = &Settings::pathRoot, .caption = "Root on the other device",
     .saveRank = 16},
    {.key = "excludes", .field = &Settings::excludes, .caption = "Exclude folders",
     .saveRank = 17},
    {.key = "naturalOrder", .field = &Settings::naturalOrder, .caption = "Natural order of names",
     .saveRank = 18},
};

// A decimal integer and nothing else: an optional sign and digits.
bool isDecimal(std::string_view text)
{
    // At most one sign is removed, so "-7" passes, while "+", "+-7" and the empty text fail.
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether the decimal integer `text` lies in 0..max; digits beyond any valid value are not.
bool inRange(std::string_view text, int max)
{
    // Needs text that isDecimal has accepted: front() requires a character, and stoi below
    // requires digits.
    if (text.front() == '+')
        text.remove_prefix(1);
    // A negative number is below the range unless all its digits are zero.
    if (text.front() == '-')
        return text.find_first_not_of('0', 1) == std::string_view::npos;  // "-0"
    // Drops leading zeros but keeps the last digit: "007" becomes "7". For "000" the search finds
    // nothing and gives npos, so size - 1 applies and "0" remains.
    text.remove_prefix(std::min(text.find_first_not_of('0'), text.size() - 1));
    // Nine digits are at most 999999999, which fits an int, so stoi cannot throw; longer numbers
    // are rejected before it is called.
    return text.size() <= 9 && std::stoi(std::string(text)) <= max;
}

// A value as the sentences about it show it: in the file's own form, and "" when empty.
std::string shownValue(const std::string& value)
{
    return value.empty() ? std::string("\"\"") : platform::iniStoredForm(value);
}

}  // namespace

std::span<const PersistedSetting> settingsTable() { return kTable; }

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown key.
const PersistedSetting* findSetting(std::string_view key)
{
    for (const auto& setting : settingsTable())
        if (platform::equalsIgnoringAsciiCase(setting.key, key))
            return &setting;
    return nullptr;
}

const std::vector<const PersistedSetting*>& settingsSaveOrder()
{
    // Built once, at the first call, and shared from then on; the pointers stay valid because the
    // table is static. For example, keepUnchanged is the eighth row but has rank 19 and goes last,
    // and sort2 (11) goes before sortRev1 (12).
    static const std::vector<const PersistedSetting*> order = [] {
        std::vector<const PersistedSetting*> rows;
        for (const auto& setting : settingsTable())
            rows.push_back(&setting);
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto* a, const auto* b) { return a->saveRank < b->saveRank; });
        return rows;
    }();
    return order;
}

std::string settingValue(const PersistedSetting& setting, const Settings& settings)
{
    return std::visit(Overloaded{
                          [&](std::string Settings::*text) { return settings.*text; },
                          [&](int Settings::*number) { return std::to_string(settings.*number); },
                          [&](bool Settings::*flag) {
                              // std::visit needs the same return type from each lambda, so the
                              // literal is turned into a std::string.
                              return std::string(settings.*flag ? "1" : "0");
                          },
                      },
                      setting.field);
}

std::string settingMeaning(const PersistedSetting& setting, const Settings& settings)
{
    // Text settings give their caption alone, without the value. Integers and flags add their
    // state: plFormat 3 gives "Format: M3U8 (UTF-8)".
    return std::visit(
        Overloaded{
            [&](std::string Settings::*) { return std::string(setting.caption); },
            [&](int Settings::*number) {
                const int value = settings.*number;
                // Guards the index below. A Settings object need not come from loadSetting, so its
                // number may be outside the list; it is then shown as "?".
                const bool named =
                    value >= 0 && static_cast<std::size_t>(value) < setting.valueNames.size();
                return std::string(setting.caption) + ": " +
                       (named ? setting.valueNames[static_cast<std::size_t>(value)] : "?");
            },
            [&](bool Settings::*flag) {
                return std::string(setting.caption) + (settings.*flag ? ": on" : ": off");
            },
        },
        setting.field);
}

bool sameSetting(const PersistedSetting& setting, const Settings& a, const Settings& b)
{
    // The generic lambda is compiled for each member pointer type, so strings, integers and flags
    // are each compared with their own ==.
    return std::visit([&](auto field) { return a.*field == b.*field; }, setting.field);
}

void loadSetting(OptionReader& reader, const PersistedSetting& setting, Settings& settings)
{
    // Holds the values for keys that are absent. This is not the row's fallback, which replaces a
    // number that is present but out of range.
    static const Settings defaults;
    std::visit(Overloaded{
                   [&](std::string Settings::*text) {
                       settings.*text = reader.readString(setting.key, defaults.*text);
                   },
                   [&](int Settings::*number) {
                       const std::int32_t stored = reader.readInt(setting.key, defaults.*number);
                       // Out-of-range numbers are replaced, not clamped: plFormat=9 becomes 3, not
                       // 4. After this the number is a valid index into the row's valueNames.
                       settings.*number =
                           stored < 0 || stored > setting.maxValue ? setting.fallback : stored;
                   },
                   [&](bool Settings::*flag) {
                       // Any nonzero number means on, so 5 loads as true and is saved again as 1.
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

// Starts from a default Settings, so a member without a row in the table keeps its default.
Settings loadSettings(OptionReader& reader)
{
    Settings settings;
    for (const auto& setting : settingsTable())
        loadSetting(reader, setting, settings);
    return settings;
}

// The result of each saveSetting is dropped, so one refused value does not stop the ones after it.
void saveSettings(OptionWriter& writer, const Settings& settings)
{
    // A failed write loses only that run's values; there is nobody to tell.
    for (const PersistedSetting* setting : settingsSaveOrder())
        saveSetting(writer, *setting, settings);
}

std::vector<SettingsProblem> checkSettingsText(std::string_view iniText)
{
    std::vector<SettingsProblem> problems;
    for (const auto& setting : settingsTable()) {
        const bool text = std::holds_alternative<std::string Settings::*>(setting.field);
        const bool integer = std::holds_alternative<int Settings::*>(setting.field);
        // The section named "" is the one the settings are loaded from, so a key found there is
        // judged by its value alone. Any text is acceptable for a text setting.
        if (const auto stored = platform::findIniValue(iniText, "", setting.key)) {
            if (text)
                continue;
            // This test must come first because inRange relies on it. Flags skip the range test,
            // since loading takes any nonzero number as on.
            if (!isDecimal(*stored))
                problems.push_back({SettingsProblem::NotANumber, &setting, *stored, {}});
            else if (integer && !inRange(*stored, setting.maxValue))
                problems.push_back({SettingsProblem::OutOfRange, &setting, *stored, {}});
            continue;
        }
        // Reached only when the key is absent from the section that is read, so a stray copy
        // beside a good one is not reported. With plFormat=2 under [Other] only, the problem
        // carries "2" and "Other". A key found nowhere is no problem: its default applies.
        const auto places = platform::findIniKeyPlaces(iniText, setting.key);
        if (!places.empty())
            problems.push_back(
                {SettingsProblem::Misplaced, &setting, places.front().value, places.front().section});
    }
    return problems;
}

// `inForce` should be the settings loaded from the same text, because the sentence ends with the
// value they hold in place of the stored one. plFormat=9 begins "plFormat=9 is out of range 0–4".
std::string describeProblem(const SettingsProblem& problem, const Settings& inForce)
{
    const PersistedSetting& setting = *problem.setting;
    std::string text = std::string(setting.key) + "=" + problem.stored;
    switch (problem.kind) {
    case SettingsProblem::OutOfRange:
        text += " is out of range 0\u2013" + std::to_string(setting.maxValue);
        break;
    case SettingsProblem::NotANumber:
        text += " is not a number";
        break;
    case SettingsProblem::Misplaced:
        // checkSettingsText fills `where` only for this kind. Its absence must be tested before
        // empty(), which needs a value: absent means no section header came before the key, while
        // "" means a section whose name is empty.
        if (!problem.where)
            text += " stands above the first section header, not under []";
        else if (problem.where->empty())
            text += " is in a second [] section, which is not read";
        else
            text += " is under [" + *problem.where + "], not under []";
        break;
    }
    return text + "; using " + shownValue(settingValue(setting, inForce));
}

SettingsFile readSettingsFile(const std::string& iniPath)
{
    // The file is loaded once, so the problems and the settings describe the same state of it even
    // if another program replaces it meanwhile.
    platform::IniFileText file = platform::loadIniFile(iniPath);
    SettingsFile result;
    // Any state other than Read or Missing counts as Refused.
    result.state = file.state == platform::IniFileText::Read      ? SettingsFile::Read
                   : file.state == platform::IniFileText::Missing ? SettingsFile::Missing
                                                                  : SettingsFile::Refused;
    result.reason = std::move(file.reason);
    // Must run before the text is moved into the reader below.
    result.problems = checkSettingsText(file.text);
    IniTextReader reader(std::move(file.text), "");
    result.settings = loadSettings(reader);
    return result;
}

Settings loadSettingsFile(const std::string& iniPath) { return readSettingsFile(iniPath).settings; }

bool saveSettingsFile(const std::string& iniPath, const Settings& settings, std::string* error)
{
    // The batch writer makes all the keys reach the file in one replacement. The section "" must
    // match the one used by readSettingsFile and checkSettingsText.
    IniBatchWriter writer(iniPath, "");
    saveSettings(writer, settings);
    return writer.commit(error);
}

JobSettings toJobSettings(const Settings& s)
{
    // Each field is copied by name, so a setting added to the table reaches the jobs only once it
    // is also added here.
    JobSettings j;
    j.srcDir = s.srcDir;
    j.destType = s.destType;
    j.custDest = s.custDest;
    j.prefix = s.prefix;
    // Extensions and excluded folders are kept as single texts in Settings and are parsed here;
    // the other fields are copied unchanged.
    j.exts = parseExtensions(s.exts);
    j.recurse = s.recurse;
    j.delPrev = s.delPrev;
    j.keepUnchanged = s.keepUnchanged;
    j.plFormat = s.plFormat;
    j.nameFormat = s.nameFormat;
    j.nameSep = s.nameSep;
    j.sort1 = s.sort1;
    j.sort2 = s.sort2;
    j.sortRev1 = s.sortRev1;
    j.sortRev2 = s.sortRev2;
    j.extInf = s.extInf;
    j.entryPaths = s.entryPaths;
    j.pathRoot = s.pathRoot;
    j.excludes = parseExcludes(s.excludes);
    j.naturalOrder = s.naturalOrder;
    return j;
}

}  // namespace zelvoni
