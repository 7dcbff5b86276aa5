/*
 * Turns numbers into decimal text. formatDouble and formatFloat handle zero, NaN and infinity
 * first, then either pass the value itself to a fixed-point writer or scale it to a mantissa and
 * append an exponent. The fixed-point writers add half a unit of the last wanted digit, split the
 * sum's bits into an integer and a binary fraction, and draw decimals from the fraction by
 * repeated multiplication by ten. Whatever lies beyond the last digit is cut off, so that addition
 * does the decimal rounding. The float path does its arithmetic in single precision, so a float
 * and its widened double can give different text.
 */
#include "writer/NumberFormat.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Wendric {

namespace {

// Half a unit of the i-th decimal place below 1 (5e-21 ... 0.5), as the nearest doubles.
constexpr double DOUBLE_OFFSETS[21] = {
    5e-21, 5e-20, 5e-19, 5e-18, 5e-17, 5e-16, 5e-15, 5e-14, 5e-13, 5e-12, 5e-11,
    5e-10, 5e-9,  5e-8,  5e-7,  5e-6,  5e-5,  5e-4,  5e-3,  5e-2,  0.5,
};

// The same offsets for floats (5e-12 ... 0.5).
constexpr float FLOAT_OFFSETS[12] = {
    5e-12f, 5e-11f, 5e-10f, 5e-9f, 5e-8f, 5e-7f, 5e-6f, 5e-5f, 5e-4f, 5e-3f, 5e-2f, 0.5f,
};

// The bound itself stays in fixed form, but 999999.5 already gets an exponent.
constexpr double UPPER_THRESHOLD = 999999.0;
// The float nearest to 0.001, also used by the double rule.
constexpr float LOWER_THRESHOLD_FLOAT = 0.001f;
// Widening keeps the float's value, which lies slightly above the double 0.001, so the double
// 0.001 takes the exponent form.
constexpr double LOWER_THRESHOLD = static_cast<double>(LOWER_THRESHOLD_FLOAT);

// A fraction is held on a scale where 2^53 stands for 1, so after a multiplication by ten the bits
// from 53 up are the next digit.
constexpr uint64_t DOUBLE_FRACTION_MASK = (uint64_t{1} << 53) - 1;
constexpr uint32_t FLOAT_FRACTION_MASK = (uint32_t{1} << 24) - 1;

// Gives the power of ten of the leading digit for 1e-5 <= a < 1e6: 3 for 1234, -3 for 0.005.
// Smaller values share -6, larger ones fall back to 0.
int doubleMagnitude(double a) {
    if (a < 1e-5) return -6;
    if (a < 1e-4) return -5;
    if (a < 0.001) return -4;
    if (a < 0.01) return -3;
    if (a < 0.1) return -2;
    if (a < 1.0) return -1;
    if (a < 10.0) return 0;
    if (a < 100.0) return 1;
    if (a < 1000.0) return 2;
    if (a < 10000.0) return 3;
    if (a < 100000.0) return 4;
    if (a < 1000000.0) return 5;
    return 0;
}

int floatMagnitude(float a) {
    // The small bounds are compared in double because they are not exact in float: 0.01f is about
    // 0.0099999998, so it gets -3 here, where a comparison with 0.01f would give -2.
    const double wide = a;
    if (wide < 1e-5) return -6;
    if (wide < 1e-4) return -5;
    if (wide < 0.001) return -4;
    if (wide < 0.01) return -3;
    if (wide < 0.1) return -2;
    if (a < 1.0f) return -1;
    if (a < 10.0f) return 0;
    if (a < 100.0f) return 1;
    if (a < 1000.0f) return 2;
    if (a < 10000.0f) return 3;
    if (a < 100000.0f) return 4;
    if (a < 1000000.0f) return 5;
    return 0;
}

// Table index clamped so that direct calls with odd digit counts stay inside the table.
template <int N>
int clampIndex(int index) {
    return index < 0 ? 0 : (index >= N ? N - 1 : index);
}

// 10^exponent by squaring, computed in T: the float rule must round and overflow as floats do.
template <typename T>
T powerOfTen(int exponent) {
    T result = 1;
    T base = 10;
    // Each set bit multiplies in the matching square: for 5 (binary 101) the result takes 10, then
    // 10^4. The exponent must not be negative, since the cast would turn it into a huge one.
    for (unsigned bits = static_cast<unsigned>(exponent); bits != 0;) {
        if (bits & 1u) result *= base;
        bits >>= 1;
        if (bits != 0) base *= base;
    }
    return result;
}

// Removes trailing zeros after a point, then a bare point.
char* trimFraction(char* start, char* end) {
    while (end > start && end[-1] == '0') --end;
    // The loop above relies on a point being in the text: a bare "100" would shrink to "1". Both
    // callers write the point first.
    if (end > start && end[-1] == '.') --end;
    return end;
}

char* writeExponent(char* position, int exponent) {
    *position++ = 'e';
    if (exponent < 0) *position++ = '-';
    return position + writeIntDigits(exponent < 0 ? -exponent : exponent, position);
}

int writeSpecial(const char* text, char* buffer) {
    const int length = static_cast<int>(std::strlen(text));
    std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
    return length;
}

}  // namespace

double roundingOffsetDouble(double value, int digits, int& magnitude) {
    magnitude = doubleMagnitude(std::fabs(value));
    // With 7 digits, 12.5 has magnitude 1 and index 15, which holds 5e-6: two integer digits leave
    // five decimals, and this is half a unit of the fifth.
    const double offset = DOUBLE_OFFSETS[clampIndex<21>(magnitude - digits + 21)];
    // The offset points away from zero, so cutting off the sum rounds both signs by magnitude.
    return value > 0 ? offset : -offset;
}

float roundingOffsetFloat(float value, int digits, int& magnitude) {
    magnitude = floatMagnitude(std::fabs(value));
    const float offset = FLOAT_OFFSETS[clampIndex<12>(magnitude - digits + 12)];
    return value > 0 ? offset : -offset;
}

char* formatFixedDouble(double value, char* position, int digits) {
    int magnitude = 0;
    const double offset = roundingOffsetDouble(value, digits, magnitude);
    // Leading zeros must not use up digits: 0.00123 has magnitude -3, so 7 becomes 10, which
    // covers the zero before the point and nine decimals. The offset is taken earlier because it
    // needs the unchanged count.
    if (magnitude < 0) digits -= magnitude;
    const double rounded = value + offset;

    const uint64_t bits = std::bit_cast<uint64_t>(rounded);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const uint64_t significand =
        biased == 0 ? (bits & ((uint64_t{1} << 52) - 1)) : ((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52));
    const int exponent = biased == 0 ? -1022 : biased - 1023;

    int64_t integer = 0;
    uint64_t fraction = 0;
    if (exponent >= 52) {
        // Only direct calls with huge values get here; saturate instead of shifting bits away.
        const int shift = exponent - 52;
        // A 53-bit significand shifted by at most 10 stays below 2^63 and fits the signed type.
        integer = shift < 11 ? static_cast<int64_t>(significand << shift) : std::numeric_limits<int64_t>::max();
    } else if (exponent >= 0) {
        integer = static_cast<int64_t>(significand >> (52 - exponent));
        // Aligns the bits after the binary point to the 2^53 scale; the mask drops the integer
        // bits. For 2.5 the integer is 2 and the fraction 2^52, whose product with ten yields the
        // digit 5.
        fraction = (significand << (exponent + 1)) & DOUBLE_FRACTION_MASK;
    } else {
        const int shift = -exponent - 1;
        // A shift by 64 or more would be undefined, so such tiny values get a zero fraction
        // directly.
        fraction = shift < 64 ? significand >> shift : 0;
    }

    char* const start = position;
    if (bits >> 63) {
        *position++ = '-';
        // The count in `written` includes the minus sign, so the limit grows by one to keep the
        // same number of digits.
        ++digits;
    }
    position += writeInt64Digits(integer, position);
    const int written = static_cast<int>(position - start);
    if (fraction != 0 && digits > written) {
        *position++ = '.';
        // At most 28 characters besides the point, then the point and a NUL, fill the caller's 30
        // bytes.
        const int count = (28 - written < digits ? 28 - written : digits) - written;
        for (int i = 0; i < count; ++i) {
            fraction *= 10;
            *position++ = static_cast<char>('0' + (fraction >> 53));
            fraction &= DOUBLE_FRACTION_MASK;
        }
        position = trimFraction(start, position);
    }
    return position;
}

char* formatFixedFloat(float value, char* position, int digits) {
    int magnitude = 0;
    const float offset = roundingOffsetFloat(value, digits, magnitude);
    if (magnitude < 0) digits -= magnitude;
    const float rounded = value + offset;

    const uint32_t bits = std::bit_cast<uint32_t>(rounded);
    const int biased = static_cast<int>((bits >> 23) & 0xff);
    const uint32_t significand =
        biased == 0 ? (bits & ((1u << 23) - 1)) : ((bits & ((1u << 23) - 1)) | (1u << 23));
    const int exponent = biased == 0 ? -126 : biased - 127;

    int32_t integer = 0;
    uint32_t fraction = 0;
    if (exponent >= 23) {
        const int shift = exponent - 23;
        integer = shift < 7 ? static_cast<int32_t>(significand << shift) : std::numeric_limits<int32_t>::max();
    } else if (exponent >= 0) {
        integer = static_cast<int32_t>(significand >> (23 - exponent));
        fraction = static_cast<uint32_t>((uint64_t{significand} << (exponent + 1)) & FLOAT_FRACTION_MASK);
    } else {
        const int shift = -exponent - 1;
        fraction = shift < 32 ? significand >> shift : 0;
    }

    char* const start = position;
    if (bits >> 31) {
        *position++ = '-';
        ++digits;
    }
    position += writeIntDigits(integer, position);
    const int written = static_cast<int>(position - start);
    if (fraction != 0 && digits > written) {
        *position++ = '.';
        const int count = (28 - written < digits ? 28 - written : digits) - written;
        for (int i = 0; i < count; ++i) {
            // The fraction is below 2^24, so the product stays below 2^28 and fits 32 bits.
            fraction *= 10;
            *position++ = static_cast<char>('0' + (fraction >> 24));
            fraction &= FLOAT_FRACTION_MASK;
        }
        position = trimFraction(start, position);
    }
    return position;
}

int formatDouble(double value, char* buffer) {
    // Zero and infinity must be gone before log10, whose infinite result could not be converted to
    // an integer. Negative zero compares equal to 0.0 and is written without a sign.
    if (value == 0.0) return writeSpecial("0", buffer);
    if (std::isnan(value)) return writeSpecial("NaN", buffer);
    if (std::isinf(value)) return writeSpecial(value > 0 ? "INF" : "-INF", buffer);

    char* end = nullptr;
    const bool exponentForm = value > 0 ? (value > UPPER_THRESHOLD || value < LOWER_THRESHOLD)
                                        : (value > -LOWER_THRESHOLD || value < -UPPER_THRESHOLD);
    if (exponentForm) {
        int exponent = static_cast<int32_t>(std::log10(std::fabs(value)));
        // The cast truncates toward zero, so negative logarithms go one step further down: 0.0005
        // gives about -3.3, then -3, then -4, and the mantissa is 5.
        if (exponent < 0) exponent -= 1;
        const int absExponent = exponent < 0 ? -exponent : exponent;
        const double power = powerOfTen<double>(absExponent);
        double mantissa = 0.0;
        if (exponent > 0) {
            mantissa = (1.0 / power) * value;
        } else if (!std::isinf(power)) {
            mantissa = power * value;
        } else {
            // Subnormals below 1e-308: 10^|E| overflows, so scale in two steps.
            mantissa = (value * powerOfTen<double>(300)) * powerOfTen<double>(absExponent - 300);
        }
        // For example, 1234567 has the mantissa 1.234567 and becomes 1.23457e6.
        end = formatFixedDouble(mantissa, buffer, 6);
        end = writeExponent(end, exponent);
    } else {
        end = formatFixedDouble(value, buffer, 7);
    }
    *end = '\0';
    return static_cast<int>(end - buffer);
}

int formatFloat(float value, char* buffer) {
    if (value == 0.0f) return writeSpecial("0", buffer);
    if (std::isnan(value)) return writeSpecial("NaN", buffer);
    if (std::isinf(value)) return writeSpecial(value > 0 ? "INF" : "-INF", buffer);

    constexpr float upper = 999999.0f;
    constexpr float lower = LOWER_THRESHOLD_FLOAT;
    char* end = nullptr;
    const bool exponentForm = value > 0 ? (value > upper || value < lower) : (value > -lower || value < -upper);
    if (exponentForm) {
        int exponent = static_cast<int32_t>(std::log10(std::fabs(value)));
        if (exponent < 0) exponent -= 1;
        const int absExponent = exponent < 0 ? -exponent : exponent;
        // A float power overflows from 10^39 on, so the two-step branch below is reached far
        // earlier than in formatDouble.
        const float power = powerOfTen<float>(absExponent);
        float mantissa = 0.0f;
        if (exponent > 0) {
            mantissa = (1.0f / power) * value;
        } else if (!std::isinf(power)) {
            mantissa = power * value;
        } else {
            // Subnormal floats: 10^|E| overflows a float, so scale in two steps.
            mantissa = (value * powerOfTen<float>(30)) * powerOfTen<float>(absExponent - 30);
        }
        end = formatFixedFloat(mantissa, buffer, 6);
        end = writeExponent(end, exponent);
    } else {
        end = formatFixedFloat(value, buffer, 7);
    }
    *end = '\0';
    return static_cast<int>(end - buffer);
}

// std::to_chars gives the same digits as repeated division by 10, two at a time.
int writeUnsignedDigits(uint32_t value, char* position) {
    // The largest value has ten digits, so the range suffices, but the NUL may need an eleventh
    // byte.
    char* const end = std::to_chars(position, position + 10, value).ptr;
    *end = '\0';
    return static_cast<int>(end - position);
}

int writeIntDigits(int32_t value, char* position) {
    return writeUnsignedDigits(static_cast<uint32_t>(value), position);
}

int writeInt64Digits(int64_t value, char* position) {
    char* const end = std::to_chars(position, position + 20, static_cast<uint64_t>(value)).ptr;
    *end = '\0';
    return static_cast<int>(end - position);
}

}  // namespace Wendric
