// The entries of a run's playlists: each file's path in the form its destination needs, in the
// bytes of the playlist's code page. The readers form them, ahead of the sequencer and on many
// threads at once; nothing here touches shared state.
#pragma once

#include "engine/jobsettings.h"
#include "ordering/tags.h"
#include "platform/codepageconverter.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoni {

// Entries formed for one playlist, or for its share of one folder's files.
struct EntryChunk {
    std::string bytes;                   // the entries' lines, each ending in CR LF
    std::int64_t entries = 0;
    std::vector<ConversionIssue> issues; // the entries that did not convert exactly, as formed
};

// What a reader forms for one folder.
struct FormedFolder {
    std::string sub;    // the folder below the music folder as walked ("" for the music folder)
    std::string wanted; // its playlist's file name before numbering ("~Live.m3u8")
    // Without subfolders included: the folder's own playlist, its first lines included, or
    // nothing when the folder has no files. With subfolders included: the folder's files as
    // the playlist of each folder on its descent path lists them, the music folder's first
    // (in the source and custom folders, where every playlist lists a file alike, one chunk
    // serves them all).
    std::vector<EntryChunk> chunks;
    bool abandoned = false; // a stop came while the entries were formed: they are incomplete
};

// The tags of a folder's files, one for each file in the order of the files, for their
// "#EXTINF:" lines; empty when they were not read (every length is then unknown, and every
// title the file's name).
using FileTags = std::vector<const TagInfo*>;

class EntryFormer {
public:
    // For the run's settings; `srcDir` is the music folder as the run uses it. A stop request
    // on `stop` ends the forming of a long list of entries part way (see FormedFolder).
    EntryFormer(const JobSettings& settings, boost::filesystem::path srcDir,
                std::stop_token stop = {});

    // The first lines of every playlist of the run (byte order mark, "#EXTM3U", marker line).
    const std::string& header() const { return header_; }

    // One "#EXTINF:" line in the playlist's bytes, with its CR LF, and the line as formed
    // when it did not convert exactly (else empty).
    struct InfoLine {
        std::string bytes;
        std::string issue;
    };

    // Appends the entries of `files`, the files of the folder `folderSub` below the music
    // folder, as the playlist of the folder `playlistSub` lists them (the folder itself, or
    // one above it when subfolders are included). With relative entry paths:
    //   source folder      the file's path relative to the music folder
    //   individual folders the file's path relative to the playlist's folder
    //   custom folder (and any other value) the file's absolute path
    // With absolute entry paths, the file's absolute path in every destination; under another
    // root, that path with the music folder's path replaced by the root, and every "/" by ""
    // when the root is a Windows path ("E:\Music", "\nas\music").
    // A relative entry that a player would misread (it starts with "#", a blank or a tab, or
    // its first element holds ":") gets "./" in front; every CR and LF becomes "?". An entry
    // that does not convert exactly is still written and is added to the chunk's issues.
    // With `infos` (one for each file, from infoLines) each entry follows its "#EXTINF:" line.
    // With `first` (a playlist's first lines), the entries follow it. False when a stop came
    // first; the chunk then holds part of the entries.
    bool append(EntryChunk& chunk, std::string_view playlistSub, std::string_view folderSub,
                const std::vector<std::string>& files, const std::vector<InfoLine>* infos = nullptr,
                std::string_view first = {}) const;

    // The "#EXTINF:SECONDS,ARTIST - TITLE" line of each file: the length in whole seconds, or
    // -1 when unknown; "ARTIST - TITLE" when the tag has both, else the title, else the file's
    // name without its extension. Converted and checked as entries are.
    std::vector<InfoLine> infoLines(const std::vector<std::string>& files,
                                    const FileTags& tags) const;

    // Forms what the folder `sub` with the files `files` (in playlist order) contributes to
    // the run's playlists; `recurse` as the run's setting. `tags` serve the "#EXTINF:" lines
    // of a run that writes them.
    FormedFolder form(std::string sub, const std::vector<std::string>& files, bool recurse,
                      const FileTags& tags = {}) const;

    // Whether the run's entries have "#EXTINF:" lines, for which the files' tags are read.
    bool extInf() const { return extInf_; }

private:
    // How entries begin: relative to the playlist, or the file's absolute path, or that path
    // under another root.
    enum class Form { Relative, Absolute, UnderRoot };
    static Form formOf(const JobSettings& settings);

    const int destType_;
    const int nameFormat_;
    const std::string prefix_, nameSep_, extension_, header_;
    const boost::filesystem::path srcDir_;
    const Form form_;
    const bool extInf_;
    const std::string absolute_; // the music folder's absolute path: "/media/music"
    // Under another root: the root without the separators at its end, and the separator.
    std::string root_;
    char separator_ = '/';
    const platform::CodePageConverter converter_;
    const bool asciiThrough_; // the code page writes printable ASCII as it is
    const std::stop_token stop_;
};

} // namespace zelvoni
