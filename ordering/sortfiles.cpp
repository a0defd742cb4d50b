#include "ordering/sortfiles.h"

#include "platform/filetimes.h"
#include "platform/keysort.h"
#include "platform/naturalorder.h"
#include "platform/utf16order.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;

// Orders `files` by the value `valueOf` gives for each file's path. Every value is computed
// once, before anything moves, so a query that throws leaves the list as it was. Descending
// order is the ascending stable sort run over the list from its back, which keeps equal values
// in their previous order in both directions.
template <class Value, class ValueOf>
void sortByValue(const fs::path& folder, std::vector<std::string>& files, bool ascending,
                 ValueOf valueOf)
{
    struct Decorated {
        Value value;
        std::size_t index;  // position in `files` before sorting
    };
    std::vector<Decorated> decorated;
    decorated.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        decorated.push_back({valueOf(folder / files[i], files[i]), i});

    const auto byValue = [](const Decorated& a, const Decorated& b) { return a.value < b.value; };
    if (ascending)
        std::stable_sort(decorated.begin(), decorated.end(), byValue);
    else
        std::stable_sort(decorated.rbegin(), decorated.rend(), byValue);

    std::vector<std::string> sorted;
    sorted.reserve(files.size());
    for (const Decorated& d : decorated)
        sorted.push_back(std::move(files[d.index]));
    files.swap(sorted);
}

// A tag text accessor of the cache, bound to the cache and turned into a comparable value.
template <std::string (TagCache::*field)(const fs::path&)> auto tagText(TagCache& tags)
{
    return [&tags](const fs::path& file, const std::string&) {
        return platform::utf16CodeUnits((tags.*field)(file));
    };
}

template <std::uint32_t (TagCache::*field)(const fs::path&)> auto tagNumber(TagCache& tags)
{
    return [&tags](const fs::path& file, const std::string&) { return (tags.*field)(file); };
}

}  // namespace

void sortFiles(const fs::path& folder, std::vector<std::string>& files, SortKey key, bool ascending,
               TagCache& tags, NameOrder nameOrder)
{
    switch (key) {
    case SortKey::FileName:
        // The file name of the joined path is the listed name itself.
        if (nameOrder == NameOrder::Natural) {
            // Natural order is total: only equal names tie, and those are interchangeable, so
            // the descending order is the ascending one reversed.
            platform::sortByKeys(
                files, [](const std::string& name) -> std::string_view { return name; },
                platform::appendNaturalOrderKey);
            if (!ascending)
                std::reverse(files.begin(), files.end());
            break;
        }
        sortByValue<std::u16string>(
            folder, files, ascending,
            [](const fs::path&, const std::string& name) { return platform::utf16CodeUnits(name); });
        break;
    case SortKey::FileSize:
        sortByValue<std::uintmax_t>(
            folder, files, ascending,
            [](const fs::path& file, const std::string&) { return fs::file_size(file); });
        break;
    case SortKey::FileCreateDate:
        sortByValue<std::int64_t>(
            folder, files, ascending,
            [](const fs::path& file, const std::string&) { return fileCreateTime(file); });
        break;
    case SortKey::FileModifyDate:
        sortByValue<std::int64_t>(folder, files, ascending,
                                  [](const fs::path& file, const std::string&) {
                                      return static_cast<std::int64_t>(fs::last_write_time(file));
                                  });
        break;
    case SortKey::TagTitle:
        sortByValue<std::u16string>(folder, files, ascending, tagText<&TagCache::title>(tags));
        break;
    case SortKey::TagArtist:
        sortByValue<std::u16string>(folder, files, ascending, tagText<&TagCache::artist>(tags));
        break;
    case SortKey::TagAlbum:
        sortByValue<std::u16string>(folder, files, ascending, tagText<&TagCache::album>(tags));
        break;
    case SortKey::TagComment:
        sortByValue<std::u16string>(folder, files, ascending, tagText<&TagCache::comment>(tags));
        break;
    case SortKey::TagGenre:
        sortByValue<std::u16string>(folder, files, ascending, tagText<&TagCache::genre>(tags));
        break;
    case SortKey::TagYear:
        sortByValue<std::uint32_t>(folder, files, ascending, tagNumber<&TagCache::year>(tags));
        break;
    case SortKey::TagTrack:
        sortByValue<std::uint32_t>(folder, files, ascending, tagNumber<&TagCache::track>(tags));
        break;
    default:
        // None, and any value outside the list of criteria, orders nothing.
        break;
    }
}

void applySortSpecs(const fs::path& folder, std::vector<std::string>& files, const SortSpecs& specs,
                    TagCache& tags)
{
    for (auto it = specs.rbegin(); it != specs.rend(); ++it)
        sortFiles(folder, files, it->key, it->ascending, tags, it->nameOrder);
}

std::int64_t fileCreateTime(const fs::path& file)
{
    boost::system::error_code ec;
    const std::int64_t seconds = platform::fileBirthTime(file, ec);
    if (ec)
        // The creation time is reported like the modification time it stands beside.
        throw fs::filesystem_error("boost::filesystem::last_write_time", file, ec);
    return seconds;
}

}  // namespace zelvoni
