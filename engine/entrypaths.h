// The entries of a playlist: each file's path in the form its destination needs, and its bytes
// in the playlist's code page.
#pragma once

#include "engine/foldernode.h"
#include "engine/jobsettings.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace zelvoni {

// One entry text per plan entry, in order, for a playlist saved as `destType` says:
//   SourceFolder       the file's path relative to the music folder `srcDir`
//   IndividualFolders  the file's path relative to the plan's own folder (the entry unchanged)
//   CustomFolder, and any other value: "/" and the file's path below the root, an absolute path
std::vector<std::string> entryPaths(const PlaylistPlan& plan, int destType,
                                    const boost::filesystem::path& srcDir);

// `path` without its first element ("music/rock/a.mp3" gives "rock/a.mp3"; a single element
// gives an empty path).
boost::filesystem::path withoutFirstElement(const boost::filesystem::path& path);

// Converts each entry to `codePage` (see CodePageConverter) and returns the bytes, in order.
// An entry that does not convert exactly is still returned (with "?" where a character had no
// equivalent, empty if the conversion failed) and is appended to `issues` as it was given.
std::vector<std::string> encodeEntries(const std::vector<std::string>& entries, int codePage,
                                       std::vector<ConversionIssue>& issues);

} // namespace zelvoni
