// The fuzz targets: each takes one input of any bytes, runs a piece of the program on it and
// checks what must hold for every input. The same functions run under libFuzzer (the build with
// ZELVONI_FUZZ) and, for the stored corpus and every input that ever failed, as ordinary tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvoni::fuzz {

// Reports a property that does not hold: aborts under libFuzzer, so that it keeps the input;
// throws FuzzFailure in the test build, so that the test names the input.
[[noreturn]] void propertyFailed(const char* what, const char* file, int line);

struct FuzzFailure {
    std::string what;
};

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::zelvoni::fuzz::propertyFailed(#condition, __FILE__, __LINE__);                       \
    } while (false)

// INI text as the reader sees it: values found are trimmed and hold no line break.
void iniRead(std::string_view input);
// "section NUL key NUL value NUL file bytes", or file bytes alone (with fewer NUL bytes): writing
// the value and reading the file again gives the value written and every other value unchanged, or
// the write is refused.
void iniRoundTrip(std::string_view input);
// Settings file bytes: the settings they give are in range, and saving them into that file and
// loading again gives the same settings.
void settingsRoundTrip(std::string_view input);
// A byte choosing a piece size, then playlist bytes: the generator-marker reader, given the bytes
// whole or in pieces of that size, agrees with a line-by-line reading.
void generatorMarker(std::string_view input);
// First byte choosing the code page, then text: the conversion keeps its promises.
void codePageConverter(std::string_view input);
// Three texts separated by NUL: the UTF-16 order is a strict weak order equal to comparing the
// code units.
void utf16Order(std::string_view input);
// Command-line arguments separated by NUL: the parser accepts them or throws UsageError, and an
// accepted command line gives settings in their valid ranges.
void cliOptions(std::string_view input);

struct FuzzTarget {
    const char* name; // also the name of its corpus folder and of its libFuzzer executable
    void (*run)(std::string_view input);
};

const std::vector<FuzzTarget>& fuzzTargets();

// `input` cut at its NUL bytes into at most `count` parts (the last one keeps any further NUL).
std::vector<std::string_view> splitAtNul(std::string_view input, std::size_t count);

} // namespace zelvoni::fuzz
