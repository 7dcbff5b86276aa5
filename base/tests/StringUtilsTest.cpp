/*
 * Pins down text conversion and repair: markup escaping, XML name repair, strict UTF-8 and UTF-16
 * conversion, and the Windows-1252 code page. The whole-string converters report bad input by
 * throwing, and thrown() turns that into a type and message to compare; the range converters
 * return a result code and leave their pointers at the character they stopped on. One test feeds
 * repeatable random bytes to both the decoder and the Windows conversion service and demands the
 * same verdict.
 */
#include "base/Exception.h"
#include "base/StringUtils.h"
#include "base/WindowsApi.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using Orvane::Exception;
using Orvane::StringUtils;
using Orvane::WideString;

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

// Builds a string from byte values, zero included. Taking ints lets a table write 0xC3 directly,
// which would not fit a signed char without a cast.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Runs `call` and returns the type and message of the Orvane::Exception it throws.
template <typename Call>
std::pair<int, std::string> thrown(Call call)
{
    // Catches Orvane::Exception alone; another exception type leaves the function and fails the
    // test. When nothing is thrown the result is type 0 with a text no expected message equals, so
    // a missing exception shows up as a mismatch.
    try {
        call();
    } catch (const Exception& e) {
        return {e.getType(), e.getMessage()};
    }
    return {0, "nothing thrown"};
}

}  // namespace

TEST(BaseStringUtils, EscapesTheFiveMarkupCharactersOnly)
{
    // Text that looks escaped already is escaped again. The NUL row needs explicit lengths: "a",
    // NUL and "&lt;" make 6 bytes. Control bytes and invalid UTF-8 pass through unchanged.
    const std::vector<TextCase> cases = {
        {"a<b & \"c\" 'd'>", "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"},
        {"", ""},
        {"&amp;", "&amp;amp;"},
        {"line\nbreak\ttab\x01", "line\nbreak\ttab\x01"},
        {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"},
        {std::string("a\0<", 3), std::string("a\0&lt;", 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::translateToXML(c.input), c.expected) << c.input;
        EXPECT_EQ(StringUtils::escapeXml(c.input), c.expected) << c.input;
    }
}

TEST(BaseStringUtils, RepairsIdsIntoNCNames)
{
    // An unfit first character is replaced, not prefixed: "1abc" gives "_abc" and the digit is
    // lost. Different ids can therefore end up equal, as "-a" and ".a" both give "_a".
    const std::vector<TextCase> cases = {
        {"", "_"},
        {"1abc", "_abc"},
        {"a:b c", "a_b_c"},
        {"_x", "_x"},
        {"a.b-c_d9", "a.b-c_d9"},
        {"-a", "_a"},
        {".a", "_a"},
        {"Z", "Z"},
        {"a/b#c?d", "a_b_c_d"},
        {std::string("a\0b", 3), "a_b"},
        // Letters and digits of every script stay, as in any XML name.
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                        // été
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                                      // Café
        {"\xCE\xA9mega", "\xCE\xA9mega"},                                    // Ωmega
        {"\xE7\x8C\xAB\xE5\x92\xAA" "2", "\xE7\x8C\xAB\xE5\x92\xAA" "2"},  // 猫咪2
        {"x\xD9\xA3\xC2\xB7" "e\xCC\x81", "x\xD9\xA3\xC2\xB7" "e\xCC\x81"},  // Arabic-Indic digit, middle dot, combining acute
        // What a name may not hold becomes one "_" per character.
        {"\xD9\xA3x", "_x"},                                                // a digit first
        {"\xCC\x81x", "_x"},                                                // a combining mark first
        {"a\xC3\x97" "b", "a_b"},                                              // ×
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "Cr\xC3\xA8me_br\xC3\xBBl\xC3\xA9" "e"},
        {"a\xF0\x9F\x98\x80", "a_"},                                          // an emoji
        // Bytes that are no UTF-8 character: one "_" each.
        {"Caf\xE9", "Caf_"},
        {"a\xC3", "a_"},
        {"a\xED\xA0\x80" "b", "a___b"},                                         // an encoded surrogate
        {"\xC0\xAF" "a", "__a"},                                               // an overlong "/"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::checkNCName(c.input), c.expected) << c.input;
        EXPECT_EQ(StringUtils::checkID(c.input), c.expected) << c.input;
        // The repaired id passes the name test the validating parsers use.
        EXPECT_TRUE(StringUtils::isNCName(c.expected)) << c.input;
        // An id is a valid name exactly when the repair leaves it alone. For "" the repair gives
        // "_", so the empty id counts as invalid.
        EXPECT_EQ(StringUtils::isNCName(c.input), c.input == c.expected) << c.input;
    }
}

TEST(BaseStringUtils, ReplacesDotsWithUnderscores)
{
    EXPECT_EQ(StringUtils::replaceDotsWithUnderscores("tex.file.png"), "tex_file_png");
    EXPECT_EQ(StringUtils::replaceDotsWithUnderscores(""), "");
    EXPECT_EQ(StringUtils::replaceDotsWithUnderscores("..a"), "__a");
}

TEST(BaseStringUtils, DecodesEveryWellFormedUtf8Class)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    };
    // The rows sit on the edges of each encoded length: U+007F and U+0080, U+07FF and U+0800,
    // U+FFFF and U+10000, U+10FFFF, and both sides of the surrogate gap at U+D7FF and U+E000. For
    // U+1F600, subtracting 0x10000 leaves 0xF600; its upper ten bits are 0x3D and its lower ten
    // 0x200, giving 0xD83D and 0xDE00.
    const std::vector<Case> cases = {
        {"", u""},
        {"abc", u"abc"},
        {bytes({0x7F}), u"\u007F"},
        {bytes({0xC2, 0x80}), u"\u0080"},
        {bytes({0xC3, 0xA9}), u"\u00E9"},
        {bytes({0xDF, 0xBF}), u"\u07FF"},
        {bytes({0xE0, 0xA0, 0x80}), u"\u0800"},
        {bytes({0xE2, 0x82, 0xAC}), u"\u20AC"},
        {bytes({0xED, 0x9F, 0xBF}), u"\uD7FF"},
        {bytes({0xEE, 0x80, 0x80}), u"\uE000"},
        {bytes({0xEF, 0xBF, 0xBF}), u"\uFFFF"},
        {bytes({0xF0, 0x90, 0x80, 0x80}), std::u16string{0xD800, 0xDC00}},
        {bytes({0xF0, 0x9F, 0x98, 0x80}), std::u16string{0xD83D, 0xDE00}},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::u16string{0xDBFF, 0xDFFF}},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringUtils::utf8ToWide(c.utf8), c.wide) << testing::PrintToString(c.utf8);
        // The reverse must give back the same bytes, which also proves the encoder picks the
        // shortest form.
        EXPECT_EQ(StringUtils::wideToUtf8(c.wide), c.utf8) << testing::PrintToString(c.utf8);
    }
}

TEST(BaseStringUtils, RejectsEveryMalformedUtf8ClassWithType3)
{
    struct Case {
        const char* what;
        std::string utf8;
    };
    // An overlong form spells a small value with too many bytes: C0 AF carries 0x2F, E0 9F BF
    // carries 0x7FF and F0 8F BF BF carries 0xFFFF. The last two are the largest values their
    // lengths must refuse. F4 90 80 80 would be 0x110000, just past the last code point.
    const std::vector<Case> cases = {
        {"truncated two-byte", bytes({0xC3})},
        {"truncated after text", "abc" + bytes({0xC3})},
        {"truncated three-byte", bytes({0xE2, 0x82})},
        {"truncated four-byte", bytes({0xF0, 0x9F, 0x98})},
        {"overlong C0", bytes({0xC0, 0xAF})},
        {"overlong C1", bytes({0xC1, 0xBF})},
        {"overlong three-byte", bytes({0xE0, 0x80, 0xAF})},
        {"overlong three-byte max", bytes({0xE0, 0x9F, 0xBF})},
        {"overlong four-byte", bytes({0xF0, 0x80, 0x80, 0xAF})},
        {"overlong four-byte max", bytes({0xF0, 0x8F, 0xBF, 0xBF})},
        {"high surrogate", bytes({0xED, 0xA0, 0x80})},
        {"low surrogate", bytes({0xED, 0xBF, 0xBF})},
        {"surrogate pair in three-byte forms", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80})},
        {"lead F5", bytes({0xF5, 0x80, 0x80, 0x80})},
        {"lead F7", bytes({0xF7, 0xBF, 0xBF, 0xBF})},
        {"five-byte form", bytes({0xF8, 0x88, 0x80, 0x80, 0x80})},
        {"six-byte form", bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80})},
        {"lead FE", bytes({0xFE, 0x80, 0x80, 0x80, 0x80, 0x80})},
        {"lone FF", bytes({0xFF})},
        {"stray continuation", bytes({0x80})},
        {"stray continuation inside text", "a" + bytes({0xBF}) + "b"},
        {"bad second byte", bytes({0xC3, 0x28})},
        {"bad second byte of three", bytes({0xE2, 0x28, 0xA1})},
        {"bad third byte", bytes({0xE2, 0x82, 0x28})},
        {"bad fourth byte", bytes({0xF0, 0x9F, 0x98, 0x28})},
        {"malformed after a valid character", bytes({0xC3, 0xA9, 0xC0, 0x80})},
    };
    for (const auto& c : cases) {
        const auto [type, message] = thrown([&] { StringUtils::utf8ToWide(c.utf8); });
        EXPECT_EQ(type, 3) << c.what;
        EXPECT_EQ(message, "Could not convert from UTF8 to wide string.") << c.what;
    }
}

TEST(BaseStringUtils, RejectsUnpairedSurrogatesWithType4)
{
    // In the last row a good pair follows a lone high surrogate; the first unit still makes the
    // whole string fail.
    const std::vector<std::u16string> cases = {
        {0xD83D},
        {u'a', 0xD83D},
        {0xDE00},
        {0xD83D, u'a'},
        {0xDE00, 0xD83D},
        {0xD83D, 0xD83D, 0xDE00},
    };
    for (const auto& wide : cases) {
        const auto [type, message] = thrown([&] { StringUtils::wideToUtf8(wide); });
        EXPECT_EQ(type, 4) << testing::PrintToString(wide);
        EXPECT_EQ(message, "Could not convert from wide string to UTF8.");
    }
}

TEST(BaseStringUtils, RangeConvertersStopOnTheCharacterNotConverted)
{
    using R = StringUtils::UtfResult;
    struct Case {
        const char* what;
        std::string source;
        std::size_t targetUnits;
        R result;
        std::size_t sourceConsumed;
        std::u16string written;
    };
    // In "full after two", "a" and "b" take two of three units and the emoji needs two more, so
    // the converter stops with 2 bytes consumed and 2 units written. The last unit stays unused,
    // because a character is not half written.
    const std::vector<Case> cases = {
        {"four-byte into one unit", bytes({0xF0, 0x9F, 0x98, 0x80}), 1, R::UTF_TARGET_FULL, 0, u""},
        {"full after two", "ab" + bytes({0xF0, 0x9F, 0x98, 0x80}), 3, R::UTF_TARGET_FULL, 2, u"ab"},
        {"no room at all", "a", 0, R::UTF_TARGET_FULL, 0, u""},
        {"truncated", "ab" + bytes({0xE2, 0x82}), 8, R::UTF_SOURCE_TRUNCATED, 2, u"ab"},
        {"illegal", "ab" + bytes({0xED, 0xA0, 0x80}) + "c", 8, R::UTF_SOURCE_ILLEGAL, 2, u"ab"},
        {"complete", "ab" + bytes({0xF0, 0x9F, 0x98, 0x80}), 4, R::UTF_OK, 6, std::u16string{u'a', u'b', 0xD83D, 0xDE00}},
    };
    for (const auto& c : cases) {
        // One unit more than the converter is told about, filled with "#", catches a write past
        // the end. It also gives data() a real element when targetUnits is 0.
        std::vector<char16_t> target(c.targetUnits + 1, u'#');
        const auto* begin = reinterpret_cast<const unsigned char*>(c.source.data());
        const unsigned char* source = begin;
        char16_t* out = target.data();
        const R result = StringUtils::convertUtf8ToUtf16(source, begin + c.source.size(), out, target.data() + c.targetUnits);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(static_cast<std::size_t>(source - begin), c.sourceConsumed) << c.what;
        EXPECT_EQ(std::u16string(target.data(), out), c.written) << c.what;
        EXPECT_EQ(target[c.targetUnits], u'#') << c.what << ": wrote past the end";
    }
}

TEST(BaseStringUtils, Utf16RangeConverterStopsOnTheCharacterNotConverted)
{
    using R = StringUtils::UtfResult;
    struct Case {
        const char* what;
        std::u16string source;
        std::size_t targetBytes;
        R result;
        std::size_t sourceConsumed;
        std::string written;
    };
    // A high surrogate at the end is truncated, because more input could complete it; followed by
    // "b" it is illegal, because nothing can. In the first row "a" leaves 3 of 4 bytes and the
    // pair needs 4. The last row fits exactly with 3 + 4 bytes.
    const std::vector<Case> cases = {
        {"pair into three bytes", {u'a', 0xD83D, 0xDE00}, 4, R::UTF_TARGET_FULL, 1, "a"},
        {"two-byte into one", u"\u00E9", 1, R::UTF_TARGET_FULL, 0, ""},
        {"high surrogate last", {u'a', 0xD83D}, 8, R::UTF_SOURCE_TRUNCATED, 1, "a"},
        {"lone low", {u'a', 0xDE00}, 8, R::UTF_SOURCE_ILLEGAL, 1, "a"},
        {"high then text", {u'a', 0xD83D, u'b'}, 8, R::UTF_SOURCE_ILLEGAL, 1, "a"},
        {"complete", {u'\u20AC', 0xD83D, 0xDE00}, 7, R::UTF_OK, 3, bytes({0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80})},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> target(c.targetBytes + 1, '#');
        const char16_t* source = c.source.data();
        unsigned char* out = target.data();
        const R result = StringUtils::convertUtf16ToUtf8(source, c.source.data() + c.source.size(), out,
                                                         target.data() + c.targetBytes);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(static_cast<std::size_t>(source - c.source.data()), c.sourceConsumed) << c.what;
        EXPECT_EQ(std::string(target.begin(), target.begin() + (out - target.data())), c.written) << c.what;
        EXPECT_EQ(target[c.targetBytes], '#') << c.what << ": wrote past the end";
    }
}

TEST(BaseStringUtils, IsLegalUtf8FollowsTheWellFormedTable)
{
    struct Case {
        std::string sequence;
        int length;
        bool legal;
    };
    // Some lead bytes narrow the second byte: E0 needs A0 or more, ED at most 9F, F0 90 or more
    // and F4 at most 8F. Length is passed apart from the data, so a lead byte claimed as length 1
    // is refused, and so are lengths 0 and 5.
    const std::vector<Case> cases = {
        {"a", 1, true},        {bytes({0x80}), 1, false},          {bytes({0xC1}), 1, false},
        {bytes({0xF5}), 1, false}, {bytes({0xC2, 0x80}), 2, true}, {bytes({0xC2, 0xC0}), 2, false},
        {bytes({0xE0, 0x9F, 0x80}), 3, false}, {bytes({0xE0, 0xA0, 0x80}), 3, true},
        {bytes({0xED, 0x9F, 0x80}), 3, true}, {bytes({0xED, 0xA0, 0x80}), 3, false},
        {bytes({0xF0, 0x8F, 0x80, 0x80}), 4, false}, {bytes({0xF0, 0x90, 0x80, 0x80}), 4, true},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), 4, true}, {bytes({0xF4, 0x90, 0x80, 0x80}), 4, false},
        {bytes({0xE2, 0x82, 0xC0}), 3, false}, {bytes({0xF0, 0x9F, 0x98, 0xC0}), 4, false},
        {"abcde", 5, false},   {"a", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtils::isLegalUtf8(reinterpret_cast<const unsigned char*>(c.sequence.data()), c.length),
                  c.legal)
            << testing::PrintToString(c.sequence) << " length " << c.length;
}

// The strict decoder must accept exactly what a strict reference decoder
// accepts, and agree on the result.
TEST(BaseStringUtils, StrictDecoderAgreesWithTheCodePageServiceOnRandomInput)
{
    // A fixed seed with plain modulo gives the same inputs on each run, so a failure can be
    // repeated.
    std::mt19937 random(20261222);
    // Fragments can join into something valid: E2 82 followed by 80 is the whole character U+2080.
    const std::vector<std::string> chunks = {
        "a", "~", bytes({0xC3, 0xA9}), bytes({0xE2, 0x82, 0xAC}), bytes({0xF0, 0x9F, 0x98, 0x80}),
        bytes({0xF4, 0x8F, 0xBF, 0xBF}), bytes({0x80}), bytes({0xC0, 0x80}), bytes({0xED, 0xA0, 0x80}),
        bytes({0xF4, 0x90, 0x80, 0x80}), bytes({0xE2, 0x82}), bytes({0xFF}), bytes({0xEF, 0xBF, 0xBF})};
    int valid = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // At least one piece keeps the text non-empty. The Windows call fails for a length of zero
        // and returns 0, which would read as malformed while the decoder accepts "" as valid.
        const int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i) {
            // Mostly whole sequences, sometimes one random byte.
            if (random() % 5 == 0)
                text += static_cast<char>(random() % 256);
            else
                text += chunks[random() % chunks.size()];
        }
        // UTF-8 never needs fewer bytes than UTF-16 needs units, so this buffer suffices and a
        // result of 0 means rejected input, not lack of room.
        std::vector<char16_t> reference(text.size() + 1);
        // MB_ERR_INVALID_CHARS makes the service fail on malformed input instead of putting in a
        // replacement character.
        const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                              Orvane::Win::winText(reference.data()),
                                              static_cast<int>(reference.size()));
        bool threw = false;
        WideString wide;
        try {
            wide = StringUtils::utf8ToWide(text);
        } catch (const Exception&) {
            threw = true;
        }
        ASSERT_EQ(threw, units == 0) << testing::PrintToString(text);
        if (!threw) {
            ++valid;
            EXPECT_EQ(wide, WideString(reference.data(), static_cast<std::size_t>(units)));
            EXPECT_EQ(StringUtils::wideToUtf8(wide), text);
        }
    }
    // Guards the test itself: with too few valid inputs the comparison of decoded text would prove
    // little.
    EXPECT_GT(valid, 100);
}

TEST(BaseStringUtils, CodePageIsWindows1252)
{
    // 0x80 is the euro sign in Windows-1252 and a control character in Latin-1, so this row tells
    // the two apart.
    EXPECT_EQ(StringUtils::ansiToWide(bytes({0x80})), u"\u20AC");
    EXPECT_EQ(StringUtils::ansiToWide("caf" + bytes({0xE9})), u"caf\u00E9");
    EXPECT_EQ(StringUtils::ansiToWide(""), u"");
    // The conversion stops at the first NUL, although the string has five characters.
    EXPECT_EQ(StringUtils::ansiToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(StringUtils::wideToAnsi(u"caf\u00E9 \u20AC"), "caf" + bytes({0xE9, 0x20, 0x80}));
    // One "?" stands in for the character the code page lacks; nothing is thrown.
    EXPECT_EQ(StringUtils::wideToAnsi(u"\u4E2D!"), "?!");
    EXPECT_EQ(StringUtils::wideToAnsi(WideString(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(StringUtils::wideToAnsi(u""), "");

    // Every byte but NUL survives the round trip, the five unassigned ones included.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(StringUtils::wideToAnsi(StringUtils::ansiToWide(all)), all);
}

TEST(BaseStringUtils, ConvertsBetweenCodePageAndUtf8)
{
    EXPECT_EQ(StringUtils::ansiToUtf8("caf" + bytes({0xE9})), "caf" + bytes({0xC3, 0xA9}));
    EXPECT_EQ(StringUtils::ansiToUtf8(bytes({0x80})), bytes({0xE2, 0x82, 0xAC}));
    EXPECT_EQ(StringUtils::utf8ToAnsi(("caf" + bytes({0xC3, 0xA9})).c_str(), true), "caf" + bytes({0xE9}));
    // Valid UTF-8 without a code page character gives "?", while malformed UTF-8 below throws the
    // decoder's type 3.
    EXPECT_EQ(StringUtils::utf8ToAnsi(bytes({0xE4, 0xB8, 0xAD}).c_str(), true), "?");
    EXPECT_EQ(thrown([] { StringUtils::utf8ToAnsi("\xC3", true); }).first, 3);
    // Without conversion the bytes pass unchanged, even when they are not UTF-8.
    EXPECT_EQ(StringUtils::utf8ToAnsi("\xC3(\xFF", false), "\xC3(\xFF");
    EXPECT_EQ(StringUtils::utf8ToAnsi(nullptr, false), "");
    EXPECT_EQ(StringUtils::utf8ToAnsi(nullptr, true), "");
}
