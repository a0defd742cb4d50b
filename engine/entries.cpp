#include "engine/entries.h"

#include "engine/playlistformat.h"
#include "engine/playlistpath.h"
#include "platform/pathtext.h"

#include <algorithm>

namespace zelvoni {

namespace fs = boost::filesystem;

namespace {

// How many entries are formed between two looks at the stop request.
constexpr std::size_t kEntriesBetweenStopChecks = 4096;

bool relativeEntries(int destType)
{
    return destType == static_cast<int>(DestinationType::SourceFolder) ||
           destType == static_cast<int>(DestinationType::IndividualFolders);
}

// Whether the relative entry would be misread by players: it starts with "#" (a comment line),
// a blank or a tab (trimmed), or its first element holds ":" (taken for a URL scheme).
bool needsDotSlash(std::string_view entry)
{
    if (entry.empty())
        return false;
    if (entry.front() == '#' || entry.front() == ' ' || entry.front() == '\t')
        return true;
    const std::string_view first = entry.substr(0, entry.find('/'));
    return first.find(':') != std::string_view::npos;
}

// Whether a file name, as a relative entry of its own, is written byte for byte by any code page
// that passes ASCII through and needs no "./": printable ASCII without ":", not starting with
// "#" or a blank. Most names are; they skip the general path below.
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

// Appends the bytes of `entry` in the converter's code page to `out` and returns whether the
// conversion was exact. A character without an equivalent becomes "?", and so does every CR
// and LF, which would otherwise split the entry's line.
bool appendEncoded(std::string& out, std::string_view entry,
                   const platform::CodePageConverter& converter, bool asciiThrough,
                   std::string& scratch)
{
    // Plain ASCII without line breaks is the same in every such code page: copied as it is.
    const bool plain = asciiThrough && std::all_of(entry.begin(), entry.end(), [](char c) {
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

} // namespace

EntryFormer::EntryFormer(const JobSettings& settings, fs::path srcDir, std::stop_token stop)
    : destType_(settings.destType), nameFormat_(settings.nameFormat), prefix_(settings.prefix),
      nameSep_(settings.nameSep), extension_(playlistExtension(settings.plFormat)),
      header_(playlistHeader(settings.plFormat)), srcDir_(std::move(srcDir)),
      belowRoot_(srcDir_.relative_path().string()),
      converter_(playlistCodePage(settings.plFormat)),
      asciiThrough_(passesAsciiThrough(converter_)), stop_(std::move(stop))
{
}

bool EntryFormer::append(EntryChunk& chunk, std::string_view playlistSub,
                         std::string_view folderSub, const std::vector<std::string>& files) const
{
    // The part of each entry before the file's name.
    std::string lead;
    switch (static_cast<DestinationType>(destType_)) {
    case DestinationType::SourceFolder:
        lead = folderSub;
        break;
    case DestinationType::IndividualFolders:
        lead = folderSub.substr(std::min(folderSub.size(),
                                         playlistSub.size() + (playlistSub.empty() ? 0 : 1)));
        break;
    default:
        lead = platform::joinPath("/" + belowRoot_, folderSub);
        break;
    }
    if (!lead.empty() && lead.back() != '/')
        lead.push_back('/');
    const bool relative = relativeEntries(destType_);
    // Most entries are a folder's own file names, and most names are plain ASCII.
    const bool namesAsTheyAre = lead.empty() && relative && asciiThrough_;

    std::size_t size = chunk.bytes.size();
    for (const std::string& file : files)
        size += lead.size() + file.size() + 2;
    chunk.bytes.reserve(size);
    std::string entry, scratch;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % kEntriesBetweenStopChecks == kEntriesBetweenStopChecks - 1 &&
            stop_.stop_requested())
            return false;
        const std::string& file = files[i];
        ++chunk.entries;
        if (namesAsTheyAre && isPlainFileEntry(file)) {
            chunk.bytes.append(file).append("\r\n");
            continue;
        }
        // Most entries (a folder's own files in its own playlist) are the file's name itself.
        const bool asIs = lead.empty() && !(relative && needsDotSlash(file));
        if (!asIs) {
            entry.assign(lead).append(file);
            if (relative && needsDotSlash(entry))
                entry.insert(0, "./");
        }
        const std::string& text = asIs ? file : entry;
        if (!appendEncoded(chunk.bytes, text, converter_, asciiThrough_, scratch))
            chunk.issues.push_back(text);
        chunk.bytes.append("\r\n");
    }
    return true;
}

FormedFolder EntryFormer::form(std::string sub, const std::vector<std::string>& files,
                               bool recurse) const
{
    FormedFolder formed;
    formed.sub = std::move(sub);
    const std::string_view folderSub = formed.sub;
    if (recurse || !files.empty())
        formed.wanted = playlistName(srcDir_, folderSub, nameFormat_, prefix_, nameSep_) + extension_;
    if (files.empty())
        return formed;
    if (!recurse) {
        formed.chunks.emplace_back().bytes = header_;
        formed.abandoned = !append(formed.chunks.back(), folderSub, folderSub, files);
        return formed;
    }
    if (destType_ != static_cast<int>(DestinationType::IndividualFolders)) {
        formed.abandoned = !append(formed.chunks.emplace_back(), folderSub, folderSub, files);
        return formed;
    }
    // Each playlist on the descent path lists the files relative to its own folder: the music
    // folder's playlist first, the folder's own last.
    std::vector<std::string_view> levels{std::string_view()};
    if (!folderSub.empty()) {
        for (std::size_t slash = folderSub.find('/'); slash != std::string_view::npos;
             slash = folderSub.find('/', slash + 1))
            levels.push_back(folderSub.substr(0, slash));
        levels.push_back(folderSub);
    }
    for (const std::string_view above : levels)
        if (!append(formed.chunks.emplace_back(), above, folderSub, files)) {
            formed.abandoned = true;
            break;
        }
    return formed;
}

} // namespace zelvoni
