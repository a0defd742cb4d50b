#include "engine/folderread.h"

#include "engine/playlistcleanup.h"
#include "platform/asciicase.h"
#include "platform/folderentry.h"
#include "platform/keysort.h"
#include "platform/listingorder.h"
#include "platform/namepattern.h"
#include "platform/naturalorder.h"
#include "platform/newfile.h"
#include "platform/pathtext.h"
#include "platform/uniquefd.h"

#include <boost/filesystem/exception.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelvoni {

namespace fs = boost::filesystem;
using platform::FolderEntry;
using platform::FolderIdentity;
using platform::joinPath;
using platform::UniqueFd;

namespace {

// The names of the files that keep the folder holding them out of the scan: the Android
// convention, and the program's own.
constexpr std::string_view kMarkerFiles[] = {".nomedia", ".zelvoni-ignore"};

// The first of `patterns` that `name` matches, or null.
const std::string* matchingPattern(const std::vector<std::string>& patterns, std::string_view name)
{
    for (const std::string& pattern : patterns)
        if (platform::matchesNamePattern(pattern, name))
            return &pattern;
    return nullptr;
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
// One that cannot be read to tell counts too, with the reason it could not be read in
// `found.unreadReason` (one that vanished meanwhile does not). An entry listed as a regular
// file is known to be one, and its inode is the listing's, on the folder's device: without
// `budget`, the status is asked only of what a link leads to. With `budget`, its stamp and, if
// the budget holds it, its whole content are kept, read in the same pass as the marker.
bool isGeneratedPlaylist(int dirFd, const char* name, const FolderIdentity* listed,
                         GeneratedPlaylist& found, const std::shared_ptr<ContentBudget>& budget)
{
    found = {name, 0, 0, {}, {}, {}};
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const UniqueFd fd(platform::openLeavingAccessTimeAt(dirFd, name, kFlags));
    if (!fd) {
        if (errno == ENOENT)
            return false;
        found.unreadReason = platform::lastSystemError().message();
        return true;
    }
    struct stat info {};
    if (listed && !budget) {
        found.device = listed->device;
        found.inode = listed->inode;
    } else {
        if (::fstat(fd.get(), &info) != 0) {
            found.unreadReason = platform::lastSystemError().message();
            return true;
        }
        if (!S_ISREG(info.st_mode))
            return false;
        found.device = static_cast<std::uint64_t>(info.st_dev);
        found.inode = static_cast<std::uint64_t>(info.st_ino);
    }
    boost::system::error_code error;
    bool marked;
    if (budget) {
        // A content that may still change under the same stamp is not worth holding: the
        // writers compare such a playlist with its file.
        found.stamp = fileStamp(info);
        if (isSettled(found.stamp))
            marked = readGeneratedPlaylist(fd.get(), static_cast<std::uint64_t>(info.st_size),
                                           budget, found.content, &error);
        else
            marked = hasGeneratorMarkerAt(fd.get(), &error);
    } else {
        marked = hasGeneratorMarkerAt(fd.get(), &error);
    }
    if (marked)
        return true;
    found.unreadReason = error ? error.message() : std::string();
    return static_cast<bool>(error);
}

// Opens and identifies the task's folder and tells where a folder reached through a link
// lies. False when it is not to be listed (it could not be opened, it is on its own descent
// path, or it is a link to a folder whose name leaves it out).
bool openFolder(FolderTask& task, const WalkOptions& options, const MusicTree& tree)
{
    const std::string& musicFolder = tree.resolvedPath;
    WalkFolder& folder = task.folder;
    if (task.parentFd) {
        auto fd = std::make_shared<UniqueFd>();
        if (const auto error = platform::openFolderAt(task.parentFd->get(), folder.name.c_str(), *fd)) {
            task.failure = error.message();
            return false;
        }
        folder.handle = std::move(fd);
        folder.fd = folder.handle->get();
    }
    if (!task.identified) {
        const auto identity = platform::folderIdentity(folder.fd);
        if (!identity) {
            task.failure = platform::lastSystemError().message();
            return false;
        }
        folder.device = identity->device;
        folder.inode = identity->inode;
    }
    const FolderIdentity identity{folder.device, folder.inode};
    if (std::find(task.descent->begin(), task.descent->end(), identity) != task.descent->end()) {
        task.onDescentPath = true;
        return false;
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
        // A link does not bring back a folder that is excluded by its own name.
        if (resolved)
            if (const std::string* pattern =
                    matchingPattern(options.excludes, fs::path(*resolved).filename().native())) {
                task.excluded = true;
                task.exclusion = Exclusion::Pattern;
                task.exclusionRule = patternAlone(*pattern);
                return false;
            }
    }
    return true;
}

// Whether the listing holds a file that keeps its folder out of the scan; names it in the task.
bool isMarked(FolderTask& task, const platform::FolderListing& listing)
{
    for (const platform::FolderListing::Entry& entry : listing.entries)
        for (const std::string_view marker : kMarkerFiles)
            if (listing.name(entry) == marker) {
                task.excluded = true;
                task.exclusion = Exclusion::MarkerFile;
                task.exclusionRule = marker;
                return true;
            }
    return false;
}

// A new task for the subfolder `name` of the task's folder, listed as a link or not, and as a
// folder with the inode number `listedInode` (0 when the listing did not say it is a folder).
std::shared_ptr<FolderTask> subfolderTask(FolderTask& task, std::string_view name,
                                          std::uint64_t listedInode, bool linkEntry,
                                          std::shared_ptr<const Descent>& descent,
                                          const WalkOptions& options, const MusicTree& tree)
{
    const WalkFolder& folder = task.folder;
    if (!descent) { // made for the first subfolder: most folders have none
        auto below = std::make_shared<Descent>(*task.descent);
        below->push_back({folder.device, folder.inode});
        descent = std::move(below);
    }
    auto child = std::make_shared<FolderTask>();
    child->parentFd = folder.handle;
    child->folder.path = joinPath(folder.path, name);
    child->folder.name = name;
    child->folder.depth = folder.depth + 1;
    child->linkEntry = linkEntry;
    child->folder.throughLink = folder.throughLink || child->linkEntry;
    // Beyond a link the tree may lie on another file system, with mounts of its own.
    if (tree.listingIdentifies && listedInode != 0 && !child->folder.throughLink) {
        child->identified = true;
        child->folder.device = folder.device;
        child->folder.inode = listedInode;
    }
    if (folder.alsoInsideMusicFolder && !child->linkEntry) {
        child->folder.alsoInsideMusicFolder = true;
        if (!folder.ownPath.empty())
            child->folder.ownPath = folder.ownPath + "/" + child->folder.name;
    }
    child->descent = descent;
    if (const std::string* pattern = matchingPattern(options.excludes, child->folder.name)) {
        child->skip = true;
        child->exclusion = Exclusion::Pattern;
        child->exclusionRule = patternAlone(*pattern);
    }
    if (options.threads > 1) { // only the readers' queue needs it
        child->position = task.position;
        child->position.push_back(static_cast<std::uint32_t>(task.children.size()));
    }
    return child;
}

} // namespace

// The most entries whose listing buffers a reader keeps for the next folder.
constexpr std::size_t kKeptListing = 4096;

void readFolder(FolderTask& task, const WalkOptions& options, const MusicTree& tree)
{
    WalkFolder& folder = task.folder;
    fs::path reachable; // the path the tags and the ordering were given, to name files in errors
    try {
        if (!openFolder(task, options, tree))
            return;

        // Each thread keeps its listing buffers from folder to folder, and the listing is put in
        // order through indices: sorting the entries themselves would move every name around.
        thread_local platform::FolderListing listing;
        thread_local std::vector<std::uint32_t> ordered;
        listing.clear();
        ordered.clear();
        if (const auto error = platform::listFolderAt(folder.fd, listing)) {
            task.failure = error.message();
            return;
        }
        if (options.excludeMarked && folder.depth > 0 && isMarked(task, listing))
            return;
        for (std::uint32_t i = 0; i < listing.size(); ++i)
            ordered.push_back(i);
        // A large folder is sorted by keys made once per name (case folded once, not on every
        // comparison); a small one by comparing the names, which is quicker for a few.
        constexpr std::size_t kSortByKeysFrom = 64;
        const auto nameOf = [](std::uint32_t i) { return listing.name(listing.entries[i]); };
        if (options.naturalOrder)
            platform::sortByKeys(ordered, nameOf, platform::appendNaturalOrderKey);
        else if (ordered.size() >= kSortByKeysFrom)
            platform::sortByKeys(ordered, nameOf, platform::appendListingOrderKey);
        else
            std::sort(ordered.begin(), ordered.end(), [&nameOf](std::uint32_t a, std::uint32_t b) {
                return platform::listingOrderLess(nameOf(a), nameOf(b));
            });

        std::shared_ptr<const Descent> descent;
        const int dirFd = folder.fd;
        const std::shared_ptr<ContentBudget> noBudget;
        const std::shared_ptr<ContentBudget>& budget =
            folder.depth == 0 || options.contentInSubfolders ? options.contentBudget : noBudget;
        const std::string_view playlistExtension = options.playlistExtension;
        folder.files.reserve(ordered.size()); // given back below when most entries were no files
        for (const std::uint32_t index : ordered) {
            const platform::FolderListing::Entry& entry = listing.entries[index];
            const std::string_view name = listing.name(entry);
            const char* const cName = listing.cName(entry);
            if (!playlistExtension.empty() && name.ends_with(playlistExtension))
                folder.playlistNames.emplace_back(name);
            else if (name.front() == '.' && platform::isHiddenTemporaryName(name))
                folder.leftovers.emplace_back(name);
            FolderEntry::Type type = entry.type;
            if (type == FolderEntry::Type::Link || type == FolderEntry::Type::Unknown) {
                boost::system::error_code ec;
                type = platform::followedTypeAt(dirFd, cName, ec);
                if (ec) {
                    // A dangling link names nothing to list; any other failure is a gap.
                    if (ec != boost::system::errc::no_such_file_or_directory)
                        task.unreadEntries.emplace_back(joinPath(folder.path, name), ec.message());
                    continue;
                }
            }
            if (type == FolderEntry::Type::RegularFile) {
                GeneratedPlaylist playlist;
                const FolderIdentity listed{folder.device, entry.inode};
                if (options.findPlaylists && isPlaylistName(name) &&
                    isGeneratedPlaylist(dirFd, cName,
                                        entry.type == FolderEntry::Type::RegularFile ? &listed : nullptr,
                                        playlist, budget))
                    folder.playlists.push_back(std::move(playlist));
                if (matches(options.exts, name))
                    folder.files.emplace_back(name);
            } else if (type == FolderEntry::Type::Folder) {
                const bool listedAsFolder = entry.type == FolderEntry::Type::Folder;
                task.children.push_back(subfolderTask(task, name, listedAsFolder ? entry.inode : 0,
                                                      entry.type == FolderEntry::Type::Link,
                                                      descent, options, tree));
            }
        }
        if (folder.files.capacity() > 2 * folder.files.size() + 16)
            folder.files.shrink_to_fit();
        if (listing.capacity() > kKeptListing) { // a huge listing is not kept while it is formed
            listing.release();
            std::vector<std::uint32_t>().swap(ordered);
        }
        if (options.order || options.form) {
            const bool readsTags = options.tagReader && !folder.files.empty();
            const bool orders = options.order && !folder.files.empty();
            if (readsTags || orders)
                reachable = accessPath(folder);
            // Each file's tag is read once, for the ordering and the forming alike. A folder of
            // many files (an audiobook series, a dump of singles) would keep one reader busy
            // long after the others are through: its tags are read on several threads.
            std::vector<TagInfo> tags;
            if (readsTags) {
                const bool large = options.tagsApartFrom > 0 &&
                                   folder.files.size() >= options.tagsApartFrom;
                tags = readFolderTags(reachable, folder.files, options.tagReader,
                                      large ? options.tagThreads : 1);
            }
            if (orders)
                options.order(reachable, folder.files, tags);
            if (options.form)
                folder.formed = options.form(folder, tags);
            if (options.writeOwn && !folder.formed.abandoned && !options.stop.stop_requested())
                folder.ownPlaylist = options.writeOwn(folder, !task.children.empty());
        }
    } catch (const fs::filesystem_error& error) {
        if (!error.path1().empty()) {
            task.failurePath = error.path1().string();
            const std::string& reachedAs = reachable.native();
            if (!reachedAs.empty() && task.failurePath.compare(0, reachedAs.size(), reachedAs) == 0)
                task.failurePath.replace(0, reachedAs.size(), folder.path);
        }
        task.failure = error.code().message();
        folder.files.clear();
        folder.playlists.clear();
        task.children.clear();
        folder.formed = {};
    } catch (...) {
        task.fatal = std::current_exception();
    }
}

} // namespace zelvoni
