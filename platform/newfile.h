// Files that nobody may see half-written: written under no name, then linked in whole.
#pragma once

#include "platform/uniquefd.h"

#include <boost/system/error_code.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace zelvoni::platform {

// A new file being written in a folder, under no name until it is linked in: an unnamed
// temporary file (O_TMPFILE) where the file system has them, else a hidden temporary name in
// the same folder. A file never linked in disappears with its owner, and a killed process
// leaves nothing behind (with the hidden-name fallback, at most the hidden name). Both the
// playlists of a run and every file replaced whole (replaceFile) are written through it.
//
// A file under a hidden name is locked (flock) for as long as its owner has it open, so that a
// hidden name whose file nobody holds is known to be left by a process that died: any later
// writer in that folder removes it (removeAbandonedHiddenFile).
class NewFile {
public:
    NewFile() = default;
    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // How the file is kept nameless until it is linked in.
    enum class Method {
        Unnamed,    // an unnamed file where the file system has them, else a hidden name
        HiddenName, // always a hidden temporary name
    };
    // Makes a fresh hidden name for the fallback, different on each call.
    using HiddenNames = std::function<std::string()>;

    // Starts a new file in the folder open at `dirFd`, which must stay open until the file is
    // linked in or dropped. `hiddenNames` makes the fallback names; by default
    // ".zelvoni-<16 hex digits>.tmp" (see isHiddenTemporaryName).
    static boost::system::error_code create(int dirFd, NewFile& file,
                                            Method method = Method::Unnamed,
                                            const HiddenNames& hiddenNames = {});

    explicit operator bool() const noexcept { return static_cast<bool>(fd_); }
    // The descriptor the file is written through, -1 when there is none.
    int fd() const noexcept { return fd_.get(); }

    // Appends `bytes` to the file.
    boost::system::error_code write(std::string_view bytes);

    // Gives the complete file the name `name` in its folder and closes it. A taken name (even a
    // dangling link or a folder) gives boost::system::errc::file_exists and leaves the file as
    // it was, so another name can be tried; any other error drops the file. A close that fails
    // (data that never reached a network server) takes the name back and is the error.
    boost::system::error_code publish(const char* name);

    // Gives an unnamed file a hidden name from `hiddenNames` (nothing to do for one that has
    // its hidden name already), locked before it appears: the name that replace moves.
    boost::system::error_code giveHiddenName(const HiddenNames& hiddenNames);

    // Puts the complete file, which has its hidden name, in the place of `name`, replacing what
    // holds that name in one step (rename); the file stays open.
    boost::system::error_code replace(const char* name);

    // Drops the file: its hidden name, if it has one, is removed.
    void discard() noexcept;

private:
    // Links the file in under `name`, failing when the name is taken; the file stays open.
    boost::system::error_code linkIn(const char* name);

    UniqueFd fd_;
    int dirFd_ = -1;
    std::string tempName_; // the hidden name, while it has one
};

// Whether `name` is one of the default hidden names of new files: ".zelvoni-", sixteen
// lower-case hexadecimal digits, ".tmp".
bool isHiddenTemporaryName(std::string_view name);

// Removes the hidden temporary file `name` in the folder open at `dirFd` when it was left by a
// process that died: it is a regular file that nobody holds locked. A file another writer is
// still writing is left alone. True when it was removed.
bool removeAbandonedHiddenFile(int dirFd, const char* name);

// For tests: called at the start of every NewFile::create with the method asked for, which it
// may change (HiddenName: a file system without unnamed files); an error it returns fails the
// creation with that error (a full disk). nullptr: no calls.
using NewFileHook = boost::system::error_code (*)(NewFile::Method& method);
void setNewFileHook(NewFileHook hook);

} // namespace zelvoni::platform
