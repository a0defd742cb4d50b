/*
 * Takes a run's custom playlist folder from its first look to its use as a destination. lock()
 * sorts the path into open, missing or unusable, and the other methods act on that state.
 * readEarlier() walks the open folder and keeps what it finds as names, which reopenFolder() can
 * later turn back into a descriptor. makeReady() settles a missing folder and must come before
 * destination(), which hands out the shared descriptor.
 */
#include "engine/customfolder.h"

#include "platform/folderentry.h"
#include "platform/folderidentity.h"
#include "platform/folderlock.h"
#include "platform/newfile.h"

#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace zelvoni {

using platform::UniqueFd;

// Goes down one name at a time, each opened relative to the folder before it: {"a", "b"} opens a
// below `base`, then b below a. With no names the result is `base` itself, sharing its descriptor.
std::shared_ptr<UniqueFd> reopenFolder(const std::shared_ptr<UniqueFd>& base,
                                       const std::vector<std::string>& names)
{
    std::shared_ptr<UniqueFd> folder = base;
    for (const std::string& name : names) {
        auto next = std::make_shared<UniqueFd>();
        if (platform::openFolderAt(folder->get(), name.c_str(), *next))
            return nullptr;
        folder = std::move(next);
    }
    return folder;
}

CustomFolder::CustomFolder(std::string path, bool dryRun) : path_(std::move(path)), dryRun_(dryRun)
{
}

// True does not mean that the folder can be used: a missing or unusable one also gives true, and
// makeReady() reports it later. False means Busy alone.
bool CustomFolder::lock(const std::optional<platform::FolderIdentity>& held)
{
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        // stat() gives ENOENT for an empty path too, which can never be created, so that one is
        // unusable rather than missing.
        missing_ = errno == ENOENT && !path_.empty();
        usable_ = missing_;
        return true;
    }
    auto fd = std::make_shared<UniqueFd>();
    if (!S_ISDIR(info.st_mode) || platform::openFolderAt(AT_FDCWD, path_.c_str(), *fd)) {
        usable_ = false;
        return true;
    }
    if (held && platform::folderIdentity(fd->get()) == held) {
        fd_ = std::move(fd);
        return true;
    }
    // Only Busy ends the attempt; with any other result, such as Unsupported, the run goes on with
    // the folder open.
    if (platform::lockFolder(fd->get()) == platform::LockResult::Busy)
        return false;
    if (dryRun_)
        platform::unlockFolder(fd->get()); // a dry run only asks whether the folder is free
    fd_ = std::move(fd);
    return true;
}

bool CustomFolder::readEarlier(const WalkOptions& options)
{
    if (!fd_)
        return true;
    // Collects the folders with earlier playlists by their names below the custom folder.
    class Collector final : public WalkVisitor {
    public:
        explicit Collector(std::vector<FoundEarlier>& found) : found_(found) {}
        bool enterFolder(WalkFolder& folder) override
        {
            // The starting folder, at depth 0, adds no name, so its playlists are stored with an
            // empty list that leads back to the base. The name goes on before the copy below is
            // taken, and leaveFolder() removes it under the same condition.
            if (folder.depth > 0)
                names_.push_back(folder.name);
            if (!folder.playlists.empty())
                found_.push_back({names_, folder.path, std::move(folder.playlists), {}});
            return true;
        }
        void leaveFolder(WalkFolder& folder) override
        {
            if (folder.depth > 0)
                names_.pop_back();
        }
        void folderNotRead(const std::string& path, const std::string& reason) override
        {
            found_.push_back({{}, path, {}, reason});
        }

    private:
        std::vector<FoundEarlier>& found_;
        std::vector<std::string> names_;
    } collector(earlier_);

    WalkOptions walk;
    walk.findPlaylists = true;
    walk.contentBudget = options.contentBudget; // the custom folder itself only
    walk.threads = options.threads;
    walk.stop = options.stop;
    std::string ignored; // a custom folder that cannot be listed has nothing to delete
    return walkFolders(path_, fd_, walk, collector, ignored) != WalkEnd::Ended;
}

CustomFolder::Ready CustomFolder::makeReady()
{
    if (usable_ && missing_) {
        if (dryRun_) {
            // The folder would be created if its parent is a folder.
            const boost::filesystem::path parent = boost::filesystem::path(path_).parent_path();
            struct stat info {};
            usable_ = ::stat(parent.empty() ? "." : parent.c_str(), &info) == 0 &&
                      S_ISDIR(info.st_mode);
        } else {
            auto fd = std::make_shared<UniqueFd>();
            // mkdir() makes the last level only and fails if the name exists by now, so a missing
            // parent or a dangling link at the path ends as Unusable.
            usable_ = ::mkdir(path_.c_str(), 0777) == 0 &&
                      !platform::openFolderAt(AT_FDCWD, path_.c_str(), *fd);
            if (usable_ && platform::lockFolder(fd->get()) == platform::LockResult::Busy)
                return Ready::Busy;
            if (usable_)
                fd_ = std::move(fd);
        }
        missing_ = false;
    }
    return usable_ ? Ready::Yes : Ready::Unusable;
}

Destination CustomFolder::destination() const
{
    Destination destination;
    destination.path = path_;
    destination.fd = fd_;
    // Without a descriptor, as in a dry run for a folder still to be made, the key keeps its
    // default.
    if (fd_)
        if (const auto identity = platform::folderIdentity(fd_->get()))
            destination.key = {identity->device, identity->inode};
    return destination;
}

void CustomFolder::list(const std::string& extension, std::vector<std::string>& names,
                        std::vector<std::string>& leftovers) const
{
    platform::FolderListing listing;
    if (fd_) {
        // A second descriptor: listing moves the position of the one it reads.
        UniqueFd listed(::openat(fd_->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (listed)
            (void)platform::listFolderAt(listed.get(), listing);
    }
    for (const platform::FolderListing::Entry& entry : listing.entries) {
        const std::string_view name = listing.name(entry);
        // The extension is tested first, so a name that fits both tests counts as a playlist. Both
        // lists are added to, not cleared.
        if (name.ends_with(extension))
            names.emplace_back(name);
        else if (platform::isHiddenTemporaryName(name))
            leftovers.emplace_back(name);
    }
}

platform::LockResult CustomFolder::lockAbove(platform::FoldersAbove& above,
                                             const std::vector<platform::FolderIdentity>& own) const
{
    if (fd_)
        return above.lockAbove(fd_->get(), own);
    if (!missing_)
        return platform::LockResult::Unsupported;
    // The folder the run would create it in.
    const boost::filesystem::path parent = boost::filesystem::path(path_).parent_path();
    // A bare name has an empty parent path, which stands for the current directory: "lists" gives
    // ".", "/music/lists" gives "/music".
    UniqueFd parentFd;
    if (platform::openFolderAt(AT_FDCWD, parent.empty() ? "." : parent.c_str(), parentFd))
        return platform::LockResult::Unsupported;
    return above.lock(parentFd.get(), own);
}

} // namespace zelvoni
