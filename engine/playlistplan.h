// One playlist a run writes: the folder it belongs to and what it lists.
#pragma once

#include <boost/filesystem/path.hpp>

#include <vector>

namespace zelvoni {

struct PlaylistPlan {
    // The folder's path relative to the music folder's parent: it begins with the music
    // folder's own name ("music/rock/live"; "music" for the music folder itself).
    boost::filesystem::path folder;
    // The entries, each relative to `folder`, in playlist order.
    std::vector<boost::filesystem::path> entries;
};

} // namespace zelvoni
