#include "platform/namepattern.h"

#include "platform/asciicase.h"
#include "platform/utf8.h"

#include <cstddef>

namespace zelvoni::platform {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isAsciiLetter(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The character with a-z taken as A-Z; a byte that is not valid UTF-8 keeps apart from the
// character of the same value.
char32_t folded(const Utf8Char& c)
{
    if (!c.valid)
        return 0x110000 + c.codePoint;
    return c.codePoint < 0x80 ? asciiUpper(static_cast<char>(c.codePoint)) : c.codePoint;
}

// Whether `c` lies in the set of the bracket expression between `first` and `end` (the
// positions after "[" and of its "]"), either case of an ASCII letter counting.
bool inSet(std::string_view pattern, std::size_t first, std::size_t end, const Utf8Char& c)
{
    const auto within = [&](char32_t value) {
        for (std::size_t pos = first; pos < end;) {
            Utf8Char low = decodeUtf8(pattern, pos);
            pos += low.length;
            if (!low.valid) {
                if (!c.valid && low.codePoint == c.codePoint)
                    return true;
                continue;
            }
            // "a-z": a range, unless the "-" is the last character of the set.
            if (pos + 1 < end && pattern[pos] == '-') {
                const Utf8Char high = decodeUtf8(pattern, pos + 1);
                pos += 1 + high.length;
                if (c.valid && high.valid && low.codePoint <= value && value <= high.codePoint)
                    return true;
                continue;
            }
            if (c.valid && low.codePoint == value)
                return true;
        }
        return false;
    };
    if (within(c.codePoint))
        return true;
    if (!c.valid || !isAsciiLetter(c.codePoint))
        return false;
    return within(c.codePoint ^ 0x20); // the letter in its other case
}

// The position of the "]" that closes the bracket expression opening at `open`, or kNone.
std::size_t closingBracket(std::string_view pattern, std::size_t open)
{
    std::size_t pos = open + 1;
    if (pos < pattern.size() && (pattern[pos] == '!' || pattern[pos] == '^'))
        ++pos;
    if (pos < pattern.size() && pattern[pos] == ']')
        ++pos; // a "]" first stands for itself
    const std::size_t close = pattern.find(']', pos);
    return close;
}

// Matches the one pattern element at `p` (not "*") against the character of `name` at `n`.
// On success moves both positions past what matched.
bool matchOne(std::string_view pattern, std::size_t& p, std::string_view name, std::size_t& n)
{
    const Utf8Char c = decodeUtf8(name, n);
    const char lead = pattern[p];
    if (lead == '?') {
        ++p;
        n += c.length;
        return true;
    }
    if (lead == '[') {
        if (const std::size_t close = closingBracket(pattern, p); close != kNone) {
            std::size_t first = p + 1;
            const bool negated = pattern[first] == '!' || pattern[first] == '^';
            if (negated)
                ++first;
            if (inSet(pattern, first, close, c) == negated)
                return false;
            p = close + 1;
            n += c.length;
            return true;
        }
        // no "]": the "[" stands for itself
    }
    std::size_t at = p;
    if (lead == '\\' && p + 1 < pattern.size())
        ++at;
    const Utf8Char wanted = decodeUtf8(pattern, at);
    if (folded(wanted) != folded(c))
        return false;
    p = at + wanted.length;
    n += c.length;
    return true;
}

} // namespace

bool matchesNamePattern(std::string_view pattern, std::string_view name)
{
    // The classic scan: after a "*" that let the rest fail, the "*" takes one character more.
    // A later "*" replaces the earlier one, so the scan never backs up further.
    std::size_t p = 0, n = 0;
    std::size_t starPattern = kNone, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starName = n;
            continue;
        }
        if (p < pattern.size() && matchOne(pattern, p, name, n))
            continue;
        if (starPattern == kNone)
            return false;
        starName += decodeUtf8(name, starName).length;
        p = starPattern;
        n = starName;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace zelvoni::platform
