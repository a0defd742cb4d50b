// The scanned music folder: one node per folder with its matching media files, in playlist
// order, and the plans of the playlists to write.
#pragma once

#include "ordering/sortkey.h"
#include "ordering/tagcache.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvoni {

// One playlist to write: the folder it belongs to and what it lists.
struct PlaylistPlan {
    // The folder's path relative to the music folder's parent: it begins with the music
    // folder's own name ("music/rock/live"; "music" for the music folder itself).
    boost::filesystem::path folder;
    // The entries, each relative to `folder`, in playlist order; never empty.
    std::vector<boost::filesystem::path> entries;
};

// One scanned folder. Construction scans the folder and every folder below it, depth first.
// A folder is listed once, in listing order (listingOrderLess), and its entries' types are read
// with links followed: regular files whose extension matches become `files`, everything else
// (folders, links to folders, dangling links, devices) becomes a subfolder node. A folder that
// is already being scanned further up the same descent (a link back to an ancestor) is not
// entered again: it becomes a node without files or subfolders.
//
// A file-system error while listing a folder ends that folder's listing; what was gathered
// before stays. An error escaping from ordering a subfolder's files drops that subfolder and
// also ends its parent's listing; one from ordering the top folder's own files propagates to
// the caller as boost::filesystem::filesystem_error.
class FolderNode {
public:
    // Puts one folder's files (names in `folder`) into playlist order, in place.
    using FileOrdering =
        std::function<void(const boost::filesystem::path& folder, std::vector<std::string>& files)>;

    // Scans `folder`; each folder's files are ordered with applySortSpecs(folder, files, specs,
    // tags). `exts` are the media extensions, each compared with a file name's extension (from
    // its last dot, or empty) ignoring ASCII case; an empty element matches names without a dot.
    FolderNode(const boost::filesystem::path& folder, const std::vector<std::string>& exts,
               const SortSpecs& specs, TagCache& tags);

    // Scans `folder` with a given ordering of each folder's files.
    FolderNode(const boost::filesystem::path& folder, const std::vector<std::string>& exts,
               const FileOrdering& order);

    // The number of files in this node and all nodes below it.
    std::int32_t countFiles() const;

    // Appends the plans of this node and of all nodes below it, in pre-order, to `plans`. The
    // node's folder is `parent` with `name` appended (the top node gets an empty parent). With
    // `recurse`, a folder's playlist also lists the files of all its subfolders after its own.
    void collectPlaylists(const boost::filesystem::path& parent, bool recurse,
                          std::vector<PlaylistPlan>& plans) const;

    // Appends this node's files and those of every node below it to `out`, each as `prefix`,
    // the node names down to its folder, and its name.
    void appendSubtreeFiles(const boost::filesystem::path& prefix,
                            std::vector<boost::filesystem::path>& out) const;

    std::string name;                   // the last element of the scanned path
    std::vector<FolderNode> subfolders; // in listing order
    std::vector<std::string> files;     // names of matching media files, in playlist order

private:
    struct Scan;
    FolderNode(const boost::filesystem::path& folder, Scan& scan);
};

} // namespace zelvoni
