// The GL and GLES state enumerations: unions of the render-state enumeration tables.
#pragma once

#include "parser/collada14/EnumerationTables.h"
#include "parser/runtime/ParserTypes.h"

#include <cstddef>
#include <cstdint>

// One member enumeration of a union: its generated table.
struct EnumerationUnionMember {
    const EnumHashEntry* table;
    uint32_t rows;
};

template <std::size_t N>
constexpr EnumerationUnionMember unionMember(const EnumHashEntry (&table)[N]) {
    return {table, static_cast<uint32_t>(N)};
}

// The first blank-delimited token of the text looked up in the member tables in union
// order; the first table holding it gives the member index and its value. `failed` is set
// when none does (also for a null, empty or blank text): the member index is then the
// member count and the value unset.
EnumerationUnionValue parseEnumerationUnion(const EnumerationUnionMember* members, uint32_t count, const char* text,
                                            std::size_t length, bool& failed);

// The 1.4 unions: 13 GL members, 11 GLES members.
EnumerationUnionValue parseGlEnumeration14(const char* text, std::size_t length, bool& failed);
EnumerationUnionValue parseGlesEnumeration14(const char* text, std::size_t length, bool& failed);
