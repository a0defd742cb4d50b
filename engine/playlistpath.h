// Where a playlist is saved and what it is called.
#pragma once

#include "engine/playlistplan.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoni {

// The music folder as the run uses it: the path as typed in its lexically normal form, so that
// "/media/music/", "/media/music/." and "/media/music/rock/.." all name the folder "music" as
// "/media/music" does. A path whose normal form ends in "." or ".." (".", "..", "../..") is
// taken from the working folder, so that the folder still has a name. The root stays "/".
boost::filesystem::path musicFolderPath(const std::string& srcDir);

// The playlist's file name without extension: `prefix`, then the last one to three elements of
// the folder's full path (below the root; they may lie above the music folder) in the order
// `nameFormat` chooses, joined by `nameSep`. `srcDir` is the music folder. A name format
// outside 1-4 takes the folder's own name.
std::string playlistName(const PlaylistPlan& plan, const boost::filesystem::path& srcDir,
                         int nameFormat, const std::string& prefix, const std::string& nameSep);

// playlistName for the folder `sub` below the music folder ("Rock/Live") taken from `sub` alone,
// without building paths: nullopt when the name format takes more names than `sub` holds (the
// rest would come from the music folder's own path).
std::optional<std::string> playlistNameBelow(std::string_view sub, int nameFormat,
                                             const std::string& prefix,
                                             const std::string& nameSep);

// The playlist's path: the destination folder chosen by `destType` (the music folder, the
// plan's own folder, or `custDest`; an empty path for any other value) with playlistName and
// `extension` appended. Touches no file.
boost::filesystem::path playlistPath(const PlaylistPlan& plan,
                                     const boost::filesystem::path& srcDir, int destType,
                                     const boost::filesystem::path& custDest, int nameFormat,
                                     const std::string& extension, const std::string& prefix,
                                     const std::string& nameSep);

// The last `count` elements of `path`, outermost first; fewer when the path has fewer.
std::vector<std::string> lastComponents(const boost::filesystem::path& path, int count);

// `name` with " (number)" between its stem and its extension; number 1 gives `name` itself.
std::string numberedName(const std::string& name, std::uint64_t number);

// `file` with " (number)" between its stem and its extension: "~Live.m3u" numbered 2 is
// "~Live (2).m3u".
boost::filesystem::path numberedPath(const boost::filesystem::path& file, std::uint64_t number);

// `file` itself when nothing exists at that name, else its first numbered variant, counting
// from 2, at which nothing exists. A link counts as existing even when its target is missing,
// as a file created there would land elsewhere. Only reads the state of paths. Throws
// boost::filesystem::filesystem_error when a state cannot be read for another reason than
// absence (for example a name too long for the file system).
boost::filesystem::path uniquePlaylistPath(const boost::filesystem::path& file);

// As uniquePlaylistPath, but the search starts at variant `number` of `file` (1 stands for the
// plain name, 2 for " (2)" and so on) and `number` is set to the variant returned. A run that
// has already taken the variants up to k of a name starts at k + 1 instead of probing them all
// again.
boost::filesystem::path firstFreeVariant(const boost::filesystem::path& file,
                                         std::uint64_t& number);

} // namespace zelvoni
