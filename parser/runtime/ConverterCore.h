// Inline cores of the text converters, shared by the converter, list and attribute
// code of the runtime so the list loops can inline them. Internal to the runtime.
#pragma once

#include "parser/runtime/TextConverters.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ParserConvert {

// End of a range form: the end pointer.
struct RangeEnd {
    const char* end;
    bool at(const char* p) const { return p == end; }
};

// End of a NUL-terminated form: the NUL.
struct NulEnd {
    bool at(const char* p) const { return *p == '\0'; }
};

// No end to look for: the caller knows there is room.
struct NoEnd {
    bool at(const char*) const { return false; }
};

// The value of a digit character; 10 or more for any other character.
inline unsigned digitValue(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

inline bool isDigit(char c) {
    return digitValue(c) < 10;
}

template <typename End>
inline const char* skipWhitespace(const char* p, End e) {
    while (!e.at(p) && isParserWhitespace(*p)) {
        ++p;
    }
    return p;
}

// 10 to the power e in T for the exponents that matter, computed by std::pow itself on
// first use.
template <typename T>
struct BasicPowerTable {
    static constexpr int32_t LOW = -64;
    static constexpr int32_t HIGH = 64;
    T values[HIGH - LOW + 1];
    BasicPowerTable() {
        for (int32_t e = LOW; e <= HIGH; ++e) {
            values[e - LOW] = std::pow(T(10), static_cast<T>(e));
        }
    }
};
using PowerTable = BasicPowerTable<float>;

template <typename T = float>
inline const BasicPowerTable<T>& powerTable() {
    static const BasicPowerTable<T> table;
    return table;
}

template <typename T>
inline T tenToThe(int32_t e) {
    if (e >= BasicPowerTable<T>::LOW && e <= BasicPowerTable<T>::HIGH) {
        return powerTable<T>().values[e - BasicPowerTable<T>::LOW];
    }
    return std::pow(T(10), static_cast<T>(e));
}

inline float powerOfTen(int32_t e) {
    return tenToThe<float>(e);
}

// Pieces of a number read by the float grammar.
struct NumberParts {
    enum Kind { NUMBER, NOT_A_NUMBER, INFINITE } kind = NUMBER;
    double mantissa = 0.0;
    int32_t exponent = 0;
    int32_t sign = 1;
};

// Matches `word` at p; on success p is left after it. Otherwise p is left at the end
// when the range ends inside the word, and unchanged on a differing character.
template <typename End>
inline bool matchWord(const char*& p, End e, const char* word, bool& cutByEnd) {
    const char* q = p;
    for (; *word != '\0'; ++word, ++q) {
        if (e.at(q)) {
            p = q;
            cutByEnd = true;
            return false;
        }
        if (*q != *word) {
            cutByEnd = false;
            return false;
        }
    }
    p = q;
    return true;
}

// The grammar shared by the float and double converters. Returns false on failure,
// with p left where the grammar says.
template <typename End>
inline bool scanNumber(const char*& p, End e, NumberParts& out) {
    p = skipWhitespace(p, e);
    if (e.at(p)) {
        return false;
    }
    if (*p == 'N') {
        const char* q = p;
        bool cut = false;
        if (matchWord(q, e, "NaN", cut)) {
            if (e.at(q) || isParserWhitespace(*q)) {
                p = q;
                out.kind = NumberParts::NOT_A_NUMBER;
                return true;
            }
            return false;
        }
        if (cut) {
            p = q;
        }
        return false;
    }
    int32_t sign = 1;
    if (*p == '-') {
        sign = -1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    out.sign = sign;
    if (e.at(p)) {
        return false;
    }
    if (*p == 'I') {
        const char* q = p;
        bool cut = false;
        if (matchWord(q, e, "INF", cut)) {
            if (e.at(q) || isParserWhitespace(*q)) {
                p = q;
                out.kind = NumberParts::INFINITE;
                return true;
            }
            return false;
        }
        if (cut) {
            p = q;
        }
        return false;
    }
    // Up to 15 digits fit exactly in an integer, so accumulating there first gives the
    // same double as m = m * 10 + d all the way.
    uint64_t small = 0;
    int digits = 0;
    double m = 0.0;
    bool any = false;
    uint32_t exponent = 0;
    while (!e.at(p) && isDigit(*p)) {
        if (digits < 15) {
            small = small * 10 + static_cast<uint64_t>(*p - '0');
            ++digits;
            if (digits == 15) {
                m = static_cast<double>(small);
            }
        } else {
            m = m * 10.0 + static_cast<double>(*p - '0');
        }
        any = true;
        ++p;
    }
    if (!e.at(p) && *p == '.') {
        ++p;
        while (!e.at(p) && isDigit(*p)) {
            if (digits < 15) {
                small = small * 10 + static_cast<uint64_t>(*p - '0');
                ++digits;
                if (digits == 15) {
                    m = static_cast<double>(small);
                }
            } else {
                m = m * 10.0 + static_cast<double>(*p - '0');
            }
            --exponent;
            any = true;
            ++p;
        }
    }
    if (!any) {
        return false;
    }
    if (digits < 15) {
        m = static_cast<double>(small);
    }
    if (!e.at(p) && (*p == 'e' || *p == 'E')) {
        ++p;
        p = skipWhitespace(p, e);
        if (e.at(p)) {
            return false;
        }
        uint32_t exponentSign = 1;
        if (*p == '-') {
            exponentSign = ~uint32_t{0};
            ++p;
        } else if (*p == '+') {
            ++p;
        }
        if (e.at(p) || !isDigit(*p)) {
            return false;
        }
        uint32_t x = 0;
        while (!e.at(p) && isDigit(*p)) {
            x = x * 10u + static_cast<uint32_t>(*p - '0');
            ++p;
        }
        exponent += exponentSign * x;
    }
    out.mantissa = m;
    out.exponent = static_cast<int32_t>(exponent);
    return true;
}

// The float rule: powf(10, e), times the mantissa rounded to float, times the sign.
inline float floatValue(double mantissa, int32_t exponent, bool negative) {
    // Looked up, not chosen by a branch: signs of list values are often random.
    constexpr float SIGNS[2] = {1.0f, -1.0f};
    const float sign = SIGNS[negative ? 1 : 0];
    // A zero stays zero: with a large exponent the power overflows to infinity, and
    // infinity times zero would turn "0e39" into NaN.
    if (mantissa == 0.0) {
        return 0.0f * sign;
    }
    const float product = powerOfTen(exponent) * static_cast<float>(mantissa);
    return product * sign;
}

inline float floatFromParts(const NumberParts& parts) {
    switch (parts.kind) {
    case NumberParts::NOT_A_NUMBER:
        return std::bit_cast<float>(uint32_t{0x7FC00000});
    case NumberParts::INFINITE:
        return parts.sign < 0 ? -HUGE_VALF : HUGE_VALF;
    case NumberParts::NUMBER:
        break;
    }
    return floatValue(parts.mantissa, parts.exponent, parts.sign < 0);
}

inline double doublePowerOfTen(int32_t e) {
    return tenToThe<double>(e);
}

inline double doubleFromParts(const NumberParts& parts) {
    switch (parts.kind) {
    case NumberParts::NOT_A_NUMBER:
        return std::bit_cast<double>(uint64_t{0x7FF8000000000000});
    case NumberParts::INFINITE:
        return parts.sign < 0 ? -HUGE_VAL : HUGE_VAL;
    case NumberParts::NUMBER:
        break;
    }
    const double sign = parts.sign < 0 ? -1.0 : 1.0;
    // As for float: "0e400" is zero, not infinity times zero.
    if (parts.mantissa == 0.0) {
        return 0.0 * sign;
    }
    return doublePowerOfTen(parts.exponent) * parts.mantissa * sign;
}

// The float rule for a plain number, `mantissa` (below 10^15) over 10^`fractionDigits`
// (0 to 15), the same value as floatValue gives: the integer converts to float with the
// one rounding its exact double would get, and the power is at most 1, so a zero
// mantissa gives a zero of the number's sign without floatValue's test.
// `tenths` is &powerTable().values[-PowerTable::LOW], which a loop can look up once.
inline float plainFloatValue(const float* tenths, uint64_t mantissa, int fractionDigits, bool negative) {
    static constexpr float SIGNS[2] = {1.0f, -1.0f};
    return tenths[-fractionDigits] * static_cast<float>(static_cast<int64_t>(mantissa)) * SIGNS[negative ? 1 : 0];
}
inline float plainFloatValue(uint64_t mantissa, int fractionDigits, bool negative) {
    return plainFloatValue(&powerTable().values[-PowerTable::LOW], mantissa, fractionDigits, negative);
}

// Characters the plain form may look at: a sign, 16 digits, a point and the character
// after the number.
inline constexpr std::ptrdiff_t PLAIN_FLOAT_SPAN = 19;

// The common form of the float grammar, "[sign]digits[.digits]" with 1 to 15 digits and
// no exponent, read at p, so that the mantissa fits an integer exactly; the end e stops a
// number as a character that cannot continue it does. False, with p unchanged, for any
// other form: the full grammar reads it then, to the same value. Always inlined, as is
// floatInRange: for the short numbers of most lists the call cost more than the reading.
template <typename End>
__attribute__((always_inline)) inline bool readPlainFloat(const char*& p, End e, float& value) {
    constexpr std::ptrdiff_t MAX_DIGITS = 15;
    const char* q = p;
    if (e.at(q)) {
        return false;
    }
    const bool negative = *q == '-';
    q += (negative || *q == '+') ? 1 : 0;
    const char* const integerBegin = q;
    uint64_t mantissa = 0;
    // A run is cut one digit beyond the maximum, so a longer one is seen and refused.
    for (unsigned d; !e.at(q) && q - integerBegin <= MAX_DIGITS && (d = digitValue(*q)) < 10; ++q) {
        mantissa = mantissa * 10 + d;
    }
    std::ptrdiff_t digits = q - integerBegin;
    std::ptrdiff_t fraction = 0;
    if (!e.at(q) && *q == '.') {
        ++q;
        const char* const fractionBegin = q;
        const std::ptrdiff_t room = MAX_DIGITS - digits;
        for (unsigned d; !e.at(q) && q - fractionBegin <= room && (d = digitValue(*q)) < 10; ++q) {
            mantissa = mantissa * 10 + d;
        }
        fraction = q - fractionBegin;
        digits += fraction;
    }
    if (digits == 0 || digits > MAX_DIGITS || (!e.at(q) && (*q == 'e' || *q == 'E'))) {
        return false;
    }
    value = plainFloatValue(mantissa, static_cast<int>(fraction), negative);
    p = q;
    return true;
}

// Characters the plain unsigned form may look at: 19 digits and the character after them.
inline constexpr std::ptrdiff_t PLAIN_UNSIGNED_SPAN = 20;

// The value of the `length` (1 to 8) digits in the low bytes of chunk, as they lie in memory:
// the run moved to the top, zeros before it, is an eight-digit number with leading zeros,
// the first digit in the lowest byte; pairs, then groups of four, then the whole. Bytes
// above the run are shifted out unread.
inline uint64_t digitWordValue(uint64_t chunk, int length) {
    constexpr uint64_t ONES = 0x0101010101010101;
    uint64_t v = (chunk ^ (ONES * 0x30)) << (64 - 8 * length);
    v = v * 10 + (v >> 8);
    constexpr uint64_t PAIRS = 0x000000FF000000FF;
    v = (((v & PAIRS) * (100 + (uint64_t{1000000} << 32))) + (((v >> 16) & PAIRS) * (1 + (uint64_t{10000} << 32)))) >> 32;
    return v & 0xFFFFFFFF;
}
// The same for the digits at p, with eight bytes readable there.
inline uint64_t digitRunValue(const char* p, int length) {
    uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    return digitWordValue(chunk, length);
}

// The value of a run of 1 to 7 digits at p, found and converted eight bytes at a time;
// false when the eight bytes are all digits or the first is none.
inline bool readShortDigitRun(const char*& p, uint64_t& value) {
    constexpr uint64_t ONES = 0x0101010101010101;
    uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    // Digits become 0 to 9; a byte is a digit when it is below 10 with the top bit clear.
    const uint64_t x = chunk ^ (ONES * 0x30);
    // Bit 4 is set in every digit and clear in every blank, so the run's end usually comes
    // from one mask, and the next number is sought while the full test below confirms it.
    const uint64_t clear = ~chunk & (ONES * 0x10);
    const uint64_t other = (((x & (ONES * 0x7F)) + ONES * 0x76) | x) & (ONES * 0x80);
    const int digits = std::countr_zero(clear) >> 3;
    // The first byte that is no digit is the first byte with bit 4 clear, not the eighth.
    if (clear == 0 || (other & (~other + 1)) != (clear & (~clear + 1)) << 3 || digits == 0) {
        return false;
    }
    value = digitRunValue(p, digits);
    p += digits;
    return true;
}

// The common form of the unsigned grammar, a run of 1 to 19 digits, read at p with at
// least PLAIN_UNSIGNED_SPAN characters before the end, so the loop needs no end checks.
// The value wraps modulo 2^64 as readInteger's does. False, with p unchanged, for a
// longer run or no digit: readInteger reads those, to the same value and cursor.
inline bool readPlainUnsigned(const char*& p, uint64_t& value) {
    if constexpr (std::endian::native == std::endian::little) {
        if (readShortDigitRun(p, value)) {
            return true;
        }
    }
    constexpr std::ptrdiff_t MAX_DIGITS = PLAIN_UNSIGNED_SPAN - 1;
    const char* q = p;
    uint64_t v = 0;
    for (unsigned d; q - p < MAX_DIGITS && (d = digitValue(*q)) < 10; ++q) {
        v = v * 10 + d;
    }
    if (q == p || isDigit(*q)) {
        return false;
    }
    value = v;
    p = q;
    return true;
}

template <typename End>
inline float readFloat(const char*& p, End e, bool& failed) {
    NumberParts parts;
    if (!scanNumber(p, e, parts)) {
        failed = true;
        return 0.0f;
    }
    failed = false;
    return floatFromParts(parts);
}

// Integers of the width of U (unsigned), accumulated modulo 2^width; Signed accepts a sign.
template <typename U, bool Signed, typename End>
inline U readInteger(const char*& p, End e, bool& failed) {
    p = skipWhitespace(p, e);
    if (e.at(p)) {
        failed = true;
        return 0;
    }
    bool negative = false;
    if constexpr (Signed) {
        if (*p == '-') {
            negative = true;
            ++p;
        } else if (*p == '+') {
            ++p;
        }
        if (e.at(p)) {
            failed = true;
            return 0;
        }
    }
    if (!isDigit(*p)) {
        failed = true;
        return 0;
    }
    U v = 0;
    while (!e.at(p) && isDigit(*p)) {
        v = static_cast<U>(v * 10u + static_cast<U>(*p - '0'));
        ++p;
    }
    failed = false;
    return negative ? static_cast<U>(U{0} - v) : v;
}

// Bool from a range or a NUL-terminated text, as toBoolFromRange describes.
template <typename End>
inline bool readBool(const char*& p, End e, bool& failed) {
    const char* start = p;
    p = skipWhitespace(p, e);
    if (e.at(p)) {
        failed = true;
        return false;
    }
    const char c = *p;
    if (c == '1' || c == '0') {
        ++p;
        failed = false;
        return c == '1';
    }
    if (c == 't' || c == 'f') {
        const char* rest = c == 't' ? "rue" : "alse";
        const char* q = p + 1;
        bool cut = false;
        if (matchWord(q, e, rest, cut)) {
            p = q;
            failed = false;
            return c == 't';
        }
        // Cut by the end: cursor at the end; otherwise on the differing character.
        if (!cut) {
            while (*rest != '\0' && *q == *rest) {
                ++q;
                ++rest;
            }
        }
        p = q;
        failed = true;
        return false;
    }
    p = start;
    failed = true;
    return false;
}

inline bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline uint8_t hexValue(char c) {
    if (isDigit(c)) {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(c - 'a' + 10);
    }
    return static_cast<uint8_t>(c - 'A' + 10);
}

// The token scan: from the first non-whitespace character to the next whitespace or the end.
template <typename End>
inline ParserString readToken(const char*& p, End e, bool& failed) {
    p = skipWhitespace(p, e);
    if (e.at(p)) {
        failed = true;
        return {};
    }
    const char* start = p;
    while (!e.at(p) && !isParserWhitespace(*p)) {
        ++p;
    }
    failed = false;
    return ParserString{start, static_cast<uint64_t>(p - start)};
}

// The range converters in the one form the list loops and the carry-over join call:
// p is the cursor, e the end of the range. Floats take the plain form inline and any
// other through the full grammar.
inline constexpr auto floatInRange = [](const char*& p, const char* e, bool& f) __attribute__((always_inline)) {
    const char* q = skipWhitespace(p, RangeEnd{e});
    float value;
    // With PLAIN_FLOAT_SPAN characters of room the loops need no end checks; a short rest
    // ("1 2 3", the last items of a list) is read with them.
    const bool plain = e - q >= PLAIN_FLOAT_SPAN ? readPlainFloat(q, NoEnd{}, value)
                                                 : readPlainFloat(q, RangeEnd{e}, value);
    if (plain) {
        p = q;
        f = false;
        return value;
    }
    return toFloatFromRange(&p, e, f);
};
inline constexpr auto int32InRange = [](const char*& p, const char* e, bool& f) {
    return static_cast<int32_t>(readInteger<uint32_t, true>(p, RangeEnd{e}, f));
};
inline constexpr auto int64InRange = [](const char*& p, const char* e, bool& f) {
    return static_cast<int64_t>(readInteger<uint64_t, true>(p, RangeEnd{e}, f));
};
// Unsigned values take the plain form inline, like floats.
inline constexpr auto uint64InRange = [](const char*& p, const char* e, bool& f) {
    const char* q = skipWhitespace(p, RangeEnd{e});
    uint64_t value;
    if (e - q >= PLAIN_UNSIGNED_SPAN && readPlainUnsigned(q, value)) {
        p = q;
        f = false;
        return value;
    }
    return readInteger<uint64_t, false>(p, RangeEnd{e}, f);
};
// An empty range fails with p unchanged, as readBool leaves it.
inline constexpr auto boolInRange = [](const char*& p, const char* e, bool& f) { return readBool(p, RangeEnd{e}, f); };
inline constexpr auto tokenInRange = [](const char*& p, const char* e, bool& f) {
    return readToken(p, RangeEnd{e}, f);
};

} // namespace ParserConvert
