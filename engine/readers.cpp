#include "engine/folderwalk.h"

#include "engine/playlistcleanup.h"
#include "platform/asciicase.h"
#include "platform/folderentry.h"
#include "platform/folderidentity.h"
#include "platform/listingorder.h"
#include "platform/uniquefd.h"

#include <boost/filesystem/exception.hpp>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace zelvoni {

namespace fs = boost::filesystem;
using platform::FolderEntry;
using platform::FolderIdentity;
using platform::UniqueFd;

namespace {

using Descent = std::vector<FolderIdentity>;

// One folder to read: what a reader needs to open and list it, and, once read, what it found.
struct Task {
    // Input.
    std::shared_ptr<const UniqueFd> parentFd; // null for the music folder
    std::shared_ptr<const Descent> descent;   // the folders above it
    std::vector<std::uint32_t> position;      // its place in pre-order, for the readers' queue
    bool linkEntry = false; // its entry in the folder above is a link

    // Output.
    enum class State { Queued, Running, Done } state = State::Queued;
    bool read = false;          // false when a stop came before a reader took it up
    WalkFolder folder;          // name, path, depth and what is known of links are input
    bool onDescentPath = false; // reached again through a link: not entered
    std::string failure;        // the system's reason why it could not be read; empty when it was
    std::string failurePath;    // what could not be read: the folder, or a file in it
    std::vector<std::pair<std::string, std::string>> unreadEntries; // path, reason
    std::vector<std::shared_ptr<Task>> children;
    std::exception_ptr fatal; // anything but a file-system error, rethrown on the caller's thread
};

using TaskPtr = std::shared_ptr<Task>;

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool matches(const std::vector<std::string>& exts, std::string_view fileName)
{
    const auto dot = fileName.rfind('.');
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
    return std::any_of(exts.begin(), exts.end(), [ext](const std::string& e) {
        return platform::equalsIgnoringAsciiCase(ext, e);
    });
}

// A path by which the folder can be reached: its own while the system can resolve it, else its
// descriptor's /proc entry, which resolves however deep the folder lies.
fs::path accessPath(const WalkFolder& folder)
{
    if (folder.path.size() + NAME_MAX + 2 < PATH_MAX)
        return folder.path;
    return "/proc/self/fd/" + std::to_string(folder.fd);
}

// Whether the regular file `name` in `dirFd` is a playlist of an earlier run; fills its identity.
bool isGeneratedPlaylist(int dirFd, const std::string& name, GeneratedPlaylist& found)
{
    const UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return false;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    found = {name, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return hasGeneratorMarkerAt(fd.get());
}

// Reads one folder: opens, identifies and lists it, sorts out its entries, orders its files and
// creates the tasks of its subfolders. Runs on any thread; touches nothing but the task.
// `musicFolder` is the music folder's resolved path, or empty when it is not known.
void readFolder(Task& task, const WalkOptions& options, const std::string& musicFolder)
{
    WalkFolder& folder = task.folder;
    std::string reachedAs; // the path the ordering was given, to name files in errors
    try {
        if (task.parentFd) {
            auto fd = std::make_shared<UniqueFd>();
            if (const auto error = platform::openFolderAt(task.parentFd->get(), folder.name.c_str(), *fd)) {
                task.failure = error.message();
                return;
            }
            folder.handle = std::move(fd);
            folder.fd = folder.handle->get();
        }
        const auto identity = platform::folderIdentity(folder.fd);
        if (!identity) {
            task.failure = platform::lastSystemError().message();
            return;
        }
        folder.device = identity->device;
        folder.inode = identity->inode;
        if (std::find(task.descent->begin(), task.descent->end(), *identity) != task.descent->end()) {
            task.onDescentPath = true;
            return;
        }
        if (task.linkEntry) {
            // Where the link leads decides whether the walk meets this folder by its own path.
            // When that cannot be told, it is taken to lie inside.
            const auto resolved = platform::resolvedFolderPath(folder.fd);
            folder.alsoInsideMusicFolder =
                musicFolder.empty() || !resolved || platform::isAtOrBelow(*resolved, musicFolder);
            if (folder.alsoInsideMusicFolder && resolved && !musicFolder.empty())
                folder.ownPath = resolved->substr(std::min(
                    resolved->size(), musicFolder.size() + (musicFolder == "/" ? 0 : 1)));
        }

        // Each thread keeps its listing buffers from folder to folder, and the listing is put in
        // order through pointers: sorting the entries themselves would move every name around.
        thread_local std::vector<FolderEntry> entries;
        thread_local std::vector<FolderEntry*> ordered;
        entries.clear();
        if (entries.capacity() > 4096) { // a huge folder's buffers are not kept for all others
            entries.shrink_to_fit();
            ordered.clear();
            ordered.shrink_to_fit();
        }
        if (const auto error = platform::listFolderAt(folder.fd, entries)) {
            task.failure = error.message();
            return;
        }
        ordered.clear();
        for (FolderEntry& entry : entries)
            ordered.push_back(&entry);
        std::sort(ordered.begin(), ordered.end(), [](const FolderEntry* a, const FolderEntry* b) {
            return platform::listingOrderLess(a->name, b->name);
        });

        std::shared_ptr<Descent> descent; // made for the first subfolder: most folders have none
        const int dirFd = folder.fd;
        folder.files.reserve(ordered.size()); // given back below when most entries were no files
        for (FolderEntry* listed : ordered) {
            FolderEntry& entry = *listed;
            FolderEntry::Type type = entry.type;
            if (type == FolderEntry::Type::Link || type == FolderEntry::Type::Unknown) {
                boost::system::error_code ec;
                type = platform::followedTypeAt(dirFd, entry.name.c_str(), ec);
                if (ec) {
                    // A dangling link names nothing to list; any other failure is a gap.
                    if (ec != boost::system::errc::no_such_file_or_directory)
                        task.unreadEntries.emplace_back(joinPath(folder.path, entry.name), ec.message());
                    continue;
                }
            }
            if (type == FolderEntry::Type::RegularFile) {
                GeneratedPlaylist playlist;
                if (options.findPlaylists && isPlaylistName(entry.name) &&
                    isGeneratedPlaylist(dirFd, entry.name, playlist))
                    folder.playlists.push_back(std::move(playlist));
                if (matches(options.exts, entry.name))
                    folder.files.push_back(std::move(entry.name));
            } else if (type == FolderEntry::Type::Folder) {
                if (!descent) {
                    descent = std::make_shared<Descent>(*task.descent);
                    descent->push_back(*identity);
                }
                auto child = std::make_shared<Task>();
                child->parentFd = folder.handle;
                child->folder.path = joinPath(folder.path, entry.name);
                child->folder.name = std::move(entry.name);
                child->folder.depth = folder.depth + 1;
                child->linkEntry = entry.type == FolderEntry::Type::Link;
                child->folder.throughLink = folder.throughLink || child->linkEntry;
                if (folder.alsoInsideMusicFolder && !child->linkEntry) {
                    child->folder.alsoInsideMusicFolder = true;
                    if (!folder.ownPath.empty())
                        child->folder.ownPath = folder.ownPath + "/" + child->folder.name;
                }
                child->descent = descent;
                if (options.threads > 1) { // only the readers' queue needs it
                    child->position = task.position;
                    child->position.push_back(static_cast<std::uint32_t>(task.children.size()));
                }
                task.children.push_back(std::move(child));
            }
        }
        if (folder.files.capacity() > 2 * folder.files.size() + 16)
            folder.files.shrink_to_fit();
        if (options.order && !folder.files.empty()) {
            const fs::path reachable = accessPath(folder);
            reachedAs = reachable.string();
            options.order(reachable, folder.files);
        }
        if (options.prepare)
            folder.work = options.prepare(folder);
        if (folder.work && folder.work->doneWithFolder()) {
            folder.handle.reset(); // the subfolders' tasks keep it open while they need it
            folder.fd = -1;
        }
    } catch (const fs::filesystem_error& error) {
        if (!error.path1().empty()) {
            task.failurePath = error.path1().string();
            if (!reachedAs.empty() && task.failurePath.compare(0, reachedAs.size(), reachedAs) == 0)
                task.failurePath.replace(0, reachedAs.size(), folder.path);
        }
        task.failure = error.code().message();
        folder.files.clear();
        folder.playlists.clear();
        task.children.clear();
        folder.work.reset();
    } catch (...) {
        task.fatal = std::current_exception();
    }
}

struct ByPosition {
    bool operator()(const TaskPtr& a, const TaskPtr& b) const { return a->position < b->position; }
};

// Reads folders ahead of the walk. The walk takes folders in pre-order; the readers always take
// the earliest queued folder in pre-order, and stop reading ahead when `limit_` folders are read
// and not yet taken (each holds a descriptor). A folder the walk needs that no reader has
// started is read by the walk itself, so the walk never waits for a reader that is not coming.
class ReadAhead {
public:
    ReadAhead(const WalkOptions& options, unsigned threads, std::string musicFolder)
        : options_(options), musicFolder_(std::move(musicFolder)), limit_(4 * threads + 16)
    {
        for (unsigned i = 0; i + 1 < threads; ++i) // the walk's own thread is the last reader
            readers_.emplace_back([this] { work(); });
    }
    ~ReadAhead()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        work_.notify_all();
        for (std::thread& reader : readers_)
            reader.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Makes sure `task` is read and returns; its children are then queued.
    void take(const TaskPtr& task)
    {
        std::unique_lock lock(mutex_);
        if (task->state == Task::State::Queued) {
            queue_.erase(task);
            task->state = Task::State::Running;
            lock.unlock();
            readFolder(*task, options_, musicFolder_);
            task->read = true;
            lock.lock();
            finish(*task);
            return;
        }
        waitFor(lock, *task);
    }

    // After a stop: whether `task` was read, waiting for a reader that is reading it; a task
    // no reader has taken up is never read.
    bool wasRead(const TaskPtr& task)
    {
        std::unique_lock lock(mutex_);
        if (task->state == Task::State::Queued) {
            queue_.erase(task);
            task->state = Task::State::Done;
            return false;
        }
        waitFor(lock, *task);
        return task->read;
    }

    void enqueueRoot(const TaskPtr& root)
    {
        const std::lock_guard lock(mutex_);
        queue_.insert(root);
    }

private:
    // Called with the lock held: returns once the task is done, and counts it as taken.
    void waitFor(std::unique_lock<std::mutex>& lock, const Task& task)
    {
        if (task.state != Task::State::Done) {
            waitingFor_ = &task;
            done_.wait(lock, [&] { return task.state == Task::State::Done; });
            waitingFor_ = nullptr;
        }
        // Readers held back by the limit go on once half of what they read is taken: waking
        // one for every folder taken would cost two system calls per folder.
        if (--ahead_ == limit_ / 2 && idle_ > 0 && !queue_.empty())
            work_.notify_all();
    }

    // Called with the lock held, after the task was read: queues its subfolders and wakes as
    // many idle readers as there is new work for. Waking more (or all on every change) would
    // cost a pile of context switches per folder.
    void finish(Task& task)
    {
        task.state = Task::State::Done;
        if (readers_.empty())
            return;
        for (const TaskPtr& child : task.children)
            queue_.insert(child);
        if (ahead_ >= limit_ || idle_ == 0)
            return;
        // A woken reader goes on reading while there is work; one per few folders is enough.
        const std::size_t wake = std::min(idle_, (task.children.size() + 3) / 4);
        for (std::size_t woken = 0; woken < wake; ++woken)
            work_.notify_one();
    }

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            work_.wait(lock, [&] { return quit_ || (!queue_.empty() && ahead_ < limit_); });
            --idle_;
            if (quit_)
                return;
            const TaskPtr task = *queue_.begin();
            queue_.erase(queue_.begin());
            task->state = Task::State::Running;
            ++ahead_;
            lock.unlock();
            if (!options_.stop.stop_requested()) {
                readFolder(*task, options_, musicFolder_);
                task->read = true;
            }
            lock.lock();
            finish(*task);
            if (waitingFor_ == task.get())
                done_.notify_one();
        }
    }

    const WalkOptions& options_;
    const std::string musicFolder_;
    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::set<TaskPtr, ByPosition> queue_;
    std::size_t ahead_ = 0; // read by a reader and not yet taken by the walk
    std::size_t idle_ = 0;  // readers waiting for work
    const Task* waitingFor_ = nullptr; // the folder the walk waits for, if any
    bool quit_ = false;
    std::vector<std::thread> readers_;
};

class Walk {
public:
    Walk(const WalkOptions& options, WalkVisitor& visitor, std::string musicFolder)
        : options_(options), visitor_(visitor),
          readAhead_(options, std::max(1u, options.threads), std::move(musicFolder))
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
        return visit(*root) ? WalkEnd::Complete : WalkEnd::Ended;
    }

private:
    bool stopped() const { return options_.stop.stop_requested(); }

    // Hands the read folder over and walks its subfolders; false when the walk ended.
    bool visit(Task& task)
    {
        for (const auto& [path, reason] : task.unreadEntries)
            visitor_.folderNotRead(path, reason);
        if (stopped()) {
            drain(task);
            return false;
        }
        WalkFolder& folder = task.folder;
        if (!visitor_.enterFolder(folder))
            return false;
        std::vector<TaskPtr> children = std::move(task.children);
        for (std::size_t i = 0; i < children.size(); ++i) {
            TaskPtr& child = children[i];
            if (stopped()) {
                drain(children, i);
                return false;
            }
            readAhead_.take(child);
            if (child->fatal)
                std::rethrow_exception(child->fatal);
            if (!child->failure.empty()) {
                visitor_.folderNotRead(child->folder.path, child->failure);
            } else if (!child->onDescentPath && !visit(*child)) {
                if (stopped())
                    drain(children, i + 1);
                return false;
            }
            child.reset(); // its descriptor is closed once no reader needs it any more
        }
        if (stopped())
            return false;
        visitor_.leaveFolder(folder);
        return true;
    }

    // After a stop: hands over the work made for `task` and for the folders below it that were
    // read; reads nothing more.
    void drain(Task& task)
    {
        if (task.folder.work)
            visitor_.readBeforeStop(task.folder);
        drain(task.children, 0);
    }
    void drain(std::vector<TaskPtr>& tasks, std::size_t from)
    {
        for (std::size_t i = from; i < tasks.size(); ++i) {
            Task& task = *tasks[i];
            if (readAhead_.wasRead(tasks[i]) && !task.fatal && task.failure.empty() &&
                !task.onDescentPath)
                drain(task);
            tasks[i].reset();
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
    auto root = std::make_shared<Task>();
    root->folder.fd = rootFd->get();
    root->folder.handle = std::move(rootFd);
    root->folder.path = rootPath;
    root->folder.name = fs::path(rootPath).filename().string();
    root->descent = std::make_shared<Descent>();
    // Only folders reached through a link ask where they lie; the answer is "inside" when the
    // music folder's own place is not known.
    std::string musicFolder = platform::resolvedFolderPath(root->folder.fd).value_or("");
    Walk walk(options, visitor, std::move(musicFolder));
    return walk.run(root, failure);
}

unsigned effectiveThreads(unsigned setting)
{
    if (setting != 0)
        return setting;
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace zelvoni
