// List-valued attributes: a whole NUL-terminated value (or a schema default text)
// becomes a ParserArray in one block on the attribute stack, grown by doubling.
// The element's releaseAttributes pops that block when `data` is not null.
#pragma once

#include "parser/runtime/ParserTypes.h"

#include <cstdint>

class SchemaParserDispatcher;

// The hashes name the element and the attribute in a report; 0 means none.
// A value ending inside an item drops that item; a bad item empties the array and
// reports ERROR_ATTRIBUTE_PARSING_FAILED. False stops the parse.
bool attributeToBoolList(SchemaParserDispatcher& parser, const char* value, ParserArray<bool>& target,
                         uint32_t elementHash, uint32_t attributeHash);
bool attributeToFloatList(SchemaParserDispatcher& parser, const char* value, ParserArray<float>& target,
                          uint32_t elementHash, uint32_t attributeHash);
bool attributeToIntList(SchemaParserDispatcher& parser, const char* value, ParserArray<int64_t>& target,
                        uint32_t elementHash, uint32_t attributeHash);
// Tokens point into the value; never fails to tokenize, reports only the item check's answers.
bool attributeToStringList(SchemaParserDispatcher& parser, const char* value, ParserArray<ParserString>& target,
                           StringItemValidator itemCheck, uint32_t elementHash, uint32_t attributeHash);
