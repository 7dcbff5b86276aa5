// Text converters: value, failure flag and cursor for the cases that matter.
#include "TestVersion.h"

#include "parser/runtime/TextConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Stands for "the cursor is at the end of the text". expectRange replaces it with the text's
// length, and no real offset can be mistaken for it because offsets start at 0.
constexpr int END = -1;

// The system's float rule: powf(10, e) * (float)m * sign.
float rule(double mantissa, int exponent, float sign = 1.0f) {
    // The mantissa is narrowed to float before the product and the power is taken in float.
    // Callers compare the result bit by bit, so the types and the order of the factors matter. For
    // example, rule(15, -4, -1.0f) is 10^-4 * 15 * -1, about -0.0015.
    return std::pow(10.0f, static_cast<float>(exponent)) * static_cast<float>(mantissa) * sign;
}

float quietNaN() {
    // One fixed bit pattern, so that a NaN result can be compared by its bits.
    return std::bit_cast<float>(uint32_t{0x7FC00000});
}

// Runs one converter over the text without its terminating zero and checks the flag, then the
// cursor, then the value. The value is compared only when success is expected, so in failing cases
// the value argument is just a filler.
template <typename T, typename Convert>
void expectRange(const char* text, Convert convert, T value, bool failed, int cursor) {
    const char* begin = text;
    const char* end = text + std::strlen(text);
    const char* at = begin;
    // Starts as the opposite of the expected flag, so a converter that leaves it unwritten fails
    // the check in either direction.
    bool didFail = !failed;
    const T result = convert(&at, end, didFail);
    EXPECT_EQ(didFail, failed) << "'" << text << "'";
    const long expectedOffset = cursor == END ? static_cast<long>(end - begin) : cursor;
    EXPECT_EQ(at - begin, expectedOffset) << "'" << text << "'";
    if (!failed) {
        // Floats are compared as bits because == would accept 0 for -0 and would reject a NaN that
        // matches exactly.
        if constexpr (std::is_same_v<T, float>) {
            EXPECT_EQ(std::bit_cast<uint32_t>(result), std::bit_cast<uint32_t>(value)) << "'" << text << "'";
        } else {
            EXPECT_EQ(result, value) << "'" << text << "'";
        }
    }
}

TEST(TextConverters, FloatFromRange) {
    struct Case {
        const char* text;
        float value;
        bool failed;
        int cursor;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // In the first row the digits 15 carry one decimal place, which lowers the exponent from -3 to
    // -4, and the cursor stops at 9, on the trailing blank. A blank is accepted straight after the
    // e but not after the exponent's sign, so "1.5e- 3" fails at 5. A word cut short by the end of
    // the text leaves the cursor at the end ("Na"), while a wrong word puts it back to the word's
    // start ("NaNx" at 0, "-NaN" at 1).
    const Case cases[] = {
        {"  -1.5e-3 ", rule(15, -4, -1.0f), false, 9},
        {"1.5e 3", rule(15, 2), false, END},
        {"1.5e- 3", 0, true, 5},
        {"1.5e", 0, true, END},
        {"1e+", 0, true, END},
        {"1e-", 0, true, END},
        {"1ex", 0, true, 2},
        {"NaN", quietNaN(), false, END},
        {"NaN 1", quietNaN(), false, 3},
        {"NaNx", 0, true, 0},
        {"Na", 0, true, END},
        {"nan", 0, true, 0},
        {"-NaN", 0, true, 1},
        {"+NaN", 0, true, 1},
        {"Inf", 0, true, 0},
        {"INF", inf, false, END},
        {"-INF", -inf, false, END},
        {"+INF\t", inf, false, 4},
        {"INFx", 0, true, 0},
        {"-IN", 0, true, END},
        {"INFINITY", 0, true, 0},
        {"-", 0, true, END},
        {"+", 0, true, END},
        {"12abc", 12.0f, false, 2},
        {"abc", 0, true, 0},
        {"5.", 5.0f, false, END},
        {".5", rule(5, -1), false, END},
        {".", 0, true, END},
        {"-.", 0, true, END},
        {"e5", 0, true, 0},
        {"1.5abc", rule(15, -1), false, 3},
        {"1-2", 1.0f, false, 1},
        {"", 0, true, END},
        {" \t\r\n", 0, true, END},
        {"\f1", 0, true, 0},
        {"0.000001", rule(1, -6), false, END},
        {"123456789012345678", rule(123456789012345678.0, 0), false, END},
        {"3.40282347E+38", rule(340282347, 30), false, END},
        {"1E-45", rule(1, -45), false, END},
        {"-0", -0.0f, false, END},
        // A zero mantissa stays zero where the power of ten overflows.
        {"0e39", 0.0f, false, END},
        {"-0.000E+50", -0.0f, false, END},
        {"0e-60", 0.0f, false, END},
        {"1e39", inf, false, END},
    };
    for (const Case& c : cases) {
        expectRange<float>(c.text, &toFloatFromRange, c.value, c.failed, c.cursor);
    }
    // A null cursor is a failure with the value 0, not a crash. The flag starts false here so that
    // the failure has to be written.
    bool failed = false;
    EXPECT_EQ(toFloatFromRange(nullptr, nullptr, failed), 0.0f);
    EXPECT_TRUE(failed);
}

// The system's rule is not correctly rounded; this bounds its distance from strtof
// for ordinary values (7 significant digits, exponents within +-30).
TEST(TextConverters, FloatStaysCloseToCorrectRounding) {
    // The fixed seed makes the sequence of inputs the same in each run, so a failure can be
    // repeated.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wraparound at 2^32. The low eight
    // bits are dropped because they repeat with short periods, which leaves values below 2^24.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int worst = 0;
    int exact = 0;
    const int total = 100000;
    for (int i = 0; i < total; ++i) {
        // At most 9999999, which is below 2^24 and therefore exact as a float. Mantissa and
        // exponent are drawn in separate statements, which fixes the order in which they use up
        // the sequence.
        const uint32_t mantissa = next() % 10000000u;
        // The remainder lies in 0 to 60, so the exponent lies in -30 to 30. The largest input is
        // about 1e37, still finite as a float, and the smallest above zero is 1e-30, still a
        // normal one.
        const int exponent = static_cast<int>(next() % 61) - 30;
        const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
        const char* at = text.c_str();
        bool failed = true;
        const float mine = toFloatFromRange(&at, text.c_str() + text.size(), failed);
        ASSERT_FALSE(failed);
        const float reference = std::strtof(text.c_str(), nullptr);
        // Neighbouring floats of the same sign have bit patterns that differ by one, so the
        // difference of the patterns counts the representable steps between the two results. The
        // inputs carry no minus sign, so no pair straddles zero.
        const int distance = std::abs(static_cast<int>(std::bit_cast<uint32_t>(mine)) -
                                      static_cast<int>(std::bit_cast<uint32_t>(reference)));
        worst = std::max(worst, distance);
        exact += distance == 0 ? 1 : 0;
    }
    // Two limits work together: no single value may be more than two steps off, and more than half
    // of them must match strtof exactly. The first alone would allow a converter that is slightly
    // off everywhere.
    EXPECT_LE(worst, 2);
    EXPECT_GT(exact, total / 2);
    // The measured figures go into the test report, so a drift within the limits can still be
    // seen.
    RecordProperty("worst_ulp", worst);
    RecordProperty("exact_share_percent", exact * 100 / total);
}

TEST(TextConverters, FloatDoubleAndCursorForms) {
    bool failed = true;
    EXPECT_EQ(toFloat("1.5 2.5", failed), rule(15, -1));
    EXPECT_FALSE(failed);
    EXPECT_EQ(toFloat("  7", failed), 7.0f);
    EXPECT_FALSE(failed);
    // Both precisions must refuse the same texts. The loop leaves the flag true, so the
    // EXPECT_FALSE after it also shows that a success clears the flag.
    for (const char* bad : {"", "   ", "-", "+", "1e+", "1e-", "nan", "x1"}) {
        toFloat(bad, failed);
        EXPECT_TRUE(failed) << bad;
        toDouble(bad, failed);
        EXPECT_TRUE(failed) << bad;
    }
    EXPECT_EQ(toDouble("0.1", failed), std::pow(10.0, -1.0) * 1.0);
    EXPECT_FALSE(failed);
    // The digits 25 with one decimal place turn exponent 3 into 2, giving 100 * 25 * -1 = -2500.
    // The x after the number ends the conversion without failing it.
    EXPECT_EQ(toDouble("-2.5e3x", failed), std::pow(10.0, 2.0) * 25.0 * -1.0);
    EXPECT_EQ(std::bit_cast<uint64_t>(toDouble("NaN", failed)), 0x7FF8000000000000u);
    // 10^400 is infinite as a double, and infinity times zero would be NaN. The bit comparison
    // shows a plain zero, and the next case shows that its sign is kept too.
    EXPECT_EQ(std::bit_cast<uint64_t>(toDouble("0e400", failed)), 0u);
    EXPECT_EQ(std::bit_cast<uint64_t>(toDouble("-0e400", failed)), std::bit_cast<uint64_t>(-0.0));
    // The same edge in float, where 10^40 is already beyond the largest value.
    EXPECT_EQ(std::bit_cast<uint32_t>(toFloat("0E40", failed)), 0u);
    EXPECT_EQ(toDouble("-INF", failed), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(std::bit_cast<uint32_t>(toFloat("NaN", failed)), 0x7FC00000u);

    // This form takes no end pointer, so the text has to be terminated. Each call goes on where
    // the last one stopped: 1 leaves the cursor at 1, the next call skips the blank, reads 2 and
    // stops at 3. On the x the call fails and the cursor stays.
    const char* text = "1 2x";
    const char* at = text;
    EXPECT_EQ(toFloatAtCursor(&at, failed), 1.0f);
    EXPECT_EQ(at - text, 1);
    EXPECT_EQ(toFloatAtCursor(&at, failed), 2.0f);
    EXPECT_EQ(at - text, 3);
    toFloatAtCursor(&at, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(at - text, 3);
}

TEST(TextConverters, Integers) {
    // Values too large for the type wrap instead of failing: 256 becomes 0 and 300 becomes 300 -
    // 256 = 44. The unsigned form takes no sign at all, so "-1" and "+5" fail with the cursor
    // still on the sign.
    expectRange<uint8_t>("255", &toUint8FromRange, 255, false, END);
    expectRange<uint8_t>("256", &toUint8FromRange, 0, false, END);
    expectRange<uint8_t>("300", &toUint8FromRange, 44, false, END);
    expectRange<uint8_t>("-1", &toUint8FromRange, 0, true, 0);
    expectRange<uint8_t>("+5", &toUint8FromRange, 0, true, 0);
    expectRange<int8_t>("-128", &toInt8FromRange, -128, false, END);
    // 200 wraps to 200 - 256 = -56 and is no failure either.
    expectRange<int8_t>("200", &toInt8FromRange, -56, false, END);
    expectRange<int8_t>(" 12abc", &toInt8FromRange, 12, false, 3);
    // The magnitude 2147483648 does not fit a positive int32_t, so this value checks that the
    // minimum is reached without a detour through its positive counterpart.
    expectRange<int32_t>("-2147483648", &toInt32FromRange, std::numeric_limits<int32_t>::min(), false, END);
    // 4294967297 is 2^32 + 1, so 1 is left.
    expectRange<int32_t>("4294967297", &toInt32FromRange, 1, false, END);
    expectRange<int32_t>("abc", &toInt32FromRange, 0, true, 0);
    // The sign is consumed before the missing digit is noticed, so the cursor stands on the x,
    // unlike "abc", where it does not move.
    expectRange<int32_t>("-x", &toInt32FromRange, 0, true, 1);
    expectRange<uint32_t>("4294967296", &toUint32FromRange, 0, false, END);
    expectRange<uint32_t>("\t42 7", &toUint32FromRange, 42, false, 3);
    expectRange<int64_t>("-9223372036854775808", &toInt64FromRange, std::numeric_limits<int64_t>::min(), false, END);
    expectRange<int64_t>(" +7 ", &toInt64FromRange, 7, false, 3);
    expectRange<uint64_t>("18446744073709551616", &toUint64FromRange, 0, false, END);
    expectRange<uint64_t>("18446744073709551615", &toUint64FromRange, std::numeric_limits<uint64_t>::max(), false,
                          END);
    // A sign without digits, an empty text and blanks alone are failures with the cursor at the
    // end, in three widths of the signed forms.
    for (const char* sign : {"-", "+", "", "  "}) {
        expectRange<int8_t>(sign, &toInt8FromRange, 0, true, END);
        expectRange<int32_t>(sign, &toInt32FromRange, 0, true, END);
        expectRange<int64_t>(sign, &toInt64FromRange, 0, true, END);
    }
    bool failed = true;
    EXPECT_EQ(toInt16("-32768", failed), -32768);
    EXPECT_FALSE(failed);
    // 32768 - 65536 = -32768, the same wrapping as in the range forms.
    EXPECT_EQ(toInt16("32768", failed), -32768);
    EXPECT_EQ(toInt16("12abc", failed), 12);
    EXPECT_EQ(toInt16(" 5", failed), 5);
    for (const char* bad : {"abc", "-", "+", "", "--1"}) {
        toInt16(bad, failed);
        EXPECT_TRUE(failed) << bad;
    }
}

TEST(TextConverters, Bools) {
    expectRange<bool>(" true", &toBoolFromRange, true, false, END);
    expectRange<bool>("false x", &toBoolFromRange, false, false, 5);
    expectRange<bool>("truex", &toBoolFromRange, true, false, 4);
    expectRange<bool>("tru", &toBoolFromRange, false, true, END);
    // A misspelt word stops the cursor at the first wrong character, here the 1 at offset 2.
    expectRange<bool>("fa1se", &toBoolFromRange, false, true, 2);
    expectRange<bool>("yes", &toBoolFromRange, false, true, 0);
    // Blanks before an unknown word are given back, so the cursor returns to 0. Blanks with
    // nothing after them are consumed instead.
    expectRange<bool>("  yes", &toBoolFromRange, false, true, 0);
    expectRange<bool>("   ", &toBoolFromRange, false, true, END);
    expectRange<bool>("", &toBoolFromRange, false, true, 0);
    // A digit is a whole value by itself, so "10" holds two bools without a separator: true with
    // the cursor at 1, then false with the cursor at 2.
    const char* text = "10";
    const char* at = text;
    bool failed = true;
    EXPECT_TRUE(toBoolFromRange(&at, text + 2, failed));
    EXPECT_EQ(at - text, 1);
    EXPECT_FALSE(toBoolFromRange(&at, text + 2, failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(at - text, 2);

    EXPECT_TRUE(toBool("1", failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(toBool("true", failed));
    EXPECT_FALSE(toBool("0", failed));
    EXPECT_FALSE(toBool("false", failed));
    EXPECT_FALSE(failed);
    // The whole-string form wants the exact text: it refuses blanks on either side and capitals,
    // although the range form accepts a leading blank.
    for (const char* bad : {"TRUE", " true", "true ", "", "2", "yes"}) {
        toBool(bad, failed);
        EXPECT_TRUE(failed) << bad;
    }
}

TEST(TextConverters, TokensAndUris) {
    const char* text = "  ab cd";
    const char* at = text;
    bool failed = true;
    // The token is a pointer with a length, so the string is built from both. The cursor ends at
    // 4, right after "ab", and leaves the separator for the next call.
    ParserString token = nextTokenInRange(&at, text + 7, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(token.text, token.length), "ab");
    EXPECT_EQ(at - text, 4);
    // With nothing but blanks there is no token: the flag is set, the pointer is null and the
    // blanks are consumed.
    const char* blanks = " \t ";
    at = blanks;
    token = nextTokenInRange(&at, blanks + 3, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(token.text, nullptr);
    EXPECT_EQ(at, blanks + 3);
    at = "x\ty";
    const char* start = at;
    token = nextToken(&at, failed);
    EXPECT_EQ(std::string(token.text, token.length), "x");
    EXPECT_EQ(at - start, 1);

    // An element without text: both pending fields are null.
    const char* none = nullptr;
    Orvane::URI uri = toUriFromRange(&none, nullptr, failed);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(uri.isValid());
    EXPECT_EQ(uri.getURIString(), "");
    // Blanks alone are a failure, while the missing text above is not. Both give an empty URI, so
    // a caller can tell them apart only by the flag.
    at = "   ";
    uri = toUriFromRange(&at, at + 3, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(uri.getURIString(), "");
    // This form reads one item of a list, so the blank ends the URI and "b.png" is left.
    const char* two = "a.png b.png";
    at = two;
    uri = toUriFromRange(&at, two + std::strlen(two), failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(uri.getURIString(), "a.png");
    EXPECT_TRUE(uri.isValid());

    uri = toUri("", failed);
    EXPECT_FALSE(failed);
    EXPECT_FALSE(uri.isValid());
    uri = toUri("  x.png#frag y", failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(uri.getURIString(), "x.png#frag");
    // The terminated forms draw the same line: blanks fail with the cursor moved past them,
    // whereas an empty text succeeds and the cursor stays.
    const char* value = "  ";
    at = value;
    uri = toUri(&at, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(at, value + 2);
    const char* empty = "";
    at = empty;
    toUri(&at, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(at, empty);
}

// A file's URI is the whole text between the whitespace at its ends: blanks inside a path are
// kept as written, runs of them too.
TEST(TextConverters, FileUriIsTheWholeTrimmedText) {
    struct Case {
        const char* text;
        const char* uri;
        bool failed;
    };
    // The backslashes, the double blank and the %20 are expected back unchanged. Blanks alone
    // fail, while an empty text gives an empty URI without failing.
    const Case cases[] = {
        {"my tex.png", "my tex.png", false},
        {" \t./my tex.png\r\n", "./my tex.png", false},
        {"C:\\Users\\First  Last\\a.png", "C:\\Users\\First  Last\\a.png", false},
        {"my%20tex.png", "my%20tex.png", false},
        {"a.png", "a.png", false},
        {"   ", "", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* at = c.text;
        const char* end = c.text + std::strlen(c.text);
        bool failed = !c.failed;
        const Orvane::URI uri = toFileUriFromRange(&at, end, failed);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(uri.getInputURIString(), c.uri);
        // The whole range is consumed in each case, the failing one included, so the trailing
        // whitespace is not left for a later call.
        EXPECT_EQ(at, end);
    }
    // An element without text.
    const char* none = nullptr;
    bool failed = true;
    EXPECT_FALSE(toFileUriFromRange(&none, nullptr, failed).isValid());
    EXPECT_FALSE(failed);
}

// The in-place form leaves a URI that held another value as a new conversion makes it.
TEST(TextConverters, AssignedUriMatchesConvertedOne) {
    for (const char* text : {"#cube", "  #n1 rest", "#", "x.png#frag", "", "   ", "file:///a/b.dae#c"}) {
        for (const char* before : {"", "http://h/p?q#f", "#old"}) {
            bool failed = false;
            const Orvane::URI expected = toUri(text, failed);
            Orvane::URI uri(before);
            // The in-place form returns success, the opposite of the failed flag. The comparisons
            // that follow run for failures too, so a failed assignment must also leave the same
            // URI as a failed conversion.
            EXPECT_EQ(assignUri(uri, text), !failed) << text;
            EXPECT_EQ(uri.getURIString(), expected.getURIString()) << text;
            EXPECT_EQ(uri.getInputURIString(), expected.getInputURIString()) << text;
            EXPECT_EQ(uri.getScheme(), expected.getScheme()) << text;
            EXPECT_EQ(uri.getAuthority(), expected.getAuthority()) << text;
            EXPECT_EQ(uri.getPath(), expected.getPath()) << text;
            EXPECT_EQ(uri.getQuery(), expected.getQuery()) << text;
            EXPECT_EQ(uri.getFragment(), expected.getFragment()) << text;
            EXPECT_EQ(uri.isValid(), expected.isValid()) << text;
        }
    }
}

TEST(TextConverters, HexBinaryTokens) {
    // The length counts hex digits, not bytes, so "FF00" gives 4.
    expectRange<uint64_t>("FF00 a1", [](const char** c, const char* e, bool& f) {
        return toHexBinaryTokenFromRange(c, e, f).length;
    }, 4, false, 4);
    // Reduces the token to its length so that expectRange can compare it as a plain number.
    auto length = [](const char** c, const char* e, bool& f) { return toHexBinaryTokenFromRange(c, e, f).length; };
    expectRange<uint64_t>("F", length, 0, true, 0);
    expectRange<uint64_t>("GG", length, 0, true, 0);
    // Digits are taken in pairs, and a failure leaves the cursor at the start of the pair that is
    // not complete. Here A1 passes and G2 does not, so it stops at 3; in "abc " the lone c is at
    // 2.
    expectRange<uint64_t>(" A1G2", length, 0, true, 3);
    expectRange<uint64_t>("abc ", length, 0, true, 2);
    expectRange<uint64_t>("  ", length, 0, true, END);
}

TEST(TextConverters, CarryOverJoinsThePendingToken) {
    testversion::RecordingCallbacks callbacks;
    testversion::TestParser parser(&callbacks, nullptr);
    // The number is split between two pieces of text: " 12" is left from the earlier one and "34"
    // begins the next. The cursor counts in the new piece only, so after 1234 it stands at 2.
    const char pending[] = " 12";
    const char piece[] = "34 56";
    const char* at = piece;
    bool failed = true;
    EXPECT_EQ(parser.toInt64AfterCarry(pending, pending + 3, &at, piece + 5, failed), 1234);
    EXPECT_FALSE(failed);
    EXPECT_EQ(at - piece, 2);
    // The joined text takes a block on the attribute stack, which the caller has to release after
    // each conversion that joined. An empty stack afterwards shows that there was exactly one.
    parser.attributeStack.deallocate();
    EXPECT_EQ(parser.attributeStack.top(), nullptr);

    const char floatPending[] = "1.";
    const char floatPiece[] = "5 2";
    at = floatPiece;
    EXPECT_EQ(parser.toFloatAfterCarry(floatPending, floatPending + 2, &at, floatPiece + 3, failed), rule(15, -1));
    EXPECT_EQ(at - floatPiece, 1);
    parser.attributeStack.deallocate();

    // The joined conversion stops on the appended blank: the cursor ends the head.
    const char wordPending[] = "na";
    const char wordPiece[] = "me";
    at = wordPiece;
    // "name" lies in neither piece as a whole, so the token is read before the block on the stack
    // is released.
    const ParserString token = parser.nextTokenAfterCarry(wordPending, wordPending + 2, &at, wordPiece + 2, failed);
    EXPECT_EQ(std::string(token.text, token.length), "name");
    EXPECT_EQ(at, wordPiece + 2);
    parser.attributeStack.deallocate();

    // Pending text of blanks only: the piece is converted directly, no buffer.
    const char blankPending[] = "  ";
    at = piece;
    EXPECT_EQ(parser.toInt32AfterCarry(blankPending, blankPending + 2, &at, piece + 5, failed), 34);
    EXPECT_EQ(parser.attributeStack.top(), nullptr);

    const char boolPending[] = "t";
    const char boolPiece[] = "rue0";
    at = boolPiece;
    EXPECT_TRUE(parser.toBoolAfterCarry(boolPending, boolPending + 1, &at, boolPiece + 4, failed));
    // Three characters of the piece complete "true", and the 0 behind them stays for the next
    // value.
    EXPECT_EQ(at, boolPiece + 3);
    parser.attributeStack.deallocate();
    const char bad[] = "-";
    const char badPiece[] = "x 1";
    at = badPiece;
    // The block is released after a failed conversion as well, just as after a successful one.
    parser.toUint64AfterCarry(bad, bad + 1, &at, badPiece + 3, failed);
    EXPECT_TRUE(failed);
    parser.attributeStack.deallocate();
}

TEST(TextConverters, AccumulateTextGathersThePieces) {
    testversion::RecordingCallbacks callbacks;
    // The small size of 64 makes the stack outgrow its first frame within this test.
    testversion::TestParser parser(&callbacks, nullptr, 64);
    EXPECT_TRUE(accumulateText(parser, "1", 1));
    EXPECT_TRUE(accumulateText(parser, "2.", 2));
    EXPECT_TRUE(accumulateText(parser, "5", 1));
    // An empty piece is accepted and changes nothing.
    EXPECT_TRUE(accumulateText(parser, "", 0));
    EXPECT_EQ(std::string(parser.pendingTextBegin, parser.pendingTextEnd), "12.5");
    // Growing past the small first frame moves the block; the fields follow.
    std::string expected = "12.5";
    // Adds 500 characters to the 4 already there, far more than the 64 of the first frame, in
    // steps small enough that the text has to be carried along when the block moves.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(accumulateText(parser, "abcdefghij", 10));
        expected += "abcdefghij";
    }
    EXPECT_GT(parser.attributeStack.currentFrame(), 0u);
    EXPECT_EQ(std::string(parser.pendingTextBegin, parser.pendingTextEnd), expected);
    // Releasing gives the block back and clears the field that pointed into it, so no stale
    // pointer is left for the next element.
    parser.releasePendingText();
    EXPECT_EQ(parser.attributeStack.top(), nullptr);
    EXPECT_EQ(parser.pendingTextBegin, nullptr);
}

} // namespace
