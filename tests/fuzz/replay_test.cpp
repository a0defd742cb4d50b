// Replays the seed corpus of every fuzz target and every input that ever made one fail, so that
// each build catches a regression without fuzzing time.
#include "fuzz/fuzztargets.h"
#include "support/tempdir.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zelvoni::fuzz {

// How test names and failures show a target.
void PrintTo(const FuzzTarget& target, std::ostream* out)
{
    *out << target.name;
}

namespace {

namespace fs = boost::filesystem;

const fs::path fuzzFolder = ZELVONI_FUZZ_DIR;

std::vector<fs::path> inputsOf(const std::string& target)
{
    std::vector<fs::path> inputs;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fuzzFolder / kind / target;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (fs::is_regular_file(entry.status()))
                inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class FuzzReplay : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, EveryStoredInputKeepsTheProperties)
{
    const auto inputs = inputsOf(GetParam().name);
    EXPECT_FALSE(inputs.empty()) << "no seed corpus for " << GetParam().name;
    for (const auto& input : inputs) {
        const std::string bytes = test::readFile(input);
        try {
            GetParam().run(bytes);
        } catch (const FuzzFailure& failure) {
            ADD_FAILURE() << input.string() << ": " << failure.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzzTargets()),
                         [](const testing::TestParamInfo<FuzzTarget>& target) {
                             return std::string(target.param.name);
                         });

} // namespace
} // namespace zelvoni::fuzz
