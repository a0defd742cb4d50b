// Removal of the playlists that earlier runs wrote.
#pragma once

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdint>

namespace zelvoni {

// Deletes every playlist that carries the generator marker in `folder` and all folders below
// it (links to folders are not descended into) and returns how many were deleted. A playlist
// that cannot be deleted stays and is not counted. A folder that cannot be listed, or an entry
// whose status cannot be read, ends the walk; the count so far is returned. Throws nothing.
std::int32_t deletePreviousPlaylists(const boost::filesystem::path& folder);

// True when the entry is a regular file (links followed) whose extension is ".m3u" or ".m3u8",
// ignoring ASCII case. Throws boost::filesystem::filesystem_error when its status cannot be read.
bool isPlaylistCandidate(const boost::filesystem::directory_entry& entry);

// True when one of the file's lines is the generator marker, ignoring ASCII case and nothing
// else (a CR before the line feed is not part of the line). False when it cannot be read.
bool hasGeneratorMarker(const boost::filesystem::path& file);

} // namespace zelvoni
