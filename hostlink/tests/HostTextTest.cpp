#include "hostlink/HostText.h"

#include <gtest/gtest.h>

#include "base/Exception.h"

namespace {

TEST(HostText, ToWideStringWidensEveryByte)
{
    EXPECT_EQ(Tavrin::toWideString("abc"), u"abc");
    EXPECT_EQ(Tavrin::toWideString("\xe9\x80\xff"), u"\u00e9\u0080\u00ff");
    EXPECT_EQ(Tavrin::toWideString(""), u"");
    // The narrow text ends at its first NUL.
    EXPECT_EQ(Tavrin::toWideString(std::string("ab\0cd", 5)), u"ab");
}

// A document's names are UTF-8: they reach the host as the same characters.
TEST(HostText, Utf8ToWideStringKeepsNamesInAnyScript)
{
    EXPECT_EQ(Tavrin::utf8ToWideString("Caf\xC3\xA9"), u"Caf\u00e9");
    EXPECT_EQ(Tavrin::utf8ToWideString("\xCE\xA9mega"), u"\u03a9mega");
    EXPECT_EQ(Tavrin::utf8ToWideString("\xE7\x8C\xAB\xF0\x9F\x98\x80"), u"\u732b\U0001F600");
    EXPECT_EQ(Tavrin::utf8ToWideString(std::string("ab\0cd", 5)), u"ab");
}

// Text that is not UTF-8 is read in the ANSI code page, wherever the module shows it:
// bytes 0x80 to 0x9F are that code page's letters, not control characters.
TEST(HostText, TextThatIsNotUtf8IsReadInTheCodePage)
{
    EXPECT_EQ(Tavrin::utf8ToWideString("Caf\xE9"), u"Caf\u00e9");
    EXPECT_EQ(Tavrin::utf8ToWideString("\x80 \x93quoted\x94 \x9A"), u"\u20ac \u201cquoted\u201d \u0161");
    EXPECT_EQ(Tavrin::utf8ToWideString(std::string("\x80\0\xC3\xA9", 4)), u"\u20ac");
    EXPECT_FALSE(Tavrin::utf8ToWideExactly("Caf\xE9"));
    EXPECT_EQ(Tavrin::utf8ToWideExactly("Caf\xC3\xA9"), u"Caf\u00e9");
    // A file name is never read in the code page: it would name another file.
    EXPECT_THROW(Tavrin::hostFileName("Caf\xE9.dae"), Orvane::Exception);
    EXPECT_EQ(Tavrin::hostFileName("Caf\xC3\xA9.dae"), u"Caf\u00e9.dae");
}

// A NUL would cut a file name short and name another file: every conversion
// that makes a file name refuses it, in either direction.
TEST(HostText, FileNamesWithANulAreRefused)
{
    const std::string narrow("C:\\out\\a.dae\0.png", 17);
    const std::u16string wide(u"C:\\out\\a.dae\0.png", 17);
    EXPECT_FALSE(Tavrin::utf8ToWideExactly(narrow));
    EXPECT_FALSE(Tavrin::wideToUtf8Exactly(wide));
    EXPECT_THROW(Tavrin::hostFileName(narrow), Orvane::Exception);
    try {
        Tavrin::hostFileName(narrow);
    } catch (const Orvane::Exception& e) {
        EXPECT_EQ(e.getMessage(), "The file name \"C:\\out\\a.dae\" cannot be converted without loss: it holds a NUL.");
    }
    // Shown text still ends at its NUL.
    EXPECT_EQ(Tavrin::utf8ToWideString(narrow), u"C:\\out\\a.dae");
}

// Option files lie inside the configuration folder, given with or without a closing separator.
TEST(HostText, OptionFilesLieInsideTheConfigurationFolder)
{
    EXPECT_EQ(Tavrin::pluginConfigFilePath(u"C:\\max\\plugcfg", "a.ini"), "C:\\max\\plugcfg\\a.ini");
    EXPECT_EQ(Tavrin::pluginConfigFilePath(u"C:\\max\\plugcfg\\", "a.ini"), "C:\\max\\plugcfg\\a.ini");
    EXPECT_EQ(Tavrin::pluginConfigFilePath(u"/tmp/cfg", "a.ini"), "\\tmp\\cfg\\a.ini");
    EXPECT_EQ(Tavrin::pluginConfigFilePath(u"", "a.ini"), "a.ini");
    EXPECT_EQ(Tavrin::pluginConfigFilePath(nullptr, "a.ini"), "a.ini");
}

}  // namespace
