/*
 * Tells a caller that loops over runs when the next one is due. A run brackets its folderEntered()
 * calls with runStarting() and runFinished(), which builds the set of watched folders; between
 * runs the caller sleeps in wait() and collects texts with takeNotices(). A reader thread takes
 * changes from the kernel and feeds them to handle(), which updates the same maps and wakes
 * wait(). The maps, flags and notices are shared under mutex_, which the private helpers expect to
 * be held already. When watching fails or hits the system's limit, timed rescans take its place.
 */
#include "cli/watcher.h"

#include "engine/playlistcleanup.h"
#include "platform/asciicase.h"
#include "platform/folderentry.h"
#include "platform/folderidentity.h"
#include "platform/newfile.h"
#include "platform/pathtext.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni {

namespace {

using platform::FolderChange;

// The kernel's name of an unnamed file (one being written before it is linked in): "#" and the
// inode's number.
bool isUnnamedFileName(const std::string& name)
{
    // "#123" passes; "#" alone and "#12a" do not.
    return name.size() > 1 && name.front() == '#' &&
           name.find_first_not_of("0123456789", 1) == std::string::npos;
}

// A number of seconds as the user reads it: "60", "1.2".
std::string secondsText(std::chrono::milliseconds time)
{
    // Tenths are cut off, not rounded: 60000 ms gives "60", 1290 ms gives "1.2".
    std::ostringstream text;
    const auto ms = time.count();
    text << ms / 1000;
    if (ms % 1000 != 0)
        text << '.' << (ms % 1000) / 100;
    return text.str();
}

} // namespace

CollectionWatcher::CollectionWatcher(std::vector<std::string> exts, std::chrono::milliseconds rescan)
    : exts_(std::move(exts)), rescan_(rescan)
{
    int fds[2];
    // Should the pipe fail, quitRead_ stays empty and open() starts no reader, since nothing could
    // end one blocked in poll().
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        quitRead_.reset(fds[0]);
        quitWrite_.reset(fds[1]);
    }
}

CollectionWatcher::~CollectionWatcher()
{
    // The reader polls without a timeout, so this byte is what ends it. It has to be joined before
    // the members it uses are destroyed.
    if (reader_.joinable()) {
        while (::write(quitWrite_.get(), "q", 1) < 0 && errno == EINTR) {
        }
        reader_.join();
    }
}

// Called with mutex_ held. On failure each later run tries again, but toldInstances_ keeps the
// notice to a single one.
bool CollectionWatcher::open()
{
    if (watch_.isOpen())
        return true;
    if (const auto error = watch_.open(); error || !quitRead_) {
        if (!toldInstances_) {
            toldInstances_ = true;
            notices_.push_back(
                {"the collection cannot be watched for changes (" + error.message() +
                     "; the limit of inotify instances is fs.inotify.max_user_instances); it is "
                     "scanned every " + secondsText(rescan_) + " seconds instead",
                 "watchInstances", 0});
        }
        return false;
    }
    // Joining with mutex_ held cannot deadlock here: the old reader closed the instance under that
    // lock and does not take it again before it ends.
    if (reader_.joinable())
        reader_.join(); // the one that read the instance before, which ended with it
    reader_ = std::thread([this] { readChanges(); });
    return true;
}

void CollectionWatcher::runStarting()
{
    const std::lock_guard lock(mutex_);
    // The new number marks what this run enters; runFinished() drops folders that still carry an
    // older one.
    ++generation_;
    entered_ = 0;
    inRun_ = true;
    // A limit met earlier may have been raised since, so this run tries to watch everything again.
    // retrying_ lets runFinished() announce that it worked.
    if (limited_) {
        limited_ = false;
        retrying_ = true;
    }
    open();
}

void CollectionWatcher::folderEntered(const std::string& path)
{
    const std::lock_guard lock(mutex_);
    // Counted even when no more watches are to be had, because the limit notice gives the number
    // of folders walked.
    ++entered_;
    if (!limited_ && watch_.isOpen())
        watch(path);
}

void CollectionWatcher::runFinished()
{
    const std::lock_guard lock(mutex_);
    inRun_ = false;
    // The rescan interval counts from the end of a run, so a long run does not make the next one
    // due at once.
    lastRun_ = std::chrono::steady_clock::now();
    if (limited_) {
        unwatchAll();
        if (!toldLimit_)
            tellLimit(entered_);
        retrying_ = false;
        return;
    }
    // What this run did not walk, and did not appear while it went, is no longer watched.
    for (auto it = watched_.begin(); it != watched_.end();) {
        // After run 5, a folder last entered in run 4 goes, while one stamped 5 stays. Both maps
        // lose it together, so that byPath_ holds no id without an entry.
        if (it->second.generation < generation_) {
            watch_.remove(it->first);
            for (const std::string& path : it->second.paths)
                byPath_.erase(path);
            it = watched_.erase(it);
        } else {
            ++it;
        }
    }
    if (retrying_ && watch_.isOpen()) {
        retrying_ = false;
        // Watching works again, so reaching the limit another time is news and is told anew.
        toldLimit_ = false;
        notices_.push_back({"all " + std::to_string(watched_.size()) +
                                " folders of the collection are watched for changes again",
                            "watching", static_cast<std::int64_t>(watched_.size())});
    }
    ++events_;
}

std::vector<CollectionWatcher::Notice> CollectionWatcher::takeNotices()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
}

void CollectionWatcher::markChanged()
{
    const std::lock_guard lock(mutex_);
    changed();
}

std::size_t CollectionWatcher::watchedFolders()
{
    const std::lock_guard lock(mutex_);
    return watched_.size();
}

CollectionWatcher::Wake CollectionWatcher::wait(std::chrono::milliseconds settle,
                                                std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop.stop_requested())
            return Wake::Stopped;
        // Notices stay until takeNotices() empties the list; calling wait() again without it
        // returns at once.
        if (!notices_.empty())
            return Wake::Notice;
        const auto now = std::chrono::steady_clock::now();
        // The counter is read under the lock, so an event after this point differs from `seen` and
        // ends the sleep. The loop then weighs all conditions afresh, since an event need not be a
        // change.
        const std::uint64_t seen = events_;
        const auto happened = [this, seen] { return events_ != seen; };
        if (changed_) {
            // Each change moves the due time: with a settle time of 2 s, changes at 0 s and 1.5 s
            // give one wake-up at 3.5 s. A change noted during a run stays set and is reported by
            // the next wait().
            const auto due = lastChange_ + settle;
            if (now >= due) {
                changed_ = false;
                return Wake::Changed;
            }
            wake_.wait_until(lock, stop, due, happened);
        } else if (rescanning()) {
            // lastRun_ moves only in runFinished(), so a caller that skips the run gets Rescan
            // again immediately.
            const auto due = lastRun_ + rescan_;
            if (now >= due)
                return Wake::Rescan;
            wake_.wait_until(lock, stop, due, happened);
        } else {
            wake_.wait(lock, stop, happened);
        }
    }
}

void CollectionWatcher::readChanges()
{
    pollfd ready[2] = {{watch_.fd(), POLLIN, 0}, {quitRead_.get(), POLLIN, 0}};
    std::vector<FolderChange> changes;
    for (;;) {
        // Polling and reading happen outside the lock, so a quiet collection does not hold up the
        // run or wait().
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (ready[1].revents != 0)
            return;
        changes.clear();
        const bool readable = watch_.read(changes);
        const std::lock_guard lock(mutex_);
        for (const FolderChange& change : changes)
            handle(change);
        // Changes read before the failure were handled above and still count.
        if (!readable) {
            // The instance is of no more use: the collection is rescanned, and the next run
            // opens another.
            watch_.close();
            limitReached();
            return;
        }
        if (!changes.empty()) {
            ++events_;
            wake_.notify_all();
        }
    }
}

void CollectionWatcher::handle(const FolderChange& change)
{
    using Kind = FolderChange::Kind;
    // The kernel dropped events, and which folders they concerned is unknown, so the collection as
    // a whole counts as changed.
    if (change.kind == Kind::Overflow) {
        changed();
        return;
    }
    const auto found = watched_.find(change.watch);
    if (found == watched_.end())
        return; // one removed meanwhile
    // The kernel has already ended this watch, so only the maps need clearing.
    if (change.kind == Kind::Unwatched) {
        for (const std::string& path : found->second.paths)
            byPath_.erase(path);
        watched_.erase(found);
        ++events_;
        return;
    }
    if (change.kind == Kind::FolderGone) {
        changed();
        return;
    }
    // forget() can leave a watch without a path. Its changes are ignored until a run enters the
    // folder again or drops it.
    if (found->second.paths.empty())
        return;
    // A copy, because forget() and watchNewTree() can alter or erase the entry that `found` points
    // to.
    const std::vector<std::string> bases = found->second.paths;
    const std::string path = platform::joinPath(bases.front(), change.name);
    const bool appeared = change.kind == Kind::Created || change.kind == Kind::MovedIn;
    const bool went = change.kind == Kind::Deleted || change.kind == Kind::MovedOut;
    if (change.isFolder) {
        changed();
        if (went)
            forget(path);
        else if (appeared && !limited_)
            watchNewTree(path);
        return;
    }
    if (counts(change.name)) {
        changed();
        return;
    }
    // A link to a folder counts as the folder.
    if (appeared) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            changed();
            if (!limited_)
                watchNewTree(path);
        }
    } else if (went) {
        // A link that is gone can no longer be examined, so byPath_ tells whether it led to a
        // folder. It may be recorded under another path of the same folder, hence the search
        // through them.
        for (const std::string& base : bases)
            if (const std::string linked = platform::joinPath(base, change.name);
                byPath_.count(linked)) {
                changed();
                forget(linked);
                break;
            }
    }
}

// Returns false only when the watch limit is reached; the maps are then empty.
bool CollectionWatcher::watch(const std::string& path)
{
    int id = -1;
    if (const auto error = watch_.add(path, id)) {
        if (error == boost::system::errc::no_space_on_device) {
            limitReached();
            return false;
        }
        return true; // gone meanwhile, or not readable: the next run tells
    }
    // One id can carry several paths, as when a link leads to a folder already watched.
    Watched& watched = watched_[id];
    watched.generation = generation_;
    auto& paths = watched.paths;
    // The latest path first: it names the folder's entries from now on.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.insert(paths.begin(), path);
    const auto [at, added] = byPath_.try_emplace(path, id);
    // The path now names another folder, for example one deleted and made anew: if "/m/a" moves
    // from id 3 to id 7, id 3 loses the path so that its late events are not taken for the new
    // folder's.
    if (!added && at->second != id) {
        if (const auto before = watched_.find(at->second); before != watched_.end()) {
            auto& old = before->second.paths;
            old.erase(std::remove(old.begin(), old.end(), path), old.end());
        }
        at->second = id;
    }
    return true;
}

void CollectionWatcher::forget(const std::string& path)
{
    for (auto it = byPath_.begin(); it != byPath_.end();) {
        // The slash test keeps siblings apart: forgetting "/m/a" takes "/m/a/b" along but leaves
        // "/m/ab".
        const bool below = it->first == path || (it->first.size() > path.size() &&
                                                 it->first.compare(0, path.size(), path) == 0 &&
                                                 it->first[path.size()] == '/');
        if (!below) {
            ++it;
            continue;
        }
        if (const auto watched = watched_.find(it->second); watched != watched_.end()) {
            auto& paths = watched->second.paths;
            paths.erase(std::remove(paths.begin(), paths.end(), it->first), paths.end());
        }
        it = byPath_.erase(it);
    }
}

// An inotify watch covers one folder, not what lies below it, so a tree moved or copied in has to
// be walked to be watched before the next run.
void CollectionWatcher::watchNewTree(const std::string& path)
{
    // As the run walks: links followed, but not into a folder on the way down to it.
    std::vector<platform::FolderIdentity> descent;
    const std::function<void(const std::string&)> add = [&](const std::string& folder) {
        platform::UniqueFd fd;
        if (platform::openFolderAt(AT_FDCWD, folder.c_str(), fd))
            return;
        const auto identity = platform::folderIdentity(fd.get());
        // The watch is set before the listing is read, so a subfolder made in between shows up in
        // one or the other.
        if (!identity || std::find(descent.begin(), descent.end(), *identity) != descent.end() ||
            !watch(folder) || limited_)
            return;
        platform::FolderListing listing;
        (void)platform::listFolderAt(fd.get(), listing);
        // Removed again after the loop, so the list holds just the folders above the current one:
        // a link back to a parent stops the walk, while two sibling links to one folder are both
        // followed.
        descent.push_back(*identity);
        for (const platform::FolderListing::Entry& entry : listing.entries) {
            auto type = entry.type;
            if (type == platform::FolderEntry::Type::Link || type == platform::FolderEntry::Type::Unknown) {
                boost::system::error_code ec;
                type = platform::followedTypeAt(fd.get(), listing.cName(entry), ec);
            }
            if (type == platform::FolderEntry::Type::Folder && !limited_)
                add(platform::joinPath(folder, listing.name(entry)));
        }
        descent.pop_back();
    };
    add(path);
}

void CollectionWatcher::limitReached()
{
    // Counted before unwatchAll() clears the map, plus one for the folder that did not fit: 8192
    // watched gives 8193.
    const std::size_t folders = watched_.size() + 1;
    limited_ = true;
    unwatchAll();
    // In a run, the user is told at its end, with the number of folders it walked.
    if (!inRun_ && !toldLimit_)
        tellLimit(static_cast<std::int64_t>(folders));
    ++events_;
    wake_.notify_all();
}

void CollectionWatcher::tellLimit(std::int64_t folders)
{
    toldLimit_ = true;
    const auto limit = platform::folderWatchLimit();
    std::string text = "the " + std::to_string(folders) +
                       " folders of the collection cannot all be watched for changes: the limit "
                       "of inotify watches is reached (fs.inotify.max_user_watches";
    text += limit ? " = " + std::to_string(*limit) + ")" : ")";
    // The suggestion adds the folders to the present limit, leaving room for watches held by the
    // user's other programs: 8192 and 9000 folders give 17192.
    text += "; raise it, for example with 'sysctl fs.inotify.max_user_watches=" +
            std::to_string(limit.value_or(8192) + folders) +
            "' as root; until then the collection is scanned every " + secondsText(rescan_) +
            " seconds";
    notices_.push_back({text, "watchLimit", folders});
}

void CollectionWatcher::unwatchAll()
{
    // Events still queued for these ids find no entry in handle() and are dropped there.
    for (const auto& [id, watched] : watched_)
        watch_.remove(id);
    watched_.clear();
    byPath_.clear();
}

void CollectionWatcher::changed()
{
    changed_ = true;
    // Restarts the settle time that wait() measures.
    lastChange_ = std::chrono::steady_clock::now();
    ++events_;
    wake_.notify_all();
}

bool CollectionWatcher::counts(const std::string& name) const
{
    // Tested before the extensions, so these names do not count even if exts_ lists their ending;
    // playlists written by a run would otherwise set off another.
    if (isPlaylistName(name) || isUnnamedFileName(name) || platform::isHiddenTemporaryName(name))
        return false;
    // The dot is part of the extension, so exts_ must hold it too: "a.b.MP3" gives ".MP3", which
    // matches ".mp3".
    const auto dot = name.rfind('.');
    const std::string_view ext =
        dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot);
    return std::any_of(exts_.begin(), exts_.end(), [ext](const std::string& e) {
        return platform::equalsIgnoringAsciiCase(ext, e);
    });
}

} // namespace zelvoni
