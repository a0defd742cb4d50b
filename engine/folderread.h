// Reading one folder for the walk: the work each reader does, on any thread.
#pragma once

#include "engine/readers.h"
#include "platform/folderidentity.h"

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelvoni {

// The folders above one folder on its descent path, by identity.
using Descent = std::vector<platform::FolderIdentity>;

// What the readers know of the tree below the music folder.
struct MusicTree {
    std::string resolvedPath; // the music folder's, links resolved; empty when it is not known
    // A folder reached from the music folder without a link is identified by its listing
    // (platform::listingIdentifiesFolders): its identity need not be asked of it.
    bool listingIdentifies = false;
};

// One folder to read: what a reader needs to open and list it, and, once read, what it found.
struct FolderTask {
    // Input.
    std::shared_ptr<const platform::UniqueFd> parentFd; // null for the music folder
    std::shared_ptr<const Descent> descent;             // the folders above it
    std::vector<std::uint32_t> position; // its place in pre-order, for the readers' queue
    bool linkEntry = false;              // its entry in the folder above is a link
    bool skip = false; // excluded by its name: never read (the exclusion says why)
    bool identified = false; // folder.device and folder.inode came with its entry's listing

    // Output.
    // Changed under the readers' lock; Done is also read without it (acquire), after which the
    // output is the walk's.
    enum class State { Queued, Running, Done };
    std::atomic<State> state{State::Queued};
    bool read = false;          // false when a stop came before a reader took it up
    WalkFolder folder;          // name, path, depth and what is known of links are input
    bool onDescentPath = false; // reached again through a link: not entered
    bool excluded = false;      // found excluded when read: not entered
    Exclusion exclusion = Exclusion::Pattern; // why it was skipped or excluded
    std::string exclusionRule;                // the pattern or the marker file's name
    std::string failure;        // the system's reason why it could not be read; empty when it was
    std::string failurePath;    // what could not be read: the folder, or a file in it
    std::vector<std::pair<std::string, std::string>> unreadEntries; // path, reason
    std::vector<std::shared_ptr<FolderTask>> children;
    std::exception_ptr fatal; // anything but a file-system error, rethrown on the walk's thread
};

// Reads the task's folder: opens, identifies and lists it, sorts out its entries, orders its
// files, forms its entries and creates the tasks of its subfolders. Touches nothing but the
// task.
void readFolder(FolderTask& task, const WalkOptions& options, const MusicTree& tree);

} // namespace zelvoni
