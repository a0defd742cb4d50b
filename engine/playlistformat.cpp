#include "engine/playlistwriter.h"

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

void writePlaylist(std::ostream& out, const std::vector<std::string>& entries, bool byteOrderMark)
{
    constexpr std::string_view lineEnd = "\r\n";
    if (byteOrderMark)
        out << "\xEF\xBB\xBF";
    out << "#EXTM3U" << lineEnd << kGeneratorMarker << lineEnd;
    for (const std::string& entry : entries)
        out << entry << lineEnd;
}

} // namespace zelvoni
