/*
 * Builds a playlist's entries in two steps that keep their order and number: entryPaths turns a
 * plan into path texts, and encodeEntries turns such texts into code page bytes.
 */
#include "engine/entrypaths.h"

#include "platform/codepageconverter.h"

#include <iterator>

namespace zelvoni {

namespace fs = boost::filesystem;

std::vector<std::string> entryPaths(const PlaylistPlan& plan, int destType, const fs::path& srcDir)
{
    std::vector<std::string> texts;
    texts.reserve(plan.entries.size());
    switch (static_cast<DestinationType>(destType)) {
    case DestinationType::IndividualFolders:
        for (const fs::path& entry : plan.entries)
            texts.push_back(entry.string());
        break;
    case DestinationType::SourceFolder: {
        const fs::path inMusicFolder = withoutFirstElement(plan.folder);
        for (const fs::path& entry : plan.entries)
            texts.push_back((inMusicFolder / entry).relative_path().string());
        break;
    }
    default: {
        // The plan's folder is taken to start with the music folder's own name, so it is joined to
        // the parent: "/media/music" and "music/rock" give "/media/music/rock".
        const fs::path folder = srcDir.parent_path() / plan.folder;
        for (const fs::path& entry : plan.entries)
            texts.push_back("/" + (folder / entry).relative_path().string());
        break;
    }
    }
    return texts;
}

fs::path withoutFirstElement(const fs::path& path)
{
    fs::path rest;
    // An empty path has no first element to step over; advancing its begin() would be undefined.
    if (!path.empty())
        for (auto it = std::next(path.begin()); it != path.end(); ++it)
            rest /= *it;
    return rest;
}

std::vector<std::string> encodeEntries(const std::vector<std::string>& entries, int codePage,
                                       std::vector<ConversionIssue>& issues)
{
    std::vector<std::string> encoded(entries.size());
    const platform::CodePageConverter converter(codePage);
    // An inexact entry keeps its slot, so indexes match the input; issues already in the list
    // stay.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (converter.convert(entries[i], encoded[i]) != platform::ConversionResult::Exact)
            issues.push_back(entries[i]);
    return encoded;
}

} // namespace zelvoni
