// The identity of a folder on this machine, to recognise one folder reached by two paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

} // namespace zelvoni::platform
