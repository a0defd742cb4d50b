#include "engine/playlistpath.h"

#include "engine/jobsettings.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <iterator>

namespace zelvoni {

namespace fs = boost::filesystem;

namespace {

// `path` with "." elements and empty elements dropped and each ".." taking away the name before
// it; a ".." at the start of a relative path stays, and one right below the root vanishes.
fs::path lexicallyNormal(const fs::path& path)
{
    std::vector<std::string> names;
    for (const fs::path& element : path.relative_path()) {
        const std::string name = element.string();
        if (name.empty() || name == "." || name == "/")
            continue;
        if (name == ".." && !names.empty() && names.back() != "..")
            names.pop_back();
        else if (name != ".." || !path.has_root_directory())
            names.push_back(name);
    }
    fs::path normal = path.root_path();
    for (const std::string& name : names)
        normal /= name;
    return normal;
}

} // namespace

fs::path musicFolderPath(const std::string& srcDir)
{
    if (srcDir.empty())
        return {};
    fs::path folder = lexicallyNormal(srcDir);
    if (folder.empty() || folder.filename() == "..") {
        boost::system::error_code ec;
        const fs::path here = fs::current_path(ec);
        if (!ec)
            folder = lexicallyNormal(here / folder);
    }
    return folder;
}

std::string numberedName(const std::string& name, std::uint64_t number)
{
    if (number <= 1)
        return name;
    const fs::path element(name);
    return element.stem().string() + " (" + boost::lexical_cast<std::string>(number) + ")" +
           element.extension().string();
}

std::string playlistName(const PlaylistPlan& plan, const fs::path& srcDir, int nameFormat,
                         const std::string& prefix, const std::string& nameSep)
{
    // The folder's full path without its root: "/media" + "music/rock" gives "media/music/rock".
    const fs::path fullFolder = (srcDir.parent_path() / plan.folder).relative_path();

    int count = 1;
    bool folderFirst = false;
    switch (static_cast<NameFormat>(nameFormat)) {
    case NameFormat::ParentFolder:
        count = 2;
        break;
    case NameFormat::FolderParent:
        count = 2;
        folderFirst = true;
        break;
    case NameFormat::GrandparentParentFolder:
        count = 3;
        break;
    case NameFormat::FolderParentGrandparent:
        count = 3;
        folderFirst = true;
        break;
    default:
        break;
    }
    std::vector<std::string> components = lastComponents(fullFolder, count);
    if (folderFirst)
        std::reverse(components.begin(), components.end());
    return prefix + boost::algorithm::join(components, nameSep);
}

fs::path playlistPath(const PlaylistPlan& plan, const fs::path& srcDir, int destType,
                      const fs::path& custDest, int nameFormat, const std::string& extension,
                      const std::string& prefix, const std::string& nameSep)
{
    fs::path destination;
    switch (static_cast<DestinationType>(destType)) {
    case DestinationType::SourceFolder:
        destination = srcDir;
        break;
    case DestinationType::IndividualFolders:
        destination = srcDir.parent_path() / plan.folder;
        break;
    case DestinationType::CustomFolder:
        destination = custDest;
        break;
    }
    return destination / (playlistName(plan, srcDir, nameFormat, prefix, nameSep) + extension);
}

std::vector<std::string> lastComponents(const fs::path& path, int count)
{
    std::vector<std::string> components;
    if (path.empty())
        return components;
    auto it = std::prev(path.end());
    while (count > 0) {
        components.insert(components.begin(), it->string());
        if (it == path.begin())
            break;
        --it;
        --count;
    }
    return components;
}

fs::path numberedPath(const fs::path& file, std::uint64_t number)
{
    const fs::path name = file.filename();
    return file.parent_path() / (name.stem().string() + " (" +
                                 boost::lexical_cast<std::string>(number) + ")" +
                                 name.extension().string());
}

fs::path uniquePlaylistPath(const fs::path& file)
{
    std::uint64_t number = 1;
    return firstFreeVariant(file, number);
}

fs::path firstFreeVariant(const fs::path& file, std::uint64_t& number)
{
    for (;; ++number) {
        fs::path candidate = number <= 1 ? file : numberedPath(file, number);
        if (!fs::exists(fs::symlink_status(candidate)))
            return candidate;
    }
}

} // namespace zelvoni
