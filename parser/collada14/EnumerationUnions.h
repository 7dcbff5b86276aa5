// The GL and GLES state enumerations: unions of the render-state enumeration tables.
#pragma once

#include "parser/collada14/EnumerationTables.h"
#include "parser/runtime/ParserTypes.h"

#include <cstddef>

// The first blank-delimited token of the text looked up in the member tables in union
// order; the first table holding it gives the member index and its value. `failed` is set
// when none does (also for a null, empty or blank text): the member index is then the
// member count (13 for the GL union, 11 for the GLES one) and the value unset.
EnumerationUnionValue parseGlEnumeration14(const char* text, std::size_t length, bool& failed);
EnumerationUnionValue parseGlesEnumeration14(const char* text, std::size_t length, bool& failed);
