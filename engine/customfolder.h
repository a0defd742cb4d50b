// The custom playlist folder of a run that saves its playlists there: looked at and locked when
// the run starts, read for the playlists of earlier runs before the music folder is walked, and
// created when the run has its first playlist to write.
#pragma once

#include "engine/playlist.h"
#include "engine/readers.h"
#include "platform/folderlock.h"
#include "platform/uniquefd.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace zelvoni {

// Earlier playlists found in one folder before the run knew that it would write anything,
// deleted once it does. The folder is opened again then by its names below `base`, links
// followed as before, so that no descriptor is held meanwhile.
struct FoundEarlier {
    std::vector<std::string> names; // below the folder the walk started in
    std::string path;
    std::vector<GeneratedPlaylist> playlists;
    // Or, instead, a folder of that walk that could not be read, reported when the rest is.
    std::string unreadReason;
};

// Opens the folder reached from `base` by `names`; null when one of them cannot be opened.
std::shared_ptr<platform::UniqueFd> reopenFolder(const std::shared_ptr<platform::UniqueFd>& base,
                                                 const std::vector<std::string>& names);

class CustomFolder {
public:
    // `dryRun`: only ask whether the folder is free and could be made; change nothing.
    CustomFolder(std::string path, bool dryRun);

    // When the run starts: opens and locks the folder if it is there; false when another run
    // holds it. The folder the run has locked already, `held` (its music folder), is not
    // locked again: it may be the same folder.
    bool lock(const std::optional<platform::FolderIdentity>& held);

    // Reads the earlier playlists below the folder, walking it as the music folder is walked
    // (`options` gives the threads and the stop request). False when a stop ended the reading.
    bool readEarlier(const WalkOptions& options);
    const std::vector<FoundEarlier>& earlier() const { return earlier_; }
    const std::shared_ptr<platform::UniqueFd>& fd() const { return fd_; }

    enum class Ready { Yes, Unusable, Busy };
    // Before the first playlist: makes the folder if it is missing (a dry run only checks that
    // its parent is a folder) and locks it. Busy when another run took it meanwhile.
    Ready makeReady();

    // Where the playlists go; only once makeReady said Yes.
    Destination destination() const;
    // Lists the folder: the names ending in `extension`, and the hidden temporary names of new
    // files (see platform::isHiddenTemporaryName).
    void list(const std::string& extension, std::vector<std::string>& names,
              std::vector<std::string>& leftovers) const;

    // Takes the shared locks on the folders above the folder (above the folder it will be,
    // when it is missing) into `above`, passing over `own`, as FoldersAbove does. Busy when
    // another run holds one of them.
    platform::LockResult lockAbove(platform::FoldersAbove& above,
                                   const std::vector<platform::FolderIdentity>& own) const;

private:
    const std::string path_;
    const bool dryRun_;
    std::shared_ptr<platform::UniqueFd> fd_; // open (and locked) once it exists
    bool usable_ = true;
    bool missing_ = false;
    std::vector<FoundEarlier> earlier_;
};

} // namespace zelvoni
