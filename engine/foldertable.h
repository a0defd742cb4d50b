// Values by folder, for what a run keeps of each folder it meets.
#pragma once

#include "engine/playlist.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zelvoni {

// Values by folder key in one flat table: open addressing over slots of 8 bytes, each a part of
// a key's hash beside the place of its entry in the list of entries, so that looking a folder up
// reads one slot of a small table and its entry, where a node-based map reads a bucket, a node
// and the node after it. A run meets each folder a few times, between a folder's system calls
// that leave the caches cold: node-based lookups were 2 % of a one-thread run.
template <class Value>
class FolderTable {
public:
    struct Entry {
        FolderKey key;
        Value value;
    };

    Value* find(const FolderKey& key)
    {
        if (slots_.empty())
            return nullptr;
        const Slot slot = slots_[slotOf(key, hashOf(key))];
        return slot.place != 0 ? &entries_[slot.place - 1].value : nullptr;
    }
    const Value* find(const FolderKey& key) const
    {
        return const_cast<FolderTable*>(this)->find(key);
    }

    // The key's value, made (value-initialised) when it is missing, and whether it was made.
    // The value stays where it is until the next one is made.
    std::pair<Value*, bool> tryEmplace(const FolderKey& key)
    {
        if (4 * (entries_.size() + 1) > 3 * slots_.size())
            grow();
        const std::uint64_t hash = hashOf(key);
        Slot& slot = slots_[slotOf(key, hash)];
        const bool made = slot.place == 0;
        if (made) {
            entries_.push_back({key, Value{}});
            slot = {static_cast<std::uint32_t>(hash >> 32),
                    static_cast<std::uint32_t>(entries_.size())};
        }
        return {&entries_[slot.place - 1].value, made};
    }

    // In the order they were made.
    const std::vector<Entry>& entries() const { return entries_; }

private:
    struct Slot {
        std::uint32_t hash = 0;  // the high half of the key's
        std::uint32_t place = 0; // in entries_, from 1; 0: a free slot
    };

    static std::uint64_t hashOf(const FolderKey& key)
    {
        // The key's hash mixed again: its low bits may have chosen a shard of tables already.
        std::uint64_t mixed = FolderKeyHash()(key);
        mixed ^= mixed >> 31;
        mixed *= 0xBF58476D1CE4E5B9ULL;
        mixed ^= mixed >> 29;
        return mixed;
    }

    // The slot of `key`, whose hash is `hash`: the one that holds it, or the free one where it
    // belongs. The table is not empty and has a free slot.
    std::size_t slotOf(const FolderKey& key, std::uint64_t hash) const
    {
        const auto high = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot slot = slots_[i];
            if (slot.place == 0 || (slot.hash == high && entries_[slot.place - 1].key == key))
                return i;
        }
    }

    void grow()
    {
        slots_.assign(std::max<std::size_t>(16, 2 * slots_.size()), Slot{});
        for (std::size_t place = 1; place <= entries_.size(); ++place) {
            const std::uint64_t hash = hashOf(entries_[place - 1].key);
            std::size_t i = hash & (slots_.size() - 1);
            while (slots_[i].place != 0)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(place)};
        }
    }

    // A power of two of them, at most three quarters in use.
    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
};

} // namespace zelvoni
