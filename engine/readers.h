// Stage A of a run, the readers: every folder below the music folder listed once through its
// open descriptor, its media files put in playlist order and its entries formed, by a pool of
// threads that read ahead of the walk; the folders are handed over depth first, in walk order,
// on the thread that called walkFolders. Reading has no side effects: a reader names, links and
// deletes nothing and touches nothing shared but the queue it takes folders from.
#pragma once

#include "engine/entries.h"
#include "engine/playlist.h"
#include "engine/runobserver.h"
#include "ordering/tags.h"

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

// One folder as the walk hands it over.
struct WalkFolder {
    std::string name;  // the last element of its path ("/" for the root folder "/")
    std::string path;  // its full path as text: the music folder's path, then "/" and names
    int fd = -1;       // open on the folder while the walk is in it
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
    std::vector<std::string> playlistNames;   // names ending in WalkOptions::playlistExtension
    std::vector<std::string> leftovers;       // hidden temporary names of new files
    FormedFolder formed;                      // what WalkOptions::form made of it
    std::shared_ptr<Playlist> ownPlaylist;    // written by its reader (WalkOptions::writeOwn)
    // The share of the whole walk done before the folder and after it, counting the folders
    // of the first two levels below the music folder as equal parts of their parent's share.
    double shareBefore = 0, shareAfter = 1;
};

// Told of each folder in depth-first pre-order (enterFolder) and, after all its subfolders,
// in post-order (leaveFolder); all calls come from the thread that called walkFolders.
class WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // Returns false to end the walk at once (no leaveFolder follows for the folders entered).
    virtual bool enterFolder(WalkFolder& folder) = 0;
    virtual void leaveFolder(WalkFolder& folder) = 0;
    // A folder below the music folder that could not be read, or an entry whose type could
    // not be read, with the system's reason; it is skipped and the walk goes on.
    virtual void folderNotRead(const std::string& path, const std::string& reason) = 0;
    // A folder below the music folder that is not scanned (WalkOptions::excludes and
    // excludeMarked): the pattern its name matches, or the file that marks it.
    virtual void folderExcluded(const std::string& /*path*/, Exclusion /*cause*/,
                                const std::string& /*rule*/)
    {
    }
    // The walk ended before it entered the folder whose own playlist its reader had written
    // (WalkOptions::writeOwn): the playlist is on disk all the same. Told in walk order, after
    // every folder the walk entered.
    virtual void playlistWrittenAhead(std::shared_ptr<Playlist> /*playlist*/) {}
};

// Puts one folder's files (names in `folder`) into playlist order, in place; may throw
// boost::filesystem::filesystem_error. `folder` is a path by which the folder can be reached
// (for a folder deeper than the system's path limit, its descriptor's /proc entry). `tags` are
// the files' tags, one for each file (WalkOptions::tagReader; empty without one), to be put in
// the files' new order with them: the forming uses them after it.
using FileOrdering = std::function<void(const boost::filesystem::path& folder,
                                        std::vector<std::string>& files,
                                        std::vector<TagInfo>& tags)>;

// Forms a read folder's entries on the reader's thread; touches nothing shared. `tags` are the
// files' tags in the files' order (empty without WalkOptions::tagReader).
using FolderForming =
    std::function<FormedFolder(const WalkFolder& folder, const std::vector<TagInfo>& tags)>;

struct WalkOptions {
    // Media extensions, each compared with a file name's extension (from its last dot, or
    // empty) ignoring ASCII case; an empty element matches names without a dot.
    std::vector<std::string> exts;
    FileOrdering order;          // none: listing order
    FolderForming form;          // none: nothing is formed
    // Writes the folder's own playlist on its reader's thread once it is formed, where nothing
    // but the folder decides it, and returns its record, done (WalkFolder::ownPlaylist), having
    // taken what it used of the folder; null leaves the playlist to the visitor. Told whether
    // the folder has subfolders. None: readers write nothing.
    std::function<std::shared_ptr<Playlist>(WalkFolder& folder, bool hasSubfolders)> writeOwn;
    // Reads each file's tag once, before the folder's ordering and forming, which both use it;
    // none: no tags are read.
    TagReader tagReader;
    // With tagReader set, a folder of `tagsApartFrom` files or more has its tags read by
    // `tagThreads` threads of its reader's own (0: never).
    std::size_t tagsApartFrom = 0;
    unsigned tagThreads = 1;
    // Folders below the music folder whose name matches one of these patterns
    // (platform::matchesNamePattern) are not scanned, nor anything below them; for a folder
    // link, the name of the folder it leads to counts too.
    std::vector<std::string> excludes;
    // Nor are folders below the music folder that hold an entry named ".nomedia" or
    // ".zelvoni-ignore".
    bool excludeMarked = false;
    bool naturalOrder = false;   // list folders in natural order (platform::naturalOrderLess)
    bool findPlaylists = false;  // look for the playlists of earlier runs
    // For a run that leaves unchanged playlists alone: the budget under which the earlier
    // playlists found are read whole and kept (null: each is read only up to its marker), in
    // the walked folder itself only, or in its subfolders too (where each folder is a
    // destination).
    std::shared_ptr<ContentBudget> contentBudget;
    bool contentInSubfolders = false;
    std::string playlistExtension; // collect the names ending in it (empty: none)
    unsigned threads = 1;        // threads reading ahead; 1: everything on the caller's thread
    // How many folders may be read ahead of the walk at most, each holding a descriptor open
    // (0: a few for each thread).
    std::size_t readAhead = 0;
    std::stop_token stop;        // no folder is read or handed over after a stop request
    // Called on the walk's thread when a reader still reads the folder it needs next, before
    // it reads other folders meanwhile or waits.
    std::function<void()> beforeWaiting;
};

enum class WalkEnd {
    Complete,       // every folder was visited
    Ended,          // stopped by the stop request or by the visitor
    RootUnreadable, // the music folder could not be listed or its files ordered
};

// Walks the folder open at `rootFd` whose path is `rootPath`. A folder is listed in listing
// order (listingOrderLess, or naturalOrderLess); entries' types come from the listing, and links
// are followed: regular files whose extension matches are the folder's files, folders are walked,
// and every other entry (devices, pipes, dangling links) is passed over. A folder already on the
// current descent path (a link back to an ancestor) is not entered again. A subfolder that cannot
// be opened or listed, whose files cannot be ordered, or an entry whose type cannot be read, is
// reported and skipped; the walk goes on with the rest. An excluded folder is reported
// (folderExcluded) and passed over in silence otherwise. For RootUnreadable, `failure` gets a
// message naming the path and the system's reason.
WalkEnd walkFolders(const std::string& rootPath, std::shared_ptr<platform::UniqueFd> rootFd,
                    const WalkOptions& options, WalkVisitor& visitor, std::string& failure);


} // namespace zelvoni
