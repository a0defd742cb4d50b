#include "engine/entrypaths.h"

#include <algorithm>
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
        const fs::path folder = srcDir.parent_path() / plan.folder;
        for (const fs::path& entry : plan.entries)
            texts.push_back("/" + (folder / entry).relative_path().string());
        break;
    }
    }
    if (hasRelativeEntries(destType))
        for (std::string& text : texts)
            if (needsDotSlash(text))
                text.insert(0, "./");
    return texts;
}

bool hasRelativeEntries(int destType)
{
    return destType == static_cast<int>(DestinationType::SourceFolder) ||
           destType == static_cast<int>(DestinationType::IndividualFolders);
}

bool needsDotSlash(std::string_view entry)
{
    if (entry.empty())
        return false;
    if (entry.front() == '#' || entry.front() == ' ' || entry.front() == '\t')
        return true;
    const std::string_view first = entry.substr(0, entry.find('/'));
    return first.find(':') != std::string_view::npos;
}

fs::path withoutFirstElement(const fs::path& path)
{
    fs::path rest;
    if (!path.empty())
        for (auto it = std::next(path.begin()); it != path.end(); ++it)
            rest /= *it;
    return rest;
}

bool isPlainFileEntry(std::string_view name)
{
    if (name.empty() || name.front() == '#' || name.front() == ' ')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F && c != ':'; });
}

bool passesAsciiThrough(const platform::CodePageConverter& converter)
{
    const int page = converter.codePage();
    return page == platform::CodePageConverter::Utf8 ||
           page == platform::CodePageConverter::Latin1 ||
           page == platform::CodePageConverter::Ascii || page == platform::CodePageConverter::Ansi;
}

bool appendEncodedEntry(std::string& out, std::string_view entry,
                        const platform::CodePageConverter& converter, std::string& scratch)
{
    // Plain ASCII without line breaks is the same in every code page: copied as it is.
    const bool plain = passesAsciiThrough(converter) && std::all_of(entry.begin(), entry.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\r' && c != '\n';
    });
    if (plain) {
        out.append(entry);
        return true;
    }
    bool exact = converter.convert(entry, scratch) == platform::ConversionResult::Exact;
    const std::size_t start = out.size();
    out.append(scratch);
    for (auto it = out.begin() + static_cast<std::ptrdiff_t>(start); it != out.end(); ++it)
        if (*it == '\r' || *it == '\n') {
            *it = '?';
            exact = false;
        }
    return exact;
}

std::vector<std::string> encodeEntries(const std::vector<std::string>& entries, int codePage,
                                       std::vector<ConversionIssue>& issues)
{
    std::vector<std::string> encoded(entries.size());
    const platform::CodePageConverter converter(codePage);
    std::string scratch;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!appendEncodedEntry(encoded[i], entries[i], converter, scratch))
            issues.push_back(entries[i]);
    return encoded;
}

} // namespace zelvoni
