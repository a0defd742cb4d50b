#include "engine/orderedjobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zelvoni {
namespace {

using namespace std::chrono_literals;

// Many keys whose jobs come interleaved, some of them slow, handed over in batches and early
// (as the sequencer does before it waits): each key's jobs run in the order given and never
// two at once. The per-key records are written without a lock, so a key run on two threads at
// once is also a data race for ThreadSanitizer.
TEST(OrderedJobs, AKeysJobsRunOneAfterAnotherInTheOrderGiven)
{
    constexpr std::size_t kKeys = 40, kJobs = 3000;
    struct Record {
        std::atomic<bool> running = false;
        std::vector<std::size_t> seen;
    };
    std::vector<Record> records(kKeys);
    std::atomic<int> overlaps = 0;
    {
        OrderedJobs jobs(4, 16);
        std::vector<std::size_t> given(kKeys, 0);
        for (std::size_t i = 0; i < kJobs; ++i) {
            // Runs of one key, then a jump: keys come back while their jobs still run, and after.
            const std::size_t key = (i / 3 * 7) % kKeys;
            const std::size_t number = given[key]++;
            jobs.submit({1, key}, [&records, &overlaps, key, number] {
                Record& record = records[key];
                if (record.running.exchange(true))
                    ++overlaps;
                record.seen.push_back(number);
                if (number % 16 == 0)
                    std::this_thread::sleep_for(50us);
                record.running = false;
            });
            if (i % 97 == 0)
                jobs.handOverAll(); // as the sequencer does before it waits for the readers
        }
        jobs.wait();
    }
    EXPECT_EQ(overlaps, 0);
    for (std::size_t key = 0; key < kKeys; ++key) {
        const std::vector<std::size_t>& seen = records[key].seen;
        for (std::size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], i) << "key " << key;
    }
}

} // namespace
} // namespace zelvoni
