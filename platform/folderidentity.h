// The identity of a folder on this machine, to recognise one folder reached by two paths.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>

namespace zelvoni::platform {

// A folder's device and inode numbers: two paths name the same folder exactly when these are
// equal.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FolderIdentity&) const = default;
};

// The identity of what `folder` names, links followed; empty when its status cannot be read.
std::optional<FolderIdentity> folderIdentity(const boost::filesystem::path& folder);

// The identity of what the descriptor `fd` has open; empty when its status cannot be read.
std::optional<FolderIdentity> folderIdentity(int fd);

} // namespace zelvoni::platform
