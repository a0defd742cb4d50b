#include "engine/namer.h"

#include "engine/playlistpath.h"
#include "platform/listingorder.h"

#include <algorithm>

namespace zelvoni {

namespace {

// Whether the walk reaches the folder at `a` before the one at `b`, both paths below the music
// folder by names ("rock/live"): siblings come in listing order, a folder before those below it.
bool walksBefore(std::string_view a, std::string_view b)
{
    for (;;) {
        const std::size_t endA = a.find('/'), endB = b.find('/');
        const std::string_view nameA = a.substr(0, endA), nameB = b.substr(0, endB);
        if (nameA != nameB)
            return platform::listingOrderLess(nameA, nameB);
        if (endA == std::string_view::npos || endB == std::string_view::npos)
            return endA == std::string_view::npos && endB != std::string_view::npos;
        a.remove_prefix(endA + 1);
        b.remove_prefix(endB + 1);
    }
}

} // namespace

void Namer::listed(const FolderKey& key, std::vector<std::string> names)
{
    const std::lock_guard lock(mutex_);
    Folder& folder = folders_[key];
    if (folder.listed)
        return;
    folder.listed = true;
    for (std::string& name : names)
        folder.existing.insert(std::move(name));
}

void Namer::freed(const FolderKey& key, const std::string& name)
{
    const std::lock_guard lock(mutex_);
    // A folder never listed is no destination: nothing is named there.
    if (const auto folder = folders_.find(key); folder != folders_.end())
        folder->second.existing.erase(name);
}

bool Namer::nameable(const std::string& wanted)
{
    return wanted.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

void Namer::decide(Playlist& playlist)
{
    if (!nameable(playlist.wanted))
        return;
    const std::lock_guard lock(mutex_);
    playlist.name = take(folders_[playlist.dest.key], playlist.wanted);
}

std::string Namer::renamed(const Playlist& playlist)
{
    const std::lock_guard lock(mutex_);
    Folder& folder = folders_[playlist.dest.key];
    folder.existing.insert(playlist.name);
    return take(folder, playlist.wanted);
}

std::string Namer::take(Folder& folder, const std::string& wanted)
{
    std::uint64_t& number = folder.next.try_emplace(wanted, 1).first->second;
    for (;; ++number) {
        std::string candidate = numberedName(wanted, number);
        if (folder.taken.count(candidate) == 0 && folder.existing.count(candidate) == 0) {
            ++number;
            folder.taken.insert(candidate);
            return candidate;
        }
    }
}

bool Namer::waitsForOwnPath(bool throughLink, bool alsoInsideMusicFolder,
                            std::string_view ownPath, std::string_view walkedSub)
{
    return throughLink && alsoInsideMusicFolder &&
           (ownPath.empty() || !walksBefore(ownPath, walkedSub));
}

void Namer::hold(const FolderKey& key, std::shared_ptr<Playlist> playlist)
{
    held_.push_back({key, std::move(playlist)});
}

std::vector<std::shared_ptr<Playlist>> Namer::release(const FolderKey& key)
{
    std::vector<std::shared_ptr<Playlist>> released;
    const auto kept = std::stable_partition(held_.begin(), held_.end(),
                                            [&](const Held& held) { return !(held.key == key); });
    for (auto it = kept; it != held_.end(); ++it)
        released.push_back(std::move(it->playlist));
    held_.erase(kept, held_.end());
    return released;
}

std::vector<std::shared_ptr<Playlist>> Namer::releaseAll()
{
    std::vector<std::shared_ptr<Playlist>> released;
    for (Held& held : held_)
        released.push_back(std::move(held.playlist));
    held_.clear();
    return released;
}

} // namespace zelvoni
