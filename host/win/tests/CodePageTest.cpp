/*
 * Pins what the two code page conversions return for CP_ACP, expected here to act as Windows-1252,
 * and for UTF-8. Most checks go through widen and narrow, which convert twice: once without a
 * buffer to learn the length, then into a string of exactly that length. Error codes and
 * terminator rules are checked on the API directly.
 */
#include "host/win/WinApi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The explicit size, rather than -1, keeps a terminator out of the count and lets embedded nulls
// through. A first result of 0, from empty or refused text, skips the second call and gives an
// empty string.
std::u16string widen(UINT codePage, const std::string& text, DWORD flags = 0)
{
    int n = MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), nullptr, 0);
    std::u16string out(std::size_t(n), u'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, flags, text.data(), int(text.size()), out.data(), n);
    return out;
}

// Leave usedDefault null for CP_UTF8, as Windows refuses a non-null one there.
std::string narrow(UINT codePage, const std::u16string& text, BOOL* usedDefault = nullptr, DWORD flags = 0)
{
    int n = WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), nullptr, 0, nullptr, usedDefault);
    std::string out(std::size_t(n), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), out.data(), n, nullptr, usedDefault);
    return out;
}

TEST(HostWinCodePage, Windows1252BothWays)
{
    struct Case {
        std::string bytes;
        std::u16string wide;
    };
    const Case cases[] = {
        {"abc", u"abc"},
        {"\x80", u"\u20AC"},
        {"\x9F", u"\u0178"},
        {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
        {"\xE9t\xE9", u"\u00E9t\u00E9"},
        {"\xFF", u"\u00FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widen(CP_ACP, c.bytes), c.wide);
        // Starts as TRUE so that the FALSE below proves the call wrote it.
        BOOL usedDefault = TRUE;
        EXPECT_EQ(narrow(CP_ACP, c.wide, &usedDefault), c.bytes);
        EXPECT_EQ(usedDefault, FALSE);
    }
}

TEST(HostWinCodePage, UnrepresentableBecomesQuestionMark)
{
    BOOL usedDefault = FALSE;
    // The emoji is two UTF-16 units but must give one question mark, so five units become four
    // bytes.
    EXPECT_EQ(narrow(CP_ACP, u"a\u4E2D\U0001F600b", &usedDefault), "a??b");
    EXPECT_EQ(usedDefault, TRUE);
}

TEST(HostWinCodePage, Utf8RoundTripWithSurrogatePairs)
{
    const std::u16string wide = u"x\u00E9\u20AC\U0001F600";
    const std::string utf8 = "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(narrow(CP_UTF8, wide), utf8);
    EXPECT_EQ(widen(CP_UTF8, utf8), wide);
}

TEST(HostWinCodePage, InvalidUtf8)
{
    // In order: an overlong form, an encoded surrogate, a value above U+10FFFF, a cut-off sequence
    // and a byte UTF-8 never uses.
    const std::string bad[] = {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\xFF"};
    for (const std::string& b : bad) {
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, b.data(), int(b.size()), nullptr, 0), 0) << b;
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        // Checks only that the output starts with U+FFFD, leaving the number of replacements open.
        EXPECT_EQ(widen(CP_UTF8, b).find(u'\uFFFD'), 0u) << "replaced without the flag";
    }
    const std::u16string lone = u"a\xD800";
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 2, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(narrow(CP_UTF8, lone), "a\xEF\xBF\xBD");
}

TEST(HostWinCodePage, TerminatorAndBufferRules)
{
    char16_t wide[8];
    // A length of -1 counts the terminator, hence 3 for two letters.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    char narrowOut[8];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"xy", -1, narrowOut, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(narrowOut, "xy");
}

}  // namespace
