#include "platform/inifile.h"

#include "platform/asciicase.h"

#include <boost/filesystem.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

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

// The file's text as UTF-8: empty when the file does not exist, nothing when it exists but
// cannot be read.
std::optional<std::string> loadText(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::string();
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);

    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    else if (bytes.starts_with("\xFF\xFE"))
        bytes = utf16LeToUtf8(std::string_view(bytes).substr(2));
    return bytes;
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

std::optional<std::string> findValue(const std::string& file, const std::string& section,
                                     const std::string& key)
{
    const auto text = loadText(file);
    if (!text)
        return std::nullopt;
    bool inSection = false;
    for (const auto line : splitLines(*text)) {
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

// The text to store for `value`: quoted when the blanks at its ends or its own enclosing quotes
// would otherwise be lost on reading.
std::string storedForm(const std::string& value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool blankAtEnd = !value.empty() && (blank(value.front()) || blank(value.back()));
    return blankAtEnd || enclosedInQuotes(value) ? '"' + value + '"' : value;
}

// The file to replace for `file`: the target of a symbolic link, so that a linked settings file
// stays linked.
std::string replacedFile(const std::string& file)
{
    boost::system::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec)))
        return file;
    const fs::path target = fs::canonical(file, ec);
    return ec ? file : target.string();
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Replaces `file` with `content` through a temporary file in the same folder, so that readers
// see either the old or the new file whole, never a part of it.
bool replaceFile(const std::string& file, const std::string& content)
{
    const fs::path path(file);
    const fs::path folder = path.parent_path();
    boost::system::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec)
            return false;
    }

    struct stat old {};
    const bool replacing = ::stat(file.c_str(), &old) == 0;

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary =
            (folder / fs::unique_path("." + path.filename().string() + ".%%%%%%%%")).string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // The replacement keeps the permissions of the file it replaces.
    bool ok = writeAll(fd, content) && (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace

std::uint32_t readIniInt(const std::string& file, const std::string& section,
                         const std::string& key, std::uint32_t defaultValue)
{
    const auto value = findValue(file, section, key);
    if (!value)
        return defaultValue;
    const std::string_view text = trimBlanks(*value);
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

std::string readIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& defaultValue)
{
    return findValue(file, section, key).value_or(defaultValue);
}

bool writeIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value)
{
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    const std::string target = replacedFile(file);
    const auto text = loadText(target);
    if (!text)
        return false;

    // New lines follow the line ends the file already has.
    const std::string cr = text->find("\r\n") != std::string::npos ? "\r" : "";
    const std::string entry = key + '=' + storedForm(value) + cr;

    std::vector<std::string> lines;
    enum { Before, Inside, After } where = Before;  // relative to the first section of that name
    std::optional<std::size_t> existing;            // the line of the key in that section
    std::size_t insertAt = 0;  // after the last entry of the section, or after its header
    for (const auto line : splitLines(*text)) {
        const IniLine parsed = parseLine(line);
        if (parsed.kind == IniLine::Section) {
            if (where == Inside)
                where = After;
            else if (where == Before && sameName(parsed.name, section)) {
                where = Inside;
                insertAt = lines.size() + 1;
            }
        } else if (parsed.kind == IniLine::Entry && where == Inside && !existing) {
            if (sameName(parsed.name, key))
                existing = lines.size();
            else
                insertAt = lines.size() + 1;
        }
        lines.emplace_back(line);
    }

    if (existing) {
        lines[*existing] = entry;
    } else if (where != Before) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
        lines.push_back('[' + section + ']' + cr);
        lines.push_back(entry);
    }

    std::string content;
    for (const auto& line : lines)
        content += line + '\n';
    return replaceFile(target, content);
}

} // namespace zelvoni::platform
