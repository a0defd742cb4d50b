// The names of a run's playlists. One folder's playlists are named one after another in the
// sequencer's order (the writers take one folder's work in the order it was handed over), so the
// names are those of a run on one thread however many threads write them.
#pragma once

#include "engine/foldertable.h"
#include "engine/playlist.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zelvoni {

// A set of names that costs little while it holds few, as most folders' sets do (none or one
// playlist name): a plain list, searched in order, until it holds kIndexFrom names; a hash set
// from then on, for a folder that holds many (all playlists saved in one folder). The list takes
// its memory from `memory` (by default the heap).
class NameSet {
public:
    static constexpr std::size_t kIndexFrom = 16;
    using allocator_type = std::pmr::polymorphic_allocator<std::byte>;
    NameSet() = default;
    explicit NameSet(const allocator_type& memory) : few_(memory) {}
    bool contains(const std::string& name) const;
    void insert(const std::string& name);
    void erase(const std::string& name);

private:
    std::pmr::vector<std::pmr::string> few_;
    std::unique_ptr<std::unordered_set<std::string>> many_; // once it holds kIndexFrom
};

// A playlist takes the first numbered variant of its wanted name that is free in its folder:
// nothing held the name when the run first listed the folder (or the run deletes what held
// it), and no playlist of the run took it before. Names are decided without touching the disk;
// something that takes a name behind the run's back is met when the playlist is linked in, and
// the playlist is renamed then (renamed).
//
// An earlier playlist that the run deletes in a folder it saves playlists in frees its name, but
// waits for the playlist that takes that name: its writer deletes it once the new content is on
// disk, so that a playlist that cannot be written costs no earlier one. Those whose names no
// playlist takes are handed back when the run is through naming there (unclaimed).
//
// In the individual folders destination a folder can be reached by its own path and through
// folder links. The playlists written through a link into a folder whose own path the walk
// reaches later are held back until its own path's playlist has its name, so that one takes
// the plain name; they follow in walk order.
class Namer {
public:
    // For a run whose playlists are named on `threads` threads (by default, several): one
    // thread needs a single shard.
    explicit Namer(unsigned threads = 2) : shardCount_(threads > 1 ? std::size(shards_) : 1) {}
    // The names (those ending in the playlist extension, of any kind of entry) that the folder
    // `key` held when the run first listed it. Only the first listing of a folder counts: it
    // was made before the run could write anything there: true for that one.
    bool listed(const FolderKey& key, std::vector<std::string> names);
    // The run deletes the earlier playlist of `deletion` in the folder `key`: its name is free.
    // Comes after the folder's listing and before any name there is decided. True when the
    // folder is one the run names playlists in: the deletion then waits for the playlist that
    // takes its name (Playlist::replacing), or for unclaimed. False elsewhere: nothing will take
    // its name, and the caller deletes it now.
    bool freed(const FolderKey& key, std::shared_ptr<Deletion> deletion);
    // The deletions still waiting in the folder `key`, in the order they came; none waits there
    // any more.
    std::vector<std::shared_ptr<Deletion>> unclaimed(const FolderKey& key);

    // Whether a file name can be given at all: it holds no "/" (which would put the playlist
    // elsewhere) and no NUL. A playlist whose wanted name cannot is never written.
    static bool nameable(const std::string& wanted);
    // Decides `playlist.name` in its folder (nothing for a name that is not nameable): by the
    // sequencer for a playlist that is named before it is complete, else by its writer once its
    // content is on disk. A name an earlier playlist frees gives the playlist its deletion
    // (Playlist::replacing). Any thread.
    void decide(Playlist& playlist);
    // The deletion decide would give the playlist now (Playlist::replacing), without deciding
    // anything: null when the name it would take is not that of an earlier playlist waiting
    // there. Any thread.
    std::shared_ptr<Deletion> candidate(const Playlist& playlist);
    // The playlist could not be linked in under its name, which something outside the run took
    // meanwhile, or which an earlier playlist that could not be deleted still holds: the next
    // name free of everything the run has seen or decided (with its deletion, as decide). Any
    // thread.
    std::string renamed(Playlist& playlist);
    // The playlist, not named yet, could not be written: the earlier playlist that holds the
    // name it would have taken, if one waits for it, stays, and keeps its name. Any thread.
    void forgo(const Playlist& playlist);

    // Whether a playlist written into a folder that the walk reached as `walkedSub` (below the
    // music folder) must wait for the folder's own path: the folder was reached through a link,
    // lies inside the music folder as well, and its own path `ownPath` (empty when unknown)
    // is not walked before `walkedSub` (in listing order, or in natural order when `natural`).
    static bool waitsForOwnPath(bool throughLink, bool alsoInsideMusicFolder,
                                std::string_view ownPath, std::string_view walkedSub,
                                bool natural = false);
    // The hold-back: `playlist` waits for the walk to reach the folder `key` by its own path.
    void hold(const FolderKey& key, std::shared_ptr<Playlist> playlist);
    bool holdsAny() const { return !held_.empty(); }
    // The walk has reached the folder by its own path, and its own playlist, if any, has its
    // name: the playlists held for it, in the order they came.
    std::vector<std::shared_ptr<Playlist>> release(const FolderKey& key);
    // The walk is over: every playlist still held, in the order they came.
    std::vector<std::shared_ptr<Playlist>> releaseAll();

private:
    // A folder's names. Every folder the run saves playlists in has one, kept to the end of
    // the run, and most hold one name or none: what few folders need lives apart.
    struct Folder {
        using allocator_type = NameSet::allocator_type;
        explicit Folder(const allocator_type& memory) : existing(memory), taken(memory) {}
        NameSet existing; // from its first listing, less what was freed
        NameSet taken;    // by the run's playlists
        struct Rare {
            // Per wanted name, the first variant not looked at yet: below it every variant is
            // taken or exists, so many folders of one name ("CD1") do not try all the numbers
            // again.
            std::unordered_map<std::string, std::uint64_t> next;
            // The deletions waiting for the playlist that takes their name, by that name, and in
            // the order they came.
            std::unordered_map<std::string, std::shared_ptr<Deletion>> waiting;
            std::vector<std::shared_ptr<Deletion>> waitingInOrder;
        };
        std::unique_ptr<Rare> rare; // made when first needed
        bool listed = false;

        Rare& more()
        {
            if (!rare)
                rare = std::make_unique<Rare>();
            return *rare;
        }
        // The first numbered variant of `wanted` not looked at yet, or 0 for a name that was
        // never numbered.
        std::uint64_t nextNumber(const std::string& wanted) const;
    };
    static std::string take(Folder& folder, const std::string& wanted);
    // The name take would give, without taking it.
    static std::string firstFree(const Folder& folder, const std::string& wanted);
    // Gives the playlist its name in `folder`, and the deletion waiting for that name.
    static void give(Folder& folder, Playlist& playlist, std::string name);

    // A shard's folders by key. The folders and their names live in `memory`.
    class Folders {
    public:
        explicit Folders(std::pmr::memory_resource* memory) : memory_(memory) {}
        Folders(const Folders&) = delete;
        Folders& operator=(const Folders&) = delete;
        ~Folders();
        Folder* find(const FolderKey& key) const;
        Folder& operator[](const FolderKey& key); // made when missing

    private:
        std::pmr::memory_resource* memory_;
        FolderTable<Folder*> table_; // null until its folder is made
    };

    // The folders by key, in shards of their own locks: writers of different folders name
    // their playlists at the same time (one shard when one thread names them all). A shard's
    // folders and their names live in the shard's own memory, which is only given back with the
    // Namer: they are kept to the end of the run anyway, and so they are made at little cost and
    // given back at once, not one by one (10,000 folders: 2 ms at the end of a run of 90 ms).
    struct Shard {
        std::mutex mutex;
        std::pmr::monotonic_buffer_resource memory;
        Folders folders{&memory}; // under mutex
    };
    Shard& shardOf(const FolderKey& key) { return shards_[FolderKeyHash()(key) % shardCount_]; }
    Shard shards_[64];
    std::size_t shardCount_;

    struct Held {
        FolderKey key;
        std::shared_ptr<Playlist> playlist;
    };
    std::vector<Held> held_; // sequencer thread only
};

} // namespace zelvoni
