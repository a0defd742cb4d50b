// Reading and writing single values of INI files.
//
// A file holds sections headed by "[name]" (the empty name is "[]") and lines "key=value".
// Section and key names compare ignoring the case of ASCII letters; the first matching section
// and the first matching key in it count. Every call is one complete operation on the file:
// nothing is cached between calls.
//
// Reading trims blanks (spaces and tabs) around a value and removes one pair of double quotes
// that encloses it. Files are read as UTF-8, with or without a byte order mark, or as UTF-16 LE
// when they start with its byte order mark.
//
// Writing keeps every other line of the file as it is, quotes a value that would otherwise not
// read back unchanged, and replaces the file atomically: the new content goes to a temporary file
// in the same folder, which is then renamed over the old one. The file is written as UTF-8
// without byte order mark.
#pragma once

#include <cstdint>
#include <string>

namespace zelvoni::platform {

// The value of `key` in `section` of `file` as an integer: an optional sign and the leading
// decimal digits, taken modulo 2^32. `defaultValue` when the file, section or key is missing or
// the value starts with no digit.
std::uint32_t readIniInt(const std::string& file, const std::string& section,
                         const std::string& key, std::uint32_t defaultValue);

// The value of `key` in `section` of `file`, of any length; `defaultValue`, unchanged, when the
// file, section or key is missing.
std::string readIniString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& defaultValue);

// Stores `value` under `key` in `section` of `file`, creating the file (and its missing folders),
// the section and the key as needed. False, with the file unchanged, when the file cannot be
// read or replaced, or when the section, key or value holds a line break (which would let a
// value add lines of its own to the file).
bool writeIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);

} // namespace zelvoni::platform
