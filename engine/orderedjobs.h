// Jobs run on a few threads, those of one key one after another in the order they were given,
// those of different keys side by side.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zelvoni {

class OrderedJobs {
public:
    using Key = std::pair<std::uint64_t, std::uint64_t>;

    // With no threads every job runs inside submit. With threads, submit waits while
    // `maxWaiting` jobs are not finished yet.
    OrderedJobs(unsigned threads, std::size_t maxWaiting);
    // Drops the jobs not started (their results are never looked at: the owner is failing)
    // and waits for those running.
    ~OrderedJobs();
    OrderedJobs(const OrderedJobs&) = delete;
    OrderedJobs& operator=(const OrderedJobs&) = delete;

    // Jobs are handed to the threads in batches of a few, so that a stream of small jobs does
    // not wake a thread for each; wait() hands over the last batch.
    void submit(Key key, std::function<void()> job);
    // Returns once every job submitted has run.
    void wait();

private:
    void work();
    void handOver(); // passes the batch to the threads

    std::vector<std::pair<Key, std::function<void()>>> batch_; // the submitting thread's own

    std::mutex mutex_;
    std::condition_variable work_, idle_;
    std::map<Key, std::deque<std::function<void()>>> queues_; // keys with jobs waiting
    std::deque<Key> ready_;   // keys with jobs waiting and none running, oldest first
    std::map<Key, bool> running_;
    std::size_t unfinished_ = 0;
    std::size_t sleeping_ = 0; // threads waiting for work
    const std::size_t maxWaiting_;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

} // namespace zelvoni
