// Reading and writing values of INI files.
//
// A file holds sections headed by "[name]" (the empty name is "[]") and lines "key=value".
// Section and key names compare ignoring the case of ASCII letters; the first matching section
// and the first matching key in it count. Every file operation is complete in itself: nothing
// is cached between calls.
//
// Reading trims blanks (spaces and tabs) around a value and removes one pair of double quotes
// that encloses it. Files are read as UTF-8, with or without a byte order mark, or as UTF-16 LE
// when they start with its byte order mark. Only a regular file of at most maxIniFileSize bytes
// is read; anything else at the path (a folder, a device, a FIFO, a larger file) is refused
// without waiting on it, and so is a file that cannot be read.
//
// Writing keeps every other line of the file as it is, quotes a value that would otherwise not
// read back unchanged, and replaces the file atomically (see replaceFile). The file is written as
// UTF-8, without byte order mark unless its text starts with bytes that would be taken for one.
// So a rewrite reads back as the text that was read plus the values written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoni::platform {

// The largest INI file that is read, and written.
constexpr std::size_t maxIniFileSize = 1024 * 1024;

// What reading a file as INI text gave.
struct IniFileText {
    enum State {
        Read,     // `text` holds the file's text
        Missing,  // nothing at the path: a file without any values
        Refused,  // something is there that cannot be read as a settings file; see `reason`
    } state = Missing;
    std::string text;    // UTF-8
    std::string reason;  // why it was refused, as a short sentence ("Not a regular file")
};

IniFileText loadIniFile(const std::string& file);

// The text that the bytes of a file stand for: the bytes after a UTF-8 byte order mark, the
// decoded UTF-16 LE after its byte order mark, or else the bytes themselves.
std::string decodeIniBytes(std::string_view bytes);

// The bytes to store for `text` so that decodeIniBytes gives `text` back.
std::string encodeIniText(std::string_view text);

// The value of `key` in `section` of the INI text, trimmed and without enclosing quotes.
std::optional<std::string> findIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// Where a key stands in an INI text: the section's name as written, nothing for the lines above
// the first section header, and the value there (read as findIniValue reads it).
struct IniKeyPlace {
    std::optional<std::string> section;
    std::string value;
};

// Every section of the INI text that holds `key`, with the key's first value in it, in the
// order of the text; a section name that occurs twice is listed for each time it holds the key.
std::vector<IniKeyPlace> findIniKeyPlaces(std::string_view text, std::string_view key);

// The text that a write stores for `value`: the value itself, or the value in double quotes when
// blanks at its ends or quotes enclosing it would otherwise be lost on reading.
std::string iniStoredForm(const std::string& value);

// A value as an integer: an optional sign and the leading decimal digits, taken modulo 2^32;
// `defaultValue` when it starts with no digit.
std::uint32_t parseIniInt(std::string_view value, std::uint32_t defaultValue);

struct IniValue {
    std::string key;
    std::string value;
};

// The INI text with each of `values` stored in `section`, in order, replacing the value of a key
// that is there and adding the others after the section's last key (the section at the end, if
// it is new). Nothing when a name or value could not be read back as given: a line break
// anywhere; a section name holding "]" or starting or ending with a blank; a key holding "=",
// starting with ";", "#" or "[", or starting or ending with a blank.
std::optional<std::string> withIniValues(std::string_view text, const std::string& section,
                                         const std::vector<IniValue>& values);

// The value of `key` in `section` of `file` as an integer (see parseIniInt); `defaultValue`
// when the file, section or key is missing, or the file is refused.
std::uint32_t readIniInt(const std::string& file, const std::string& section,
                         const std::string& key, std::uint32_t defaultValue);

// The value of `key` in `section` of `file`, of any length; `defaultValue`, unchanged, when the
// file, section or key is missing, or the file is refused.
std::string readIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& defaultValue);

// Stores `values` in `section` of `file` with one read and one replacement of the file,
// creating the file (and its missing folders) and the section as needed. False, with the file
// unchanged and the reason in `error` when given, when the file is refused or cannot be
// replaced, when a name or value cannot be stored (see withIniValues) or when the file would
// grow beyond maxIniFileSize.
bool writeIniStrings(const std::string& file, const std::string& section,
                     const std::vector<IniValue>& values, std::string* error = nullptr);

// writeIniStrings for one value.
bool writeIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);

} // namespace zelvoni::platform
