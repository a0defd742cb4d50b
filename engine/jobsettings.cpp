/*
 * Translates between space-separated settings texts and the lists a run uses, sharing no state. A
 * backslash is the one escape: the splitter for exclusions carries it into the pattern, the adder
 * writes it before spaces, and the last function takes it off spaces only. Extensions have no
 * escape, so a space ends one in every case.
 */
#include "engine/jobsettings.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace zelvoni {

std::vector<std::string> parseExtensions(const std::string& text)
{
    std::vector<std::string> exts;
    // token_compress_off: every space ends a token, so doubled, leading and trailing spaces
    // give empty entries (which match names without a dot).
    boost::algorithm::split(exts, text, boost::algorithm::is_any_of(" "),
                            boost::algorithm::token_compress_off);
    // "mp3 .flac" gives ".mp3" and ".flac"; an empty entry must not become a lone dot.
    for (auto& ext : exts)
        if (!ext.empty() && ext.front() != '.')
            ext.insert(ext.begin(), '.');
    return exts;
}

std::vector<std::string> parseExcludes(const std::string& text)
{
    std::vector<std::string> patterns;
    std::string pattern;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') {
            if (!pattern.empty())
                patterns.push_back(std::move(pattern));
            // A moved-from string has no specified content, so it is emptied before the next
            // pattern starts.
            pattern.clear();
            continue;
        }
        pattern.push_back(text[i]);
        // Taking the next character here keeps an escaped space from reaching the split test
        // above; a backslash that ends the text stands alone.
        if (text[i] == '\\' && i + 1 < text.size())
            pattern.push_back(text[++i]);
    }
    if (!pattern.empty())
        patterns.push_back(std::move(pattern));
    return patterns;
}

std::string addExclude(std::string text, const std::string& pattern)
{
    if (pattern.empty())
        return text;
    std::string escaped;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            escaped.append(pattern, i++, 2); // an escape stays as it is
            continue;
        }
        if (pattern[i] == ' ')
            escaped.push_back('\\');
        escaped.push_back(pattern[i]);
        if (pattern[i] == '\\') // at the end: doubled, so that no space after it is escaped
            escaped.push_back('\\');
    }
    if (!text.empty() && text.back() != ' ')
        text.push_back(' ');
    return text + escaped;
}

}  // namespace zelvoni

namespace zelvoni {

std::string patternAlone(const std::string& pattern)
{
    std::string alone;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            // Any other escape keeps its backslash, as the character would otherwise change its
            // meaning in the pattern.
            if (pattern[i + 1] != ' ')
                alone.push_back('\\');
            alone.push_back(pattern[++i]);
            continue;
        }
        alone.push_back(pattern[i]);
    }
    return alone;
}

}  // namespace zelvoni
