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

// One ordering criterion of a run.
struct SortSpec {
    SortKey key = SortKey::None;
    bool ascending = true;
};

// A run's criteria: primary first, secondary second.
using SortSpecs = std::vector<SortSpec>;

}  // namespace zelvoni
