// What a playlist is called: the music folder as the run uses it, the name from folder names,
// and numbered variants of a name.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvoni {

// The music folder as the run uses it: the path as typed in its lexically normal form, so that
// "/media/music/", "/media/music/." and "/media/music/rock/.." all name the folder "music" as
// "/media/music" does. A path whose normal form ends in "." or ".." (".", "..", "../..") is
// taken from the working folder, so that the folder still has a name. The root stays "/".
boost::filesystem::path musicFolderPath(const std::string& srcDir);

// The playlist's file name without extension for the folder `sub` below the music folder
// `srcDir` ("" for the music folder itself, "Rock/Live" below it): `prefix`, then the last one
// to three names of the folder's full path in the order `nameFormat` chooses (names above the
// music folder count too, the root never), joined by `nameSep`. A name format outside 1-4 takes
// the folder's own name.
std::string playlistName(const boost::filesystem::path& srcDir, std::string_view sub,
                         int nameFormat, const std::string& prefix, const std::string& nameSep);

// `name` with " (number)" between its stem and its extension ("~Live.m3u" numbered 2 is
// "~Live (2).m3u"); number 1 gives `name` itself.
std::string numberedName(const std::string& name, std::uint64_t number);

} // namespace zelvoni
