// Value types the runtime hands to the generated handlers and the callbacks.
#pragma once

#include "parser/runtime/ParseError.h"

#include <cstddef>
#include <cstdint>

// A token or text value: not NUL-terminated, not owned. Empty is {null, 0}.
struct ParserString {
    const char* text = nullptr;
    uint64_t length = 0;
};

// A list value held in an attribute record: the items lie in one block on the
// attribute stack. A failed or absent list is {null, 0}.
template <typename T>
struct ParserArray {
    T* data = nullptr;
    std::size_t size = 0;
};

// A value of a union of enumerations: the index of the member enumeration that
// matched (the member count when none did) and the literal's ordinal in it.
struct EnumerationUnionValue {
    uint32_t memberIndex = 0;
    uint32_t value = 0;
};

// The state word of a state record before its first child; no name hashes to it.
inline constexpr uint64_t ValidationStartState = 0x5498834;

// Check of one converted list item: SIMPLE_TYPE_VALIDATION_OK accepts, anything
// else is the error type to report. String lists pass a pointer to the token.
template <typename T>
using ListItemValidator = ParseErrorType (*)(T item);

// Item checks of the three list kinds that take one.
using FloatItemValidator = ListItemValidator<float>;
using IntItemValidator = ListItemValidator<int32_t>;
using StringItemValidator = ListItemValidator<const ParserString*>;

// Count check of a list: the list parsers pass null items and the running count.
using ListChunkValidator = ParseErrorType (*)(const void* items, uint64_t count);
