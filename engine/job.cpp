#include "engine/job.h"

#include "engine/entrypaths.h"
#include "engine/folderwalk.h"
#include "engine/orderedjobs.h"
#include "engine/playlistpath.h"
#include "engine/playlistwriter.h"
#include "ordering/sortfiles.h"
#include "ordering/sortkey.h"
#include "ordering/tagcache.h"
#include "platform/codepageconverter.h"
#include "platform/folderentry.h"
#include "platform/folderidentity.h"
#include "platform/folderlock.h"
#include "platform/listingorder.h"
#include "platform/newfile.h"
#include "platform/uniquefd.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace zelvoni {

namespace fs = boost::filesystem;
using platform::UniqueFd;

namespace {

// Characters a name prefix may not hold.
constexpr std::string_view kForbiddenInPrefix("/\\:*?<>\t \0", 10);

// A playlist's content is handed to its file in pieces of about this size, so that a playlist
// listing a whole library never sits in memory whole.
constexpr std::size_t kWriteChunk = 64 * 1024;

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A file that grows past the size limit must fail its write (and be reported), not kill the
// process. A handler the program installed itself is left alone.
void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
    });
}

// Whether anything (a dangling link too) has `name` in the folder open at `dirFd`. Sets `ec` for
// any failure but absence.
bool nameExists(int dirFd, const std::string& name, boost::system::error_code& ec)
{
    ec.clear();
    struct stat info {};
    if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    if (errno != ENOENT)
        ec = platform::lastSystemError();
    return false;
}

// A key for the entry `name` of the folder open at `dirFd` (or, with -1, of the folder `dirPath`
// that does not exist yet) that is the same however the folder was reached: through a link
// too.
std::string entryKey(const platform::FolderIdentity& folder, const std::string& name)
{
    return std::to_string(folder.device) + ":" + std::to_string(folder.inode) + "/" + name;
}

std::string entryKey(int dirFd, const std::string& dirPath, const std::string& name)
{
    if (const auto identity = dirFd >= 0 ? platform::folderIdentity(dirFd) : std::nullopt)
        return entryKey(*identity, name);
    return "new:" + dirPath + "/" + name;
}

// Whether this process may create and remove names in the folder open at `dirFd`.
boost::system::error_code folderWritable(int dirFd)
{
    if (::faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return platform::lastSystemError();
    return {};
}

struct FileId {
    std::uint64_t device, inode;
    bool operator==(const FileId&) const = default;
};
struct FileIdHash {
    std::size_t operator()(const FileId& id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// One playlist being formed: opened when its folder is known to get one, filled while the walk
// finds its files, published when it is complete.
struct Playlist final : FolderWork {
    std::uint64_t sequence = 0; // its place among the run's playlists in pre-order
    std::string sub;            // its folder below the music folder ("" for the music folder)
    std::string dirPath;        // where it is saved
    int dirFd = -1;             // open on `dirPath`; -1 for a custom folder a dry run would create
    std::shared_ptr<UniqueFd> dirHandle; // keeps a folder's own descriptor open until linked
    std::string wanted;         // its file name before numbering
    std::string name;           // its file name once decided
    bool failed = false;
    std::string failedPath, reason;
    platform::NewFile file;
    std::string buffer; // bytes not yet handed to the file
    std::int64_t entries = 0;
    std::vector<ConversionIssue> issues;
    FileId written{0, 0};          // the file's identity, known when earlier playlists are deleted
    bool lateFile = false; // its file is created once its bytes outgrow the buffer, or when linked
    std::string reservedPath; // the name decided ahead and held for it until it is linked
    std::atomic<bool> done{false}; // its name is decided (and its file linked in)

    bool doneWithFolder() const override { return done.load(std::memory_order_relaxed); }

    // The wanted path, which keeps its next free number.
    std::string wantedPath() const { return joinPath(dirPath, wanted); }
};

// An earlier playlist to delete on the thread that links its folder's playlists, before any of
// them: so deletions run side by side, and in each folder before what the run writes there.
struct Deletion {
    std::shared_ptr<UniqueFd> folder; // kept open until it was tried
    GeneratedPlaylist playlist;
    bool deleted = false;
    std::atomic<bool> done{false}; // it was tried; `deleted` tells how that went
};

// What the observer is told, in the order a run on one thread would tell it, whichever thread
// finished the work: an earlier playlist deleted, or a playlist written or not written.
struct Event {
    std::string deleted;                // the deleted playlist's path, or empty
    std::unique_ptr<Playlist> playlist; // once done
    std::shared_ptr<Deletion> deletion; // for a deletion tried on another thread, once done
};

// One folder of the current descent path.
struct Level {
    std::string name;
    std::string sub; // below the music folder: "" for the music folder, then "rock", "rock/live"
    std::string path;
    int fd = -1;
    std::shared_ptr<UniqueFd> handle; // the owner of `fd`
    std::unique_ptr<Playlist> playlist;
};

// Earlier playlists found before the run knew it would write anything, deleted once it does.
struct QueuedDeletion {
    std::vector<std::string> names; // the folder's names below the music folder
    std::string path;
    std::vector<GeneratedPlaylist> playlists;
};

class Run final : public WalkVisitor {
public:
    Run(const JobSettings& settings, const RunControl& control, JobStats& stats,
        std::vector<ConversionIssue>& issues, fs::path srcDir)
        : settings_(settings), control_(control), observer_(control.observer), stats_(stats),
          issues_(issues), srcDir_(std::move(srcDir)),
          musicName_(srcDir_.filename().string()), belowRoot_(srcDir_.relative_path().string()),
          converter_(playlistCodePage(settings.plFormat)),
          extension_(playlistExtension(settings.plFormat)),
          byteOrderMark_(playlistHasByteOrderMark(settings.plFormat)),
          toCustomFolder_(settings.destType == static_cast<int>(DestinationType::CustomFolder)),
          dryRun_(control.dryRun),
          ownPathFirst_(settings.destType ==
                            static_cast<int>(DestinationType::IndividualFolders) &&
                        !settings.recurse),
          readersLink_(ownPathFirst_ && !dryRun_ && !settings.delPrev),
          walkDecidesNames_(settings.recurse &&
                            settings.destType != static_cast<int>(DestinationType::IndividualFolders))
    {
    }

    JobStatus run(std::string* failure);

    bool enterFolder(WalkFolder& folder) override;
    void leaveFolder(WalkFolder& folder) override;
    void readBeforeStop(WalkFolder& folder) override;
    void folderNotRead(const std::string& path, const std::string& reason) override
    {
        ++stats_.foldersUnread;
        if (observer_)
            observer_->folderNotRead(path, reason);
    }

private:
    enum class State { Waiting, Writing, CountingOnly, Busy };

    JobStatus prepareCustomFolder();
    bool startWriting();
    void deleteIn(const std::shared_ptr<UniqueFd>& folder, const platform::FolderIdentity& folderId,
                  const std::string& folderPath, const std::vector<GeneratedPlaylist>& playlists);
    static bool deleteEarlier(int dirFd, const GeneratedPlaylist& playlist);
    OrderedJobs::Key linkingKey(const FileId& folder, const Playlist* playlist = nullptr) const;
    void cleanCustomFolder();

    std::unique_ptr<Playlist> openPlaylist(const Level& level);
    // These touch nothing of the run but the playlist: readers call them ahead of the walk.
    std::unique_ptr<Playlist> startPlaylist(const std::string& sub, const std::string& path,
                                            int fd, int customFd) const;
    void createFile(Playlist& playlist) const;
    void addFiles(Playlist& playlist, const std::string& folderSub,
                  const std::vector<std::string>& files, std::string& scratch) const;
    void flush(Playlist& playlist) const;
    std::unique_ptr<FolderWork> prepare(const WalkFolder& folder);
    bool decideName(Playlist& playlist, std::uint64_t& number);
    void publishOwn(std::unique_ptr<Playlist> playlist, const WalkFolder& folder);
    void reachedByOwnPath(const FileId& folder);
    void publish(std::unique_ptr<Playlist> playlist, const FileId* ownFolder);
    void link(Playlist& playlist);
    std::uint64_t nextVariant(const Playlist& playlist);
    void variantTaken(const Playlist& playlist, std::uint64_t number);
    bool isReserved(const std::string& path);
    void report(Playlist& playlist);
    void reportEvents();
    static void fail(Playlist& playlist, std::string path, std::string reason);
    void abandon(Playlist& playlist);
    void finishIssues(std::uint64_t sequence, std::vector<ConversionIssue> issues);

    void phase(RunPhase phase)
    {
        if (phase != phase_ && observer_) {
            phase_ = phase;
            observer_->phaseChanged(phase);
        }
    }
    void progressed()
    {
        if (observer_)
            observer_->progressed(progress_);
    }

    const JobSettings& settings_;
    const RunControl& control_;
    RunObserver* observer_;
    JobStats& stats_;
    std::vector<ConversionIssue>& issues_;
    const fs::path srcDir_;
    const std::string musicName_;
    const std::string belowRoot_; // the music folder's path without its root: "media/music"
    const platform::CodePageConverter converter_;
    const std::string extension_;
    const bool byteOrderMark_;
    const bool toCustomFolder_;
    const bool dryRun_;
    // In the individual folders destination without subfolders, a folder reached both by its own
    // path and through a folder link gets the playlist of its own path first (the plain name),
    // whichever comes first in the walk. So no other playlist of the run can take the name of a
    // folder's own playlist, and the thread that read the folder links it at once.
    const bool ownPathFirst_;
    const bool readersLink_; // and so they do, in a real run that deletes nothing
    // With subfolders included, a playlist saved in the source or the custom folder gets its
    // name when the walk enters its folder, in pre-order. The walk then deletes the earlier
    // playlists itself, so that it decides against what the disk holds after them.
    const bool walkDecidesNames_;

    std::shared_ptr<UniqueFd> rootFd_;
    State state_ = State::Waiting;
    RunPhase phase_ = RunPhase::Scanning;
    RunProgress progress_;

    // The custom folder: open (and locked) when it exists; whether it is usable at all.
    std::string customPath_;
    UniqueFd customFd_;
    bool customUsable_ = true;
    bool customMissing_ = false;
    int customFdForReaders_ = -1; // the custom folder as it was when the walk started

    std::vector<Level> descent_;
    std::vector<QueuedDeletion> queuedDeletions_;
    // This run's playlists, never deleted by it. A file created on a linking thread is added
    // there before it is linked in, so a listing that shows it comes after.
    std::unordered_set<FileId, FileIdHash> written_;
    std::mutex writtenLock_;
    bool wroteThis(const GeneratedPlaylist& playlist)
    {
        const std::lock_guard lock(writtenLock_);
        return written_.count({playlist.device, playlist.inode}) != 0;
    }
    void wrote(const FileId& file)
    {
        const std::lock_guard lock(writtenLock_);
        written_.insert(file);
    }

    // Per wanted playlist path, the first variant this run has not taken yet: many folders of
    // one name ("CD1") would otherwise try every number taken before them again.
    std::unordered_map<std::string, std::uint64_t> nextVariant_;
    // Names decided for playlists still being formed or not linked yet; no other playlist may
    // take them.
    std::unordered_set<std::string> reserved_;
    // Earlier playlists deleted (in a dry run: that would be), by entryKey, so that a folder
    // reached twice is not cleaned twice. In a dry run also the names the run would have taken.
    std::unordered_set<std::string> freed_, taken_;

    // Conversion issues are reported in the playlists' pre-order, whatever order they complete in.
    std::uint64_t nextSequence_ = 0, reportedSequence_ = 0;
    std::map<std::uint64_t, std::vector<ConversionIssue>> finishedIssues_;

    std::string scratch_;

    // Playlists of folders reached through a link before their own path, in the walk's order,
    // held back until the walk reaches the folder by its own path (or ends).
    struct Deferred {
        FileId folder;
        std::unique_ptr<Playlist> playlist;
    };
    std::vector<Deferred> deferred_;

    std::deque<Event> events_;
    std::mutex numbering_; // nextVariant_ and reserved_ while playlists are linked on several threads
    std::unique_ptr<OrderedJobs> linking_;
};

// The folder's path below the music folder whose path is `root`: "" for the music folder.
std::string belowMusicFolder(const std::string& root, const std::string& path, int depth)
{
    if (depth == 0)
        return {};
    return path.substr(root.size() + (root.back() == '/' ? 0 : 1));
}

// Whether the walk reaches the folder at `a` before the one at `b`, both paths below the music
// folder by names ("rock/live"): siblings come in listing order, a folder before those below it.
bool walksBefore(std::string_view a, std::string_view b)
{
    for (;;) {
        const std::size_t endA = a.find('/'), endB = b.find('/');
        const std::string_view nameA = a.substr(0, endA), nameB = b.substr(0, endB);
        if (nameA != nameB)
            return platform::listingOrderLess(nameA, nameB);
        if (endA == std::string_view::npos || endB == std::string_view::npos)
            return endA == std::string_view::npos && endB != std::string_view::npos;
        a.remove_prefix(endA + 1);
        b.remove_prefix(endB + 1);
    }
}

JobStatus Run::prepareCustomFolder()
{
    customPath_ = settings_.custDest;
    struct stat info {};
    if (::stat(customPath_.c_str(), &info) != 0) {
        customMissing_ = errno == ENOENT && !customPath_.empty();
        customUsable_ = customMissing_;
        return JobStatus::Ok;
    }
    if (!S_ISDIR(info.st_mode)) {
        customUsable_ = false;
        return JobStatus::Ok;
    }
    if (platform::openFolderAt(AT_FDCWD, customPath_.c_str(), customFd_)) {
        customUsable_ = false;
        return JobStatus::Ok;
    }
    if (platform::lockFolder(customFd_.get()) == platform::LockResult::Busy)
        return JobStatus::Busy;
    if (dryRun_)
        platform::unlockFolder(customFd_.get()); // a dry run only asks whether the folder is free
    return JobStatus::Ok;
}

// Called before the first playlist: the point from which the run changes things. Makes sure the
// custom folder exists, then deletes the earlier playlists found so far. False when nothing may
// be written (the custom folder is unusable, or another run took it meanwhile).
bool Run::startWriting()
{
    if (state_ == State::Writing)
        return true;
    if (state_ != State::Waiting)
        return false;
    if (toCustomFolder_) {
        if (customUsable_ && customMissing_) {
            if (dryRun_) {
                // The folder would be created if its parent is a folder.
                fs::path parent = fs::path(customPath_).parent_path();
                struct stat info {};
                customUsable_ = ::stat(parent.empty() ? "." : parent.c_str(), &info) == 0 &&
                                S_ISDIR(info.st_mode);
            } else {
                customUsable_ =
                    ::mkdir(customPath_.c_str(), 0777) == 0 &&
                    !platform::openFolderAt(AT_FDCWD, customPath_.c_str(), customFd_);
                if (customUsable_ &&
                    platform::lockFolder(customFd_.get()) == platform::LockResult::Busy) {
                    state_ = State::Busy;
                    return false;
                }
            }
        }
        if (!customUsable_) {
            state_ = State::CountingOnly;
            queuedDeletions_.clear();
            return false;
        }
    }
    state_ = State::Writing;
    for (const QueuedDeletion& queued : queuedDeletions_) {
        // Reached again from the music folder by the same names, links followed as before.
        std::shared_ptr<UniqueFd> folder = rootFd_;
        for (const std::string& name : queued.names) {
            auto next = std::make_shared<UniqueFd>();
            if (platform::openFolderAt(folder->get(), name.c_str(), *next)) {
                folder.reset();
                break;
            }
            folder = std::move(next);
        }
        if (folder)
            if (const auto identity = platform::folderIdentity(folder->get()))
                deleteIn(folder, *identity, queued.path, queued.playlists);
    }
    queuedDeletions_.clear();
    if (toCustomFolder_ && settings_.delPrev && customFd_)
        cleanCustomFolder();
    return true;
}

void Run::deleteIn(const std::shared_ptr<UniqueFd>& folder, const platform::FolderIdentity& folderId,
                   const std::string& folderPath, const std::vector<GeneratedPlaylist>& playlists)
{
    const int dirFd = folder->get();
    bool mayDelete = true;
    if (dryRun_)
        mayDelete = !folderWritable(dirFd);
    for (const GeneratedPlaylist& playlist : playlists) {
        if (!mayDelete || wroteThis(playlist))
            continue;
        std::string key = entryKey(folderId, playlist.name);
        if (freed_.count(key))
            continue; // the same folder, reached before through a link
        if (linking_ && !walkDecidesNames_) {
            // Tried before anything the run links into that folder, and counted once it went.
            // A later visit of the folder (through a link) leaves the name to this deletion.
            auto deletion = std::make_shared<Deletion>();
            deletion->folder = folder;
            deletion->playlist = playlist;
            linking_->submit(linkingKey({folderId.device, folderId.inode}), [deletion] {
                deletion->deleted = deleteEarlier(deletion->folder->get(), deletion->playlist);
                deletion->folder.reset();
                deletion->done.store(true, std::memory_order_release);
            });
            freed_.insert(std::move(key));
            events_.push_back({joinPath(folderPath, playlist.name), nullptr, std::move(deletion)});
            continue;
        }
        if (!dryRun_ && !deleteEarlier(dirFd, playlist))
            continue; // it stays, and is not counted
        freed_.insert(std::move(key));
        events_.push_back({joinPath(folderPath, playlist.name), nullptr, nullptr});
    }
}

// Deletes the earlier playlist from the folder open at `dirFd`. The folder may have been read
// ahead of the run: what holds the name now must be the playlist that was read, not one this
// run wrote there since.
bool Run::deleteEarlier(int dirFd, const GeneratedPlaylist& playlist)
{
    struct stat info {};
    return ::fstatat(dirFd, playlist.name.c_str(), &info, 0) == 0 &&
           static_cast<std::uint64_t>(info.st_dev) == playlist.device &&
           static_cast<std::uint64_t>(info.st_ino) == playlist.inode &&
           ::unlinkat(dirFd, playlist.name.c_str(), 0) == 0;
}

// The linking threads take the jobs of one key in order. Playlists of one destination folder
// share a key, so that their names come out as on one thread; only the individual folders
// destination spreads them over several. A playlist whose name was decided ahead (in the source
// or the custom folder, where the run's other jobs share the key {0, 0}) needs no order and
// gets a key of its own.
OrderedJobs::Key Run::linkingKey(const FileId& folder, const Playlist* playlist) const
{
    if (playlist && !playlist->reservedPath.empty())
        return {0, playlist->sequence + 1};
    if (settings_.destType == static_cast<int>(DestinationType::IndividualFolders))
        return {folder.device, folder.inode};
    return {0, 0};
}

// Deletes the earlier playlists below the custom folder, walking it as the music folder is
// walked.
void Run::cleanCustomFolder()
{
    class Cleaner final : public WalkVisitor {
    public:
        explicit Cleaner(Run& run) : run_(run) {}
        bool enterFolder(WalkFolder& folder) override
        {
            run_.deleteIn(folder.handle, {folder.device, folder.inode}, folder.path, folder.playlists);
            return true;
        }
        void leaveFolder(WalkFolder&) override {}
        void folderNotRead(const std::string& path, const std::string& reason) override
        {
            run_.folderNotRead(path, reason);
        }

    private:
        Run& run_;
    } cleaner(*this);

    WalkOptions options;
    options.findPlaylists = true;
    options.threads = effectiveThreads(settings_.threads);
    auto fd = std::make_shared<UniqueFd>(::dup(customFd_.get()));
    if (!*fd)
        return;
    std::string ignored;
    walkFolders(customPath_, std::move(fd), options, cleaner, ignored);
}

bool Run::enterFolder(WalkFolder& folder)
{
    if (events_.empty())
        phase(RunPhase::Scanning);
    ++progress_.foldersScanned;
    progress_.filesFound += static_cast<std::int64_t>(folder.files.size());
    stats_.filesFound += static_cast<std::int32_t>(folder.files.size());

    Level level;
    level.name = folder.name;
    if (!descent_.empty())
        level.sub = descent_.back().sub.empty() ? folder.name
                                                : descent_.back().sub + "/" + folder.name;
    level.path = folder.path;
    level.fd = folder.fd;
    level.handle = folder.handle;
    descent_.push_back(std::move(level));
    Level& current = descent_.back();

    if (settings_.delPrev && !folder.playlists.empty()) {
        if (state_ == State::Writing) {
            deleteIn(folder.handle, {folder.device, folder.inode}, folder.path, folder.playlists);
        } else if (state_ == State::Waiting) {
            QueuedDeletion queued{{}, folder.path, std::move(folder.playlists)};
            for (std::size_t i = 1; i < descent_.size(); ++i)
                queued.names.push_back(descent_[i].name);
            queuedDeletions_.push_back(std::move(queued));
        }
    }

    if (!folder.files.empty() && startWriting()) {
        if (settings_.recurse) {
            // This folder's files belong to the playlists of every folder on the descent path;
            // those that had no files yet get theirs now, outermost first, which is the order of
            // their folders in pre-order.
            for (Level& above : descent_)
                if (!above.playlist)
                    above.playlist = openPlaylist(above);
            for (Level& above : descent_)
                addFiles(*above.playlist, current.sub, folder.files, scratch_);
        } else {
            std::unique_ptr<Playlist> playlist(static_cast<Playlist*>(folder.work.release()));
            if (!playlist) {
                playlist = startPlaylist(current.sub, current.path, current.fd, customFd_.get());
                playlist->dirHandle = folder.handle;
                addFiles(*playlist, current.sub, folder.files, scratch_);
            }
            if (!playlist->done && !playlist->file && !dryRun_ && !playlist->failed) {
                // Not started by the reader: a custom folder that did not exist yet then.
                if (toCustomFolder_)
                    playlist->dirFd = customFd_.get();
                createFile(*playlist);
            }
            publishOwn(std::move(playlist), folder);
        }
    }
    if (ownPathFirst_ && !folder.throughLink && !deferred_.empty())
        reachedByOwnPath({folder.device, folder.inode});
    reportEvents();
    progressed();
    return state_ != State::Busy;
}

// A folder read ahead of a stop: a playlist that its reader linked in before the stop is part
// of what the run did; any other is dropped unseen.
void Run::readBeforeStop(WalkFolder& folder)
{
    std::unique_ptr<Playlist> playlist(static_cast<Playlist*>(folder.work.release()));
    if (!playlist->done) {
        playlist->file.discard();
        return;
    }
    ++progress_.foldersScanned;
    progress_.filesFound += static_cast<std::int64_t>(folder.files.size());
    stats_.filesFound += static_cast<std::int32_t>(folder.files.size());
    playlist->sequence = nextSequence_++;
    const FileId id{folder.device, folder.inode};
    publish(std::move(playlist), &id);
}

void Run::leaveFolder(WalkFolder& folder)
{
    Level& level = descent_.back();
    if (level.playlist) {
        const FileId id{folder.device, folder.inode};
        publish(std::move(level.playlist), &id);
    }
    descent_.pop_back();
    reportEvents();
}

std::unique_ptr<Playlist> Run::startPlaylist(const std::string& sub, const std::string& path,
                                             int fd, int customFd) const
{
    auto playlist = std::make_unique<Playlist>();
    playlist->sub = sub;
    switch (static_cast<DestinationType>(settings_.destType)) {
    case DestinationType::SourceFolder:
        playlist->dirPath = srcDir_.string();
        playlist->dirFd = rootFd_->get();
        break;
    case DestinationType::IndividualFolders:
        playlist->dirPath = path;
        playlist->dirFd = fd;
        break;
    default:
        playlist->dirPath = customPath_;
        playlist->dirFd = customFd;
        break;
    }

    std::optional<std::string> name =
        playlistNameBelow(sub, settings_.nameFormat, settings_.prefix, settings_.nameSep);
    if (!name) { // the name takes names of the music folder's path too
        PlaylistPlan plan;
        plan.folder = sub.empty() ? fs::path(musicName_) : fs::path(musicName_) / sub;
        name = playlistName(plan, srcDir_, settings_.nameFormat, settings_.prefix,
                            settings_.nameSep);
    }
    playlist->wanted = *name + extension_;
    if (name->find('/') != std::string::npos || name->find('\0') != std::string::npos) {
        fail(*playlist, playlist->wantedPath(),
             "The playlist name would contain a path separator or NUL");
        return playlist;
    }
    if (byteOrderMark_)
        playlist->buffer = "\xEF\xBB\xBF";
    playlist->buffer.append("#EXTM3U\r\n").append(kGeneratorMarker).append("\r\n");
    return playlist;
}

// Starts the playlist's unnamed file in its folder (a dry run only asks whether it could).
void Run::createFile(Playlist& playlist) const
{
    if (playlist.failed)
        return;
    if (!dryRun_) {
        if (const auto error = platform::NewFile::create(playlist.dirFd, playlist.file)) {
            fail(playlist, playlist.wantedPath(), error.message());
        } else if (settings_.delPrev) {
            struct stat info {};
            if (::fstat(playlist.file.fd(), &info) == 0)
                playlist.written = {static_cast<std::uint64_t>(info.st_dev),
                                    static_cast<std::uint64_t>(info.st_ino)};
        }
    } else if (playlist.dirFd >= 0) {
        if (const auto error = folderWritable(playlist.dirFd))
            fail(playlist, playlist.wantedPath(), error.message());
    }
}

// A folder's own playlist, formed and written under no name by the thread that read the folder,
// and linked in by it too where no other playlist of the run can take its name. The playlists
// of a run with subfolders included are formed by the walk itself.
std::unique_ptr<FolderWork> Run::prepare(const WalkFolder& folder)
{
    if (folder.files.empty())
        return nullptr;
    const std::string sub = belowMusicFolder(srcDir_.string(), folder.path, folder.depth);
    std::unique_ptr<Playlist> playlist =
        startPlaylist(sub, folder.path, folder.fd, customFdForReaders_);
    if (settings_.destType == static_cast<int>(DestinationType::IndividualFolders))
        playlist->dirHandle = folder.handle;
    if (playlist->dirFd >= 0 || dryRun_)
        createFile(*playlist);
    std::string scratch;
    addFiles(*playlist, sub, folder.files, scratch);
    flush(*playlist);
    if (readersLink_ && !folder.throughLink && !control_.stop.stop_requested())
        link(*playlist);
    return playlist;
}

std::unique_ptr<Playlist> Run::openPlaylist(const Level& level)
{
    std::unique_ptr<Playlist> playlist =
        startPlaylist(level.sub, level.path, level.fd, customFd_.get());
    playlist->sequence = nextSequence_++;
    // Formed while its subfolders are walked, published after them: its name is decided now, in
    // pre-order, so that a subfolder finishing first cannot take it. In its own folder no
    // subfolder's playlist can land (a folder is never entered twice on one descent), so there
    // the name is left to the linking, as for any folder's own playlist.
    if (!playlist->failed && walkDecidesNames_) {
        std::uint64_t number = nextVariant(*playlist);
        if (!decideName(*playlist, number))
            return playlist;
        variantTaken(*playlist, number);
        playlist->reservedPath = joinPath(playlist->dirPath, playlist->name);
        const std::lock_guard lock(numbering_);
        reserved_.insert(playlist->reservedPath);
    }
    if (linking_) {
        // Formed in memory while the walk goes through the folder's subtree; a linking thread
        // creates, writes and links it (in the individual folders destination side by side with
        // those of other folders). One that outgrows its buffer gets its file on the walk.
        if (settings_.destType == static_cast<int>(DestinationType::IndividualFolders))
            playlist->dirHandle = level.handle;
        playlist->lateFile = true;
        return playlist;
    }
    createFile(*playlist);
    return playlist;
}

void Run::addFiles(Playlist& playlist, const std::string& folderSub,
                   const std::vector<std::string>& files, std::string& scratch) const
{
    // The part of each entry before the file's name.
    std::string lead;
    switch (static_cast<DestinationType>(settings_.destType)) {
    case DestinationType::SourceFolder:
        lead = folderSub;
        break;
    case DestinationType::IndividualFolders:
        lead = folderSub.substr(std::min(folderSub.size(),
                                         playlist.sub.size() + (playlist.sub.empty() ? 0 : 1)));
        break;
    default:
        lead = "/" + belowRoot_;
        if (!folderSub.empty())
            lead = joinPath(lead, folderSub);
        break;
    }
    if (!lead.empty() && lead.back() != '/')
        lead.push_back('/');
    const bool relative = hasRelativeEntries(settings_.destType);
    // Most entries are a folder's own file names, and most names are plain ASCII.
    const bool namesAsTheyAre = lead.empty() && relative && !playlist.failed &&
                                passesAsciiThrough(converter_);

    std::string entry;
    for (const std::string& file : files) {
        if (namesAsTheyAre && isPlainFileEntry(file)) {
            ++playlist.entries;
            playlist.buffer.append(file);
            playlist.buffer.push_back('\r');
            playlist.buffer.push_back('\n');
            continue;
        }
        // Most entries (a folder's own files in its own playlist) are the file's name itself.
        const bool asIs = lead.empty() && !(relative && needsDotSlash(file));
        if (!asIs) {
            entry.assign(lead).append(file);
            if (relative && needsDotSlash(entry))
                entry.insert(0, "./");
        }
        const std::string& text = asIs ? file : entry;
        ++playlist.entries;
        if (playlist.failed) {
            // Never written, but what would not have converted is still reported.
            std::string ignored;
            if (!appendEncodedEntry(ignored, text, converter_, scratch))
                playlist.issues.push_back(text);
            continue;
        }
        if (!appendEncodedEntry(playlist.buffer, text, converter_, scratch))
            playlist.issues.push_back(text);
        playlist.buffer.append("\r\n");
    }
    if (playlist.buffer.size() >= kWriteChunk) {
        if (playlist.lateFile && !playlist.file)
            createFile(playlist);
        flush(playlist);
    }
}

void Run::flush(Playlist& playlist) const
{
    if (!dryRun_ && !playlist.file)
        return; // no file yet: the bytes wait for it
    if (!playlist.failed && !dryRun_ && !playlist.buffer.empty())
        if (const auto error = playlist.file.write(playlist.buffer))
            fail(playlist, playlist.wantedPath(), error.message());
    playlist.buffer.clear();
}

// Finds the first variant of the playlist's name from `number` on that is free: not held by a
// playlist still being formed, not on disk (in a dry run: not on disk unless the run would have
// freed it, and not taken by the run). False when a name cannot be probed.
bool Run::decideName(Playlist& playlist, std::uint64_t& number)
{
    for (;; ++number) {
        std::string candidate = numberedName(playlist.wanted, number);
        const std::string path = joinPath(playlist.dirPath, candidate);
        if (isReserved(path))
            continue;
        bool exists = false;
        if (playlist.dirFd >= 0) {
            boost::system::error_code ec;
            exists = nameExists(playlist.dirFd, candidate, ec);
            if (ec) {
                fail(playlist, path, ec.message());
                return false;
            }
        }
        if (dryRun_) {
            const std::string key = entryKey(playlist.dirFd, playlist.dirPath, candidate);
            exists = (exists && !freed_.count(key)) || taken_.count(key);
        }
        if (!exists) {
            playlist.name = std::move(candidate);
            return true;
        }
    }
}

// Completes a playlist: decides its name and, in a real run, links its file in under it. A
// folder's own playlist (`ownFolder` given) is linked on a publishing thread, after every earlier
// playlist of the same destination folder, so that the names come out as on one thread; what
// the observer hears is reported in the run's order by reportEvents.
void Run::publish(std::unique_ptr<Playlist> owned, const FileId* ownFolder)
{
    Playlist& playlist = *owned;
    events_.push_back({{}, std::move(owned), nullptr});
    if (playlist.written.inode != 0)
        wrote(playlist.written); // never taken for an earlier run's playlist
    if (dryRun_) {
        if (!playlist.reservedPath.empty())
            reserved_.erase(playlist.reservedPath);
        flush(playlist);
        if (!playlist.failed) {
            std::uint64_t number = nextVariant(playlist);
            if (playlist.name.empty() && decideName(playlist, number))
                variantTaken(playlist, number);
            if (!playlist.failed)
                taken_.insert(entryKey(playlist.dirFd, playlist.dirPath, playlist.name));
        }
        playlist.done = true;
        return;
    }
    if (playlist.done)
        return; // linked by the thread that read its folder
    if (!ownFolder || !linking_) {
        link(playlist);
        return;
    }
    linking_->submit(linkingKey(*ownFolder, &playlist), [this, &playlist] { link(playlist); });
}

// Publishes a folder's own playlist, or holds it back while the folder's own path, which comes
// later in the walk, is to get its playlist first.
void Run::publishOwn(std::unique_ptr<Playlist> playlist, const WalkFolder& folder)
{
    const FileId id{folder.device, folder.inode};
    const auto ownPathLater = [&] {
        return folder.ownPath.empty() || // not known: the walk may still come to it
               !walksBefore(folder.ownPath,
                            belowMusicFolder(srcDir_.string(), folder.path, folder.depth));
    };
    if (ownPathFirst_ && folder.throughLink && folder.alsoInsideMusicFolder && ownPathLater()) {
        deferred_.push_back({id, std::move(playlist)});
        return;
    }
    playlist->sequence = nextSequence_++;
    publish(std::move(playlist), &id);
}

// The walk has reached `folder` by its own path: the playlists held back for it follow.
void Run::reachedByOwnPath(const FileId& folder)
{
    auto held = std::stable_partition(deferred_.begin(), deferred_.end(),
                                      [&](const Deferred& d) { return !(d.folder == folder); });
    for (auto it = held; it != deferred_.end(); ++it) {
        it->playlist->sequence = nextSequence_++;
        publish(std::move(it->playlist), &it->folder);
    }
    deferred_.erase(held, deferred_.end());
}

void Run::link(Playlist& playlist)
{
    if (playlist.lateFile && !playlist.file) {
        createFile(playlist);
        if (playlist.written.inode != 0)
            wrote(playlist.written);
    }
    flush(playlist);
    if (!playlist.failed) {
        // A name decided before (a playlist formed over its subfolders) is tried as it is;
        // otherwise the numbering starts at the first variant this run has not taken.
        bool decided = !playlist.name.empty();
        std::uint64_t number = decided ? 0 : nextVariant(playlist);
        for (;;) {
            if (!decided) {
                // Held by another playlist of the run: never tried on disk.
                while (walkDecidesNames_ &&
                       isReserved(joinPath(playlist.dirPath, numberedName(playlist.wanted, number))))
                    ++number;
                playlist.name = numberedName(playlist.wanted, number);
            }
            const auto error = playlist.file.publish(playlist.name.c_str());
            if (!error) {
                if (!decided)
                    variantTaken(playlist, number);
                break;
            }
            if (error != boost::system::errc::file_exists) {
                fail(playlist, joinPath(playlist.dirPath, playlist.name), error.message());
                break;
            }
            // Taken since the name was chosen: the search goes on with the next number.
            number = decided ? nextVariant(playlist) : number + 1;
            decided = false;
        }
    }
    if (!playlist.reservedPath.empty()) {
        // Linked or failed: from now on the disk tells whether the name is taken.
        const std::lock_guard lock(numbering_);
        reserved_.erase(playlist.reservedPath);
    }
    playlist.file.discard();
    std::string().swap(playlist.buffer);
    playlist.dirHandle.reset(); // its folder's descriptor may close now
    playlist.done.store(true, std::memory_order_release);
}

// The first variant of the playlist's name this run has not taken. In the individual folders
// destination each folder's playlist is the only one of its path, so that is the first and no
// memory of the path is kept.
std::uint64_t Run::nextVariant(const Playlist& playlist)
{
    if (settings_.destType == static_cast<int>(DestinationType::IndividualFolders))
        return 1;
    const std::lock_guard lock(numbering_);
    return nextVariant_.try_emplace(playlist.wantedPath(), 1).first->second;
}

// The run has taken variant `number` of the playlist's name.
void Run::variantTaken(const Playlist& playlist, std::uint64_t number)
{
    if (settings_.destType == static_cast<int>(DestinationType::IndividualFolders))
        return;
    const std::lock_guard lock(numbering_);
    std::uint64_t& next = nextVariant_.try_emplace(playlist.wantedPath(), 1).first->second;
    next = std::max(next, number + 1);
}

bool Run::isReserved(const std::string& path)
{
    const std::lock_guard lock(numbering_);
    return reserved_.count(path) != 0;
}

void Run::report(Playlist& playlist)
{
    ++progress_.playlistsWritten;
    if (playlist.failed) {
        phase(RunPhase::Writing);
        ++stats_.playlistsFailed;
        if (observer_)
            observer_->playlistNotWritten(playlist.failedPath, playlist.sub, playlist.reason);
    } else {
        phase(RunPhase::Writing);
        ++stats_.playlistsCreated;
        if (observer_)
            observer_->playlistWritten(joinPath(playlist.dirPath, playlist.name), playlist.sub,
                                      playlist.entries);
    }
    finishIssues(playlist.sequence, std::move(playlist.issues));
    progressed();
}

// Tells the observer what is done, up to the first playlist still being linked.
void Run::reportEvents()
{
    while (!events_.empty()) {
        Event& event = events_.front();
        if (event.playlist) {
            if (!event.playlist->done.load(std::memory_order_acquire))
                return;
            report(*event.playlist);
        } else if (!event.deletion || event.deletion->done.load(std::memory_order_acquire)) {
            if (!event.deletion || event.deletion->deleted) {
                phase(RunPhase::Deleting);
                ++stats_.playlistsDeleted;
                if (observer_)
                    observer_->playlistDeleted(event.deleted);
            }
        } else {
            return;
        }
        events_.pop_front();
    }
}

void Run::fail(Playlist& playlist, std::string path, std::string reason)
{
    if (playlist.failed)
        return;
    playlist.failed = true;
    playlist.failedPath = std::move(path);
    playlist.reason = std::move(reason);
    playlist.buffer.clear();
    playlist.buffer.shrink_to_fit();
    playlist.file.discard();
}

// Drops a playlist that a stop left incomplete: it never appears, and neither do its issues.
void Run::abandon(Playlist& playlist)
{
    playlist.file.discard();
    finishIssues(playlist.sequence, {});
}

void Run::finishIssues(std::uint64_t sequence, std::vector<ConversionIssue> issues)
{
    if (sequence == reportedSequence_ && finishedIssues_.empty()) {
        // The usual case: the playlists complete in their order.
        for (ConversionIssue& issue : issues) {
            if (observer_)
                observer_->conversionIssue(issue);
            issues_.push_back(std::move(issue));
        }
        ++reportedSequence_;
        return;
    }
    finishedIssues_.emplace(sequence, std::move(issues));
    while (!finishedIssues_.empty() && finishedIssues_.begin()->first == reportedSequence_) {
        for (ConversionIssue& issue : finishedIssues_.begin()->second) {
            if (observer_)
                observer_->conversionIssue(issue);
            issues_.push_back(std::move(issue));
        }
        finishedIssues_.erase(finishedIssues_.begin());
        ++reportedSequence_;
    }
}

JobStatus Run::run(std::string* failure)
{
    rootFd_ = std::make_shared<UniqueFd>();
    if (const auto error = platform::openFolderAt(AT_FDCWD, srcDir_.c_str(), *rootFd_)) {
        if (failure)
            *failure = "Could not read \"" + srcDir_.string() + "\": " + error.message();
        return JobStatus::FileSystemError;
    }
    if (platform::lockFolder(rootFd_->get()) == platform::LockResult::Busy)
        return JobStatus::Busy;
    if (dryRun_)
        platform::unlockFolder(rootFd_->get());
    if (toCustomFolder_ && prepareCustomFolder() == JobStatus::Busy)
        return JobStatus::Busy;

    const SortSpecs specs{{static_cast<SortKey>(settings_.sort1), !settings_.sortRev1},
                          {static_cast<SortKey>(settings_.sort2), !settings_.sortRev2}};
    WalkOptions options;
    options.exts = settings_.exts;
    options.findPlaylists = settings_.delPrev;
    options.threads = effectiveThreads(settings_.threads);
    options.stop = control_.stop;
    customFdForReaders_ = customFd_.get();
    if (!dryRun_ && options.threads > 1)
        linking_ = std::make_unique<OrderedJobs>(options.threads - 1, 64);
    if (!settings_.recurse)
        options.prepare = [this](const WalkFolder& folder) { return prepare(folder); };
    const auto orders = [](SortKey key) { return key >= SortKey::FileName && key <= SortKey::TagTrack; };
    if (orders(specs[0].key) || orders(specs[1].key))
        options.order = [&specs](const fs::path& folder, std::vector<std::string>& files) {
            // Tags are read once per file: each folder is read once, and its tags serve only
            // the ordering of its own files, so they are dropped with the folder.
            TagCache tags;
            applySortSpecs(folder, files, specs, tags);
        };

    if (observer_)
        observer_->phaseChanged(RunPhase::Scanning);
    std::string walkFailure;
    const WalkEnd end = walkFolders(srcDir_.string(), rootFd_, options, *this, walkFailure);

    // The playlists still held back for a folder's own path that never came.
    for (Deferred& held : deferred_) {
        if (end == WalkEnd::Complete) {
            held.playlist->sequence = nextSequence_++;
            publish(std::move(held.playlist), &held.folder);
        } else {
            held.playlist->file.discard();
        }
    }
    deferred_.clear();
    if (linking_) {
        if (end != WalkEnd::Complete)
            linking_->dropPending(); // a stop: the playlists not yet linked never appear
        linking_->wait();
    }
    for (Event& event : events_) {
        if (event.playlist && !event.playlist->done.load(std::memory_order_acquire)) {
            abandon(*event.playlist);
            event.playlist.reset();
        }
        if (event.deletion && !event.deletion->done.load(std::memory_order_acquire))
            event.deleted.clear(); // dropped by the stop: the playlist stays
    }
    std::erase_if(events_, [](const Event& event) { return event.deleted.empty() && !event.playlist; });
    reportEvents();
    for (auto it = descent_.rbegin(); it != descent_.rend(); ++it)
        if (it->playlist)
            abandon(*it->playlist);
    descent_.clear();

    if (end == WalkEnd::RootUnreadable) {
        stats_ = {};
        if (failure)
            *failure = walkFailure;
        return JobStatus::FileSystemError;
    }
    if (state_ == State::Busy) {
        stats_ = {};
        return JobStatus::Busy;
    }
    progress_.playlistsTotal = progress_.playlistsWritten;
    progressed();
    if (end == WalkEnd::Ended)
        return JobStatus::Stopped;
    if (stats_.filesFound == 0) {
        stats_ = {};
        return JobStatus::NoMatchingFiles;
    }
    if (state_ == State::CountingOnly) {
        const std::int32_t found = stats_.filesFound;
        stats_ = {};
        stats_.filesFound = found;
        return JobStatus::NoPlaylistFolder;
    }
    return JobStatus::Ok;
}

} // namespace

JobStatus runJob(const JobSettings& settings, JobStats& stats, std::vector<ConversionIssue>& issues,
                 std::string* failure)
{
    return runJob(settings, stats, issues, RunControl{}, failure);
}

JobStatus runJob(const JobSettings& settings, JobStats& stats, std::vector<ConversionIssue>& issues,
                 const RunControl& control, std::string* failure)
{
    stats = {};
    if (settings.prefix.find_first_of(kForbiddenInPrefix) != std::string::npos)
        return JobStatus::BadPrefix;

    const fs::path srcDir = musicFolderPath(settings.srcDir);
    boost::system::error_code ec;
    if (srcDir.empty() || !fs::is_directory(fs::status(srcDir, ec)))
        return JobStatus::BadSourceFolder;

    ignoreFileSizeSignal();
    Run run(settings, control, stats, issues, srcDir);
    return run.run(failure);
}

std::string statusText(JobStatus status, const std::string& failure)
{
    switch (status) {
    case JobStatus::BadPrefix:
        return "Name prefix contains illegal characters";
    case JobStatus::BadSourceFolder:
        return "Invalid Music directory";
    case JobStatus::NoMatchingFiles:
        return "No matching files found";
    case JobStatus::NoPlaylistFolder:
        return "Could not create playlist folder";
    case JobStatus::FileSystemError:
        if (!failure.empty())
            return failure;
        break;
    case JobStatus::Busy:
        return "Another run is using this folder";
    default:
        break;
    }
    return "Unknown error";
}

std::string summaryText(const JobStats& stats, bool stopped)
{
    using boost::lexical_cast;
    std::string text = "Files found: " + lexical_cast<std::string>(stats.filesFound) +
                       "\nPlaylists created: " + lexical_cast<std::string>(stats.playlistsCreated) +
                       "\nOld playlists deleted: " +
                       lexical_cast<std::string>(stats.playlistsDeleted);
    if (stats.playlistsFailed > 0)
        text += "\nPlaylists not written: " + lexical_cast<std::string>(stats.playlistsFailed);
    if (stats.foldersUnread > 0)
        text += "\nFolders not read: " + lexical_cast<std::string>(stats.foldersUnread);
    if (stopped)
        text += "\nRun stopped before the end";
    return text;
}

} // namespace zelvoni
