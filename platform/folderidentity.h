// The identity of a folder on this machine, to recognise one folder reached by two paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvoni::platform {

// A folder's device and inode numbers: two paths name the same folder exactly when these are
// equal.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FolderIdentity&) const = default;
};

// The identity of what the descriptor `fd` has open; empty when its status cannot be read.
std::optional<FolderIdentity> folderIdentity(int fd);

// The absolute path, links resolved, of the folder open at `fd`, as the system names it; empty
// when it cannot tell (no /proc, a folder removed meanwhile, a path longer than it reports).
std::optional<std::string> resolvedFolderPath(int fd);

// Whether the resolved path `path` is `folder` or lies below it.
bool isAtOrBelow(const std::string& path, const std::string& folder);

// Whether each folder in the tree of the folder open at `fd`, whose resolved path is `path`,
// has as its identity the device of the folder above it and the inode number that its entry
// there is listed with, so that a walk of the tree need not ask each folder for its own: the
// tree lies on a file system that lists a folder by its own inode number and keeps one device
// for all its folders (ext2, ext3 and ext4, XFS, tmpfs; not Btrfs, whose subvolumes have
// devices of their own, nor an overlay, a network or a FUSE file system), and nothing is
// mounted inside it. False when that cannot be told. What is mounted inside the tree later is
// not seen: its folders are then identified as if they lay on the file system below.
bool listingIdentifiesFolders(int fd, const std::string& path);

// Whether the mount table `mountInfo`, in the form of /proc/self/mountinfo, has something
// mounted below `folder` (a resolved path), not counting a mount on `folder` itself. True for
// a table it cannot read.
bool mountedBelow(std::string_view mountInfo, const std::string& folder);

} // namespace zelvoni::platform
