/*
 * Maps a document number and the rest of a URI to an entry with a unique id, through an
 * open-addressing hash table. The entries lie in blocks in the order they were added, while a slot
 * holds only half of the hash and the entry's number, so growing rebuilds the slots and moves no
 * entry. Look-ups and additions share one probe, which relies on the table being at most half
 * full.
 */
#include "loader/UriIdTable.h"

#include <functional>
#include <limits>
#include <new>

namespace Morrask {

namespace {

constexpr uint64_t INDEX_MASK = 0xFFFFFFFFULL;

// Zero marks an empty slot, hence the + 1: hash 0x1234567800000000 with index 4 gives
// 0x1234567800000005.
uint64_t slotOf(uint64_t hash, std::size_t index) {
    return (hash & ~INDEX_MASK) | (static_cast<uint64_t>(index) + 1);
}

}  // namespace

uint64_t UriIdTable::hashOf(uint32_t document, std::string_view rest) {
    const uint64_t h = std::hash<std::string_view>{}(rest) ^ (static_cast<uint64_t>(document) * 0x9E3779B97F4A7C15ULL);
    // The low bits pick the slot and the high ones sort out the probes: both must mix.
    return h ^ (h >> 29) ^ (h << 32);
}

// Inlined into each look-up: every element with an id takes one.
__attribute__((always_inline)) inline std::size_t UriIdTable::probe(uint64_t hash, uint32_t document,
                                                                  std::string_view rest) const {
    const std::size_t mask = mSlots.size() - 1;
    // Ends because at least half of the slots are empty. The mask acts as a remainder since the
    // sizes are powers of two, from 64 up.
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const uint64_t slot = mSlots[i];
        if (slot == 0) {
            return i;
        }
        if ((slot & ~INDEX_MASK) == (hash & ~INDEX_MASK)) {
            const Entry& entry = entryAt(static_cast<std::size_t>((slot & INDEX_MASK) - 1));
            if (entry.hash == hash && entry.document == document && entry.rest == rest) {
                return i;
            }
        }
    }
}

const UriIdTable::Entry* UriIdTable::find(uint32_t document, std::string_view rest) const {
    // Before the first addition there are no slots, and the mask in probe would wrap.
    if (mCount == 0) {
        return nullptr;
    }
    const uint64_t slot = mSlots[probe(hashOf(document, rest), document, rest)];
    return slot != 0 ? &entryAt(static_cast<std::size_t>((slot & INDEX_MASK) - 1)) : nullptr;
}

void UriIdTable::grow() {
    std::vector<uint64_t> slots(mSlots.empty() ? 64 : mSlots.size() * 2, 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t index = 0; index < mCount; ++index) {
        const uint64_t hash = entryAt(index).hash;
        std::size_t i = static_cast<std::size_t>(hash) & mask;
        while (slots[i] != 0) {
            i = (i + 1) & mask;
        }
        slots[i] = slotOf(hash, index);
    }
    mSlots = std::move(slots);
}

std::pair<UriIdTable::Entry*, bool> UriIdTable::findOrAdd(uint32_t document, std::string_view rest, uint64_t hash) {
    // The probe that misses ends in the slot the new entry takes, unless the table grows first.
    std::size_t i = 0;
    if (!mSlots.empty()) {
        i = probe(hash, document, rest);
        const uint64_t slot = mSlots[i];
        if (slot != 0) {
            return {&entryAt(static_cast<std::size_t>((slot & INDEX_MASK) - 1)), false};
        }
    }
    if (mCount >= INDEX_MASK - 1) {
        throw std::bad_alloc();
    }
    // With 64 slots the 32nd entry still fits, as 32 * 2 = 64. The 33rd doubles the table, and the
    // slot found before no longer applies.
    if ((mCount + 1) * 2 > mSlots.size()) {
        grow();
        i = probe(hash, document, rest);
    }
    // removeLast frees no block, so there may already be one with room for this entry.
    if (mCount == mBlocks.size() * BLOCK) {
        if (mBlocks.size() == mBlocks.capacity()) {
            mBlocks.reserve(mBlocks.size() * 2 + 1);
        }
        mBlocks.push_back(std::make_unique<Entry[]>(BLOCK));
    }
    Entry& entry = entryAt(mCount);
    entry.rest.assign(rest);
    entry.document = document;
    entry.hash = hash;
    entry.id = Daskel::UniqueId();
    // Written after the steps that can throw, so a failure leaves no slot pointing to a
    // half-filled entry.
    mSlots[i] = slotOf(hash, mCount);
    ++mCount;
    return {&entry, true};
}

void UriIdTable::prefetch(uint64_t hash) const {
    if (!mSlots.empty()) {
        __builtin_prefetch(&mSlots[static_cast<std::size_t>(hash) & (mSlots.size() - 1)]);
    }
}

void UriIdTable::removeLast() {
    if (mCount == 0) {
        return;
    }
    // Nothing was added after it, so no probe passes its slot: emptying it leaves the table
    // as it was before.
    Entry& entry = entryAt(mCount - 1);
    const std::size_t mask = mSlots.size() - 1;
    const uint64_t wanted = slotOf(entry.hash, mCount - 1);
    // Looks for the slot value, which its index makes unique. Each counted entry has such a slot,
    // so the loop ends.
    for (std::size_t i = static_cast<std::size_t>(entry.hash) & mask;; i = (i + 1) & mask) {
        if (mSlots[i] == wanted) {
            mSlots[i] = 0;
            break;
        }
    }
    entry.rest.clear();
    entry.id = Daskel::UniqueId();
    --mCount;
}

}  // namespace Morrask
