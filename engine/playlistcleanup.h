// Recognising the playlists that earlier runs wrote, so that a run can delete them.
#pragma once

#include "engine/earliercontent.h"

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zelvoni {

// Finds the generator marker in a playlist's bytes given piece by piece: a line (up to a line
// feed; a CR directly before the line feed is not part of it) that equals the marker ignoring
// ASCII case and nothing else. Any number of pieces of any size give the same answer.
class GeneratorMarkerScanner {
public:
    // Takes the next bytes; true once the marker has been seen (later bytes change nothing).
    bool feed(std::string_view bytes);
    // Ends the input; the last line needs no line feed. True when the marker was seen.
    bool finish();

private:
    bool lineMatches(bool endedByLineFeed) const;

    std::string line_;     // the current line while it is short enough to be the marker
    bool tooLong_ = false; // the current line is longer than any marker line
    bool found_ = false;
};

// Whether a playlist whose whole content is `bytes` carries the generator marker.
bool hasGeneratorMarkerInBytes(std::string_view bytes);

// Whether the file open for reading at `fd` carries the generator marker, read from its current
// position. False when it cannot be read; `error`, when given, then receives the system's
// reason.
bool hasGeneratorMarkerAt(int fd, boost::system::error_code* error = nullptr);

// hasGeneratorMarkerAt, reading in the same pass the file's whole content into `content` when
// `budget` lets the run hold it (`size` is the file's size by its status; a file that grows
// meanwhile takes more of the budget). `content` stays empty when the file has no marker or the
// budget would not hold it: the file is then read only up to its marker.
bool readGeneratedPlaylist(int fd, std::uint64_t size, const std::shared_ptr<ContentBudget>& budget,
                           std::shared_ptr<const EarlierContent>& content,
                           boost::system::error_code* error = nullptr);

// True when `name` has a playlist extension: ".m3u" or ".m3u8", ignoring ASCII case.
bool isPlaylistName(std::string_view name);

} // namespace zelvoni
