#include "engine/playlistpath.h"

#include "engine/jobsettings.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <optional>
#include <vector>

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

// The name from the names of `sub` alone, without building paths: nullopt when the name format
// takes more names than `sub` holds.
std::optional<std::string> nameBelow(std::string_view sub, int nameFormat, const std::string& prefix,
                                     const std::string& nameSep)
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

} // namespace

std::string playlistName(const fs::path& srcDir, std::string_view sub, int nameFormat,
                         const std::string& prefix, const std::string& nameSep)
{
    // Most folders lie deep enough that their own names make the name.
    if (std::optional<std::string> name = nameBelow(sub, nameFormat, prefix, nameSep))
        return *std::move(name);
    // Names above the music folder come from its path: "/media" + "music/rock" gives the
    // names media, music, rock.
    fs::path full = srcDir.relative_path();
    if (!sub.empty())
        full /= std::string(sub);
    const NameShape shape = nameShape(nameFormat);
    std::vector<std::string> names;
    for (const fs::path& element : full)
        names.push_back(element.string());
    names.erase(names.begin(), names.end() - std::min<std::ptrdiff_t>(shape.count,
                                                                       std::ssize(names)));
    if (shape.folderFirst)
        std::reverse(names.begin(), names.end());
    return prefix + boost::algorithm::join(names, nameSep);
}

} // namespace zelvoni
