/*
 * Builds the message for a refused run: statusText() gives the wording, the settings give the
 * path, and for folders the file system is asked for a reason. folderProblem() explains a folder
 * that should be read, folderCreationProblem() one that should be made. Both look only after the
 * refusal, so they may find nothing wrong; withReason() then leaves the colon out.
 */
#include "cli/refusaltext.h"

#include "cli/displaytext.h"
#include "engine/job.h"

#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoni {

namespace {

std::string quoted(const std::string& path)
{
    std::string text(1, '\'');
    text += displayText(path);
    text += '\'';
    return text;
}

std::string withReason(std::string text, const std::string& reason)
{
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

// Why `folder` is not a folder that can be listed, or "".
std::string folderProblem(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    return {};
}

} // namespace

std::string folderCreationProblem(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? std::string() : std::strerror(ENOTDIR);
    // Only ENOENT leads on to the parent. Another error, such as EACCES on the way to the folder,
    // is already the answer.
    if (errno != ENOENT)
        return std::strerror(errno);
    // Missing: only the folder itself is created, so its parent decides.
    const boost::filesystem::path parentPath = boost::filesystem::path(folder).parent_path();
    // A bare name such as "lists" has an empty parent path, which stat() would reject, so the
    // current folder stands in for it.
    const std::string parent = parentPath.empty() ? std::string(1, '.') : parentPath.string();
    if (::stat(parent.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return std::strerror(ENOTDIR);
    // Making an entry in a folder takes both write and search permission on it.
    if (::access(parent.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return {};
}

std::string refusalText(JobStatus status, const JobSettings& settings, const std::string& failure)
{
    const std::string text = statusText(status, failure);
    switch (status) {
    case JobStatus::BadPrefix:
        return text + ": " + quoted(settings.prefix);
    case JobStatus::BadSourceFolder:
        if (settings.srcDir.empty())
            return text + ": no music folder given (name one as MUSIC_FOLDER)";
        return withReason(text + " " + quoted(settings.srcDir), folderProblem(settings.srcDir));
    case JobStatus::NoMatchingFiles:
        return text + " in " + quoted(settings.srcDir);
    case JobStatus::NoPlaylistFolder:
        return withReason(text + " " + quoted(settings.custDest),
                          folderCreationProblem(settings.custDest));
    case JobStatus::Busy: {
        // The job's own text wins. Without it the message names the folders that may be in use,
        // the second only when playlists go to a custom folder.
        if (!failure.empty())
            return text + ": " + failure;
        std::string folders = quoted(settings.srcDir);
        if (settings.destType == static_cast<int>(DestinationType::CustomFolder))
            folders += " or " + quoted(settings.custDest);
        return text + ": " + folders;
    }
    default:
        return text;
    }
}

} // namespace zelvoni
