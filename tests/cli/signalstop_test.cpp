// A SignalStop that leaves a signal to the run notes it and nothing more until the run takes it
// up: then the stop is requested and told, once.
#include "cli/signalstop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace zelvoni {
namespace {

TEST(SignalStop, TheRunTakesUpTheSignalOnce)
{
    std::stop_source stop;
    std::vector<int> told;
    SignalStop signals(
        stop, [&told](int signal) { told.push_back(signal); }, SignalWatch::Run);
    signals.takeUp(); // no signal yet: nothing to take up
    EXPECT_FALSE(stop.stop_requested());

    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(signals.signal(), SIGTERM);
    EXPECT_FALSE(stop.stop_requested()); // the handler only noted it
    EXPECT_TRUE(told.empty());

    signals.takeUp();
    signals.takeUp();
    EXPECT_TRUE(stop.stop_requested());
    EXPECT_THAT(told, testing::ElementsAre(SIGTERM));
}

// A signal that came after the run's last report is still told before the process ends by it.
TEST(SignalStopDeathTest, FinishTellsASignalNotTakenUpAndEndsByIt)
{
    EXPECT_EXIT(
        {
            std::stop_source stop;
            SignalStop signals(
                stop, [](int signal) { std::fprintf(stderr, "told %d\n", signal); },
                SignalWatch::Run);
            std::raise(SIGHUP);
            signals.finish();
        },
        testing::KilledBySignal(SIGHUP), "told " + std::to_string(SIGHUP));
}

} // namespace
} // namespace zelvoni
