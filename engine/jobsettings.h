// The parameters, counters and result of one playlist generation run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvoni {

// Where playlists are saved. The values are the item indices of the "Save to" list.
enum class DestinationType : int {
    SourceFolder = 0,
    IndividualFolders = 1,
    CustomFolder = 2,
};

// Encoding and extension of the playlists. The values are the item indices of the "Format" list.
enum class PlaylistFormat : int {
    M3uLatin1 = 0,
    M3uAcp = 1,
    M3uAscii = 2,
    M3u8Utf8 = 3,
    M3u8Utf8Bom = 4,
};

// Which folder names make up a playlist's name. The values are the item indices of the "Name" list.
enum class NameFormat : int {
    Folder = 0,
    ParentFolder = 1,
    FolderParent = 2,
    GrandparentParentFolder = 3,
    FolderParentGrandparent = 4,
};

// How a playlist's entries name their files. The values are the item indices of the "Entry
// paths" list.
enum class EntryPaths : int {
    Relative = 0,  // relative to the playlist's folder; absolute in the custom folder
    Absolute = 1,  // the file's absolute path
    UnderRoot = 2, // the absolute path with the music folder's path replaced by `pathRoot`
};

// A playlist entry that the playlist's code page could not represent exactly, in the form
// in which it was written to the playlist (native text, before conversion).
using ConversionIssue = std::string;

// Every parameter of one run. Texts and paths are native strings (the file system's bytes).
// Integers that stand for an enumeration are kept as plain integers: the job copes with any
// value, as the settings file may hold any.
struct JobSettings {
    std::string srcDir;                // the music folder, as typed
    int destType = 0;                  // DestinationType
    std::string custDest;              // the custom playlist folder (CustomFolder only)
    std::string prefix;                // put in front of every playlist name; may be empty
    std::vector<std::string> exts;     // media extensions, each non-empty one with its dot
    bool recurse = false;              // a folder's playlist also lists its subfolders' files
    bool delPrev = false;              // delete the playlists of earlier runs first
    // With delPrev: an earlier playlist that holds exactly the bytes the run would write under
    // its name is neither deleted nor written (its inode, mode, owner and times stay).
    bool keepUnchanged = false;
    int plFormat = 3;                  // PlaylistFormat
    int nameFormat = 0;                // NameFormat
    std::string nameSep;               // put between folder names in a playlist name
    int sort1 = 0;                     // SortKey of the primary order
    int sort2 = 0;                     // SortKey of the secondary order
    bool sortRev1 = false;             // primary order reversed
    bool sortRev2 = false;             // secondary order reversed
    unsigned threads = 0;              // readers (writers: one fewer); 0: chosen by the file system and cores
    bool extInf = false;               // each entry follows an "#EXTINF:" line from its tags
    int entryPaths = 0;                // EntryPaths
    std::string pathRoot;              // stands for the music folder's path (EntryPaths::UnderRoot)
    std::vector<std::string> excludes; // name patterns of folders not scanned (parseExcludes)
    bool naturalOrder = false;         // names compare runs of digits by value
};

// The counters a run fills.
struct JobStats {
    std::int32_t filesFound = 0;       // matching media files, each counted once
    std::int32_t playlistsCreated = 0; // playlists written completely by this run
    std::int32_t playlistsDeleted = 0; // playlists of earlier runs deleted by this run
    std::int32_t playlistsFailed = 0;  // playlists that could not be written
    std::int32_t foldersUnread = 0;    // folders below the music folder that could not be listed
    std::int32_t playlistsNotDeleted = 0; // playlists of earlier runs that could not be deleted
    // Playlists of earlier runs left as they were, holding exactly what the run would write
    // (counted neither as created nor as deleted).
    std::int32_t playlistsUnchanged = 0;
};

// The result of a run.
enum class JobStatus : int {
    Ok = 0,
    BadPrefix = 1,         // the prefix holds a forbidden character
    BadSourceFolder = 2,   // the music folder is not an existing folder
    NoMatchingFiles = 3,   // the scan found no matching media file
    NoPlaylistFolder = 4,  // the custom folder neither exists nor can be created
    FileSystemError = 5,   // the music folder's own files could not be read
    Busy = 6,              // another run holds the music folder or the custom folder
    Stopped = 7,           // a stop request ended the run; the counters say what was done
};

// Splits the extensions text of the dialog at every single space (adjacent spaces are not
// merged, so they give empty entries) and puts a dot before every non-empty entry that lacks
// one. An empty text gives one empty entry.
std::vector<std::string> parseExtensions(const std::string& text);

// Splits the exclusions text of the settings into its patterns (platform::matchesNamePattern):
// they are separated by spaces, any number of them; a backslash keeps the character after it in
// the pattern, escaped, so "Audio\ Books" is one pattern that matches "Audio Books".
std::vector<std::string> parseExcludes(const std::string& text);

// `text` with `pattern` added as one more pattern of its own: its spaces escaped, and a
// backslash at its end doubled (which matches a backslash as the single one did).
std::string addExclude(std::string text, const std::string& pattern);

// A pattern of parseExcludes as it is given alone (on the command line): its escaped spaces as
// spaces ("Audio Books").
std::string patternAlone(const std::string& pattern);

}  // namespace zelvoni
