/*
 * Spreads jobs over lanes, each a thread with its own queue, and keeps the order within a key by
 * sending equal keys to the same lane. A job goes from the lane's batch, which needs no lock, to
 * its queue under the mutex, then in one swap to the thread's own list. The count of unfinished
 * jobs, lowered once a whole lot has run, holds back submitting and tells wait when to return.
 */
#include "engine/orderedjobs.h"

#include "platform/threadname.h"

#include <algorithm>

namespace zelvoni {

// The limit is at least 2 so that half of it makes a batch of at least one job: 10 gives batches
// of 5, 100 gives 16.
OrderedJobs::OrderedJobs(unsigned threads, std::size_t maxWaiting)
    : maxWaiting_(std::max<std::size_t>(maxWaiting, 2)), batchSize_(std::min<std::size_t>(16, maxWaiting_ / 2))
{
    for (unsigned i = 0; i < threads; ++i) {
        lanes_.push_back(std::make_unique<Lane>());
        Lane& lane = *lanes_.back();
        lane.thread = std::thread([&lane] { work(lane); });
    }
}

OrderedJobs::~OrderedJobs()
{
    for (const std::unique_ptr<Lane>& lane : lanes_) {
        {
            const std::lock_guard lock(lane->mutex);
            lane->queue.clear();
            lane->quit = true;
        }
        lane->work.notify_one();
    }
    for (const std::unique_ptr<Lane>& lane : lanes_)
        lane->thread.join();
}

void OrderedJobs::submit(Key key, std::function<void()> job)
{
    if (lanes_.empty()) {
        job();
        return;
    }
    const std::size_t hash = std::hash<std::uint64_t>()(key.second * 0x9E3779B97F4A7C15ULL ^ key.first);
    Lane& lane = *lanes_[hash % lanes_.size()];
    lane.batch.push_back(std::move(job));
    if (lane.batch.size() >= batchSize_)
        handOver(lane);
}

void OrderedJobs::handOver(Lane& lane)
{
    if (lane.batch.empty())
        return;
    bool wake;
    {
        std::unique_lock lock(lane.mutex);
        // Checked before the batch is added, so the count can pass the limit by less than a batch:
        // at a limit of 100, 99 unfinished and 16 more make 115.
        lane.room.wait(lock, [&] { return lane.unfinished < maxWaiting_; });
        lane.unfinished += lane.batch.size();
        for (std::function<void()>& job : lane.batch)
            lane.queue.push_back(std::move(job));
        // A lane that is not asleep checks its queue under this mutex before it waits, so it needs
        // no notify.
        wake = lane.sleeping;
    }
    lane.batch.clear();
    if (wake)
        lane.work.notify_one();
}

void OrderedJobs::handOverAll()
{
    for (const std::unique_ptr<Lane>& lane : lanes_)
        handOver(*lane);
}

void OrderedJobs::wait()
{
    handOverAll();
    for (const std::unique_ptr<Lane>& lane : lanes_) {
        std::unique_lock lock(lane->mutex);
        lane->room.wait(lock, [&] { return lane->unfinished == 0; });
    }
}

void OrderedJobs::work(Lane& lane)
{
    platform::nameThisThread("zelvoni-write");
    std::vector<std::function<void()>> taken;
    std::unique_lock lock(lane.mutex);
    for (;;) {
        lane.sleeping = true;
        lane.work.wait(lock, [&] { return lane.quit || !lane.queue.empty(); });
        lane.sleeping = false;
        if (lane.quit)
            return;
        // Everything queued at once: one lock for the lot.
        taken.swap(lane.queue);
        lock.unlock();
        for (std::function<void()>& job : taken) {
            try {
                job();
            } catch (...) {
                // A job that could not finish (out of memory) is one that did not run.
            }
        }
        const std::size_t done = taken.size();
        // Destroys the jobs and what they captured outside the lock, and before wait can see them
        // as finished.
        taken.clear();
        lock.lock();
        lane.unfinished -= done;
        lane.room.notify_all(); // the submitting thread waits for room or for the end
    }
}

} // namespace zelvoni
