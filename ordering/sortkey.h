// The criteria by which a folder's files can be ordered.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvoni {

// The values are the item indices of the two order lists of the dialog. Any other value orders
// nothing, like None.
enum class SortKey : std::int32_t {
    None = 0,
    FileName = 1,
    FileSize = 2,
    FileCreateDate = 3,
    FileModifyDate = 4,
    TagTitle = 5,
    TagArtist = 6,
    TagAlbum = 7,
    TagComment = 8,
    TagGenre = 9,
    TagYear = 10,
    TagTrack = 11,
};

// How the FileName criterion compares names.
enum class NameOrder : std::uint8_t {
    // By UTF-16 code units, exactly: "B.mp3" before "a.mp3", "Track10.mp3" before "Track2.mp3".
    CodeUnits,
    // Runs of digits by value, other bytes with ASCII case ignored, ties by the exact bytes
    // (platform::naturalOrderLess): "Track 9.mp3" before "Track 10.mp3" before "track 11.mp3".
    Natural,
};

// One ordering criterion of a run.
struct SortSpec {
    SortKey key = SortKey::None;
    bool ascending = true;
    NameOrder nameOrder = NameOrder::CodeUnits; // used by FileName only
};

// A run's criteria: primary first, secondary second.
using SortSpecs = std::vector<SortSpec>;

}  // namespace zelvoni
