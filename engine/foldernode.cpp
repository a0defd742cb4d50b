#include "engine/foldernode.h"

#include "ordering/sortfiles.h"
#include "platform/folderentry.h"
#include "platform/folderidentity.h"
#include "platform/asciicase.h"
#include "platform/listingorder.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <string_view>

namespace zelvoni {

namespace fs = boost::filesystem;

// What every node of one scan shares: the extensions, the ordering and the identities of the
// folders on the current descent path.
struct FolderNode::Scan {
    const std::vector<std::string>& exts;
    const FileOrdering& order;
    std::vector<platform::FolderIdentity> descent;

    bool matches(std::string_view fileName) const
    {
        const auto dot = fileName.rfind('.');
        const std::string_view ext =
            dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
        return std::any_of(exts.begin(), exts.end(), [ext](const std::string& e) {
            return platform::equalsIgnoringAsciiCase(ext, e);
        });
    }
};

namespace {

// The folder's entries, sorted into listing order. A failure to open or read the listing ends
// it; the entries read before are kept.
std::vector<platform::FolderEntry> sortedListing(const fs::path& folder)
{
    std::vector<platform::FolderEntry> entries;
    platform::listFolder(folder, entries);
    std::sort(entries.begin(), entries.end(), [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
        return platform::listingOrderLess(a.name, b.name);
    });
    return entries;
}

// Whether the entry is a regular file, links followed. The listing's own type answers without
// a status query except for links and file systems that do not report types.
bool isRegularFile(const platform::FolderEntry& entry, const fs::path& path)
{
    switch (entry.type) {
    case platform::FolderEntry::Type::RegularFile:
        return true;
    case platform::FolderEntry::Type::Link:
    case platform::FolderEntry::Type::Unknown:
        return fs::is_regular_file(fs::status(path));
    default:
        return false;
    }
}

} // namespace

FolderNode::FolderNode(const fs::path& folder, const std::vector<std::string>& exts,
                       const SortSpecs& specs, TagCache& tags)
    : FolderNode(folder, exts,
                 [&specs, &tags](const fs::path& dir, std::vector<std::string>& names) {
                     applySortSpecs(dir, names, specs, tags);
                 })
{
}

FolderNode::FolderNode(const fs::path& folder, const std::vector<std::string>& exts,
                       const FileOrdering& order)
{
    Scan scan{exts, order, {}};
    *this = FolderNode(folder, scan);
}

FolderNode::FolderNode(const fs::path& folder, Scan& scan) : name(folder.filename().string())
{
    const auto identity = platform::folderIdentity(folder);
    const bool enter = identity && std::find(scan.descent.begin(), scan.descent.end(),
                                             *identity) == scan.descent.end();
    if (enter) {
        scan.descent.push_back(*identity);
        try {
            for (platform::FolderEntry& entry : sortedListing(folder)) {
                const fs::path path = folder / entry.name;
                if (isRegularFile(entry, path)) {
                    if (scan.matches(entry.name))
                        files.push_back(std::move(entry.name));
                } else {
                    subfolders.push_back(FolderNode(path, scan));
                }
            }
        } catch (const fs::filesystem_error&) {
            // The listing of this folder ends here; what it gathered stays.
        }
        scan.descent.pop_back();
    }
    scan.order(folder, files);
}

std::int32_t FolderNode::countFiles() const
{
    auto count = static_cast<std::int32_t>(files.size());
    for (const FolderNode& sub : subfolders)
        count += sub.countFiles();
    return count;
}

void FolderNode::collectPlaylists(const fs::path& parent, bool recurse,
                                  std::vector<PlaylistPlan>& plans) const
{
    const fs::path folder = parent / name;
    std::vector<fs::path> entries(files.begin(), files.end());
    if (recurse)
        for (const FolderNode& sub : subfolders)
            sub.appendSubtreeFiles(fs::path(), entries);
    if (!entries.empty())
        plans.push_back({folder, std::move(entries)});
    for (const FolderNode& sub : subfolders)
        sub.collectPlaylists(folder, recurse, plans);
}

void FolderNode::appendSubtreeFiles(const fs::path& prefix, std::vector<fs::path>& out) const
{
    const fs::path folder = prefix / name;
    for (const std::string& file : files)
        out.push_back(folder / file);
    for (const FolderNode& sub : subfolders)
        sub.appendSubtreeFiles(folder, out);
}

} // namespace zelvoni
