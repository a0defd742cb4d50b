// The walk over the music folder: every folder listed once through its open descriptor, depth
// first, with its matching media files in playlist order, read ahead by a pool of threads.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace zelvoni {

namespace platform {
class UniqueFd;
}

// A playlist of an earlier run found in a folder: a regular file with a playlist extension
// that carries the generator marker.
struct GeneratedPlaylist {
    std::string name;
    std::uint64_t device = 0; // of the file (a link's target), to tell this run's own files
    std::uint64_t inode = 0;
};

// Work done for a folder by the thread that read it, ahead of the walk, and handed over with the
// folder (a playlist formed and written under no name, for instance).
class FolderWork {
public:
    virtual ~FolderWork() = default;
    // Whether the work needs its folder no more: the reader then closes its descriptor rather
    // than leave that to the walk.
    virtual bool doneWithFolder() const { return false; }
};

// One folder as the walk hands it over.
struct WalkFolder {
    std::string name;  // the last element of its path ("/" for the root folder "/")
    std::string path;  // its full path as text: the music folder's path, then "/" and names
    int fd = -1;       // open on the folder until leaveFolder has returned (-1 when `work`
                       // is done with it)
    std::shared_ptr<platform::UniqueFd> handle; // the owner of `fd`, to keep it open longer
    int depth = 0;     // 0 for the music folder
    std::uint64_t device = 0, inode = 0; // the folder's identity
    // Reached through a folder link: its entry, or one of a folder above it, is a link. For such
    // a folder, whether it lies inside the music folder as well, so that the walk also reaches
    // it by its own path (when that path can be read), and that path below the music folder
    // ("rock/live"; empty when it cannot be told).
    bool throughLink = false;
    bool alsoInsideMusicFolder = false;
    std::string ownPath;
    std::vector<std::string> files;           // matching media files, in playlist order
    std::vector<GeneratedPlaylist> playlists; // earlier playlists, when asked for
    std::unique_ptr<FolderWork> work;         // what WalkOptions::prepare made, if anything
};

// Told of each folder in depth-first pre-order (enterFolder) and, after all its subfolders,
// in post-order (leaveFolder); all calls come from the thread that called walkFolders.
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // Returns false to end the walk at once (no leaveFolder follows for the folders entered).
    virtual bool enterFolder(WalkFolder& folder) = 0;
    virtual void leaveFolder(WalkFolder& folder) = 0;
    // After a stop request: a folder read ahead whose work (WalkOptions::prepare) was made, in
    // pre-order, so that work already done is not lost from sight. Nothing more is read.
    virtual void readBeforeStop(WalkFolder& folder) { (void)folder; }
    // A folder below the music folder that could not be read, or an entry whose type could
    // not be read, with the system's reason; it is skipped and the walk goes on.
    virtual void folderNotRead(const std::string& path, const std::string& reason) = 0;
};

// Puts one folder's files (names in `folder`) into playlist order, in place; may throw
// boost::filesystem::filesystem_error. `folder` is a path by which the folder can be reached
// (for a folder deeper than the system's path limit, its descriptor's /proc entry).
using FileOrdering =
    std::function<void(const boost::filesystem::path& folder, std::vector<std::string>& files)>;

// Work for one read folder that may be done on any thread: it gets the folder as the walk will
// hand it over (without `work`; `handle` it may keep), and must touch nothing shared without a
// lock.
using PrepareFolder = std::function<std::unique_ptr<FolderWork>(const WalkFolder& folder)>;

struct WalkOptions {
    // Media extensions, each compared with a file name's extension (from its last dot, or
    // empty) ignoring ASCII case; an empty element matches names without a dot.
    std::vector<std::string> exts;
    FileOrdering order;          // none: listing order
    PrepareFolder prepare;       // none: nothing is done ahead
    bool findPlaylists = false;  // look for the playlists of earlier runs
    unsigned threads = 1;        // threads reading ahead; 1: everything on the caller's thread
    std::stop_token stop;        // ends the walk before the next folder
};

enum class WalkEnd {
    Complete,       // every folder was visited
    Ended,          // stopped by the stop request or by the visitor
    RootUnreadable, // the music folder could not be listed or its files ordered
};

// Walks the folder open at `rootFd` whose path is `rootPath`. A folder is listed in listing
// order (listingOrderLess); entries' types come from the listing, and links are followed:
// regular files whose extension matches are the folder's files, folders are walked, and every
// other entry (devices, pipes, dangling links) is passed over. A folder already on the current
// descent path (a link back to an ancestor) is not entered again. A subfolder that cannot be
// opened or listed, whose files cannot be ordered, or an entry whose type cannot be read, is
// reported and skipped; the walk goes on with the rest. For RootUnreadable, `failure` gets a
// message naming the path and the system's reason.
WalkEnd walkFolders(const std::string& rootPath, std::shared_ptr<platform::UniqueFd> rootFd,
                    const WalkOptions& options, WalkVisitor& visitor, std::string& failure);

// The thread count for a setting: 0 stands for one per core.
unsigned effectiveThreads(unsigned setting);

} // namespace zelvoni
