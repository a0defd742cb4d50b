// Jobs run on a few threads, those of one key one after another in the order they were given,
// those of different keys side by side.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zelvoni {

// Each key belongs to one thread (its lane, chosen by the key's hash), which runs the key's jobs
// in the order they were given; so one key's jobs never run side by side and need no lock among
// themselves. Jobs come from one submitting thread, which hands them to a lane in batches, so
// that a stream of small jobs does not wake a thread for each.
class OrderedJobs {
public:
    using Key = std::pair<std::uint64_t, std::uint64_t>;

    // With no threads every job runs inside submit. With threads, submit waits while a lane
    // has `maxWaiting` jobs not finished yet.
    OrderedJobs(unsigned threads, std::size_t maxWaiting);
    // Drops the jobs not started and waits for those running.
    ~OrderedJobs();
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;

    void submit(Key key, std::function<void()> job);
    // Hands every batch held back to its lane: the submitting thread calls it before it goes to
    // sleep itself, so that no lane sleeps while work for it is waiting.
    void handOverAll();
    // Returns once every job submitted has run.
    void wait();

private:
    struct Lane {
        std::vector<std::function<void()>> batch; // the submitting thread's own

        std::mutex mutex;
        std::condition_variable work, room;
        std::vector<std::function<void()>> queue; // under mutex
        std::size_t unfinished = 0;               // under mutex: queued or running
        bool sleeping = false;                    // under mutex
        bool quit = false;                        // under mutex
        std::thread thread;
    };
    void handOver(Lane& lane);
    static void work(Lane& lane);

    const std::size_t maxWaiting_, batchSize_;
    std::vector<std::unique_ptr<Lane>> lanes_;
};

} // namespace zelvoni
