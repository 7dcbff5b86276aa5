// The 32-bit element hash (ELF hash) that identifies names throughout the parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One step of the hash; bytes count as signed, so 0x80..0xFF are negative. The top
// nibble folds into bits 4..7 and is cleared; written without a branch, as it runs on
// every byte of every name.
constexpr uint32_t elementHashStep(uint32_t h, char c) {
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return (h & 0x0FFFFFFFu) ^ ((h >> 24) & 0xF0u);
}

// Hash of `length` bytes, taken whole (colons included).
constexpr uint32_t elementHash(const char* text, std::size_t length) {
    uint32_t h = 0;
    for (std::size_t i = 0; i < length; ++i) {
        h = elementHashStep(h, text[i]);
    }
    return h;
}

// Hash of a NUL-terminated text, taken whole; null gives 0.
constexpr uint32_t elementHash(const char* text) {
    uint32_t h = 0;
    if (text != nullptr) {
        for (; *text != '\0'; ++text) {
            h = elementHashStep(h, *text);
        }
    }
    return h;
}

// Hash of a text view, taken whole.
constexpr uint32_t elementHash(std::string_view text) {
    return elementHash(text.data(), text.size());
}

// A qualified name hashed in one pass: prefix (0 without one) and local name.
struct SplitElementHash {
    uint32_t prefixHash = 0;
    uint32_t localHash = 0;
    // An empty prefix (":a") hashes as 0 too.
    bool hasPrefix = false;
};

// A colon followed by at least one more byte ends a prefix segment and is not
// hashed; a colon at the very end is hashed like any other byte. With several such
// colons the prefix is the segment before the last one ("a:xmlns:b" has the prefix
// "xmlns").
constexpr SplitElementHash splitElementHash(const char* name) {
    SplitElementHash result;
    uint32_t h = 0;
    if (name != nullptr) {
        for (const char* p = name; *p != '\0'; ++p) {
            if (*p == ':' && p[1] != '\0') {
                result.prefixHash = h;
                result.hasPrefix = true;
                h = 0;
                continue;
            }
            h = elementHashStep(h, *p);
        }
    }
    result.localHash = h;
    return result;
}
