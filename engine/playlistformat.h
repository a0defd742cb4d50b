// The playlist file format: its code pages, extensions and first lines.
#pragma once

#include <string>
#include <string_view>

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

// The first bytes of every playlist of the format: the UTF-8 byte order mark when it has one,
// "#EXTM3U" and the marker line, each line ending in CR LF. The entries follow, one per line.
std::string playlistHeader(int plFormat);

} // namespace zelvoni
