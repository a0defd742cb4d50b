#include "platform/threadname.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <thread>

namespace zelvoni::platform {
namespace {

std::string nameGiven(const char* name)
{
    std::string shown;
    std::thread([&] {
        nameThisThread(name);
        char buffer[64] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        shown = buffer;
    }).join();
    return shown;
}

// The system refuses a name longer than 15 bytes altogether: a long one keeps its beginning.
TEST(ThreadName, IsShownAndALongOneIsCutToWhatTheSystemKeeps)
{
    EXPECT_EQ(nameGiven("zelvoni-read"), "zelvoni-read");
    EXPECT_EQ(nameGiven("zelvoni-a-very-long-name"), "zelvoni-a-very-");
}

} // namespace
} // namespace zelvoni::platform
