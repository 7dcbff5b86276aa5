#include "framework/UniqueId.h"

#include <string_view>

namespace Daskel {

namespace {

// Leading word of the text form; the formula linker names variable nodes with it.
constexpr std::string_view UNIQUE_ID_TEXT = "UniqueID";

// FNV-1 step over the little-endian bytes of one value. Each byte is taken as a
// signed char widened to 64 bits, which is how the loader's tables were keyed.
template <typename T>
void hashBytes(uint64_t& hash, T value) {
    for (unsigned i = 0; i < sizeof(T); ++i) {
        const auto byte = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
        hash *= 16777619ULL;
        hash ^= static_cast<uint64_t>(static_cast<int64_t>(byte));
    }
}

}  // namespace

std::string UniqueId::toAscii() const {
    std::string text(UNIQUE_ID_TEXT);
    text += '(';
    text += std::to_string(classId);
    text += ',';
    text += std::to_string(objectId);
    text += ',';
    text += std::to_string(fileId);
    text += ')';
    return text;
}

uint64_t UniqueIdHash::operator()(const UniqueId& uniqueId) const {
    uint64_t hash = 2166136261ULL;
    hashBytes(hash, static_cast<uint32_t>(uniqueId.classId));
    hashBytes(hash, uniqueId.objectId);
    hashBytes(hash, uniqueId.fileId);
    return hash;
}

}  // namespace Daskel
