#include "engine/readers.h"

#include "engine/folderread.h"
#include "platform/folderidentity.h"
#include "platform/threadname.h"
#include "platform/uniquefd.h"

#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace zelvoni {

namespace fs = boost::filesystem;
using platform::UniqueFd;

namespace {

using TaskPtr = std::shared_ptr<FolderTask>;

struct ByPosition {
    bool operator()(const TaskPtr& a, const TaskPtr& b) const { return a->position < b->position; }
};

// Reads folders ahead of the walk. The walk takes folders in pre-order; the readers always take
// the earliest queued folders in pre-order, a few at a time, and stop reading ahead when
// `limit_` folders are read and not yet taken (each holds a descriptor). A folder the walk needs
// that no reader has started is read by the walk itself, so the walk never waits for a reader
// that is not coming.
class ReadAhead {
public:
    ReadAhead(const WalkOptions& options, unsigned threads, MusicTree tree)
        : options_(options), tree_(std::move(tree)),
          limit_(options.readAhead > 0 ? options.readAhead : 4 * threads + 16),
          hasReaders_(threads > 1)
    {
        // The walk's own thread is the last reader. The first reader starts the others, so that
        // the walk lists the music folder meanwhile: starting fourteen threads took 1 ms.
        if (hasReaders_)
            first_ = std::thread([this, others = threads - 2] {
                startReaders(others);
                work();
                for (std::thread& reader : others_)
                    reader.join();
            });
    }
    ~ReadAhead()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        work_.notify_all();
        if (first_.joinable())
            first_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Makes sure `task` is read, unless a stop came before anyone started it (or, with
    // `readIfNeeded` false, unless nobody has started it), and returns; its children are then
    // queued. Its `read` says which.
    void take(const TaskPtr& task, bool readIfNeeded = true)
    {
        if (task->state.load(std::memory_order_acquire) == FolderTask::State::Done) {
            taken(); // read ahead, as most are: no lock needed
            return;
        }
        std::unique_lock lock(mutex_);
        if (task->state == FolderTask::State::Queued) {
            queue_.erase(task);
            task->state = FolderTask::State::Running;
            lock.unlock();
            if (readIfNeeded && !options_.stop.stop_requested()) {
                readFolder(*task, options_, tree_);
                task->read = true;
            }
            lock.lock();
            const std::size_t wake = finish(*task);
            lock.unlock();
            wakeReaders(wake);
            return;
        }
        if (task->state != FolderTask::State::Done && options_.beforeWaiting) {
            lock.unlock();
            options_.beforeWaiting();
            lock.lock();
        }
        // While a reader reads the folder it needs, the walk reads the next queued ones rather
        // than sleep: the walk's thread is one of the readers.
        while (readIfNeeded && task->state != FolderTask::State::Done && !queue_.empty() &&
               ahead_.load(std::memory_order_relaxed) < limit_ && !options_.stop.stop_requested()) {
            const TaskPtr other = startFirstQueued();
            lock.unlock();
            readFolder(*other, options_, tree_);
            other->read = true;
            lock.lock();
            if (const std::size_t wake = finish(*other); wake > 0) {
                lock.unlock();
                wakeReaders(wake);
                lock.lock();
            }
        }
        if (task->state != FolderTask::State::Done) {
            waitingFor_.store(task.get(), std::memory_order_relaxed);
            done_.wait(lock, [&] { return task->state == FolderTask::State::Done; });
            waitingFor_.store(nullptr, std::memory_order_relaxed);
        }
        lock.unlock();
        taken();
    }

    void enqueueRoot(const TaskPtr& root)
    {
        const std::lock_guard lock(mutex_);
        queue_.insert(root);
    }

private:
    // How many queued folders a reader takes at once: one lock for a few folders.
    static constexpr std::size_t kBatch = 4;

    // A folder read ahead was taken by the walk. Readers held back by the limit go on once half
    // of what they read is taken: waking one for every folder taken would cost two system calls
    // per folder.
    void taken()
    {
        if (ahead_.fetch_sub(1, std::memory_order_relaxed) - 1 == limit_ / 2) {
            bool wake = false;
            {
                const std::lock_guard lock(mutex_);
                wake = idle_ > 0 && !queue_.empty();
            }
            if (wake)
                work_.notify_all();
        }
    }

    // Takes the first queued folder to be read, under mutex_: it runs, and counts as read ahead.
    TaskPtr startFirstQueued()
    {
        TaskPtr task = *queue_.begin();
        queue_.erase(queue_.begin());
        task->state = FolderTask::State::Running;
        ahead_.fetch_add(1, std::memory_order_relaxed);
        return task;
    }

    // Starts `count` more readers, on the first reader's thread, as many as the system lets it
    // start: with fewer, the walk reads more folders itself.
    void startReaders(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i) {
            try {
                others_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    // Wakes `count` idle readers. Called without the lock: a reader woken while the lock is
    // still held would only wait for it again, one more system call on each side.
    void wakeReaders(std::size_t count)
    {
        for (std::size_t woken = 0; woken < count; ++woken)
            work_.notify_one();
    }

    // Called with the lock held, after the task was read: queues its subfolders and returns how
    // many idle readers to wake (wakeReaders), as many as there is new work for. Waking more (or
    // all on every change) would cost a pile of context switches per folder.
    std::size_t finish(FolderTask& task)
    {
        // The walk takes a done task without the lock, and takes its children away with it:
        // they are queued before it is marked done, and not looked at after.
        const std::size_t children = task.children.size();
        if (hasReaders_)
            for (const TaskPtr& child : task.children)
                if (!child->skip)
                    queue_.insert(child);
        task.state.store(FolderTask::State::Done, std::memory_order_release);
        if (!hasReaders_ || ahead_.load(std::memory_order_relaxed) >= limit_ || idle_ == 0)
            return 0;
        // A woken reader goes on reading while there is work; one per few folders is enough.
        return std::min(idle_, (children + 3) / 4);
    }

    void work()
    {
        platform::nameThisThread("zelvoni-read");
        std::vector<TaskPtr> batch;
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            work_.wait(lock, [&] {
                return quit_ || (!queue_.empty() && ahead_.load(std::memory_order_relaxed) < limit_);
            });
            --idle_;
            if (quit_)
                return;
            while (batch.size() < kBatch && !queue_.empty() &&
                   ahead_.load(std::memory_order_relaxed) < limit_) {
                batch.push_back(startFirstQueued());
            }
            lock.unlock();
            std::size_t finished = 0; // those before are done and handed over
            for (std::size_t i = 0; i < batch.size(); ++i) {
                FolderTask& task = *batch[i];
                if (!options_.stop.stop_requested()) {
                    readFolder(task, options_, tree_);
                    task.read = true;
                }
                // The walk waits for this one: it and those before it go to it now.
                if (waitingFor_.load(std::memory_order_relaxed) == &task) {
                    std::size_t wake = 0;
                    lock.lock();
                    for (; finished <= i; ++finished)
                        wake += finish(*batch[finished]);
                    lock.unlock();
                    done_.notify_one();
                    wakeReaders(wake);
                }
            }
            std::size_t wake = 0;
            bool wakeWalk = false;
            lock.lock();
            for (; finished < batch.size(); ++finished)
                wake += finish(*batch[finished]);
            for (const TaskPtr& task : batch)
                wakeWalk |= waitingFor_.load(std::memory_order_relaxed) == task.get();
            batch.clear();
            // The walk, woken with the lock held, would at once wait for it again.
            if (wakeWalk || wake > 0) {
                lock.unlock();
                if (wakeWalk)
                    done_.notify_one();
                wakeReaders(wake);
                lock.lock();
            }
        }
    }

    const WalkOptions& options_;
    const MusicTree tree_;
    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::set<TaskPtr, ByPosition> queue_;              // under mutex_
    std::atomic<std::size_t> ahead_ = 0; // read or being read and not yet taken by the walk
    std::size_t idle_ = 0;                             // under mutex_: readers waiting for work
    std::atomic<const FolderTask*> waitingFor_ = nullptr; // the folder the walk waits for
    bool quit_ = false;                                // under mutex_
    const bool hasReaders_;
    std::thread first_;
    std::vector<std::thread> others_; // the first reader's thread only
};

class Walk {
public:
    Walk(const WalkOptions& options, WalkVisitor& visitor, MusicTree tree)
        : options_(options), visitor_(visitor),
          readAhead_(options, std::max(1u, options.threads), std::move(tree))
    {
    }

    WalkEnd run(const TaskPtr& root, std::string& failure)
    {
        readAhead_.enqueueRoot(root);
        readAhead_.take(root);
        if (root->fatal)
            std::rethrow_exception(root->fatal);
        if (!root->failure.empty()) {
            const std::string& where =
                root->failurePath.empty() ? root->folder.path : root->failurePath;
            failure = "Could not read \"" + where + "\": " + root->failure;
            return WalkEnd::RootUnreadable;
        }
        return visit(*root, 0, 1) ? WalkEnd::Complete : WalkEnd::Ended;
    }

private:
    bool stopped() const { return options_.stop.stop_requested(); }

    // Hands the read folder over and walks its subfolders; false when the walk ended. The stop
    // request is looked at before each folder is handed over: after it, nothing more is. The
    // folder's part of the walk starts at `share` and is `span` long.
    bool visit(FolderTask& task, double share, double span)
    {
        for (const auto& [path, reason] : task.unreadEntries)
            visitor_.folderNotRead(path, reason);
        task.folder.shareBefore = share;
        task.folder.shareAfter = share + span;
        if (stopped() || !visitor_.enterFolder(task.folder)) {
            passOver(task);
            return false;
        }
        std::vector<TaskPtr> children = std::move(task.children);
        // Deeper folders than the first two levels share their parent's part.
        const double part = task.folder.depth < 2 && !children.empty()
                                ? span / static_cast<double>(children.size())
                                : 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            TaskPtr& child = children[i];
            if (stopped()) {
                passOver(children, i);
                return false;
            }
            if (child->skip) { // excluded by its name: never read
                visitor_.folderExcluded(child->folder.path, child->exclusion, child->exclusionRule);
                child.reset();
                continue;
            }
            readAhead_.take(child);
            if (child->fatal)
                std::rethrow_exception(child->fatal);
            if (!child->read) { // a stop came before a reader took it up
                passOver(children, i + 1);
                return false;
            }
            if (!child->failure.empty())
                visitor_.folderNotRead(child->folder.path, child->failure);
            else if (child->excluded)
                visitor_.folderExcluded(child->folder.path, child->exclusion, child->exclusionRule);
            else if (!child->onDescentPath &&
                     !visit(*child, part > 0 ? share + part * static_cast<double>(i) : share, part)) {
                passOver(children, i + 1);
                return false;
            }
            child.reset(); // its descriptor is closed once no reader needs it any more
        }
        if (stopped())
            return false;
        visitor_.leaveFolder(task.folder);
        return true;
    }

    // The walk ended before it entered the read folder of `task`: the playlists that readers
    // wrote of it and of the folders read below it are on disk, and are told in walk order.
    // Nothing more is read for it.
    void passOver(FolderTask& task)
    {
        if (task.folder.ownPlaylist)
            visitor_.playlistWrittenAhead(std::move(task.folder.ownPlaylist));
        std::vector<TaskPtr> children = std::move(task.children);
        passOver(children, 0);
    }
    void passOver(std::vector<TaskPtr>& children, std::size_t from)
    {
        for (std::size_t i = from; i < children.size(); ++i) {
            TaskPtr& child = children[i];
            if (!child->skip) {
                readAhead_.take(child, false);
                if (child->read && child->failure.empty() && !child->excluded)
                    passOver(*child);
            }
            child.reset();
        }
    }

    const WalkOptions& options_;
    WalkVisitor& visitor_;
    ReadAhead readAhead_;
};

} // namespace

WalkEnd walkFolders(const std::string& rootPath, std::shared_ptr<UniqueFd> rootFd,
                    const WalkOptions& options, WalkVisitor& visitor, std::string& failure)
{
    auto root = std::make_shared<FolderTask>();
    root->folder.fd = rootFd->get();
    root->folder.handle = std::move(rootFd);
    root->folder.path = rootPath;
    root->folder.name = fs::path(rootPath).filename().string();
    root->descent = std::make_shared<Descent>();
    // Only folders reached through a link ask where they lie; the answer is "inside" when the
    // music folder's own place is not known.
    MusicTree tree;
    tree.resolvedPath = platform::resolvedFolderPath(root->folder.fd).value_or("");
    // Where the listings tell the folders' identities, no folder is asked for its own: a system
    // call per folder, one in nine of a run's.
    tree.listingIdentifies = platform::listingIdentifiesFolders(root->folder.fd, tree.resolvedPath);
    Walk walk(options, visitor, std::move(tree));
    return walk.run(root, failure);
}

} // namespace zelvoni
