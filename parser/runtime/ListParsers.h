// Character-data list parsers: text pieces are converted as they arrive and the
// values delivered in blocks of at most 1000; a token cut by a piece's end is kept as
// pending text and joined with the next piece. Each data handler returns false to
// stop the parse; the flushers finish the last pending token at the element's end.
#pragma once

#include "parser/runtime/ParserTypes.h"

#include <cstdint>

class SchemaParserDispatcher;

// Values per delivered block.
inline constexpr uint64_t LIST_BLOCK_ITEMS = 1000;

// Hands one block to the element's data callback; the items are valid during the call
// only. False stops the parse.
template <typename T>
using ListDelivery = bool (*)(SchemaParserDispatcher& parser, const T* items, uint64_t count);

// Optional arguments: a count check and the running count (both null when the schema
// checks are off; the count changes only when a check is given), and an item check.

bool textToFloatList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<float> deliver,
                     ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr,
                     FloatItemValidator itemCheck = nullptr);
bool finishFloatList(SchemaParserDispatcher& parser, ListDelivery<float> deliver,
                     ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr,
                     FloatItemValidator itemCheck = nullptr);

bool textToFloatList15(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                       ListDelivery<float> deliver, ListChunkValidator countCheck = nullptr,
                       uint64_t* count = nullptr);
bool finishFloatList15(SchemaParserDispatcher& parser, ListDelivery<float> deliver,
                       ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr);

bool textToIntList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<int32_t> deliver,
                   ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr,
                   IntItemValidator itemCheck = nullptr);
bool finishIntList(SchemaParserDispatcher& parser, ListDelivery<int32_t> deliver,
                   ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr,
                   IntItemValidator itemCheck = nullptr);

bool textToLongList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<int64_t> deliver,
                    ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr);
bool finishLongList(SchemaParserDispatcher& parser, ListDelivery<int64_t> deliver,
                    ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr);

bool textToUnsignedLongList(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                            ListDelivery<uint64_t> deliver, ListChunkValidator countCheck = nullptr,
                            uint64_t* count = nullptr);
bool finishUnsignedLongList(SchemaParserDispatcher& parser, ListDelivery<uint64_t> deliver,
                            ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr);

bool textToBoolList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<bool> deliver,
                    ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr);
bool finishBoolList(SchemaParserDispatcher& parser, ListDelivery<bool> deliver,
                    ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr);

// Tokens point into the piece or into a join buffer; valid during the delivery only.
bool textToStringList(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                      ListDelivery<ParserString> deliver, ListChunkValidator countCheck = nullptr,
                      uint64_t* count = nullptr, StringItemValidator itemCheck = nullptr);
bool finishStringList(SchemaParserDispatcher& parser, ListDelivery<ParserString> deliver,
                      ListChunkValidator countCheck = nullptr, uint64_t* count = nullptr,
                      StringItemValidator itemCheck = nullptr);

// hexBinary tokens to bytes (the 1.4 image data element, the 1.5 hex elements).
bool textToHexBinary(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                     ListDelivery<uint8_t> deliver);
bool finishHexBinary(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver);
bool textToHexBinary15(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                       ListDelivery<uint8_t> deliver);
bool finishHexBinary15(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver);
