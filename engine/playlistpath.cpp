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

namespace {

// How many of a folder's last names a name format takes, and whether the folder's own comes first.
struct NameShape {
    int count = 1;
    bool folderFirst = false;
};

NameShape nameShape(int nameFormat)
{
    switch (static_cast<NameFormat>(nameFormat)) {
    case NameFormat::ParentFolder:
        return {2, false};
    case NameFormat::FolderParent:
        return {2, true};
    case NameFormat::GrandparentParentFolder:
        return {3, false};
    case NameFormat::FolderParentGrandparent:
        return {3, true};
    default:
        return {};
    }
}

} // namespace

std::string playlistName(const PlaylistPlan& plan, const fs::path& srcDir, int nameFormat,
                         const std::string& prefix, const std::string& nameSep)
{
    // The folder's full path without its root: "/media" + "music/rock" gives "media/music/rock".
    const fs::path fullFolder = (srcDir.parent_path() / plan.folder).relative_path();

    const NameShape shape = nameShape(nameFormat);
    std::vector<std::string> components = lastComponents(fullFolder, shape.count);
    if (shape.folderFirst)
        std::reverse(components.begin(), components.end());
    return prefix + boost::algorithm::join(components, nameSep);
}

std::optional<std::string> playlistNameBelow(std::string_view sub, int nameFormat,
                                             const std::string& prefix, const std::string& nameSep)
{
    const NameShape shape = nameShape(nameFormat);
    std::string_view names[3];
    std::size_t end = sub.size();
    for (int i = 0; i < shape.count; ++i) { // the folder's own name first, then those above it
        if (end == 0)
            return std::nullopt;
        const std::size_t slash = sub.rfind('/', end - 1);
        const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        names[i] = sub.substr(start, end - start);
        end = slash == std::string_view::npos ? 0 : slash;
    }
    std::string name = prefix;
    for (int i = 0; i < shape.count; ++i) {
        if (i > 0)
            name += nameSep;
        name += names[shape.folderFirst ? i : shape.count - 1 - i];
    }
    return name;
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
