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
// `found.unreadReason` (one that vanished meanwhile does not). With `budget`, its stamp and, if
// the budget holds it, its whole content are kept, read in the same pass as the marker.
bool isGeneratedPlaylist(int dirFd, const std::string& name, GeneratedPlaylist& found,
                         const std::shared_ptr<ContentBudget>& budget)
{
    found = {name, 0, 0, {}, {}, {}};
    const UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0) {
        if (errno == ENOENT)
            return false;
        found.unreadReason = platform::lastSystemError().message();
        return true;
    }
    if (!S_ISREG(info.st_mode))
        return false;
    found.device = static_cast<std::uint64_t>(info.st_dev);
    found.inode = static_cast<std::uint64_t>(info.st_ino);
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
bool openFolder(FolderTask& task, const WalkOptions& options, const std::string& musicFolder)
{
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
    const auto identity = platform::folderIdentity(folder.fd);
    if (!identity) {
        task.failure = platform::lastSystemError().message();
        return false;
    }
    folder.device = identity->device;
    folder.inode = identity->inode;
    if (std::find(task.descent->begin(), task.descent->end(), *identity) != task.descent->end()) {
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
bool isMarked(FolderTask& task, const std::vector<FolderEntry>& entries)
{
    for (const FolderEntry& entry : entries)
        for (const std::string_view marker : kMarkerFiles)
            if (entry.name == marker) {
                task.excluded = true;
                task.exclusion = Exclusion::MarkerFile;
                task.exclusionRule = marker;
                return true;
            }
    return false;
}

// A new task for the subfolder `entry` of the task's folder.
std::shared_ptr<FolderTask> subfolderTask(FolderTask& task, FolderEntry& entry,
                                          std::shared_ptr<const Descent>& descent,
                                          const WalkOptions& options)
{
    const WalkFolder& folder = task.folder;
    if (!descent) { // made for the first subfolder: most folders have none
        auto below = std::make_shared<Descent>(*task.descent);
        below->push_back({folder.device, folder.inode});
        descent = std::move(below);
    }
    auto child = std::make_shared<FolderTask>();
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

void readFolder(FolderTask& task, const WalkOptions& options, const std::string& musicFolder)
{
    WalkFolder& folder = task.folder;
    std::string reachedAs; // the path the ordering was given, to name files in errors
    try {
        if (!openFolder(task, options, musicFolder))
            return;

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
        if (options.excludeMarked && folder.depth > 0 && isMarked(task, entries))
            return;
        ordered.clear();
        for (FolderEntry& entry : entries)
            ordered.push_back(&entry);
        if (options.naturalOrder)
            platform::sortByKeys(
                ordered, [](const FolderEntry* entry) -> std::string_view { return entry->name; },
                platform::appendNaturalOrderKey);
        else
            std::sort(ordered.begin(), ordered.end(),
                      [](const FolderEntry* a, const FolderEntry* b) {
                          return platform::listingOrderLess(a->name, b->name);
                      });

        std::shared_ptr<const Descent> descent;
        const int dirFd = folder.fd;
        const std::shared_ptr<ContentBudget> noBudget;
        const std::shared_ptr<ContentBudget>& budget =
            folder.depth == 0 || options.contentInSubfolders ? options.contentBudget : noBudget;
        const std::string_view playlistExtension = options.playlistExtension;
        folder.files.reserve(ordered.size()); // given back below when most entries were no files
        for (FolderEntry* listed : ordered) {
            FolderEntry& entry = *listed;
            if (!playlistExtension.empty() && entry.name.ends_with(playlistExtension))
                folder.playlistNames.push_back(entry.name);
            else if (entry.name.front() == '.' && platform::isHiddenTemporaryName(entry.name))
                folder.leftovers.push_back(entry.name);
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
                    isGeneratedPlaylist(dirFd, entry.name, playlist, budget))
                    folder.playlists.push_back(std::move(playlist));
                if (matches(options.exts, entry.name))
                    folder.files.push_back(std::move(entry.name));
            } else if (type == FolderEntry::Type::Folder) {
                task.children.push_back(subfolderTask(task, entry, descent, options));
            }
        }
        if (folder.files.capacity() > 2 * folder.files.size() + 16)
            folder.files.shrink_to_fit();
        if (options.order || options.form) {
            // One cache for the folder: its ordering and its forming read each file's tags once.
            TagCache tags = options.tagReader ? TagCache(options.tagReader) : TagCache();
            const fs::path reachable = accessPath(folder);
            if (options.order && !folder.files.empty()) {
                reachedAs = reachable.string();
                options.order(reachable, folder.files, tags);
            }
            if (options.form)
                folder.formed = options.form(folder, reachable, tags);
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
        folder.formed = {};
    } catch (...) {
        task.fatal = std::current_exception();
    }
}

} // namespace zelvoni
