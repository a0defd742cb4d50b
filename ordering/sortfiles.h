// Ordering of one folder's media files by one criterion, and of a run's two criteria.
#pragma once

#include "ordering/sortkey.h"
#include "ordering/tags.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zelvoni {

// Reorders `files` (names in `folder`) by `key`, as a stable sort; descending order keeps ties
// in their previous order too. FileName compares names as `nameOrder` says. Keys outside
// FileName..TagTrack leave the list and the file system untouched. Size and time queries that
// fail throw boost::filesystem::filesystem_error and leave `files` unchanged.
//
// `tags` holds the tag of each file (readFolderTags), element i that of files[i], and is put in
// the files' new order with them; it may be empty when no criterion orders by tag. Tags of
// another count throw std::invalid_argument.
void sortFiles(const boost::filesystem::path& folder, std::vector<std::string>& files, SortKey key,
               bool ascending, std::vector<TagInfo>& tags,
               NameOrder nameOrder = NameOrder::CodeUnits);

// Applies a run's criteria to one folder's files: the last criterion first, the first last, so
// that the first decides and the others break its ties. Each criterion's name order is its own.
// `tags` as for sortFiles.
void applySortSpecs(const boost::filesystem::path& folder, std::vector<std::string>& files,
                    const SortSpecs& specs, std::vector<TagInfo>& tags);

// The file's creation time in seconds since 1970 (its birth time where the file system records
// one, else its last modification time). Throws filesystem_error when the file cannot be queried.
std::int64_t fileCreateTime(const boost::filesystem::path& file);

}  // namespace zelvoni
