// Paths as text, for the hot paths of a run that build one path per folder and per file.
#pragma once

#include <string>
#include <string_view>

namespace zelvoni::platform {

// `name` appended to `folder` with one "/" between them ("/" itself takes no second one).
inline std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

} // namespace zelvoni::platform
