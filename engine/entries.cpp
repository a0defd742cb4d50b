#include "engine/entries.h"

#include "engine/playlistformat.h"
#include "engine/playlistpath.h"
#include "platform/pathtext.h"

#include <boost/filesystem/operations.hpp>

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

// Whether `root` is a Windows path, whose entries take "\" between their names: a drive
// ("E:\", "e:\Music") or a network share ("\\nas\music").
bool isWindowsPath(std::string_view root)
{
    const bool letter =
        !root.empty() && ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
    const bool drive = letter && root.size() >= 3 && root[1] == ':' && root[2] == '\\';
    return drive || root.starts_with("\\\\");
}

// `text` without the blanks at its ends.
std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The file's name without its extension: up to its last dot, unless that dot begins the name.
std::string_view withoutExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// The music folder's absolute path; a relative one is taken from the working folder.
std::string absolutePath(const fs::path& folder)
{
    if (folder.is_absolute())
        return folder.string();
    boost::system::error_code ec;
    const fs::path working = fs::current_path(ec);
    return ec ? "/" + folder.string() : (working / folder).string();
}

bool passesAsciiThrough(const platform::CodePageConverter& converter)
{
    const int page = converter.codePage();
    return page == platform::CodePageConverter::Utf8 ||
           page == platform::CodePageConverter::Latin1 ||
           page == platform::CodePageConverter::Ascii || page == platform::CodePageConverter::Ansi;
}

// Whether `text` is plain ASCII without line breaks: the same bytes in every code page that
// passes ASCII through.
bool isAsciiWithoutBreaks(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && c != '\r' && c != '\n';
    });
}

// Appends the bytes of `entry` in the converter's code page to `out` and returns whether the
// conversion was exact. A character without an equivalent becomes "?", and so does every CR
// and LF, which would otherwise split the entry's line.
bool appendEncoded(std::string& out, std::string_view entry,
                   const platform::CodePageConverter& converter, bool asciiThrough,
                   std::string& scratch)
{
    // Plain ASCII without line breaks is the same in every such code page: copied as it is.
    if (asciiThrough && isAsciiWithoutBreaks(entry)) {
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

EntryFormer::Form EntryFormer::formOf(const JobSettings& settings)
{
    switch (static_cast<EntryPaths>(settings.entryPaths)) {
    case EntryPaths::Absolute:
        return Form::Absolute;
    case EntryPaths::UnderRoot:
        return Form::UnderRoot;
    default:
        return relativeEntries(settings.destType) ? Form::Relative : Form::Absolute;
    }
}

EntryFormer::EntryFormer(const JobSettings& settings, fs::path srcDir, std::stop_token stop)
    : destType_(settings.destType), nameFormat_(settings.nameFormat), prefix_(settings.prefix),
      nameSep_(settings.nameSep), extension_(playlistExtension(settings.plFormat)),
      header_(playlistHeader(settings.plFormat)), srcDir_(std::move(srcDir)),
      form_(formOf(settings)), extInf_(settings.extInf), absolute_(absolutePath(srcDir_)),
      converter_(playlistCodePage(settings.plFormat)),
      asciiThrough_(passesAsciiThrough(converter_)), stop_(std::move(stop))
{
    if (form_ == Form::UnderRoot) {
        root_ = settings.pathRoot;
        if (isWindowsPath(root_))
            separator_ = '\\';
        // The entries add their own separator after the root: "/" alone and "E:\" end in one.
        while (!root_.empty() && (root_.back() == '/' || root_.back() == separator_))
            root_.pop_back();
    }
}

bool EntryFormer::append(EntryChunk& chunk, std::string_view playlistSub,
                         std::string_view folderSub, const std::vector<std::string>& files,
                         const std::vector<InfoLine>* infos, std::string_view first) const
{
    // The part of each entry before the file's name.
    std::string lead;
    switch (form_) {
    case Form::Relative:
        if (destType_ == static_cast<int>(DestinationType::SourceFolder))
            lead = folderSub;
        else
            lead = folderSub.substr(
                std::min(folderSub.size(), playlistSub.size() + (playlistSub.empty() ? 0 : 1)));
        break;
    case Form::Absolute:
        lead = platform::joinPath(absolute_, folderSub);
        break;
    case Form::UnderRoot:
        lead = root_;
        lead.push_back(separator_);
        lead.append(folderSub);
        if (separator_ != '/')
            std::replace(lead.begin(), lead.end(), '/', separator_);
        break;
    }
    if (!lead.empty() && lead.back() != separator_)
        lead.push_back(separator_);
    const bool relative = form_ == Form::Relative;
    // Most entries are a folder's own file names, and most names are plain ASCII.
    const bool namesAsTheyAre = lead.empty() && relative && asciiThrough_;
    // Behind a lead, what an entry needs is decided by the lead, which ends in a separator: its
    // first element, whether it needs "./", lies in the lead. A plain lead and a plain name
    // make a plain entry, copied as it is.
    const bool plainLead = !lead.empty() && asciiThrough_ && isAsciiWithoutBreaks(lead);
    const bool leadNeedsDotSlash = !lead.empty() && relative && needsDotSlash(lead);

    std::size_t size = chunk.bytes.size() + first.size();
    for (std::size_t i = 0; i < files.size(); ++i)
        size += lead.size() + files[i].size() + 2 + (infos ? (*infos)[i].bytes.size() : 0);
    chunk.bytes.reserve(size);
    chunk.bytes.append(first);
    std::string entry, scratch;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % kEntriesBetweenStopChecks == kEntriesBetweenStopChecks - 1 &&
            stop_.stop_requested())
            return false;
        const std::string& file = files[i];
        ++chunk.entries;
        if (infos) {
            const InfoLine& info = (*infos)[i];
            chunk.bytes.append(info.bytes);
            if (!info.issue.empty())
                chunk.issues.push_back(info.issue);
        }
        if (namesAsTheyAre && isPlainFileEntry(file)) {
            chunk.bytes.append(file).append("\r\n");
            continue;
        }
        if (plainLead && isAsciiWithoutBreaks(file)) {
            if (leadNeedsDotSlash)
                chunk.bytes.append("./");
            chunk.bytes.append(lead).append(file).append("\r\n");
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

std::vector<EntryFormer::InfoLine> EntryFormer::infoLines(const std::vector<std::string>& files,
                                                          const FileTags& tags) const
{
    std::vector<InfoLine> lines(files.size());
    std::string text, scratch;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TagInfo* tag = i < tags.size() ? tags[i] : nullptr;
        text.assign("#EXTINF:").append(std::to_string(tag ? tag->duration : -1)).push_back(',');
        const std::string_view title = tag ? trimmed(tag->title) : std::string_view();
        const std::string_view artist = tag ? trimmed(tag->artist) : std::string_view();
        if (!title.empty() && !artist.empty())
            text.append(artist).append(" - ").append(title);
        else if (!title.empty())
            text.append(title);
        else
            text.append(withoutExtension(files[i]));
        InfoLine& line = lines[i];
        if (!appendEncoded(line.bytes, text, converter_, asciiThrough_, scratch))
            line.issue = text;
        line.bytes.append("\r\n");
    }
    return lines;
}

FormedFolder EntryFormer::form(std::string sub, const std::vector<std::string>& files, bool recurse,
                               const FileTags& tags) const
{
    FormedFolder formed;
    formed.sub = std::move(sub);
    const std::string_view folderSub = formed.sub;
    if (recurse || !files.empty())
        formed.wanted = playlistName(srcDir_, folderSub, nameFormat_, prefix_, nameSep_) + extension_;
    if (files.empty())
        return formed;
    const std::vector<InfoLine> infos = extInf_ ? infoLines(files, tags) : std::vector<InfoLine>();
    const std::vector<InfoLine>* withInfos = extInf_ ? &infos : nullptr;
    if (!recurse) {
        formed.abandoned =
            !append(formed.chunks.emplace_back(), folderSub, folderSub, files, withInfos, header_);
        return formed;
    }
    // Only relative entries in the individual folders differ from one playlist to the next.
    if (destType_ != static_cast<int>(DestinationType::IndividualFolders) ||
        form_ != Form::Relative) {
        formed.abandoned =
            !append(formed.chunks.emplace_back(), folderSub, folderSub, files, withInfos);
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
        if (!append(formed.chunks.emplace_back(), above, folderSub, files, withInfos)) {
            formed.abandoned = true;
            break;
        }
    return formed;
}

} // namespace zelvoni
