#include "engine/orderedjobs.h"

namespace zelvoni {

OrderedJobs::OrderedJobs(unsigned threads, std::size_t maxWaiting) : maxWaiting_(maxWaiting)
{
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] { work(); });
}

OrderedJobs::~OrderedJobs()
{
    batch_.clear();
    {
        const std::lock_guard lock(mutex_);
        queues_.clear();
        ready_.clear();
        quit_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void OrderedJobs::submit(Key key, std::function<void()> job)
{
    if (threads_.empty()) {
        job();
        return;
    }
    batch_.emplace_back(key, std::move(job));
    if (batch_.size() >= 32)
        handOver();
}

void OrderedJobs::handOver()
{
    if (batch_.empty())
        return;
    std::size_t newlyReady = 0, sleeping = 0;
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return unfinished_ < maxWaiting_; });
        for (auto& [key, job] : batch_) {
            ++unfinished_;
            auto& queue = queues_[key];
            queue.push_back(std::move(job));
            // Otherwise its key's thread takes it up after the jobs before it.
            if (queue.size() == 1 && !running_.count(key)) {
                ready_.push_back(key);
                ++newlyReady;
            }
        }
        sleeping = sleeping_;
    }
    batch_.clear();
    // A woken thread goes on while there is work: one per few jobs is enough.
    const std::size_t wake = std::min(sleeping, (newlyReady + 7) / 8);
    for (std::size_t i = 0; i < wake; ++i)
        work_.notify_one();
}

void OrderedJobs::wait()
{
    handOver();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return unfinished_ == 0; });
}

void OrderedJobs::work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        ++sleeping_;
        work_.wait(lock, [&] { return quit_ || !ready_.empty(); });
        --sleeping_;
        if (quit_)
            return;
        // The key that became ready first: the run reports in its own order, so the jobs given
        // first are wanted first.
        const Key key = ready_.front();
        ready_.pop_front();
        auto queue = queues_.find(key);
        std::function<void()> job = std::move(queue->second.front());
        queue->second.pop_front();
        if (queue->second.empty())
            queues_.erase(queue);
        running_[key] = true;
        lock.unlock();
        try {
            job();
        } catch (...) {
            // A job that could not finish (out of memory) is one that did not run.
        }
        lock.lock();
        running_.erase(key);
        if (queues_.count(key))
            ready_.push_back(key);
        // The submitting thread waits only for room or for the end.
        if (--unfinished_ + 1 == maxWaiting_ || unfinished_ == 0)
            idle_.notify_all();
    }
}

} // namespace zelvoni
