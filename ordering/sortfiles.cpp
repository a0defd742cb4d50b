#include "ordering/sortfiles.h"

#include "platform/filetimes.h"
#include "platform/keysort.h"
#include "platform/naturalorder.h"
#include "platform/utf16order.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace zelvoni {
namespace {

namespace fs = boost::filesystem;

bool readsTags(SortKey key)
{
    return key >= SortKey::TagTitle && key <= SortKey::TagTrack;
}

bool ordersBy(SortKey key)
{
    return key >= SortKey::FileName && key <= SortKey::TagTrack;
}

// A criterion's part of a file's sort key: bytes whose plain byte order is the criterion's
// order. Each part is a code no other part's bytes begin with (a text's zero bytes are escaped
// and it ends in two zero bytes; a number has a fixed width), so the parts of several criteria
// follow each other in one key and the first decides. A descending part has every byte
// complemented, which reverses the order of such codes.
class KeyPart {
public:
    KeyPart(std::string& key, bool ascending) : key_(key), start_(key.size()), ascending_(ascending) {}
    ~KeyPart()
    {
        if (!ascending_)
            for (auto it = key_.begin() + static_cast<std::ptrdiff_t>(start_); it != key_.end(); ++it)
                *it = static_cast<char>(~static_cast<unsigned char>(*it));
    }
    KeyPart(const KeyPart&) = delete;
    KeyPart& operator=(const KeyPart&) = delete;

    // Bytes compared as they are.
    void bytes(std::string_view text)
    {
        for (const char c : text) {
            key_.push_back(c);
            if (c == '\0')
                key_.push_back('\xFF');
        }
        key_.append(2, '\0');
    }
    // A text compared by its UTF-16 code units.
    void codeUnits(std::string_view text) { platform::appendUtf16OrderKey(key_, text); }
    void number(std::uint64_t value)
    {
        for (int shift = 56; shift >= 0; shift -= 8)
            key_.push_back(static_cast<char>(value >> shift & 0xFF));
    }
    void number(std::int64_t value)
    {
        number(static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63));
    }

private:
    std::string& key_;
    const std::size_t start_;
    const bool ascending_;
};

// Orders `files` by the criteria, the first deciding and the next breaking its ties, as one
// stable sort by keys made once per file: files equal under all keep their order, whichever
// the direction (the same as a stable sort by each criterion in turn, the last first). A query
// that throws comes while the keys are made, before anything moves.
void orderBy(const fs::path& folder, std::vector<std::string>& files,
             const std::vector<SortSpec>& specs, std::vector<TagInfo>& infos)
{
    const bool withTags = std::any_of(specs.begin(), specs.end(), [](const SortSpec& spec) {
        return ordersBy(spec.key) && readsTags(spec.key);
    });
    if ((withTags || !infos.empty()) && infos.size() != files.size())
        throw std::invalid_argument("the tags of " + std::to_string(infos.size()) +
                                    " files for a list of " + std::to_string(files.size()));
    std::vector<SortSpec> criteria;
    std::copy_if(specs.begin(), specs.end(), std::back_inserter(criteria),
                 [](const SortSpec& spec) { return ordersBy(spec.key); });
    if (criteria.empty() || files.size() < 2)
        return;
    const auto makeKey = [&](std::string& key, std::size_t i) {
        for (const SortSpec& spec : criteria) {
            KeyPart part(key, spec.ascending);
            switch (spec.key) {
            case SortKey::FileName:
                if (spec.nameOrder == NameOrder::Natural)
                    part.bytes(platform::naturalOrderKey(files[i]));
                else
                    part.codeUnits(files[i]);
                break;
            case SortKey::FileSize:
                part.number(static_cast<std::uint64_t>(fs::file_size(folder / files[i])));
                break;
            case SortKey::FileCreateDate:
                part.number(fileCreateTime(folder / files[i]));
                break;
            case SortKey::FileModifyDate:
                part.number(static_cast<std::int64_t>(fs::last_write_time(folder / files[i])));
                break;
            case SortKey::TagTitle:
                part.codeUnits(infos[i].title);
                break;
            case SortKey::TagArtist:
                part.codeUnits(infos[i].artist);
                break;
            case SortKey::TagAlbum:
                part.codeUnits(infos[i].album);
                break;
            case SortKey::TagComment:
                part.codeUnits(infos[i].comment);
                break;
            case SortKey::TagGenre:
                part.codeUnits(infos[i].genre);
                break;
            case SortKey::TagYear:
                part.number(std::uint64_t{infos[i].year});
                break;
            case SortKey::TagTrack:
                part.number(std::uint64_t{infos[i].track});
                break;
            default:
                break;
            }
        }
    };
    const std::size_t reserve = files.size() * 48 * criteria.size();
    if (infos.empty())
        platform::sortByMadeKeys(files, reserve, makeKey);
    else
        platform::sortByMadeKeys(files, reserve, makeKey, infos);
}

}  // namespace

void sortFiles(const fs::path& folder, std::vector<std::string>& files, SortKey key, bool ascending,
               std::vector<TagInfo>& tags, NameOrder nameOrder)
{
    orderBy(folder, files, {{key, ascending, nameOrder}}, tags);
}

void applySortSpecs(const fs::path& folder, std::vector<std::string>& files, const SortSpecs& specs,
                    std::vector<TagInfo>& tags)
{
    orderBy(folder, files, specs, tags);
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
