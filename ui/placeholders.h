// Filling "$(name)" placeholders in a text template.
#pragma once

#include <map>
#include <string>

namespace zelvoni {

// True when `a` sorts before `b` with the case of ASCII letters ignored.
bool lessNoCase(const std::string& a, const std::string& b);

struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const { return lessNoCase(a, b); }
};

// Placeholder name to value; names are looked up ignoring letter case.
using PlaceholderMap = std::map<std::string, std::string, LessNoCase>;

// Replaces each "$(name)" in `text` whose name is in `values` by its value. An unknown name
// stays as it is, a "$(" without a closing ")" ends the expansion, and an inserted value is
// never expanded again.
std::string expandPlaceholders(const std::string& text, const PlaceholderMap& values);

} // namespace zelvoni
