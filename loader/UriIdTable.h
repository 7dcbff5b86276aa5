// The unique ids a load made for URIs, by the URI's key: the number of its document's text
// and the rest from the '#' on. Every element with an id adds one, so a lookup hashes the
// key once and probes a flat index; the entries stay where they were put, so a pointer to
// one holds as long as the table.
#pragma once

#include "framework/UniqueId.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Morrask {

class UriIdTable {
public:
    struct Entry {
        uint32_t document = 0;
        std::string rest;
        Daskel::UniqueId id;
        uint64_t hash = 0;
    };

    // The entry of the key; null when there is none.
    const Entry* find(uint32_t document, std::string_view rest) const;
    // The entry of the key, added (its id invalid) when there was none; second tells which.
    std::pair<Entry*, bool> findOrAdd(uint32_t document, std::string_view rest) {
        return findOrAdd(document, rest, hashOf(document, rest));
    }
    // The same, with the key's hashOf already made.
    std::pair<Entry*, bool> findOrAdd(uint32_t document, std::string_view rest, uint64_t hash);
    // Starts fetching the memory a look-up of the key of this hashOf reads first, for one
    // that follows soon.
    void prefetch(uint64_t hash) const;
    static uint64_t hashOf(uint32_t document, std::string_view rest);
    // Takes back the entry added last (when its id could not be made).
    void removeLast();

    template <typename F>
    void forEach(F&& visit) const {
        for (std::size_t i = 0; i < mCount; ++i) {
            visit(entryAt(i));
        }
    }

private:
    static constexpr std::size_t BLOCK = 256;

    const Entry& entryAt(std::size_t index) const { return mBlocks[index / BLOCK][index % BLOCK]; }
    Entry& entryAt(std::size_t index) { return mBlocks[index / BLOCK][index % BLOCK]; }
    // The slot the key's probe ends in: its entry's, or the empty one it would take.
    std::size_t probe(uint64_t hash, uint32_t document, std::string_view rest) const;
    void grow();

    // Entries in the order added, BLOCK to a block.
    std::vector<std::unique_ptr<Entry[]>> mBlocks;
    std::size_t mCount = 0;
    // Open addressing, linear probes, at most half full: 0 is empty, else the hash's high
    // half over the entry's index + 1.
    std::vector<uint64_t> mSlots;
};

}  // namespace Morrask
