#include "platform/inifile.h"

#include "platform/asciicase.h"
#include "platform/replacefile.h"
#include "platform/uniquefd.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelvoni::platform {
namespace {

namespace fs = boost::filesystem;

// Blanks around names and values; CR belongs here too, so that files with CR LF line ends read
// the same as files with LF.
constexpr std::string_view trimmedChars = " \t\r";

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(trimmedChars);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(trimmedChars) - first + 1);
}

bool sameName(std::string_view a, std::string_view b)
{
    return equalsIgnoringAsciiCase(a, b);
}

bool enclosedInQuotes(std::string_view text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 LE bytes as UTF-8; a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string utf16LeToUtf8(std::string_view bytes)
{
    const auto unitAt = [&](std::size_t i) -> char32_t {
        return static_cast<unsigned char>(bytes[i]) |
               static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

// The lines of `text` without their LF (a CR before it stays); a final LF ends the last line
// rather than starting an empty one.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

struct IniLine {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;   // of the section or the key
    std::string_view value;  // of the key, trimmed and without enclosing quotes
};

IniLine parseLine(std::string_view line)
{
    line = trimBlanks(line);
    if (line.empty() || line.front() == ';' || line.front() == '#')
        return {};
    if (line.front() == '[') {
        const auto close = line.find(']');
        const auto length = close == std::string_view::npos ? close : close - 1;
        return {IniLine::Section, trimBlanks(line.substr(1, length)), {}};
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    std::string_view value = trimBlanks(line.substr(equals + 1));
    if (enclosedInQuotes(value))
        value = value.substr(1, value.size() - 2);
    return {IniLine::Entry, trimBlanks(line.substr(0, equals)), value};
}

// The text to store for `value`: quoted when the blanks at its ends or its own enclosing quotes
// would otherwise be lost on reading.
std::string storedForm(const std::string& value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool blankAtEnd = !value.empty() && (blank(value.front()) || blank(value.back()));
    return blankAtEnd || enclosedInQuotes(value) ? '"' + value + '"' : value;
}

bool storableSection(std::string_view section)
{
    return !hasLineBreak(section) && section.find(']') == std::string_view::npos &&
           trimBlanks(section) == section;
}

bool storableKey(std::string_view key)
{
    return !hasLineBreak(key) && key.find('=') == std::string_view::npos &&
           trimBlanks(key) == key &&
           (key.empty() || (key.front() != ';' && key.front() != '#' && key.front() != '['));
}

// Stores one value in the lines of an INI text; `cr` ends new lines like the file's own.
void storeValue(std::vector<std::string>& lines, const std::string& section, const IniValue& value,
                const std::string& cr)
{
    const std::string entry = value.key + '=' + storedForm(value.value) + cr;
    enum { Before, Inside, After } where = Before;  // relative to the first section of that name
    std::size_t insertAt = 0;  // after the last entry of the section, or after its header
    for (std::size_t i = 0; i < lines.size() && where != After; ++i) {
        const IniLine parsed = parseLine(lines[i]);
        if (parsed.kind == IniLine::Section) {
            if (where == Inside) {
                where = After;
            } else if (sameName(parsed.name, section)) {
                where = Inside;
                insertAt = i + 1;
            }
        } else if (parsed.kind == IniLine::Entry && where == Inside) {
            if (sameName(parsed.name, value.key)) {
                lines[i] = entry;
                return;
            }
            insertAt = i + 1;
        }
    }
    if (where != Before) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
        lines.push_back('[' + section + ']' + cr);
        lines.push_back(entry);
    }
}

}  // namespace

IniFileText loadIniFile(const std::string& file)
{
    const auto refused = [](std::string reason) {
        return IniFileText{IniFileText::Refused, {}, std::move(reason)};
    };
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT)
            return {IniFileText::Missing, {}, {}};
        return refused(std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return refused(std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return refused("Is a folder");
    if (!S_ISREG(status.st_mode))
        return refused("Not a regular file");
    if (static_cast<std::uintmax_t>(status.st_size) > maxIniFileSize)
        return refused("Larger than 1 MiB");

    // Read to the end, but never more than one byte past the limit, so that a file that grew
    // since fstat is refused too.
    std::string bytes;
    char buffer[16384];
    while (bytes.size() <= maxIniFileSize) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            return refused(std::strerror(errno));
    }
    if (bytes.size() > maxIniFileSize)
        return refused("Larger than 1 MiB");
    return {IniFileText::Read, decodeIniBytes(bytes), {}};
}

std::string decodeIniBytes(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return utf16LeToUtf8(bytes.substr(2));
    return std::string(bytes);
}

std::string encodeIniText(std::string_view text)
{
    // Text that starts like a byte order mark gets a real one first; the reader takes exactly
    // one mark away and so sees the text as it was.
    if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFF\xFE"))
        return "\xEF\xBB\xBF" + std::string(text);
    return std::string(text);
}

std::optional<std::string> findIniValue(std::string_view text, std::string_view section,
                                        std::string_view key)
{
    bool inSection = false;
    for (const auto line : splitLines(text)) {
        const IniLine parsed = parseLine(line);
        if (parsed.kind == IniLine::Section) {
            if (inSection)
                break;  // only the first section of that name counts
            inSection = sameName(parsed.name, section);
        } else if (parsed.kind == IniLine::Entry && inSection && sameName(parsed.name, key)) {
            return std::string(parsed.value);
        }
    }
    return std::nullopt;
}

std::vector<IniKeyPlace> findIniKeyPlaces(std::string_view text, std::string_view key)
{
    std::vector<IniKeyPlace> places;
    std::optional<std::string> section;
    bool listed = false;  // the current section is listed already
    for (const auto line : splitLines(text)) {
        const IniLine parsed = parseLine(line);
        if (parsed.kind == IniLine::Section) {
            section = std::string(parsed.name);
            listed = false;
        } else if (parsed.kind == IniLine::Entry && !listed && sameName(parsed.name, key)) {
            places.push_back({section, std::string(parsed.value)});
            listed = true;
        }
    }
    return places;
}

std::string iniStoredForm(const std::string& value) { return storedForm(value); }

std::uint32_t parseIniInt(std::string_view value, std::uint32_t defaultValue)
{
    const std::string_view text = trimBlanks(value);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    const auto digit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    if (!digit(i))
        return defaultValue;
    std::uint32_t number = 0;  // unsigned arithmetic: wraps modulo 2^32
    for (; digit(i); ++i)
        number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return negative ? 0u - number : number;
}

std::optional<std::string> withIniValues(std::string_view text, const std::string& section,
                                         const std::vector<IniValue>& values)
{
    if (!storableSection(section))
        return std::nullopt;
    for (const auto& value : values) {
        if (!storableKey(value.key) || hasLineBreak(value.value))
            return std::nullopt;
    }
    // New lines follow the line ends the file already has.
    const std::string cr = text.find("\r\n") != std::string_view::npos ? "\r" : "";
    std::vector<std::string> lines;
    for (const auto line : splitLines(text))
        lines.emplace_back(line);
    for (const auto& value : values)
        storeValue(lines, section, value, cr);

    std::string result;
    for (const auto& line : lines) {
        result += line;
        result += '\n';
    }
    return result;
}

std::uint32_t readIniInt(const std::string& file, const std::string& section,
                         const std::string& key, std::uint32_t defaultValue)
{
    const IniFileText loaded = loadIniFile(file);
    const auto value = findIniValue(loaded.text, section, key);
    return value ? parseIniInt(*value, defaultValue) : defaultValue;
}

std::string readIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& defaultValue)
{
    const IniFileText loaded = loadIniFile(file);
    return findIniValue(loaded.text, section, key).value_or(defaultValue);
}

bool writeIniStrings(const std::string& file, const std::string& section,
                     const std::vector<IniValue>& values, std::string* error)
{
    const auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    const IniFileText loaded = loadIniFile(file);
    if (loaded.state == IniFileText::Refused)
        return fail(loaded.reason);
    const auto text = withIniValues(loaded.text, section, values);
    if (!text)
        return fail("A name or value holds a line break or cannot be stored");
    const std::string bytes = encodeIniText(*text);
    if (bytes.size() > maxIniFileSize)
        return fail("The file would be larger than 1 MiB");

    const boost::filesystem::path path(file);
    if (path.has_parent_path()) {
        boost::system::error_code ec;
        boost::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return fail(ec.message());
    }
    if (const auto replaced = replaceFile(path, bytes))
        return fail(replaced.message());
    return true;
}

bool writeIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value)
{
    return writeIniStrings(file, section, {{key, value}});
}

} // namespace zelvoni::platform
