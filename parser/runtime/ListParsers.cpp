#include "parser/runtime/ListParsers.h"

#include "parser/runtime/ConverterCore.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace ParserConvert;

namespace {

constexpr uint64_t EXCERPT = 20;

// How a pending token is scanned, so that a piece that only continues it can be
// appended without converting the whole token again.
enum class TokenClass { FLOAT, SIGNED, UNSIGNED, BOOL, STRING };

// Scan states of a pending token. S_UNKNOWN: not tracked, the joined token is
// converted to find out; S_STOP: the converter would stop or fail on this character.
enum : uint32_t {
    S_UNKNOWN = 0,
    S_STOP,
    S_START,
    S_SIGN,
    S_INT,
    S_DOT,
    S_FRAC,
    S_E,
    S_ESIGN,
    S_EXP,
    S_N1,
    S_N2,
    S_N3,
    S_I1,
    S_I2,
    S_I3,
    S_DIGITS,
    S_TOKEN,
    S_T1,
    S_T2,
    S_T3,
    S_F1,
    S_F2,
    S_F3,
    S_F4,
    S_DONE,
};

uint32_t stepFloat(uint32_t state, char c, bool allowWhitespace) {
    const bool digit = isDigit(c);
    switch (state) {
    case S_START:
        if (c == '+' || c == '-') {
            return S_SIGN;
        }
        if (c == 'N') {
            return S_N1;
        }
        [[fallthrough]];
    case S_SIGN:
        if (c == 'I') {
            return S_I1;
        }
        return digit ? S_INT : (c == '.' ? S_DOT : S_STOP);
    case S_INT:
        return digit ? S_INT : (c == '.' ? S_FRAC : ((c == 'e' || c == 'E') ? S_E : S_STOP));
    case S_DOT:
        return digit ? S_FRAC : S_STOP;
    case S_FRAC:
        return digit ? S_FRAC : ((c == 'e' || c == 'E') ? S_E : S_STOP);
    case S_E:
        if (allowWhitespace && isParserWhitespace(c)) {
            return S_E;
        }
        return digit ? S_EXP : ((c == '+' || c == '-') ? S_ESIGN : S_STOP);
    case S_ESIGN:
    case S_EXP:
        return digit ? S_EXP : S_STOP;
    case S_N1:
        return c == 'a' ? S_N2 : S_STOP;
    case S_N2:
        return c == 'N' ? S_N3 : S_STOP;
    case S_I1:
        return c == 'N' ? S_I2 : S_STOP;
    case S_I2:
        return c == 'F' ? S_I3 : S_STOP;
    default:
        return S_STOP;
    }
}

uint32_t stepBool(uint32_t state, char c) {
    switch (state) {
    case S_START:
        if (c == '1' || c == '0') {
            return S_DONE;
        }
        return c == 't' ? S_T1 : (c == 'f' ? S_F1 : S_STOP);
    case S_T1:
        return c == 'r' ? S_T2 : S_STOP;
    case S_T2:
        return c == 'u' ? S_T3 : S_STOP;
    case S_T3:
        return c == 'e' ? S_DONE : S_STOP;
    case S_F1:
        return c == 'a' ? S_F2 : S_STOP;
    case S_F2:
        return c == 'l' ? S_F3 : S_STOP;
    case S_F3:
        return c == 's' ? S_F4 : S_STOP;
    case S_F4:
        return c == 'e' ? S_DONE : S_STOP;
    default:
        return S_STOP;
    }
}

uint32_t step(TokenClass tokenClass, uint32_t state, char c, bool allowWhitespace) {
    switch (tokenClass) {
    case TokenClass::STRING:
        return isParserWhitespace(c) ? S_STOP : S_TOKEN;
    case TokenClass::BOOL:
        return stepBool(state, c);
    case TokenClass::SIGNED:
    case TokenClass::UNSIGNED:
        if (isDigit(c)) {
            return (state == S_START || state == S_SIGN || state == S_DIGITS) ? S_DIGITS : S_STOP;
        }
        if (tokenClass == TokenClass::SIGNED && state == S_START && (c == '+' || c == '-')) {
            return S_SIGN;
        }
        return S_STOP;
    case TokenClass::FLOAT:
        return stepFloat(state, c, allowWhitespace);
    }
    return S_STOP;
}

// State of a new pending token, from its first non-whitespace character.
uint32_t initialState(TokenClass tokenClass, const char* p, const char* end) {
    while (p < end && isParserWhitespace(*p)) {
        ++p;
    }
    uint32_t state = S_START;
    for (; p < end; ++p) {
        state = step(tokenClass, state, *p, true);
        if (state == S_STOP) {
            return S_UNKNOWN;
        }
    }
    return state;
}

// The state after the piece when the converter, reading the pending token and then
// the piece, would neither stop nor fail inside the piece: the piece only continues
// the token, which may go on further. S_UNKNOWN otherwise.
uint32_t continuedState(TokenClass tokenClass, uint32_t state, const char* p, const char* end) {
    if (state == S_UNKNOWN) {
        return S_UNKNOWN;
    }
    for (; p < end; ++p) {
        state = step(tokenClass, state, *p, false);
        if (state == S_STOP) {
            return S_UNKNOWN;
        }
    }
    return state;
}

bool hasNoWhitespace(const char* p, const char* end) {
    for (; p < end; ++p) {
        if (isParserWhitespace(*p)) {
            return false;
        }
    }
    return true;
}

// What a data handler holds on the attribute stack, from the bottom: the old pending
// text, the join buffer, the block.
struct Held {
    bool pending = false;
    bool join = false;
    bool block = false;
};

void releaseHeld(SchemaParserDispatcher& parser, Held& held) {
    if (held.block) {
        parser.attributeStack.deallocate();
        held.block = false;
    }
    if (held.join) {
        parser.attributeStack.deallocate();
        held.join = false;
    }
    if (held.pending) {
        parser.releasePendingText();
        held.pending = false;
    }
}

// Appends the piece to the pending text, which is the top block.
bool appendToPending(SchemaParserDispatcher& parser, const char* text, uint64_t length, uint32_t state) {
    if (!accumulateText(parser, text, length)) {
        return false;
    }
    parser.pendingTokenState = state;
    return true;
}

// Keeps [from, end) as the new pending text when it holds a non-whitespace character;
// there is no pending text before.
bool keepPending(SchemaParserDispatcher& parser, const char* from, const char* end, TokenClass tokenClass) {
    const char* first = from;
    while (first < end && isParserWhitespace(*first)) {
        ++first;
    }
    if (first == end) {
        return true;
    }
    if (!accumulateText(parser, from, static_cast<uint64_t>(end - from))) {
        return false;
    }
    parser.pendingTokenState = initialState(tokenClass, parser.pendingTextBegin, parser.pendingTextEnd);
    return true;
}

// A pending token that could not be joined with the piece: the excerpt is taken before
// the release frees the pending text. True: the parse goes on.
bool reportFailedJoin(SchemaParserDispatcher& parser, Held& held, const char* pendingBegin, const char* pendingEnd) {
    const std::string excerpt(pendingBegin, static_cast<std::size_t>(std::min<uint64_t>(
                                                static_cast<uint64_t>(pendingEnd - pendingBegin), EXCERPT)));
    releaseHeld(parser, held);
    return !parser.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, excerpt.c_str());
}

struct NoCheck {
    template <typename T>
    ParseErrorType operator()(const T&) const {
        return SIMPLE_TYPE_VALIDATION_OK;
    }
};

template <typename V>
struct ValueCheck {
    ListItemValidator<V> check;
    ParseErrorType operator()(V value) const { return check != nullptr ? check(value) : SIMPLE_TYPE_VALIDATION_OK; }
};

struct StringCheck {
    StringItemValidator check;
    ParseErrorType operator()(const ParserString& value) const {
        return check != nullptr ? check(&value) : SIMPLE_TYPE_VALIDATION_OK;
    }
};

// Counts and checks a block, then delivers it. False: stop (everything released).
template <typename T>
bool countAndDeliver(SchemaParserDispatcher& parser, Held& held, const T* items, uint64_t n,
                     ListDelivery<T> deliver, ListChunkValidator countCheck, uint64_t* count, const char* piece,
                     const char* end) {
    if (countCheck != nullptr && count != nullptr) {
        *count += n;
        const ParseErrorType result = countCheck(nullptr, *count);
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportExcerptAtCurrentElement(result, piece, end, EXCERPT)) {
            releaseHeld(parser, held);
            return false;
        }
    }
    // A data callback's false stops the parse like any other answer.
    if (deliver != nullptr && !deliver(parser, items, n)) {
        releaseHeld(parser, held);
        return false;
    }
    return true;
}

// Bytes of the digit pairs of [p, tokenEnd) into the block, each full block delivered.
// False: stop (everything released).
bool emitHexBytes(SchemaParserDispatcher& parser, Held& held, uint8_t* block, uint64_t& n, const char* p,
                  const char* tokenEnd, ListDelivery<uint8_t> deliver) {
    for (; p + 1 < tokenEnd; p += 2) {
        block[n++] = static_cast<uint8_t>((hexValue(p[0]) << 4) | hexValue(p[1]));
        if (n == LIST_BLOCK_ITEMS) {
            if (!countAndDeliver<uint8_t>(parser, held, block, n, deliver, nullptr, nullptr, nullptr, nullptr)) {
                return false;
            }
            n = 0;
        }
    }
    return true;
}

// Bytes the window readers look at: the window and the eight bytes of its last run.
// A wide window reads many numbers per classification and leaves its inner loop, a branch
// seldom predicted, once per many numbers.
constexpr std::ptrdiff_t WINDOW = 64;
constexpr std::ptrdiff_t WINDOW_SPAN = WINDOW + 8;

#if defined(__SSE2__)

// Bytes that are digits, and bytes that are XML blanks, as byte masks.
inline __m128i digitBytes(__m128i bytes) {
    const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    return _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
}
inline __m128i blankBytes(__m128i bytes) {
    const __m128i spaceOrLine =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    const __m128i tabOrReturn =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
    return _mm_or_si128(spaceOrLine, tabOrReturn);
}

// Masks of the digits and the blanks of 16 bytes at p.
inline void classify16(const char* p, uint32_t& digits, uint32_t& blanks) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    digits = static_cast<uint32_t>(_mm_movemask_epi8(digitBytes(bytes)));
    blanks = static_cast<uint32_t>(_mm_movemask_epi8(blankBytes(bytes)));
}

// Masks of 16 bytes at p for the float window: bytes that are no digit, blank, point or
// sign, blanks, points, signs and minus signs.
inline void classifyFloat16(const char* p, uint32_t& others, uint32_t& blanks, uint32_t& points, uint32_t& signs,
                            uint32_t& minus) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i blank = blankBytes(bytes);
    const __m128i point = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
    const __m128i minusSign = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
    const __m128i sign = _mm_or_si128(minusSign, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')));
    const __m128i known = _mm_or_si128(_mm_or_si128(digitBytes(bytes), blank), _mm_or_si128(point, sign));
    others = static_cast<uint32_t>(_mm_movemask_epi8(known)) ^ 0xFFFF;
    blanks = static_cast<uint32_t>(_mm_movemask_epi8(blank));
    points = static_cast<uint32_t>(_mm_movemask_epi8(point));
    signs = static_cast<uint32_t>(_mm_movemask_epi8(sign));
    minus = static_cast<uint32_t>(_mm_movemask_epi8(minusSign));
}
#endif

// Index lists are mostly runs of a few digits between blanks: a window of nothing else is
// read at once, its runs found from bit masks, until the block is full. Stops, with the
// cursor after the last run read, at a window holding anything else, a run of more than
// eight digits or one that may go on past the window; the token loop reads on from there.
inline void readPlainRuns(const char*& cursor, const char* end, uint64_t* block, uint64_t& n) {
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        while (n < LIST_BLOCK_ITEMS && end - cursor >= WINDOW_SPAN) {
            const char* const base = cursor;
            uint64_t digits = 0, blanks = 0;
            for (int quarter = 0; quarter < WINDOW / 16; ++quarter) {
                uint32_t d, b;
                classify16(base + 16 * quarter, d, b);
                digits |= uint64_t{d} << (16 * quarter);
                blanks |= uint64_t{b} << (16 * quarter);
            }
            if ((digits | blanks) != ~uint64_t{0}) {
                return;
            }
            // The cursor is never inside a run, so a digit at it starts one. A run reaching
            // the window's last byte has no end here.
            uint64_t starts = digits & ~(digits << 1);
            uint64_t ends = digits & ~(digits >> 1) & 0x7FFFFFFFFFFFFFFF;
            while (starts != 0 && ends != 0 && n < LIST_BLOCK_ITEMS) {
                const int first = std::countr_zero(starts);
                const int last = std::countr_zero(ends);
                if (last - first >= 8) {
                    return;
                }
                block[n++] = digitRunValue(base + first, last - first + 1);
                cursor = base + last + 1;
                starts &= starts - 1;
                ends &= ends - 1;
            }
            if (cursor == base) {
                return;
            }
        }
    }
#else
    (void)cursor;
    (void)end;
    (void)block;
    (void)n;
#endif
}

// Float lists are mostly plain numbers between blanks: a window of nothing but digits,
// points, signs and blanks is read at once, its numbers found from bit masks, until the
// block is full. Stops, with the cursor after the last number read, at a window holding
// anything else, a number of another form (a sign inside, two points, more than eight
// digits on a side or fifteen in all) or one that may go on past the window; the token
// loop reads on from there, to the same values.
inline void readPlainRuns(const char*& cursorAtStart, const char* end, float* block, uint64_t& count) {
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        static constexpr uint64_t SCALES[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        // The bytes below the point, for k integer digits.
        static constexpr uint64_t BELOW[9] = {0,
                                              0xFF,
                                              0xFFFF,
                                              0xFFFFFF,
                                              0xFFFFFFFF,
                                              0xFFFFFFFFFF,
                                              0xFFFFFFFFFFFF,
                                              0xFFFFFFFFFFFFFF,
                                              0xFFFFFFFFFFFFFFFF};
        // Looked up once here: the table's guard stays out of the loop.
        const float* const tenths = &powerTable().values[-PowerTable::LOW];
        // Local copies, so that they stay in registers through the loop.
        const char* cursor = cursorAtStart;
        uint64_t n = count;
        while (n < LIST_BLOCK_ITEMS && end - cursor >= WINDOW_SPAN) {
            const char* const base = cursor;
            uint64_t others = 0, blanks = 0, points = 0, signs = 0, minus = 0;
            for (int quarter = 0; quarter < WINDOW / 16; ++quarter) {
                uint32_t o, b, p, s, m;
                classifyFloat16(base + 16 * quarter, o, b, p, s, m);
                const int at = 16 * quarter;
                others |= uint64_t{o} << at;
                blanks |= uint64_t{b} << at;
                points |= uint64_t{p} << at;
                signs |= uint64_t{s} << at;
                minus |= uint64_t{m} << at;
            }
            if (others != 0) {
                break;
            }
            // The cursor is never inside a number, so a character other than a blank at it
            // starts one. A number reaching the window's last byte has no end here.
            const uint64_t token = ~blanks;
            uint64_t starts = token & ~(token << 1);
            uint64_t ends = token & ~(token >> 1) & 0x7FFFFFFFFFFFFFFF;
            bool refused = false;
            while (starts != 0 && ends != 0 && n < LIST_BLOCK_ITEMS) {
                const int first = std::countr_zero(starts);
                const int last = std::countr_zero(ends);
                const uint64_t span = ((uint64_t{2} << last) - 1) & ~((uint64_t{1} << first) - 1);
                const uint64_t sign = (signs >> first) & 1;
                const uint64_t point = points & span;
                const int integerBegin = first + static_cast<int>(sign);
                const int pointAt = point != 0 ? std::countr_zero(point) : last + 1;
                const int integerDigits = pointAt - integerBegin;
                const int fractionDigits = point != 0 ? last - pointAt : 0;
                // One test for every refusal, so the common number takes one predicted branch:
                // a sign inside, a second point, too many digits, or none (0 - 1 wraps past 15).
                const bool odd = ((signs & span) != (sign << first)) | ((point & (point - 1)) != 0) |
                                 (integerDigits > 8) | (fractionDigits > 8) |
                                 (static_cast<unsigned>(integerDigits + fractionDigits - 1) >= 15u);
                if (odd) {
                    refused = true;
                    break;
                }
                uint64_t mantissa;
                if (integerDigits + fractionDigits <= 8) {
                    // The digits on both sides of the point joined into one word, the bytes
                    // above the point taken one byte on, so one conversion reads them all.
                    // At most nine bytes from integerBegin, all within the window's span.
                    uint64_t atPoint, afterPoint;
                    std::memcpy(&atPoint, base + integerBegin, sizeof atPoint);
                    std::memcpy(&afterPoint, base + integerBegin + 1, sizeof afterPoint);
                    const uint64_t below = BELOW[integerDigits];
                    mantissa = digitWordValue((atPoint & below) | (afterPoint & ~below), integerDigits + fractionDigits);
                } else {
                    mantissa = integerDigits != 0 ? digitRunValue(base + integerBegin, integerDigits) : 0;
                    if (fractionDigits != 0) {
                        mantissa = mantissa * SCALES[fractionDigits] + digitRunValue(base + pointAt + 1, fractionDigits);
                    }
                }
                block[n++] = plainFloatValue(tenths, mantissa, fractionDigits, ((minus >> first) & 1) != 0);
                cursor = base + last + 1;
                starts &= starts - 1;
                ends &= ends - 1;
            }
            if (refused || cursor == base) {
                break;
            }
        }
        cursorAtStart = cursor;
        count = n;
    }
#else
    (void)cursorAtStart;
    (void)end;
    (void)block;
    (void)count;
#endif
}

// Whether a list's items go unchecked, so that the inline readers may fill whole blocks.
constexpr bool noItemCheck(const NoCheck&) {
    return true;
}
template <typename V>
bool noItemCheck(const ValueCheck<V>& check) {
    return check.check == nullptr;
}

template <typename T, TokenClass Class, typename Convert, typename Check>
bool listData(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<T> deliver,
              ListChunkValidator countCheck, uint64_t* count, Check itemCheck, Convert convert,
              T (SchemaParserRuntime::*carry)(const char*, const char*, const char**, const char*, bool&)) {
    if (length == 0) {
        return true;
    }
    const char* const end = text + length;
    const char* cursor = text;
    Held held;
    held.pending = parser.pendingTextBegin != nullptr;
    T joined{};
    bool haveJoined = false;

    if (held.pending) {
        // A piece that only continues the token is appended: the token is judged when
        // it is complete, and a long one is never read again.
        const uint32_t continued = continuedState(Class, parser.pendingTokenState, text, end);
        if (continued != S_UNKNOWN) {
            return appendToPending(parser, text, length, continued);
        }
        const char* pendingBegin = parser.pendingTextBegin;
        const char* pendingEnd = parser.pendingTextEnd;
        bool failed = false;
        joined = (parser.*carry)(pendingBegin, pendingEnd, &cursor, end, failed);
        if (parser.isStackExhausted()) {
            return false;
        }
        held.join = true;
        if (failed) {
            return reportFailedJoin(parser, held, pendingBegin, pendingEnd);
        }
        if (cursor == end) {
            // The whole piece continues the token, which may go on in the next piece.
            parser.attributeStack.deallocate();
            held.join = false;
            return appendToPending(parser, text, length, S_UNKNOWN);
        }
        const ParseErrorType result = itemCheck(joined);
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportExcerptAtCurrentElement(result, pendingBegin, pendingEnd, EXCERPT)) {
            releaseHeld(parser, held);
            return false;
        }
        haveJoined = true;
    }

    auto* block = static_cast<T*>(parser.attributeStack.allocate(LIST_BLOCK_ITEMS * sizeof(T)));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    held.block = true;
    uint64_t n = 0;
    if (haveJoined) {
        block[n++] = joined;
    }
    const char* remembered = cursor;
    // A window reader that stops short saw what it does not read in its window: the token
    // loop reads past that window before the reader is asked again.
    [[maybe_unused]] const char* windowAgain = cursor;
    for (;;) {
        if constexpr (Class == TokenClass::UNSIGNED || Class == TokenClass::FLOAT) {
            if (noItemCheck(itemCheck) && cursor >= windowAgain) {
                readPlainRuns(cursor, end, block, n);
                if (n == LIST_BLOCK_ITEMS) {
                    if (!countAndDeliver<T>(parser, held, block, n, deliver, countCheck, count, text, end)) {
                        return false;
                    }
                    n = 0;
                    continue;
                }
                windowAgain = cursor + WINDOW;
            }
        }
        remembered = cursor;
        const char* at = cursor;
        bool failed = false;
        const T value = convert(at, end, failed);
        if (at == end) {
            // The last token may continue in the next piece.
            break;
        }
        if (failed) {
            releaseHeld(parser, held);
            return !parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, at, end, EXCERPT);
        }
        cursor = at;
        const ParseErrorType result = itemCheck(value);
        if (result != SIMPLE_TYPE_VALIDATION_OK &&
            parser.reportExcerptAtCurrentElement(result, remembered, end, EXCERPT)) {
            releaseHeld(parser, held);
            return false;
        }
        block[n++] = value;
        if (n == LIST_BLOCK_ITEMS) {
            if (!countAndDeliver<T>(parser, held, block, n, deliver, countCheck, count, text, end)) {
                return false;
            }
            n = 0;
        }
    }
    if (n > 0 && !countAndDeliver<T>(parser, held, block, n, deliver, countCheck, count, text, end)) {
        return false;
    }
    releaseHeld(parser, held);
    return keepPending(parser, remembered, end, Class);
}

template <typename T, typename Convert, typename Check>
bool listFinish(SchemaParserDispatcher& parser, ListDelivery<T> deliver, ListChunkValidator countCheck,
                uint64_t* count, Check itemCheck, Convert convert) {
    if (parser.pendingTextBegin == nullptr) {
        return true;
    }
    const char* const end = parser.pendingTextEnd;
    const char* at = parser.pendingTextBegin;
    bool failed = false;
    const T value = convert(at, end, failed);
    if (failed) {
        // A cut item at the very end (a lone sign, 'tru') is dropped silently.
        if (at != end && parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, at, end, EXCERPT)) {
            parser.releasePendingText();
            return false;
        }
    } else {
        const ParseErrorType result = itemCheck(value);
        if (result != SIMPLE_TYPE_VALIDATION_OK && parser.reportExcerptAtCurrentElement(result, at, end, EXCERPT)) {
            parser.releasePendingText();
            return false;
        }
    }
    if (countCheck != nullptr && count != nullptr) {
        if (!failed) {
            ++*count;
        }
        const ParseErrorType result = countCheck(nullptr, *count);
        if (result != SIMPLE_TYPE_VALIDATION_OK && parser.reportExcerptAtCurrentElement(result, at, end, EXCERPT)) {
            parser.releasePendingText();
            return false;
        }
    }
    if (!failed && deliver != nullptr) {
        // Delivered before the release: a string item points into the pending text.
        const T single = value;
        if (!deliver(parser, &single, 1)) {
            parser.releasePendingText();
            return false;
        }
    }
    parser.releasePendingText();
    return true;
}

// hexBinary: tokens are judged only when complete; a token cut by the piece's end is
// carried over whatever its digits.
bool hexData(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<uint8_t> deliver) {
    if (length == 0) {
        return true;
    }
    const char* const end = text + length;
    const char* cursor = text;
    Held held;
    held.pending = parser.pendingTextBegin != nullptr;
    ParserString joined;
    if (held.pending) {
        // An embedded image is one long token: its pieces are only appended.
        if (hasNoWhitespace(text, end)) {
            return appendToPending(parser, text, length, S_UNKNOWN);
        }
        const char* pendingBegin = parser.pendingTextBegin;
        const char* pendingEnd = parser.pendingTextEnd;
        bool failed = false;
        joined = parser.hexBinaryAfterCarry(pendingBegin, pendingEnd, &cursor, end, failed);
        if (parser.isStackExhausted()) {
            return false;
        }
        held.join = true;
        if (failed) {
            return reportFailedJoin(parser, held, pendingBegin, pendingEnd);
        }
    }
    auto* block = static_cast<uint8_t*>(parser.attributeStack.allocate(LIST_BLOCK_ITEMS));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    held.block = true;
    uint64_t n = 0;
    if (joined.text != nullptr &&
        !emitHexBytes(parser, held, block, n, joined.text, joined.text + joined.length, deliver)) {
        return false;
    }
    const char* remembered = cursor;
    for (;;) {
        remembered = cursor;
        const char* p = cursor;
        while (p < end && isParserWhitespace(*p)) {
            ++p;
        }
        if (p == end) {
            break;
        }
        const char* tokenBegin = p;
        while (p < end && !isParserWhitespace(*p)) {
            ++p;
        }
        if (p == end) {
            break;
        }
        for (const char* q = tokenBegin; q < p; ++q) {
            if (!isHexDigit(*q)) {
                releaseHeld(parser, held);
                return !parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, q, end, EXCERPT);
            }
        }
        if ((p - tokenBegin) % 2 != 0) {
            releaseHeld(parser, held);
            return !parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, p - 1, end, EXCERPT);
        }
        if (!emitHexBytes(parser, held, block, n, tokenBegin, p, deliver)) {
            return false;
        }
        cursor = p;
    }
    if (n > 0 && !countAndDeliver<uint8_t>(parser, held, block, n, deliver, nullptr, nullptr, nullptr, nullptr)) {
        return false;
    }
    releaseHeld(parser, held);
    return keepPending(parser, remembered, end, TokenClass::STRING);
}

bool hexFinish(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver) {
    if (parser.pendingTextBegin == nullptr) {
        return true;
    }
    const char* const end = parser.pendingTextEnd;
    const char* at = parser.pendingTextBegin;
    bool failed = false;
    const ParserString token = toHexBinaryTokenFromRange(&at, end, failed);
    if (failed) {
        const bool stop =
            at != end && parser.reportExcerptAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, at, end, EXCERPT);
        parser.releasePendingText();
        return !stop;
    }
    auto* block = static_cast<uint8_t*>(parser.attributeStack.allocate(LIST_BLOCK_ITEMS));
    if (block == nullptr) {
        return parser.failStackExhausted();
    }
    // The block above the pending text; both go on every path.
    Held held;
    held.pending = true;
    held.block = true;
    uint64_t n = 0;
    if (!emitHexBytes(parser, held, block, n, token.text, token.text + token.length, deliver)) {
        return false;
    }
    if (n > 0 && !countAndDeliver<uint8_t>(parser, held, block, n, deliver, nullptr, nullptr, nullptr, nullptr)) {
        return false;
    }
    releaseHeld(parser, held);
    return true;
}

} // namespace

bool textToFloatList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<float> deliver,
                     ListChunkValidator countCheck, uint64_t* count, FloatItemValidator itemCheck) {
    return listData<float, TokenClass::FLOAT>(parser, text, length, deliver, countCheck, count,
                                              ValueCheck<float>{itemCheck}, floatInRange,
                                              &SchemaParserRuntime::toFloatAfterCarry);
}

bool finishFloatList(SchemaParserDispatcher& parser, ListDelivery<float> deliver, ListChunkValidator countCheck,
                     uint64_t* count, FloatItemValidator itemCheck) {
    return listFinish<float>(parser, deliver, countCheck, count, ValueCheck<float>{itemCheck}, floatInRange);
}

bool textToFloatList15(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                       ListDelivery<float> deliver, ListChunkValidator countCheck, uint64_t* count) {
    return listData<float, TokenClass::FLOAT>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                              floatInRange, &SchemaParserRuntime::toFloatAfterCarry);
}

bool finishFloatList15(SchemaParserDispatcher& parser, ListDelivery<float> deliver, ListChunkValidator countCheck,
                       uint64_t* count) {
    return listFinish<float>(parser, deliver, countCheck, count, NoCheck{}, floatInRange);
}

bool textToIntList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<int32_t> deliver,
                   ListChunkValidator countCheck, uint64_t* count, IntItemValidator itemCheck) {
    return listData<int32_t, TokenClass::SIGNED>(parser, text, length, deliver, countCheck, count,
                                                 ValueCheck<int32_t>{itemCheck}, int32InRange,
                                                 &SchemaParserRuntime::toInt32AfterCarry);
}

bool finishIntList(SchemaParserDispatcher& parser, ListDelivery<int32_t> deliver, ListChunkValidator countCheck,
                   uint64_t* count, IntItemValidator itemCheck) {
    return listFinish<int32_t>(parser, deliver, countCheck, count, ValueCheck<int32_t>{itemCheck}, int32InRange);
}

bool textToLongList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<int64_t> deliver,
                    ListChunkValidator countCheck, uint64_t* count) {
    return listData<int64_t, TokenClass::SIGNED>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                                 int64InRange, &SchemaParserRuntime::toInt64AfterCarry);
}

bool finishLongList(SchemaParserDispatcher& parser, ListDelivery<int64_t> deliver, ListChunkValidator countCheck,
                    uint64_t* count) {
    return listFinish<int64_t>(parser, deliver, countCheck, count, NoCheck{}, int64InRange);
}

bool textToUnsignedLongList(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                            ListDelivery<uint64_t> deliver, ListChunkValidator countCheck, uint64_t* count) {
    return listData<uint64_t, TokenClass::UNSIGNED>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                                    uint64InRange, &SchemaParserRuntime::toUint64AfterCarry);
}

bool finishUnsignedLongList(SchemaParserDispatcher& parser, ListDelivery<uint64_t> deliver,
                            ListChunkValidator countCheck, uint64_t* count) {
    return listFinish<uint64_t>(parser, deliver, countCheck, count, NoCheck{}, uint64InRange);
}

bool textToBoolList(SchemaParserDispatcher& parser, const char* text, uint64_t length, ListDelivery<bool> deliver,
                    ListChunkValidator countCheck, uint64_t* count) {
    return listData<bool, TokenClass::BOOL>(parser, text, length, deliver, countCheck, count, NoCheck{},
                                            boolInRange, &SchemaParserRuntime::toBoolAfterCarry);
}

bool finishBoolList(SchemaParserDispatcher& parser, ListDelivery<bool> deliver, ListChunkValidator countCheck,
                    uint64_t* count) {
    return listFinish<bool>(parser, deliver, countCheck, count, NoCheck{}, boolInRange);
}

bool textToStringList(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                      ListDelivery<ParserString> deliver, ListChunkValidator countCheck, uint64_t* count,
                      StringItemValidator itemCheck) {
    return listData<ParserString, TokenClass::STRING>(parser, text, length, deliver, countCheck, count,
                                                      StringCheck{itemCheck}, tokenInRange,
                                                      &SchemaParserRuntime::nextTokenAfterCarry);
}

bool finishStringList(SchemaParserDispatcher& parser, ListDelivery<ParserString> deliver,
                      ListChunkValidator countCheck, uint64_t* count, StringItemValidator itemCheck) {
    return listFinish<ParserString>(parser, deliver, countCheck, count, StringCheck{itemCheck}, tokenInRange);
}

bool textToHexBinary(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                     ListDelivery<uint8_t> deliver) {
    return hexData(parser, text, length, deliver);
}

bool finishHexBinary(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver) {
    return hexFinish(parser, deliver);
}

bool textToHexBinary15(SchemaParserDispatcher& parser, const char* text, uint64_t length,
                       ListDelivery<uint8_t> deliver) {
    return hexData(parser, text, length, deliver);
}

bool finishHexBinary15(SchemaParserDispatcher& parser, ListDelivery<uint8_t> deliver) {
    return hexFinish(parser, deliver);
}
