// The playlist file format: its code pages, extensions and byte layout.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoni {

// The line every playlist of this program carries, by which a later run recognises it.
inline constexpr std::string_view kGeneratorMarker = "#GENERATOR:Zelvoni";

// The code page of a playlist format: 20127 for M3uAscii, 28591 for M3uLatin1, 0 for M3uAcp,
// 65001 for every other value.
int playlistCodePage(int plFormat);

// ".m3u8" for the two UTF-8 formats, ".m3u" for every other value.
std::string playlistExtension(int plFormat);

// True for M3u8Utf8Bom only.
bool playlistHasByteOrderMark(int plFormat);

// Writes a whole playlist: the UTF-8 byte order mark when asked, "#EXTM3U", the marker line,
// then one line per entry (its bytes as given); every line ends in CR LF.
void writePlaylist(std::ostream& out, const std::vector<std::string>& entries, bool byteOrderMark);

} // namespace zelvoni
