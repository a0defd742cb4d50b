/*
 * Expands placeholders in one pass from left to right over a copy of the text, with names found
 * through an ordering that folds only ASCII letters.
 */
#include "ui/placeholders.h"

#include <algorithm>

namespace zelvoni {

namespace {
char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool lessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Compared as unsigned, so that bytes above 127 sort after ASCII whether or not char is
        // signed.
        return static_cast<unsigned char>(lowerAscii(x)) <
               static_cast<unsigned char>(lowerAscii(y));
    });
}

std::string expandPlaceholders(const std::string& text, const PlaceholderMap& values)
{
    std::string result = text;
    std::string::size_type pos = 0;
    for (;;) {
        const auto open = result.find("$(", pos);
        if (open == std::string::npos)
            break;
        const auto close = result.find(')', open + 2);
        if (close == std::string::npos)
            break;
        const auto value = values.find(result.substr(open + 2, close - open - 2));
        if (value == values.end()) {
            pos = close + 1;
            continue;
        }
        result.replace(open, close + 1 - open, value->second);
        // Resumes behind the inserted value: with a = "$(b)", "$(a)x" becomes "$(b)x" and the
        // search goes on at the x.
        pos = open + value->second.size();
    }
    return result;
}

} // namespace zelvoni
