#include "parser/runtime/ListWindows.h"

#include "parser/runtime/ConverterCore.h"
#include "parser/runtime/ListParsers.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ParserConvert::ListWindows {
namespace {

// Bytes the window readers look at: the window and the eight bytes of its last run.
// A wide window reads many numbers per classification and leaves its inner loop, a branch
// seldom predicted, once per many numbers.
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

}  // namespace

void readIndexWindows(const char*& cursorAtStart, const char* end, uint64_t* block, uint64_t& count) {
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        // Local copies, so that they stay in registers through the loop.
        const char* cursor = cursorAtStart;
        uint64_t n = count;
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
                break;
            }
            // The cursor is never inside a run, so a digit at it starts one. A run reaching
            // the window's last byte has no end here.
            uint64_t starts = digits & ~(digits << 1);
            uint64_t ends = digits & ~(digits >> 1) & 0x7FFFFFFFFFFFFFFF;
            bool refused = false;
            while (starts != 0 && ends != 0 && n < LIST_BLOCK_ITEMS) {
                const int first = std::countr_zero(starts);
                const int last = std::countr_zero(ends);
                if (last - first >= 8) {
                    refused = true;
                    break;
                }
                block[n++] = digitRunValue(base + first, last - first + 1);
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

void readFloatWindows(const char*& cursorAtStart, const char* end, float* block, uint64_t& count) {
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

}  // namespace ParserConvert::ListWindows
