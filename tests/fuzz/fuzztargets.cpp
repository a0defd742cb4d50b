/*
 * Lists the targets for their runners, cuts an input into fields, and turns a failed property into
 * an abort or an exception, depending on the build.
 */
#include "fuzz/fuzztargets.h"

#include <cstdio>
#include <cstdlib>

namespace zelvoni::fuzz {

void propertyFailed(const char* what, const char* file, int line)
{
    const std::string message = std::string(file) + ":" + std::to_string(line) + ": " + what;
#ifdef ZELVONI_FUZZING
    std::fprintf(stderr, "property failed: %s\n", message.c_str());
    std::abort();
#else
    throw FuzzFailure{message};
#endif
}

const std::vector<FuzzTarget>& fuzzTargets()
{
    static const std::vector<FuzzTarget> targets{
        {"ini_read", iniRead},
        {"ini_round_trip", iniRoundTrip},
        {"settings_round_trip", settingsRoundTrip},
        {"generator_marker", generatorMarker},
        {"code_page_converter", codePageConverter},
        {"utf16_order", utf16Order},
        {"cli_options", cliOptions},
    };
    return targets;
}

std::vector<std::string_view> splitAtNul(std::string_view input, std::size_t count)
{
    std::vector<std::string_view> parts;
    // One slot is kept for the rest: with count 3, "a NUL b NUL c NUL d" gives "a", "b" and "c NUL
    // d".
    while (parts.size() + 1 < count) {
        const auto nul = input.find('\0');
        if (nul == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    // Added even when empty, so the result holds at least one part.
    parts.push_back(input);
    return parts;
}

} // namespace zelvoni::fuzz
