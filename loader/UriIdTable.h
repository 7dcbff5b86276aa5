// The unique ids a load made for URIs, by the URI's key: the number of its document's text
// and the rest from the '#' on. Every element with an id adds one, so a lookup hashes the
// key once and probes a flat index; the entries stay where they were put, so a pointer to
// one holds as long as the table.
#pragma once

#include "framework/ClassIds.h"
#include "framework/UniqueId.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Morrask {

// The kind of element a reference of the class names, as references tell kinds apart: a
// mesh's source may be a geometry or a controller, so those are one kind.
constexpr Daskel::ClassId referenceKindOf(Daskel::ClassId classId) {
    return classId == Daskel::ClassIds::CONTROLLER || classId == Daskel::ClassIds::SKIN_CONTROLLER_DATA
               ? Daskel::ClassIds::GEOMETRY
               : classId;
}

// The kinds of element whose ids a load keeps by kind, as bits.
namespace ElementKinds {
inline constexpr uint16_t GEOMETRY = 1;
inline constexpr uint16_t CONTROLLER = 2;
inline constexpr uint16_t CAMERA = 4;
inline constexpr uint16_t LIGHT = 8;
inline constexpr uint16_t NODE = 16;
inline constexpr uint16_t VISUAL_SCENE = 32;
inline constexpr uint16_t MATERIAL = 64;
inline constexpr uint16_t EFFECT = 128;
inline constexpr uint16_t IMAGE = 256;
}  // namespace ElementKinds

// The bit of the kind of element that defines an id of the class; 0 for other classes.
constexpr uint16_t elementKindOf(Daskel::ClassId classId) {
    switch (classId) {
    case Daskel::ClassIds::GEOMETRY:
        return ElementKinds::GEOMETRY;
    case Daskel::ClassIds::CONTROLLER:
    case Daskel::ClassIds::SKIN_CONTROLLER_DATA:
        return ElementKinds::CONTROLLER;
    case Daskel::ClassIds::CAMERA:
        return ElementKinds::CAMERA;
    case Daskel::ClassIds::LIGHT:
        return ElementKinds::LIGHT;
    case Daskel::ClassIds::NODE:
        return ElementKinds::NODE;
    case Daskel::ClassIds::VISUAL_SCENE:
        return ElementKinds::VISUAL_SCENE;
    case Daskel::ClassIds::MATERIAL:
        return ElementKinds::MATERIAL;
    case Daskel::ClassIds::EFFECT:
        return ElementKinds::EFFECT;
    case Daskel::ClassIds::IMAGE:
        return ElementKinds::IMAGE;
    default:
        return 0;
    }
}

// An id that elements of more than one kind define: its URI and their kinds (ElementKinds bits).
struct SharedId {
    std::string uri;
    uint16_t kinds = 0;
};

class UriIdTable {
public:
    struct Entry {
        uint32_t document = 0;
        // On the first entry of a key: the kinds of element that define it, whether the key
        // has entries of other kinds, and whether it is listed as shared across kinds.
        uint16_t definedKinds = 0;
        bool otherKinds = false;
        bool listedShared = false;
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
