// Replacing what a path holds with new content, as one step that a crash cannot split.
#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <string_view>

namespace zelvoni::platform {

// Gives `file` the content `content`, by what is at that path:
// - nothing, or a regular file: the content is written to a new file in the same folder
//   (unnamed while it is written, where the file system allows that), synced, and renamed over
//   `file` (where there was nothing, linked in under its name directly, so that it never has a
//   temporary name); then the folder is synced. A reader sees the old file or the new one, whole,
//   and a crash at any moment leaves one of them. The new file keeps the permission bits and, where
//   the system allows, the owner of the file it replaces; a new file gets 0666 less the umask.
// - a symbolic link (or a chain of them, the last one possibly dangling): the file the links
//   lead to is replaced that way; the links stay as they are.
// - a device, a FIFO or another file that is not regular: the content is written into it and
//   nothing is replaced. A FIFO that no process is reading fails at once (ENXIO), never waits;
//   one whose reader goes away fails with EPIPE instead of ending the process with SIGPIPE.
// - a folder: refused (EISDIR).
// Returns the system's reason when it fails; a replaced file is then unchanged.
//
// A temporary file that a killed process left beside `file` is removed by the next replacement
// of any file in that folder (and by a run that writes playlists there); one that a live process
// is still writing is left alone.
boost::system::error_code replaceFile(const boost::filesystem::path& file,
                                      std::string_view content);

// The steps of a replacement, for tests that stop a process between two of them.
enum class ReplaceStep {
    TemporaryCreated, // the new file exists, still empty
    ContentWritten,
    ContentSynced,
    TemporaryNamed, // the new file has its temporary name, just before the rename (only when a
                    // file is replaced)
    Renamed,        // the new file holds the name; the folder is not synced yet
    Done,
};

// Makes replaceFile call `hook` after each step (nullptr: no calls).
using ReplaceStepHook = void (*)(ReplaceStep);
void setReplaceStepHook(ReplaceStepHook hook);

} // namespace zelvoni::platform
