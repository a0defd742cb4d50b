// The entries of a playlist: each file's path in the form its destination needs, and its bytes
// in the playlist's code page.
#pragma once

#include "engine/jobsettings.h"
#include "engine/playlistplan.h"
#include "platform/codepageconverter.h"

#include <boost/filesystem/path.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zelvoni {

// One entry text per plan entry, in order, for a playlist saved as `destType` says:
//   SourceFolder       the file's path relative to the music folder `srcDir`
//   IndividualFolders  the file's path relative to the plan's own folder (the entry unchanged)
//   CustomFolder, and any other value: "/" and the file's path below the root, an absolute path
// A relative entry that a player would misread gets "./" in front (see needsDotSlash).
std::vector<std::string> entryPaths(const PlaylistPlan& plan, int destType,
                                    const boost::filesystem::path& srcDir);

// True for the destinations whose entries are relative paths: SourceFolder, IndividualFolders.
bool hasRelativeEntries(int destType);

// Whether the relative entry would be misread by players: it starts with "#" (a comment line),
// a blank or a tab (trimmed), or its first element holds ":" (taken for a URL scheme).
bool needsDotSlash(std::string_view entry);

// Whether a file name, as a relative entry of its own, is written byte for byte by any code page
// that passes ASCII through and needs no "./": printable ASCII without ":", not starting with
// "#" or a blank. The quick case of needsDotSlash and appendEncodedEntry together.
bool isPlainFileEntry(std::string_view name);

// Whether the converter's code page writes ASCII (CR and LF aside) as it is.
bool passesAsciiThrough(const platform::CodePageConverter& converter);

// `path` without its first element ("music/rock/a.mp3" gives "rock/a.mp3"; a single element
// gives an empty path).
boost::filesystem::path withoutFirstElement(const boost::filesystem::path& path);

// Appends the bytes of `entry` in the converter's code page to `out` and returns whether the
// conversion was exact. A character without an equivalent becomes "?", and so does every CR
// and LF, which would otherwise split the entry's line.
bool appendEncodedEntry(std::string& out, std::string_view entry,
                        const platform::CodePageConverter& converter, std::string& scratch);

// Converts each entry to `codePage` (see appendEncodedEntry) and returns the bytes, in order.
// An entry that does not convert exactly is still returned and is appended to `issues` as it
// was given.
std::vector<std::string> encodeEntries(const std::vector<std::string>& entries, int codePage,
                                       std::vector<ConversionIssue>& issues);

} // namespace zelvoni
