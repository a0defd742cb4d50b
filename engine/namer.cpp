/*
 * Gives each playlist a name that is free in its destination folder, and pairs it with the earlier
 * playlist it replaces, if any. A folder's names are first recorded as existing; an earlier
 * playlist due for deletion then frees its name and waits. Deciding a name claims the deletion
 * waiting under it, and whatever nobody claimed is handed back at the end. Folder state lives in
 * shards, each used under its mutex, while the list of held playlists has no lock here, so calls
 * that use it must not overlap.
 */
#include "engine/namer.h"

#include "engine/playlistpath.h"
#include "platform/listingorder.h"
#include "platform/naturalorder.h"

#include <algorithm>

namespace zelvoni {

namespace {

// Whether the walk reaches the folder at `a` before the one at `b`, both paths below the music
// folder by names ("rock/live"): siblings come in the walk's order, a folder before those below
// it.
bool walksBefore(std::string_view a, std::string_view b, bool natural)
{
    // Each round compares one path component. "rock" comes before "rock/live" because its path
    // ends while the other goes on; equal paths give false.
    for (;;) {
        const std::size_t endA = a.find('/'), endB = b.find('/');
        const std::string_view nameA = a.substr(0, endA), nameB = b.substr(0, endB);
        if (nameA != nameB)
            return natural ? platform::naturalOrderLess(nameA, nameB)
                           : platform::listingOrderLess(nameA, nameB);
        if (endA == std::string_view::npos || endB == std::string_view::npos)
            return endA == std::string_view::npos && endB != std::string_view::npos;
        a.remove_prefix(endA + 1);
        b.remove_prefix(endB + 1);
    }
}

} // namespace

// Few names are searched one by one; once many_ exists it alone holds the names.
bool NameSet::contains(const std::string& name) const
{
    if (many_)
        return many_->count(name) > 0;
    return std::find(few_.begin(), few_.end(), std::string_view(name)) != few_.end();
}

void NameSet::insert(const std::string& name)
{
    if (many_) {
        many_->insert(name);
    } else if (contains(name)) {
        // Keeping few_ free of duplicates lets erase stop at the first match.
        return;
    } else if (few_.size() + 1 < kIndexFrom) {
        few_.emplace_back(name);
    } else {
        // The name that brings the count to kIndexFrom moves everything into a hash set. The set
        // does not shrink back to the list when names are erased.
        many_ = std::make_unique<std::unordered_set<std::string>>();
        for (const std::pmr::string& held : few_)
            many_->emplace(held);
        many_->insert(name);
        few_.clear();
    }
}

void NameSet::erase(const std::string& name)
{
    if (many_) {
        many_->erase(name);
    } else if (const auto found = std::find(few_.begin(), few_.end(), std::string_view(name));
               found != few_.end()) {
        few_.erase(found);
    }
}

// 0 means that no numbering has begun for this name; real numbers start at 2, so the two cannot be
// confused.
std::uint64_t Namer::Folder::nextNumber(const std::string& wanted) const
{
    if (!rare)
        return 0;
    const auto next = rare->next.find(wanted);
    return next != rare->next.end() ? next->second : 0;
}

Namer::Folders::~Folders()
{
    // The table holds bare pointers, so the destructors must be run by hand. An entry is null if
    // making its folder threw after the key was added.
    for (const auto& entry : table_.entries())
        if (entry.value)
            std::destroy_at(entry.value); // its memory goes with the shard's
}

Namer::Folder* Namer::Folders::find(const FolderKey& key) const
{
    Folder* const* folder = table_.find(key);
    return folder ? *folder : nullptr;
}

Namer::Folder& Namer::Folders::operator[](const FolderKey& key)
{
    // The key goes in with a null pointer first, and the reference lets the new folder be stored
    // without a second lookup.
    Folder*& folder = *table_.tryEmplace(key).first;
    if (!folder) {
        // Made with the shard's memory for its names too.
        std::pmr::polymorphic_allocator<Folder> allocator(memory_);
        folder = allocator.new_object<Folder>();
    }
    return *folder;
}

bool Namer::listed(const FolderKey& key, std::vector<std::string> names)
{
    Shard& shard = shardOf(key);
    const std::lock_guard lock(shard.mutex);
    Folder& folder = shard.folders[key];
    // A second listing is ignored whole: its names could bring back one that freed has since
    // released.
    if (folder.listed)
        return false;
    folder.listed = true;
    for (const std::string& name : names)
        folder.existing.insert(name);
    return true;
}

bool Namer::freed(const FolderKey& key, std::shared_ptr<Deletion> deletion)
{
    Shard& shard = shardOf(key);
    const std::lock_guard lock(shard.mutex);
    // A folder never listed is no destination: nothing is named there.
    Folder* const found = shard.folders.find(key);
    if (!found)
        return false;
    Folder& folder = *found;
    // The reference stays valid after the move below, because the deletion object itself does not
    // move.
    const std::string& name = deletion->playlist.name;
    folder.existing.erase(name);
    Folder::Rare& rare = folder.more();
    rare.waiting[name] = deletion;
    rare.waitingInOrder.push_back(std::move(deletion));
    return true;
}

// Gives back, in the order they were freed, the deletions that no playlist claimed, and forgets
// them, so a second call returns nothing.
std::vector<std::shared_ptr<Deletion>> Namer::unclaimed(const FolderKey& key)
{
    Shard& shard = shardOf(key);
    const std::lock_guard lock(shard.mutex);
    std::vector<std::shared_ptr<Deletion>> left;
    const Folder* const found = shard.folders.find(key);
    if (!found || !found->rare)
        return left;
    Folder::Rare& rare = *found->rare;
    for (std::shared_ptr<Deletion>& deletion : rare.waitingInOrder) {
        // Claiming or forgoing a name erases it from waiting only, so waitingInOrder still lists
        // it; comparing the two drops such entries.
        const auto waiting = rare.waiting.find(deletion->playlist.name);
        if (waiting != rare.waiting.end() && waiting->second == deletion)
            left.push_back(std::move(deletion));
    }
    rare.waiting.clear();
    rare.waitingInOrder.clear();
    return left;
}

bool Namer::nameable(const std::string& wanted)
{
    // The explicit length 2 makes the zero byte part of the searched set; a plain literal would
    // end before it.
    return wanted.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

// Choosing the name and claiming its deletion happen under one lock, so two playlists cannot get
// the same name. One that is not nameable keeps its name field untouched.
void Namer::decide(Playlist& playlist)
{
    if (!nameable(playlist.wanted))
        return;
    Shard& shard = shardOf(playlist.dest.key);
    const std::lock_guard lock(shard.mutex);
    Folder& folder = shard.folders[playlist.dest.key];
    give(folder, playlist, take(folder, playlist.wanted));
}

// Looks up the deletion that decide would claim now, but reserves nothing: another playlist may
// take the name before decide is called.
std::shared_ptr<Deletion> Namer::candidate(const Playlist& playlist)
{
    if (!nameable(playlist.wanted))
        return nullptr;
    Shard& shard = shardOf(playlist.dest.key);
    const std::lock_guard lock(shard.mutex);
    const Folder* const found = shard.folders.find(playlist.dest.key);
    if (!found || !found->rare || found->rare->waiting.empty())
        return nullptr;
    const Folder& folder = *found;
    const auto& waiting = folder.rare->waiting;
    const auto name = waiting.find(firstFree(folder, playlist.wanted));
    return name != waiting.end() ? name->second : nullptr;
}

std::string Namer::renamed(Playlist& playlist)
{
    Shard& shard = shardOf(playlist.dest.key);
    const std::lock_guard lock(shard.mutex);
    Folder& folder = shard.folders[playlist.dest.key];
    // The name just given counts as existing from here on, so take must pick another. The wanted
    // name must be nameable, as it is not checked here.
    folder.existing.insert(playlist.name);
    give(folder, playlist, take(folder, playlist.wanted));
    return playlist.name;
}

// Lets the earlier playlist under this playlist's next name stay: its deletion no longer waits, so
// unclaimed will not return it, and the name counts as existing again.
void Namer::forgo(const Playlist& playlist)
{
    if (!nameable(playlist.wanted))
        return;
    Shard& shard = shardOf(playlist.dest.key);
    const std::lock_guard lock(shard.mutex);
    Folder& folder = shard.folders[playlist.dest.key];
    if (!folder.rare || folder.rare->waiting.empty())
        return;
    std::string name = firstFree(folder, playlist.wanted);
    if (folder.rare->waiting.erase(name) > 0)
        folder.existing.insert(name);
}

// The caller holds the shard's mutex, as for take and firstFree. Erasing the waiting entry makes
// sure that one deletion goes to one playlist.
void Namer::give(Folder& folder, Playlist& playlist, std::string name)
{
    playlist.name = std::move(name);
    if (!folder.rare)
        return;
    auto& waiting = folder.rare->waiting;
    if (const auto found = waiting.find(playlist.name); found != waiting.end()) {
        playlist.replacing = std::move(found->second);
        waiting.erase(found);
    }
}

// Must choose exactly as take does, without recording anything; otherwise candidate and forgo
// would look at a different name from the one decide gives.
std::string Namer::firstFree(const Folder& folder, const std::string& wanted)
{
    const auto free = [&folder](const std::string& name) {
        return !folder.taken.contains(name) && !folder.existing.contains(name);
    };
    const std::uint64_t next = folder.nextNumber(wanted);
    if (next == 0 && free(wanted))
        return wanted;
    for (std::uint64_t number = next != 0 ? next : 2;; ++number)
        if (std::string candidate = numberedName(wanted, number); free(candidate))
            return candidate;
}

std::string Namer::take(Folder& folder, const std::string& wanted)
{
    const auto free = [&folder](const std::string& name) {
        return !folder.taken.contains(name) && !folder.existing.contains(name);
    };
    if (folder.nextNumber(wanted) == 0 && free(wanted)) {
        // Most names are taken once: no numbering to remember (the next one starts over at 1,
        // finds it taken and goes on).
        folder.taken.insert(wanted);
        return wanted;
    }
    // With "Rock" wanted three times, the first gets the plain name, the second number 2 and the
    // third starts at 3. If number 3 already exists, it gets 4 and 5 is remembered.
    std::uint64_t& number = folder.more().next.try_emplace(wanted, 2).first->second;
    for (;; ++number) {
        std::string candidate = numberedName(wanted, number);
        if (free(candidate)) {
            // The number is advanced before returning so that the next search does not test the
            // name just taken.
            ++number;
            folder.taken.insert(candidate);
            return candidate;
        }
    }
}

bool Namer::waitsForOwnPath(bool throughLink, bool alsoInsideMusicFolder, std::string_view ownPath,
                            std::string_view walkedSub, bool natural)
{
    // An empty own path waits too. With own path "rock" and walked path "rock/live" there is no
    // wait, since "rock" is walked first.
    return throughLink && alsoInsideMusicFolder &&
           (ownPath.empty() || !walksBefore(ownPath, walkedSub, natural));
}

void Namer::hold(const FolderKey& key, std::shared_ptr<Playlist> playlist)
{
    held_.push_back({key, std::move(playlist)});
}

std::vector<std::shared_ptr<Playlist>> Namer::release(const FolderKey& key)
{
    std::vector<std::shared_ptr<Playlist>> released;
    // The stable partition keeps both the remaining and the released playlists in the order in
    // which they were held.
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
