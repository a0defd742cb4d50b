#include "engine/foldernode.h"

#include "ordering/sortfiles.h"
#include "platform/folderidentity.h"
#include "platform/listingorder.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/file_status.hpp>

#include <algorithm>
#include <string_view>

namespace zelvoni {

namespace fs = boost::filesystem;

// What every node of one scan shares: the extensions, the ordering and the identities of the
// folders on the current descent path.
struct FolderNode::Scan {
    const std::vector<std::string>& exts;
    const FileOrdering& order;
    std::vector<FolderIdentity> descent;

    bool matches(std::string_view fileName) const
    {
        const auto dot = fileName.rfind('.');
        const std::string_view ext =
            dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
        return std::any_of(exts.begin(), exts.end(), [ext](const std::string& e) {
            return equalsIgnoringAsciiCase(ext, e);
        });
    }
};

namespace {

struct ListedEntry {
    std::string name;
    fs::directory_entry entry;
};

// The folder's entries, sorted into listing order. A failure to open or advance the listing
// ends it; the entries read before are kept.
std::vector<ListedEntry> listFolder(const fs::path& folder)
{
    std::vector<ListedEntry> listed;
    boost::system::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        listed.push_back({it->path().filename().string(), *it});
    std::sort(listed.begin(), listed.end(), [](const ListedEntry& a, const ListedEntry& b) {
        return listingOrderLess(a.name, b.name);
    });
    return listed;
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
    const auto identity = folderIdentity(folder);
    const bool enter = identity && std::find(scan.descent.begin(), scan.descent.end(),
                                             *identity) == scan.descent.end();
    if (enter) {
        scan.descent.push_back(*identity);
        try {
            for (const ListedEntry& e : listFolder(folder)) {
                const fs::file_status status = e.entry.status(); // links followed
                if (fs::is_regular_file(status)) {
                    if (scan.matches(e.name))
                        files.push_back(e.name);
                } else {
                    subfolders.push_back(FolderNode(e.entry.path(), scan));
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
