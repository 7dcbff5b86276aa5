/*
 * Turns character data into tokens, URIs, booleans, numbers and checked hex tokens, and gathers
 * text that arrives in pieces. Most converters only reject null pointers and then hand the cursor
 * to a shared reader together with an end policy: RangeEnd for text bounded by a pointer, NulEnd
 * for terminated text. The reader moves the cursor through the reference it is given, so
 * successive calls can walk a list of values. accumulateText fills the parser's pendingTextBegin
 * and pendingTextEnd, a begin and end pair of the shape the range converters take. A returned
 * token points into the source text, so it is usable only while that text stays in place.
 */
#include "parser/runtime/TextConverters.h"

#include "parser/runtime/ConverterCore.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstring>

using namespace ParserConvert;

ParserString nextTokenInRange(const char** cursor, const char* end, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return {};
    }
    return readToken(*cursor, RangeEnd{end}, failed);
}

ParserString nextToken(const char** cursor, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return {};
    }
    return readToken(*cursor, NulEnd{}, failed);
}

namespace {

// Whether a URI range holds no text to read (its URI is the empty one): no cursor fails, an
// empty range (also an element without text, both pending fields null) does not.
bool holdsNoUriText(const char** cursor, const char* end, bool& failed) {
    if (cursor == nullptr) {
        failed = true;
        return true;
    }
    // Comparing the pointers without reading through them lets a null cursor value with a null end
    // count as empty.
    failed = false;
    return *cursor == end;
}

}  // namespace

Orvane::URI toUriFromRange(const char** cursor, const char* end, bool& failed) {
    if (holdsNoUriText(cursor, end, failed)) {
        return Orvane::URI(static_cast<const char*>(nullptr));
    }
    const ParserString token = nextTokenInRange(cursor, end, failed);
    if (failed) {
        return Orvane::URI(static_cast<const char*>(nullptr), 0);
    }
    return Orvane::URI(token.text, static_cast<std::size_t>(token.length));
}

// Trims by moving two pointers inward instead of reading a token, so inner blanks survive: " a
// b.dae " gives "a b.dae" with length 7.
Orvane::URI toFileUriFromRange(const char** cursor, const char* end, bool& failed) {
    if (holdsNoUriText(cursor, end, failed)) {
        return Orvane::URI(static_cast<const char*>(nullptr));
    }
    const char* begin = *cursor;
    while (begin != end && isParserWhitespace(*begin)) {
        ++begin;
    }
    const char* last = end;
    // Stopping at begin keeps the backward scan inside the range; when all of it is whitespace,
    // begin already equals end and this loop does not run.
    while (last != begin && isParserWhitespace(last[-1])) {
        --last;
    }
    *cursor = end;
    failed = begin == last;
    return Orvane::URI(failed ? nullptr : begin, static_cast<std::size_t>(last - begin));
}

Orvane::URI toUri(const char** cursor, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return Orvane::URI(static_cast<const char*>(nullptr));
    }
    // An empty value succeeds with the empty URI and leaves the cursor where it is; it has to be
    // caught before nextToken is asked for a token.
    if (**cursor == '\0') {
        failed = false;
        return Orvane::URI(static_cast<const char*>(nullptr));
    }
    const ParserString token = nextToken(cursor, failed);
    if (failed) {
        return Orvane::URI(static_cast<const char*>(nullptr), 0);
    }
    return Orvane::URI(token.text, static_cast<std::size_t>(token.length));
}

Orvane::URI toUri(const char* text, bool& failed) {
    const char* cursor = text;
    return toUri(&cursor, failed);
}

// The target is overwritten on failure too: null text leaves it with a URI built from null and
// returns false, while "" gives the same kind of URI and returns true.
bool assignUri(Orvane::URI& target, const char* text) {
    bool failed = false;
    if (text != nullptr && *text != '\0') {
        const char* cursor = text;
        const ParserString token = nextToken(&cursor, failed);
        // A fragment alone sets every part of the URI, as a new one would have them.
        if (!failed && token.length > 0 && token.text[0] == '#') {
            target.set(token.text, static_cast<std::size_t>(token.length));
            return true;
        }
    }
    // Reads again from the start of the text, since the token scan above moved only its own
    // cursor; this call also sets failed anew, replacing what that scan left there.
    target = toUri(text, failed);
    return !failed;
}

// Compares the whole string, so " true", "true " and "TRUE" all fail, and so does null.
bool toBool(const char* text, bool& failed) {
    failed = false;
    if (text != nullptr) {
        if (std::strcmp(text, "1") == 0 || std::strcmp(text, "true") == 0) {
            return true;
        }
        if (std::strcmp(text, "0") == 0 || std::strcmp(text, "false") == 0) {
            return false;
        }
    }
    failed = true;
    return false;
}

bool toBoolFromRange(const char** cursor, const char* end, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr || *cursor == end) {
        failed = true;
        return false;
    }
    return readBool(*cursor, RangeEnd{end}, failed);
}

float toFloatFromRange(const char** cursor, const char* end, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return 0.0f;
    }
    return readFloat(*cursor, RangeEnd{end}, failed);
}

float toFloat(const char* text, bool& failed) {
    if (text == nullptr) {
        failed = true;
        return 0.0f;
    }
    // The reader advances this function's own copy of the pointer, so the caller's pointer does
    // not move.
    return readFloat(text, NulEnd{}, failed);
}

float toFloatAtCursor(const char** cursor, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return 0.0f;
    }
    return readFloat(*cursor, NulEnd{}, failed);
}

double toDouble(const char* text, bool& failed) {
    if (text == nullptr) {
        failed = true;
        return 0.0;
    }
    NumberParts parts;
    if (!scanNumber(text, NulEnd{}, parts)) {
        failed = true;
        return 0.0;
    }
    failed = false;
    return doubleFromParts(parts);
}

// One scan serves both results: the float is made from the scanned parts, not by narrowing the
// double. On failure `single` is left unwritten, so callers must check failed before using it.
double toDoubleFromRange(const char** cursor, const char* end, bool& failed, float* single) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return 0.0;
    }
    NumberParts parts;
    if (!scanNumber(*cursor, RangeEnd{end}, parts)) {
        failed = true;
        return 0.0;
    }
    failed = false;
    if (single != nullptr) {
        *single = floatFromParts(parts);
    }
    return doubleFromParts(parts);
}

namespace {

// Reads in the unsigned type U even for signed targets, because unsigned arithmetic wraps by
// definition. The signed callers cast afterwards: for int8_t, the digits 200 are held as 200 in
// uint8_t and become -56.
template <typename U, bool Signed>
U rangeInteger(const char** cursor, const char* end, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return 0;
    }
    return readInteger<U, Signed>(*cursor, RangeEnd{end}, failed);
}

} // namespace

int8_t toInt8FromRange(const char** cursor, const char* end, bool& failed) {
    return static_cast<int8_t>(rangeInteger<uint8_t, true>(cursor, end, failed));
}

uint8_t toUint8FromRange(const char** cursor, const char* end, bool& failed) {
    return rangeInteger<uint8_t, false>(cursor, end, failed);
}

int16_t toInt16(const char* text, bool& failed) {
    if (text == nullptr) {
        failed = true;
        return 0;
    }
    return static_cast<int16_t>(readInteger<uint16_t, true>(text, NulEnd{}, failed));
}

int32_t toInt32FromRange(const char** cursor, const char* end, bool& failed) {
    return static_cast<int32_t>(rangeInteger<uint32_t, true>(cursor, end, failed));
}

uint32_t toUint32FromRange(const char** cursor, const char* end, bool& failed) {
    return rangeInteger<uint32_t, false>(cursor, end, failed);
}

int64_t toInt64FromRange(const char** cursor, const char* end, bool& failed) {
    return static_cast<int64_t>(rangeInteger<uint64_t, true>(cursor, end, failed));
}

uint64_t toUint64FromRange(const char** cursor, const char* end, bool& failed) {
    return rangeInteger<uint64_t, false>(cursor, end, failed);
}

// Validates the digits without decoding them: "0aFF" comes back as a token of length 4, standing
// for two bytes.
ParserString toHexBinaryTokenFromRange(const char** cursor, const char* end, bool& failed) {
    if (cursor == nullptr || *cursor == nullptr) {
        failed = true;
        return {};
    }
    const char* p = skipWhitespace(*cursor, RangeEnd{end});
    if (p == end) {
        *cursor = p;
        failed = true;
        return {};
    }
    const char* start = p;
    while (p != end && !isParserWhitespace(*p)) {
        if (!isHexDigit(*p)) {
            *cursor = p;
            failed = true;
            return {};
        }
        ++p;
    }
    // Each byte takes two digits, so "ABC" fails here with the cursor moved back onto the C.
    if ((p - start) % 2 != 0) {
        *cursor = p - 1;
        failed = true;
        return {};
    }
    *cursor = p;
    failed = false;
    return ParserString{start, static_cast<uint64_t>(p - start)};
}

// The first piece allocates the block and later ones extend it. The block has to stay on top of
// the attribute stack between pieces, because growTop works on the top one. No terminator is
// written; pendingTextEnd alone marks where the text stops.
bool accumulateText(SchemaParserDispatcher& parser, const char* text, uint64_t length) {
    if (parser.pendingTextBegin == nullptr) {
        // Runs for an empty first piece as well, so that pendingTextBegin is set and the next
        // piece takes the growing path.
        auto* block = static_cast<char*>(parser.attributeStack.allocate(length));
        if (block == nullptr) {
            return parser.failStackExhausted();
        }
        // memcpy must not be given a null pointer even for zero bytes, so an empty piece skips it.
        if (length > 0) {
            std::memcpy(block, text, length);
        }
        parser.pendingTextBegin = block;
        parser.pendingTextEnd = block + length;
        return true;
    }
    if (length == 0) {
        return true;
    }
    // Taken before growing, because both pointers are then rebuilt from the block growTop returns.
    // With "ab" pending and "cde" arriving, size is 2, the copy goes to block + 2 and the end
    // becomes block + 5.
    const uint64_t size = static_cast<uint64_t>(parser.pendingTextEnd - parser.pendingTextBegin);
    auto* block = static_cast<char*>(parser.attributeStack.growTop(length));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    parser.pendingTextBegin = block;
    parser.pendingTextEnd = block + size;
    std::memcpy(parser.pendingTextEnd, text, length);
    parser.pendingTextEnd += length;
    return true;
}
