// Fuzz targets of the INI reader and writer.
#include "fuzz/fuzztargets.h"

#include "platform/asciicase.h"
#include "platform/inifile.h"
#include "settings/inioptionstore.h"
#include "settings/settingstable.h"

#include <algorithm>
#include <string>
#include <utility>

namespace zelvoni::fuzz {
namespace {

using platform::decodeIniBytes;
using platform::encodeIniText;
using platform::findIniValue;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Every section and key name that the text might hold, found without the reader's own rules:
// the reader itself then says which of them really are there. Few enough to stay fast.
std::pair<std::vector<std::string>, std::vector<std::string>> namesIn(std::string_view text)
{
    std::vector<std::string> sections{""};
    std::vector<std::string> keys;
    while (!text.empty() && sections.size() < 32 && keys.size() < 64) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[')) {
            sections.emplace_back(trimmed(line.substr(1, line.find(']') - 1)));
        } else if (const auto equals = line.find('='); equals != std::string_view::npos) {
            keys.emplace_back(trimmed(line.substr(0, equals)));
        }
    }
    return {sections, keys};
}

// Collects what saveSettings writes, as the settings file's writer does: a value that the file
// could not hold is refused and not collected.
class CollectingWriter : public OptionWriter {
  public:
    bool writeInt(const std::string& name, std::int32_t value) override
    {
        return writeUInt(name, static_cast<std::uint32_t>(value));
    }
    bool writeUInt(const std::string& name, std::uint32_t value) override
    {
        return writeString(name, std::to_string(value));
    }
    bool writeString(const std::string& name, const std::string& value) override
    {
        if (!platform::withIniValues("", "", {{name, value}}))
            return false;
        values.push_back({name, value});
        return true;
    }

    std::vector<platform::IniValue> values;
};

} // namespace

void iniRead(std::string_view input)
{
    const std::string text = decodeIniBytes(input);
    const auto [sections, keys] = namesIn(text);
    for (const auto& section : sections) {
        for (const auto& key : keys) {
            const auto value = findIniValue(text, section, key);
            if (!value)
                continue;
            FUZZ_CHECK(value->find('\n') == std::string::npos);
            (void)platform::parseIniInt(*value, 0);
        }
    }
}

void iniRoundTrip(std::string_view input)
{
    // "section NUL key NUL value NUL file", or only a file, written with a default key and value
    const auto parts = splitAtNul(input, 4);
    const bool named = parts.size() == 4;
    const std::string section(named ? parts[0] : "");
    const std::string key(named ? parts[1] : "srcDir");
    const std::string value(named ? parts[2] : " - new - ");
    const std::string_view file = named ? parts[3] : input;

    const std::string before = decodeIniBytes(file);
    const auto written = platform::withIniValues(before, section, {{key, value}});
    if (!written)
        return;
    const std::string after = decodeIniBytes(encodeIniText(*written));
    FUZZ_CHECK(after == *written);
    FUZZ_CHECK(findIniValue(after, section, key) == value);

    // Every other value reads as it did before the write.
    auto [sections, keys] = namesIn(before);
    sections.push_back(section);
    for (const auto& s : sections) {
        for (const auto& k : keys) {
            if (platform::equalsIgnoringAsciiCase(s, section) &&
                platform::equalsIgnoringAsciiCase(k, key))
                continue;
            FUZZ_CHECK(findIniValue(after, s, k) == findIniValue(before, s, k));
        }
    }
}

void settingsRoundTrip(std::string_view input)
{
    const std::string text = decodeIniBytes(input);
    IniTextReader reader(text, "");
    const Settings loaded = loadSettings(reader);
    FUZZ_CHECK(loaded.destType >= 0 && loaded.destType <= 2);
    FUZZ_CHECK(loaded.plFormat >= 0 && loaded.plFormat <= 4);
    FUZZ_CHECK(loaded.nameFormat >= 0 && loaded.nameFormat <= 4);
    FUZZ_CHECK(loaded.sort1 >= 0 && loaded.sort1 <= 11);
    FUZZ_CHECK(loaded.sort2 >= 0 && loaded.sort2 <= 11);

    CollectingWriter writer;
    saveSettings(writer, loaded);
    const auto written = platform::withIniValues(text, "", writer.values);
    FUZZ_CHECK(written.has_value());
    IniTextReader again(decodeIniBytes(encodeIniText(*written)), "");
    FUZZ_CHECK(loadSettings(again) == loaded);
}

} // namespace zelvoni::fuzz
