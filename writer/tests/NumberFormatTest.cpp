/*
 * Checks the exact text that the number formatters write, for doubles, floats and integers. Most
 * tests are tables of a value and its expected text, run through doubleText or floatText, which
 * share one helper that also checks the length and the terminating NUL. The last two tests call
 * the digit writers, the fixed form and the rounding offset directly, since those return a count,
 * an end pointer or a number. The tests share no state, so they can run in any order.
 */
#include "writer/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The text of one value, checking the returned length against the NUL written after it.
template <typename T>
std::string formatted(int (*format)(T, char*), T value) {
    char buffer[Wendric::NUMBER_BUFFER_SIZE];
    // The fill keeps a zero byte that happened to lie in the array from passing as the terminator:
    // the NUL checked below has to come from the formatter.
    std::memset(buffer, 'x', sizeof buffer);
    const int length = format(value, buffer);
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(static_cast<size_t>(length), std::strlen(buffer));
    // Converts to std::string up to the NUL, so the text is copied before the local array goes
    // away.
    return buffer;
}

std::string doubleText(double value) { return formatted(&Wendric::formatDouble, value); }
std::string floatText(float value) { return formatted(&Wendric::formatFloat, value); }

struct DoubleCase {
    double value;
    const char* text;
};

TEST(NumberFormat, DoublesFollowTheDocumentRules) {
    // Fixed form keeps up to 7 significant digits and exponent form up to 6, both without trailing
    // zeros: 123.456789 gives 123.4568, while 1234567 gives 1.23457e6. Negative zero loses its
    // sign.
    const DoubleCase cases[] = {
        {1.0, "1"},
        {-0.5, "-0.5"},
        {0.5, "0.5"},
        {123.456789, "123.4568"},
        {3.14159265358979, "3.141593"},
        {12345.678, "12345.68"},
        {99.99999999, "100"},
        {999999.0, "999999"},
        {0.123456789, "0.1234568"},
        {0.00123456789, "0.001234568"},
        {0.01, "0.01"},
        {0.05, "0.05"},
        {0.0254, "0.0254"},
        // Exponent form above 999999 and below the float nearest to 0.001.
        {1000000.0, "1e6"},
        {1234567.0, "1.23457e6"},
        {-1234567.0, "-1.23457e6"},
        {1e10, "1e10"},
        {999999.4, "9.99999e5"},
        {0.00025, "2.5e-4"},
        {-0.000123456, "-1.23456e-4"},
        {2.220446049250313e-16, "2.22045e-16"},
        {3e-16, "3e-16"},
        // The mantissa is not renormalised after rounding.
        {999999.5, "10e5"},
        // log10 gives an exact negative integer: one exponent lower, mantissa 10.
        {0.001, "10e-4"},
        {1e-4, "10e-5"},
        {0.0010000000474974513, "0.001"},
        {1.7976931348623157e308, "1.79769e308"},
        {2.2250738585072014e-308, "2.22507e-308"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    // The left side is a std::string, so the characters are compared and not the pointers.
    for (const DoubleCase& c : cases) EXPECT_EQ(doubleText(c.value), c.text) << "value " << c.value;
}

TEST(NumberFormat, SubnormalDoublesGetAProperMantissa) {
    // 10^|E| overflows for these; the exponent form still reads the value.
    EXPECT_EQ(doubleText(4.9406564584124654e-324), "4.94066e-324");
    EXPECT_EQ(doubleText(-3e-310), "-3e-310");
    // An exact log10 gives the mantissa 10, as it does for normal values.
    EXPECT_EQ(doubleText(-1e-310), "-10e-311");
    // The largest subnormal, one step below the smallest normal double in the table above. Both
    // must give the same six digits, so the change of range leaves no jump in the text.
    EXPECT_EQ(doubleText(2.225073858507201e-308), "2.22507e-308");
}

struct FloatCase {
    float value;
    const char* text;
};

TEST(NumberFormat, FloatsFollowTheDocumentRules) {
    const FloatCase cases[] = {
        {0.1f, "0.1"},
        {1.5f, "1.5"},
        {2e-7f, "2e-7"},
        {-2.5f, "-2.5"},
        {45.0f, "45"},
        {180.0f, "180"},
        // The 24-bit fraction loses the last digits below 0.1.
        {0.01f, "0.00999999"},
        {0.05f, "0.04999995"},
        {0.001f, "0.000999987"},
        {1000000.0f, "1e6"},
        {1234567.0f, "1.23457e6"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "INF"},
        {-std::numeric_limits<float>::infinity(), "-INF"},
        {3.4028235e38f, "3.40282e38"},
    };
    for (const FloatCase& c : cases) EXPECT_EQ(floatText(c.value), c.text) << "value " << c.value;
}

TEST(NumberFormat, SubnormalFloatsGetAProperMantissa) {
    EXPECT_EQ(floatText(1.4e-45f), "1.4013e-45");
    // Subnormal floats are multiples of about 1.4013e-45, and the one nearest to 1e-40 is about
    // 9.99995e-41. The digits show the stored value, not a formatting error.
    EXPECT_EQ(floatText(-1e-40f), "-9.99995e-41");
}

struct BothCase {
    double value;
    const char* doubleText;
    const char* floatText;
};

// Rounding that carries into a new digit, and values next to the form boundaries, as double and as float.
TEST(NumberFormat, RoundingCarriesAndBoundaries) {
    // In the first row the offset for 7 digits is 5e-7, and 9.9999995 + 0.0000005 reaches 10, so
    // the text gains an integer digit and loses its fraction.
    const BothCase cases[] = {
        {9.9999995, "10", "10"},
        {9.99999949, "9.999999", "10"},
        {99999.995, "100000", "100000"},
        {65535.99999, "65536", "65536"},
        {123456.75, "123456.8", "123456.7"},
        {0.30000000000000004, "0.3", "0.3"},
        {0.0015, "0.0015", "0.00149995"},
        {-0.00999999999, "-0.01", "-0.00999999"},
        {0.0099999995, "0.009999999", "0.00999999"},
        {0.0010000001, "0.001", "0.000999987"},
        {0.00099999995, "10e-4", "10e-4"},
        {5.0000005e-5, "5e-5", "5e-5"},
        {1e21, "1e21", "1e21"},
        {1e-21, "10e-22", "10e-22"},
    };
    for (const BothCase& c : cases) {
        EXPECT_EQ(doubleText(c.value), c.doubleText) << "double " << c.value;
        // The cast rounds to the nearest float before formatting, which is why 0.0015 has a
        // different text in each column.
        EXPECT_EQ(floatText(static_cast<float>(c.value)), c.floatText) << "float " << c.value;
    }
}

TEST(NumberFormat, TextsStayWithinTheBufferAndHaveNoPlusOrPaddedExponent) {
    const double samples[] = {1e300, -1e-300, 123456.789, -999998.9, 1.0 / 3.0, -2.0 / 3.0, 7e-5, 6.02214076e23};
    for (const double value : samples) {
        const std::string text = doubleText(value);
        // Strictly less, because the NUL needs a byte of the buffer too.
        EXPECT_LT(text.size(), static_cast<size_t>(Wendric::NUMBER_BUFFER_SIZE));
        EXPECT_EQ(text.find('+'), std::string::npos) << text;
        EXPECT_EQ(text.find("e0"), std::string::npos) << text;
        EXPECT_EQ(text.find("e-0"), std::string::npos) << text;
        // A fraction that rounds away must take its point with it.
        EXPECT_NE(text.back(), '.') << text;
    }
}

TEST(NumberFormat, IntegerDigits) {
    char buffer[24];
    EXPECT_EQ(Wendric::writeIntDigits(0, buffer), 1);
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(Wendric::writeIntDigits(2147483647, buffer), 10);
    EXPECT_STREQ(buffer, "2147483647");
    EXPECT_EQ(Wendric::writeInt64Digits(9223372036854775807LL, buffer), 19);
    EXPECT_STREQ(buffer, "9223372036854775807");
    // The buffer still holds 19 digits from the call before, so the comparison below succeeds only
    // if a new NUL is written after the tenth digit.
    EXPECT_EQ(Wendric::writeUnsignedDigits(4294967295u, buffer), 10);
    EXPECT_STREQ(buffer, "4294967295");
}

TEST(NumberFormat, FixedFormAndOffsetsDirectly) {
    char buffer[32];
    // The fixed form returns the end of the text rather than a length, so the string is built from
    // the range. Asking for 3 does not pad 2.5 with zeros.
    char* end = Wendric::formatFixedDouble(2.5, buffer, 3);
    EXPECT_EQ(std::string(buffer, end), "2.5");
    end = Wendric::formatFixedFloat(-0.125f, buffer, 7);
    EXPECT_EQ(std::string(buffer, end), "-0.125");
    int magnitude = 0;
    // The offset is half a unit of the last kept digit: 123 has magnitude 2, so its seventh digit
    // counts 10^(2-6) = 1e-4, and half of that is 5e-5.
    EXPECT_DOUBLE_EQ(Wendric::roundingOffsetDouble(123.0, 7, magnitude), 5e-5);
    EXPECT_EQ(magnitude, 2);
    // The offset takes the sign of the value, so that adding it rounds away from zero: magnitude
    // -1 gives 0.5 * 10^(-1-6) = 5e-8, here negative.
    EXPECT_FLOAT_EQ(Wendric::roundingOffsetFloat(-0.5f, 7, magnitude), -5e-8f);
    EXPECT_EQ(magnitude, -1);
}

}  // namespace
