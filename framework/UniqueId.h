// Identity of framework objects: unique ids, their hash and the per-class id counter.
#pragma once

#include "framework/Arrays.h"
#include "framework/ClassIds.h"

#include <compare>
#include <cstdint>
#include <map>
#include <string>

namespace Daskel {

// Class id, object id and file id of one framework object; a plain value.
class UniqueId {
public:
    // All fields 0: no object.
    constexpr UniqueId() = default;
    // An id from its three parts.
    constexpr UniqueId(ClassId classId, uint64_t objectId, uint32_t fileId = 0)
        : classId(classId), objectId(objectId), fileId(fileId) {}

    // The id with every field 0; returned where there is no id to give.
    static const UniqueId INVALID;

    // An id is valid once a class id has been assigned.
    constexpr bool isValid() const { return classId != 0; }

    // "UniqueID(class,object,file)".
    std::string toAscii() const;

    // Equal when all three fields are equal.
    friend constexpr bool operator==(const UniqueId&, const UniqueId&) = default;
    // Class id (signed), then object id, then file id: the order of every map keyed by unique id.
    friend constexpr std::strong_ordering operator<=>(const UniqueId&, const UniqueId&) = default;

    // What kind of object the id names.
    ClassId classId = 0;
    // Number of the object within its class.
    uint64_t objectId = 0;
    // The loaded document the object belongs to; 0 is the document that was opened.
    uint32_t fileId = 0;
};

inline constexpr UniqueId UniqueId::INVALID{};

// 64-bit FNV-1 hash over the little-endian bytes of the three fields.
struct UniqueIdHash {
    // Hash of one id; equal ids hash equal.
    uint64_t operator()(const UniqueId& uniqueId) const;
};

// Array of unique ids (skin joints, morph targets, kinematics model and node ids).
using UniqueIdArray = Array<UniqueId>;

// Hands out object ids per class id; one per document loader, so repeated loads continue the numbering.
class ObjectIdCounter {
public:
    ObjectIdCounter() = default;
    virtual ~ObjectIdCounter() = default;

    // The next object id of the class: 0 on first use, then 1, 2, ...
    uint64_t nextObjectId(ClassId classId) { return counterOf(classId)++; }
    // The next object id of the class, 0 until its first use; it stays where it is as long
    // as the counter, so that a caller may keep it.
    uint64_t& counterOf(ClassId classId) { return mNextIds.try_emplace(classId, 0).first->second; }

private:
    std::map<ClassId, uint64_t> mNextIds;
};

}  // namespace Daskel
