// Enumeration tables: each row pairs the element hash of a literal with its value.
// The literal texts are not stored.
#pragma once

#include <cstdint>

struct EnumHashEntry {
    uint32_t hash;
    uint32_t value;
};

// The value of the first row with `hash`, searched from the first row; `rows` when none.
inline uint32_t lookupEnumHash(const EnumHashEntry* table, uint32_t rows, uint32_t hash) {
    for (uint32_t i = 0; i < rows; ++i) {
        if (table[i].hash == hash) {
            return table[i].value;
        }
    }
    return rows;
}

// Element hash of the first blank-delimited token of [begin, end); 0 when there is none.
uint32_t firstTokenHash(const char* begin, const char* end);
