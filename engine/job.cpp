#include "engine/job.h"

#include "engine/entrypaths.h"
#include "engine/foldernode.h"
#include "engine/playlistcleanup.h"
#include "engine/playlistpath.h"
#include "engine/playlistwriter.h"
#include "ordering/sortkey.h"
#include "ordering/tagcache.h"
#include "platform/newfile.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>

#include <sstream>
#include <string_view>
#include <unordered_map>

namespace zelvoni {

namespace fs = boost::filesystem;

namespace {

// Characters a name prefix may not hold.
constexpr std::string_view kForbiddenInPrefix = "/\\:*?<>\t ";

// True when `name` can only be a single element of a path.
bool isOneElement(const std::string& name)
{
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Creates the playlist at `wanted`, or at its first free numbered variant from `number` on (1
// is the plain name); after a success `number` is the variant after the one taken. A name taken
// between probing and creating sends the search on to the next variant. Returns false when the
// file could not be written; nothing is then left behind.
bool createPlaylist(const fs::path& wanted, const std::string& content, std::uint64_t& number)
{
    try {
        for (;;) {
            const fs::path target = firstFreeVariant(wanted, number);
            const boost::system::error_code ec = platform::writeNewFile(target, content);
            if (ec == boost::system::errc::file_exists) {
                ++number;
                continue;
            }
            if (!ec)
                ++number;
            return !ec;
        }
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

// Makes sure the custom playlist folder exists, creating it (but no missing parent) if needed.
bool ensureFolder(const fs::path& folder)
{
    boost::system::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status))
        return true;
    if (ec && status.type() != fs::file_not_found)
        return false;
    return fs::create_directory(folder, ec) && !ec;
}

std::string failureMessage(const fs::filesystem_error& error, const fs::path& folder)
{
    const fs::path& where = error.path1().empty() ? folder : error.path1();
    return "Could not read \"" + where.string() + "\": " + error.code().message();
}

} // namespace

JobStatus runJob(const JobSettings& settings, JobStats& stats, std::vector<ConversionIssue>& issues,
                 std::string* failure)
{
    return runJob(settings, stats, issues, RunControl{}, failure);
}

JobStatus runJob(const JobSettings& settings, JobStats& stats, std::vector<ConversionIssue>& issues,
                 const RunControl& /*control*/, std::string* failure)
{
    stats = {};
    if (settings.prefix.find_first_of(kForbiddenInPrefix) != std::string::npos)
        return JobStatus::BadPrefix;

    const fs::path srcDir = musicFolderPath(settings.srcDir);
    boost::system::error_code ec;
    if (!fs::is_directory(fs::status(srcDir, ec)))
        return JobStatus::BadSourceFolder;

    const SortSpecs specs{{static_cast<SortKey>(settings.sort1), !settings.sortRev1},
                          {static_cast<SortKey>(settings.sort2), !settings.sortRev2}};
    TagCache tags;
    std::vector<PlaylistPlan> plans;
    try {
        const FolderNode root(srcDir, settings.exts, specs, tags);
        const std::int32_t found = root.countFiles();
        if (found == 0)
            return JobStatus::NoMatchingFiles;
        stats.filesFound = found;
        root.collectPlaylists(fs::path(), settings.recurse, plans);
    } catch (const fs::filesystem_error& error) {
        if (failure)
            *failure = failureMessage(error, srcDir);
        return JobStatus::FileSystemError;
    }

    const bool toCustomFolder =
        settings.destType == static_cast<int>(DestinationType::CustomFolder);
    const fs::path custDest(settings.custDest);
    if (toCustomFolder && !ensureFolder(custDest))
        return JobStatus::NoPlaylistFolder;

    if (settings.delPrev) {
        stats.playlistsDeleted += deletePreviousPlaylists(srcDir);
        if (toCustomFolder)
            stats.playlistsDeleted += deletePreviousPlaylists(custDest);
    }

    const int codePage = playlistCodePage(settings.plFormat);
    const std::string extension = playlistExtension(settings.plFormat);
    const bool byteOrderMark = playlistHasByteOrderMark(settings.plFormat);
    // Per playlist path, the first variant this run has not taken yet: many folders of one name
    // ("CD1") would otherwise probe every number taken before them again.
    std::unordered_map<std::string, std::uint64_t> nextVariant;
    for (const PlaylistPlan& plan : plans) {
        const std::vector<std::string> entries =
            encodeEntries(entryPaths(plan, settings.destType, srcDir), codePage, issues);
        std::ostringstream content;
        writePlaylist(content, entries, byteOrderMark);

        const std::string name = playlistName(plan, srcDir, settings.nameFormat, settings.prefix,
                                              settings.nameSep);
        bool written = false;
        if (isOneElement(name)) {
            const fs::path wanted =
                playlistPath(plan, srcDir, settings.destType, custDest, settings.nameFormat,
                             extension, settings.prefix, settings.nameSep);
            auto variant = nextVariant.try_emplace(wanted.string(), 1).first;
            written = createPlaylist(wanted, content.str(), variant->second);
        }
        ++(written ? stats.playlistsCreated : stats.playlistsFailed);
    }
    return JobStatus::Ok;
}

std::string statusText(JobStatus status, const std::string& failure)
{
    switch (status) {
    case JobStatus::BadPrefix:
        return "Name prefix contains illegal characters";
    case JobStatus::BadSourceFolder:
        return "Invalid Music directory";
    case JobStatus::NoMatchingFiles:
        return "No matching files found";
    case JobStatus::NoPlaylistFolder:
        return "Could not create playlist folder";
    case JobStatus::FileSystemError:
        if (!failure.empty())
            return failure;
        break;
    case JobStatus::Busy:
        return "Another run is using this folder";
    default:
        break;
    }
    return "Unknown error";
}

std::string summaryText(const JobStats& stats, bool stopped)
{
    using boost::lexical_cast;
    std::string text = "Files found: " + lexical_cast<std::string>(stats.filesFound) +
                       "\nPlaylists created: " + lexical_cast<std::string>(stats.playlistsCreated) +
                       "\nOld playlists deleted: " +
                       lexical_cast<std::string>(stats.playlistsDeleted);
    if (stats.playlistsFailed > 0)
        text += "\nPlaylists not written: " + lexical_cast<std::string>(stats.playlistsFailed);
    if (stats.foldersUnread > 0)
        text += "\nFolders not read: " + lexical_cast<std::string>(stats.foldersUnread);
    if (stopped)
        text += "\nRun stopped before the end";
    return text;
}

} // namespace zelvoni
