// Fuzz target of zelvoni-cli's command-line parser.
#include "fuzz/fuzztargets.h"

#include "cli/clioptions.h"

#include <vector>

namespace zelvoni::fuzz {

void cliOptions(std::string_view input)
{
    std::vector<std::string> arguments{"zelvoni-cli"};
    // The limit counts the program name, so at most 63 arguments come from the input. "a NUL NUL
    // b" gives "a", "" and "b", while a trailing NUL adds no empty argument.
    while (!input.empty() && arguments.size() < 64) {
        const auto nul = input.find('\0');
        arguments.emplace_back(input.substr(0, nul));
        input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    }
    // Pointers are taken only once the vector is complete, since its growth could move the strings
    // and leave them dangling.
    std::vector<const char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    // Ends argv as main receives it; argc leaves this null out.
    argv.push_back(nullptr);

    CliOptions options;
    try {
        options = parseCommandLine(static_cast<int>(arguments.size()), argv.data());
    } catch (const UsageError&) {
        return; // a refused command line: what the program reports as exit status 64
    }
    Settings settings;
    applyOptions(options, settings);
    FUZZ_CHECK(settings.destType >= 0 && settings.destType <= 2);
    FUZZ_CHECK(settings.plFormat >= 0 && settings.plFormat <= 4);
    FUZZ_CHECK(settings.nameFormat >= 0 && settings.nameFormat <= 4);
    FUZZ_CHECK(settings.sort1 >= 0 && settings.sort1 <= 11);
    FUZZ_CHECK(settings.sort2 >= 0 && settings.sort2 <= 11);
}

} // namespace zelvoni::fuzz
