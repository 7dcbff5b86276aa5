// Text to value conversion: the whitespace rule, the token scanners, the scalar
// converters and the text accumulation of text-content elements.
// Converters are locale-free, never throw, report failure through `failed`
// (true: no value) and leave a cursor where they stopped.
#pragma once

#include "parser/runtime/ParserTypes.h"

#include "base/URI.h"

#include <cstdint>

class SchemaParserDispatcher;

// Exactly space, tab, line feed and carriage return.
constexpr bool isParserWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Next token of [*cursor, end); the cursor is left on the whitespace after it or at the end.
ParserString nextTokenInRange(const char** cursor, const char* end, bool& failed);
// The same over a NUL-terminated text.
ParserString nextToken(const char** cursor, bool& failed);

// URI of the first token of the range; an empty range gives the empty URI without failure.
Orvane::URI toUriFromRange(const char** cursor, const char* end, bool& failed);
// URI of the whole range, its leading and trailing whitespace dropped and what lies between
// kept as written: a file's path may hold blanks. The cursor is left at the end; an empty
// range gives the empty URI without failure, a range of whitespace fails.
Orvane::URI toFileUriFromRange(const char** cursor, const char* end, bool& failed);
// URI of the first token of a NUL-terminated value; the cursor is left after the token.
Orvane::URI toUri(const char** cursor, bool& failed);
// URI of the first token of a NUL-terminated value.
Orvane::URI toUri(const char* text, bool& failed);
// `target` becomes toUri(text, failed); a "#id" token is set in place, without a
// URI of its own. False when the conversion failed.
bool assignUri(Orvane::URI& target, const char* text);

// The whole text must be "1", "true", "0" or "false".
bool toBool(const char* text, bool& failed);
bool toBoolFromRange(const char** cursor, const char* end, bool& failed);

float toFloatFromRange(const char** cursor, const char* end, bool& failed);
// Whatever follows the number is ignored.
float toFloat(const char* text, bool& failed);
// toFloat with a cursor, left after the number.
float toFloatAtCursor(const char** cursor, bool& failed);
double toDouble(const char* text, bool& failed);
// toDouble over a range with a cursor, left where toFloatFromRange leaves it; `single`, when
// given, receives what toFloatFromRange reads of the same text.
double toDoubleFromRange(const char** cursor, const char* end, bool& failed, float* single = nullptr);

// Integers: digits accumulate modulo 2^width without an overflow check.
int8_t toInt8FromRange(const char** cursor, const char* end, bool& failed);
uint8_t toUint8FromRange(const char** cursor, const char* end, bool& failed);
int16_t toInt16(const char* text, bool& failed);
int32_t toInt32FromRange(const char** cursor, const char* end, bool& failed);
uint32_t toUint32FromRange(const char** cursor, const char* end, bool& failed);
int64_t toInt64FromRange(const char** cursor, const char* end, bool& failed);
uint64_t toUint64FromRange(const char** cursor, const char* end, bool& failed);

// Reads one complete hexBinary token from the range: the token is returned and the
// cursor left after it. A bad character fails with the cursor on it, an odd digit
// count with the cursor on the last digit; an empty range fails at the end.
ParserString toHexBinaryTokenFromRange(const char** cursor, const char* end, bool& failed);

// Data handler of text-content elements: appends the piece to the pending text (a
// block on the attribute stack, grown in place). False only when the stack is exhausted.
bool accumulateText(SchemaParserDispatcher& parser, const char* text, uint64_t length);
