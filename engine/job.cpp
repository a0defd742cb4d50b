#include "engine/job.h"

#include "engine/customfolder.h"
#include "engine/entries.h"
#include "engine/namer.h"
#include "engine/ownplaylist.h"
#include "engine/playlistformat.h"
#include "engine/playlistpath.h"
#include "engine/readers.h"
#include "engine/reports.h"
#include "engine/sequencer.h"
#include "engine/writers.h"
#include "ordering/sortfiles.h"
#include "ordering/sortkey.h"
#include "ordering/tags.h"
#include "platform/busycores.h"
#include "platform/filesystemkind.h"
#include "platform/folderentry.h"
#include "platform/folderidentity.h"
#include "platform/folderlock.h"
#include "platform/threadheaps.h"
#include "platform/uniquefd.h"

#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace zelvoni {

namespace fs = boost::filesystem;
using platform::UniqueFd;

namespace {

// Characters a name prefix may not hold.
constexpr std::string_view kForbiddenInPrefix("/\\:*?<>\t \0", 10);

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

// The folder's path below the music folder whose path is `root`: "" for the music folder.
std::string belowMusicFolder(const std::string& root, const std::string& path, int depth)
{
    if (depth == 0)
        return {};
    return path.substr(root.size() + (root.back() == '/' ? 0 : 1));
}

bool byTag(SortKey key)
{
    return key >= SortKey::TagTitle && key <= SortKey::TagTrack;
}

// Whether the run reads the files' tags: for an order by a tag, or for "#EXTINF:" lines.
bool readsTags(const JobSettings& settings)
{
    return settings.extInf || byTag(static_cast<SortKey>(settings.sort1)) ||
           byTag(static_cast<SortKey>(settings.sort2));
}

// The tag texts a run reads: those its criteria order by and, for "#EXTINF:" lines, the artist
// and title.
TagTexts tagTextsFor(const SortSpecs& specs, bool extInf)
{
    TagTexts texts = extInf ? TagTexts::Artist | TagTexts::Title : TagTexts{};
    for (const SortSpec& spec : specs)
        switch (spec.key) {
        case SortKey::TagTitle:
            texts = texts | TagTexts::Title;
            break;
        case SortKey::TagArtist:
            texts = texts | TagTexts::Artist;
            break;
        case SortKey::TagAlbum:
            texts = texts | TagTexts::Album;
            break;
        case SortKey::TagComment:
            texts = texts | TagTexts::Comment;
            break;
        case SortKey::TagGenre:
            texts = texts | TagTexts::Genre;
            break;
        default:
            break;
        }
    return texts;
}

// How many threads a run reads, writes and reads a large folder's tags with.
struct RunThreads {
    unsigned readers;  // the walk's own thread included
    unsigned writers;  // 0: the writers' work is done on the walk's thread
    unsigned tags;
    unsigned creating; // of the writers, how many create and fill new files at once (0: all)
};

// The threads of a run with `settings` (whose thread setting 0 leaves them to be chosen here)
// over the folder open at `fd`, whose readers write the folders' own playlists or not
// (readersWriteOwnPlaylists). Chosen by measurement. A run whose readers write does each
// folder's work on one thread, with no writers beside them, or two with subfolders included,
// for the playlists of the folders that have subfolders (0 writers 0.116 s, 1 0.114 s, 2
// 0.110 s, 4 0.124 s). Since each of those readers creates files, at most ten of them: beyond
// that they mostly contend for the file system's inode allocation (10,000 folders on 15 cores
// of an ext4 disk whose inode allocation contends: 8 readers 1.12, 10 readers 1.03-1.06, 12
// readers 1.15-1.29, 15 readers 1.39-1.46 of the bench's atomic floor; with subfolders
// included 0.96, 0.95, 1.02, 1.22). A disk that lets 15 threads create files at once gains
// from them (0.093 s against 0.104 s with 12 on another machine), but less than the others
// lose. Otherwise, on a local disk, reading tags is as fast as there are cores, but
// listing folders is not: beyond about four readers they only contend with each other, the
// writers and the walk (two are slower, six or eight too). The writers take the cores the
// readers leave, since one thread more than there are cores slows a run down (7 writers
// 0.089 s, 11 writers 0.079 s, 12 writers 0.093 s); on a small machine, seven (at most one fewer
// than the cores) still do better than fewer (on 8 cores: 7 writers 0.13 s, 3 writers 0.16 s).
// Deleting a file that is on disk waits for the file system's journal, so a run that deletes
// earlier playlists has many more writers than cores, of which only seven create files at once:
// so many writers creating files would only contend for the file system's inode allocation. On
// a network or FUSE file system every call waits for the server, so many more threads of each
// keep it busy. Reading tags keeps every reader busy, so on a machine whose other programs keep
// cores busy a run reading tags takes the idle ones, at least four (10,000 tagged files in 1,000
// folders, 7 of 15 cores busy: 8 readers 0.094 s, 15 readers 0.105 s).
RunThreads runThreads(const JobSettings& settings, int fd, bool readersWrite)
{
    const unsigned setting = settings.threads;
    if (setting != 0)
        return {setting, setting - 1, setting, 0};
    const bool tags = readsTags(settings);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (platform::onRemoteFileSystem(fd))
        return {std::max(cores, 32u), std::max(cores, 16u), std::max(cores, 32u), 0};
    const unsigned idle = cores - std::min(cores, platform::otherRunningThreads());
    const unsigned tagReaders = std::max(std::min(cores, 4u), idle);
    if (readersWrite) {
        const unsigned readers = tags ? tagReaders : std::min(cores, 10u);
        return {readers, settings.recurse ? 2u : 0u, tagReaders, 0};
    }
    const unsigned readers = tags ? tagReaders : std::min(cores, 4u);
    const unsigned creating = std::min(cores - 1, 7u);
    if (settings.delPrev && creating > 0)
        return {readers, std::max(2 * cores, 16u), tagReaders, creating};
    return {readers, std::max(creating, cores > readers ? cores - readers : 0), tagReaders, 0};
}

// How many folders the readers may read ahead of the walk when they write the folders' own
// playlists: enough that none of them waits for the walk (10,000 folders on 15 cores, 15
// readers: 76 folders ahead 0.29 s, 150 0.106 s, 300 0.093 s, 1,000 0.092 s), and few enough
// that the descriptors they hold stay well below the process's limit. It is also how far what
// is on disk may be ahead of what the observer has heard.
std::size_t writingReadAhead(unsigned readers)
{
    constexpr std::size_t kMost = 512;
    struct rlimit limit {};
    std::size_t available = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        available = static_cast<std::size_t>(limit.rlim_cur);
    return std::min({20 * std::size_t{readers}, kMost, available / 4});
}

// The run's three stages over the music folder `srcDir`: the readers (the walk's threads), the
// sequencer on this thread, the writers on their own.
JobStatus runStages(const JobSettings& settings, const RunControl& control, JobStats& stats,
                    std::vector<ConversionIssue>& issues, const fs::path& srcDir,
                    std::string* failure)
{
    auto rootFd = std::make_shared<UniqueFd>();
    if (const auto error = platform::openFolderAt(AT_FDCWD, srcDir.c_str(), *rootFd)) {
        if (failure)
            *failure = "Could not read \"" + srcDir.string() + "\": " + error.message();
        return JobStatus::FileSystemError;
    }
    if (platform::lockFolder(rootFd->get()) == platform::LockResult::Busy)
        return JobStatus::Busy;
    const std::optional<platform::FolderIdentity> musicIdentity = platform::folderIdentity(rootFd->get());
    std::optional<CustomFolder> custom;
    if (settings.destType == static_cast<int>(DestinationType::CustomFolder)) {
        custom.emplace(settings.custDest, control.dryRun);
        if (!custom->lock(musicIdentity))
            return JobStatus::Busy;
    }
    // Beside the exclusive locks of its own folders, a run holds shared ones on every folder
    // above them, so that it and a run on a folder above or below exclude each other.
    std::vector<platform::FolderIdentity> own;
    if (musicIdentity)
        own.push_back(*musicIdentity);
    if (custom && custom->fd())
        if (const auto identity = platform::folderIdentity(custom->fd()->get()))
            own.push_back(*identity);
    platform::FoldersAbove above;
    if (above.lockAbove(rootFd->get(), own) == platform::LockResult::Busy ||
        (custom && custom->lockAbove(above, own) == platform::LockResult::Busy))
        return JobStatus::Busy;
    if (control.dryRun) {
        // A dry run only asks whether the folders are free.
        platform::unlockFolder(rootFd->get());
        above.release();
    }

    WalkOptions options;
    const bool readersWrite = readersWriteOwnPlaylists(settings, control.dryRun);
    const RunThreads threads = runThreads(settings, rootFd->get(), readersWrite);
    options.threads = threads.readers;
    if (threads.readers + threads.writers > 1)
        platform::giveThreadHeapsRoom();
    if (readersWrite)
        options.readAhead = writingReadAhead(threads.readers);
    options.stop = control.stop;
    // Leaving unchanged playlists alone, the readers keep what earlier playlists hold in the
    // folders playlists are saved in: the music folder, each folder, or the custom folder.
    const bool keepUnchanged = settings.delPrev && settings.keepUnchanged;
    if (keepUnchanged) {
        options.contentBudget = runContentBudget();
        options.contentInSubfolders =
            settings.destType == static_cast<int>(DestinationType::IndividualFolders);
    }
    if (custom && settings.delPrev && !custom->readEarlier(options))
        return JobStatus::Stopped;
    if (settings.destType == static_cast<int>(DestinationType::CustomFolder))
        options.contentBudget.reset(); // the music folder holds none of the custom folder's

    Destination music{srcDir.string(), rootFd, {}};
    if (musicIdentity)
        music.key = {musicIdentity->device, musicIdentity->inode};
    const EntryFormer former(settings, srcDir, control.stop);
    Reports reports(control.observer, stats, issues, control.tellFolders);
    Namer namer(threads.readers + threads.writers);
    const std::unique_ptr<Writers> writers =
        control.dryRun ? dryRunWriters(namer, keepUnchanged)
                       : diskWriters(threads.writers, control.stop, namer, keepUnchanged,
                                     threads.creating);
    Sequencer sequencer(settings, former, std::move(music), custom ? &*custom : nullptr, namer,
                        *writers, reports);

    const NameOrder names = settings.naturalOrder ? NameOrder::Natural : NameOrder::CodeUnits;
    const SortSpecs specs{{static_cast<SortKey>(settings.sort1), !settings.sortRev1, names},
                          {static_cast<SortKey>(settings.sort2), !settings.sortRev2, names}};
    const auto orders = [](SortKey key) { return key >= SortKey::FileName && key <= SortKey::TagTrack; };
    if (orders(specs[0].key) || orders(specs[1].key))
        options.order = [&specs](const fs::path& folder, std::vector<std::string>& files,
                                 std::vector<TagInfo>& tags) {
            applySortSpecs(folder, files, specs, tags);
        };
    // Tags are read once per file, by the reader of its folder, for its ordering and its
    // "#EXTINF:" line alike; each folder is read once, so its tags go with it.
    if (readsTags(settings)) {
        const TagRead what = settings.extInf ? TagRead::WithDuration : TagRead::TagOnly;
        const TagTexts texts = tagTextsFor(specs, settings.extInf);
        options.tagReader = [what, texts](const fs::path& file) {
            return readTagInfo(file, what, texts);
        };
        options.tagsApartFrom = 256;
        options.tagThreads = threads.tags;
    }
    options.exts = settings.exts;
    options.excludes = settings.excludes;
    options.excludeMarked = true;
    options.naturalOrder = settings.naturalOrder;
    options.findPlaylists = settings.delPrev;
    options.playlistExtension = playlistExtension(settings.plFormat);
    options.beforeWaiting = [&writers] { writers->handOver(); };
    const OwnPlaylists ownPlaylists(settings, former, namer);
    if (readersWrite)
        options.writeOwn = [&ownPlaylists](WalkFolder& folder, bool hasSubfolders) {
            return ownPlaylists.write(folder, hasSubfolders);
        };
    options.form = [&former, root = srcDir.string(), recurse = settings.recurse](
                       const WalkFolder& folder, const std::vector<TagInfo>& tags) {
        FileTags fileTags;
        if (former.extInf()) {
            fileTags.reserve(tags.size());
            for (const TagInfo& tag : tags)
                fileTags.push_back(&tag);
        }
        return former.form(belowMusicFolder(root, folder.path, folder.depth), folder.files, recurse,
                           fileTags);
    };

    if (control.observer)
        control.observer->phaseChanged(RunPhase::Scanning);
    std::string walkFailure;
    const WalkEnd end = walkFolders(srcDir.string(), rootFd, options, sequencer, walkFailure);
    // A stop that comes once every folder is read may still drop playlists not written yet:
    // that run too is one that stopped before the end.
    const bool dropped = sequencer.finish(end == WalkEnd::Complete);

    if (end == WalkEnd::RootUnreadable) {
        stats = {};
        if (failure)
            *failure = walkFailure;
        return JobStatus::FileSystemError;
    }
    if (sequencer.state() == Sequencer::State::Busy) {
        stats = {};
        return JobStatus::Busy;
    }
    if (end == WalkEnd::Ended || dropped)
        return JobStatus::Stopped;
    if (stats.filesFound == 0) {
        stats = {};
        return JobStatus::NoMatchingFiles;
    }
    if (sequencer.state() == Sequencer::State::CountingOnly) {
        const std::int32_t found = stats.filesFound;
        stats = {};
        stats.filesFound = found;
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
    return runStages(settings, control, stats, issues, srcDir, failure);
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
    if (stats.playlistsUnchanged > 0)
        text += "\nPlaylists unchanged: " + lexical_cast<std::string>(stats.playlistsUnchanged);
    if (stats.playlistsNotDeleted > 0)
        text += "\nOld playlists not deleted: " + lexical_cast<std::string>(stats.playlistsNotDeleted);
    if (stats.playlistsFailed > 0)
        text += "\nPlaylists not written: " + lexical_cast<std::string>(stats.playlistsFailed);
    if (stats.foldersUnread > 0)
        text += "\nFolders not read: " + lexical_cast<std::string>(stats.foldersUnread);
    if (stopped)
        text += "\nRun stopped before the end";
    return text;
}

} // namespace zelvoni
