#include "platform/busycores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zelvoni {
namespace {

// Threads that never sleep are running or waiting for a processor whenever they are asked
// about: each is counted, whatever else the machine runs.
TEST(OtherRunningThreads, CountsThreadsThatKeepAProcessorBusy)
{
    constexpr int kBusy = 3;
    std::atomic<int> started = 0;
    std::atomic<bool> stop = false;
    std::vector<std::thread> busy;
    for (int i = 0; i < kBusy; ++i)
        busy.emplace_back([&] {
            ++started;
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    while (started.load() < kBusy)
        std::this_thread::yield();
    const unsigned counted = platform::otherRunningThreads();
    stop = true;
    for (std::thread& thread : busy)
        thread.join();
    EXPECT_GE(counted, static_cast<unsigned>(kBusy));
}

} // namespace
} // namespace zelvoni
