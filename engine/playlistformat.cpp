/*
 * Turns a playlist format number into the code page, extension and first bytes of its file,
 * keeping no state; the header asks playlistHasByteOrderMark, so the two agree on the mark.
 */
#include "engine/playlistformat.h"

#include "engine/jobsettings.h"
#include "platform/codepageconverter.h"

namespace zelvoni {

int playlistCodePage(int plFormat)
{
    switch (static_cast<PlaylistFormat>(plFormat)) {
    case PlaylistFormat::M3uAscii:
        return platform::CodePageConverter::Ascii;
    case PlaylistFormat::M3uLatin1:
        return platform::CodePageConverter::Latin1;
    case PlaylistFormat::M3uAcp:
        return platform::CodePageConverter::Ansi;
    default:
        // Both UTF-8 formats land here, and so does an unknown number, which thus gets UTF-8 text
        // with ".m3u" and no mark.
        return platform::CodePageConverter::Utf8;
    }
}

std::string playlistExtension(int plFormat)
{
    const auto format = static_cast<PlaylistFormat>(plFormat);
    return format == PlaylistFormat::M3u8Utf8 || format == PlaylistFormat::M3u8Utf8Bom ? ".m3u8"
                                                                                       : ".m3u";
}

bool playlistHasByteOrderMark(int plFormat)
{
    return static_cast<PlaylistFormat>(plFormat) == PlaylistFormat::M3u8Utf8Bom;
}

std::string playlistHeader(int plFormat)
{
    std::string header = playlistHasByteOrderMark(plFormat) ? "\xEF\xBB\xBF" : "";
    // The marker must stay alone on its line: GeneratorMarkerScanner compares whole lines, less
    // the CR, so added text would hide the playlist from later runs.
    return header.append("#EXTM3U\r\n").append(kGeneratorMarker).append("\r\n");
}

} // namespace zelvoni
