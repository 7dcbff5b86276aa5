// The 1.5 GL and GLES state enumerations, over the 1.5 parser's own tables.
#pragma once

#include "parser/collada14/EnumerationUnions.h"

#include <cstddef>

// 13 GL members, 11 GLES members, tried in union order (see parseEnumerationUnion).
EnumerationUnionValue parseGlEnumeration15(const char* text, std::size_t length, bool& failed);
EnumerationUnionValue parseGlesEnumeration15(const char* text, std::size_t length, bool& failed);
