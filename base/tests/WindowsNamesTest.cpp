// Windows' name rules, the one unit every road asks: which file a name in a long form, a share's
// or another namespace's form stands for, and which names stand for none. By the names alone,
// so the same rows hold on the stand-in and under Windows.
#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/URI.h"
#include "base/WindowsNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Names = Orvane::WindowsNames;
namespace Files = Orvane::Files;
using Orvane::URI;

namespace {

std::string utf8(const std::u16string& text)
{
    return Orvane::StringUtils::wideToUtf8(text);
}

// Each name as a picture path or a host's file name, and the plain name it stands for ("" where
// it stands for none). A name that stands for none is refused by its form, never read as the
// name of another file.
TEST(WindowsNames, EachFormStandsForItsPlainNameOrForNone)
{
    struct Row {
        std::u16string name;
        std::u16string plain;
        const char* refusal = nullptr;  // how a refusal is told
    };
    const char* longForm = Names::LONG_FORM_REFUSED;
    const char* device = "device namespace";
    const char* object = "object manager's namespace";
    const Row rows[] = {
        {u"C:\\maps\\Maple.jpg", u"C:\\maps\\Maple.jpg"},
        {u"\\\\server\\share\\maps\\Maple.jpg", u"\\\\server\\share\\maps\\Maple.jpg"},
        {u"\\\\.srv\\share\\Maple.jpg", u"\\\\.srv\\share\\Maple.jpg"},  // a server of that name
        {u"\\\\?\\C:\\maps\\Maple.jpg", u"C:\\maps\\Maple.jpg"},
        {u"\\\\?\\UNC\\server\\share\\maps\\Maple.jpg", u"\\\\server\\share\\maps\\Maple.jpg"},
        {u"\\\\?\\unc\\server\\share\\maps\\Maple.jpg", u"\\\\server\\share\\maps\\Maple.jpg"},
        // Windows reads the long form with "/" with both separators.
        {u"//?/C:/maps/Maple.jpg", u"C:\\maps\\Maple.jpg"},
        {u"//?/UNC/server/share/maps/Maple.jpg", u"\\\\server\\share\\maps\\Maple.jpg"},
        {u"\\\\?/c:\\maps/Maple.jpg", u"c:\\maps\\Maple.jpg"},
        {u"//?/C:/maps/", u"C:\\maps\\"},
        // ...but takes no step and no empty part in it, as its plain name would read them.
        {u"//?/C:/maps/../Maple.jpg", u"", longForm},
        {u"//?/C:/maps//Maple.jpg", u"", longForm},
        {u"//?/C:/maps/con.jpg", u"", longForm},
        {u"//?/C:/maps/Maple.jpg.", u"", longForm},
        {u"//?/server/share/Maple.jpg", u"", longForm},
        // The "\\?\" form takes "/" as a character of the name.
        {u"\\\\?\\unc/s/h/x", u"", longForm},
        {u"\\\\?\\C:\\maps/Maple.jpg", u"", longForm},
        {u"\\\\?\\GLOBALROOT\\Device\\maps\\Maple.jpg", u"", longForm},
        {u"\\\\?\\Volume{a2b3c4d5-0000-0000-0000-000000000000}\\maps\\Maple.jpg", u"", longForm},
        {u"\\\\.\\pipe\\x", u"", device},
        {u"//./pipe/x", u"", device},
        {u"\\\\.\\C:\\maps\\Maple.jpg", u"", device},
        {u"\\\\.", u"", device},
        {u"\\\\?", u"", device},
        {u"\\??\\C:\\maps\\Maple.jpg", u"", object},
        {u"\\??\\UNC\\server\\share\\x", u"", object},
    };
    for (const Row& row : rows) {
        const std::string name = utf8(row.name);
        SCOPED_TRACE(name);
        const std::optional<std::u16string> plain = Names::plainForm(row.name);
        EXPECT_EQ(plain.value_or(u""), row.plain);
        EXPECT_EQ(Names::isAcceptedName(row.name), !row.plain.empty());
        EXPECT_EQ(Files::acceptsName(name), !row.plain.empty());
        EXPECT_EQ(Files::plainName(name).value_or(""), utf8(row.plain));
        const char* refusal = Names::refusalOf(row.name);
        if (row.refusal) {
            ASSERT_NE(refusal, nullptr);
            EXPECT_NE(std::string(refusal).find(row.refusal), std::string::npos) << refusal;
            EXPECT_TRUE(std::string(refusal).starts_with("is refused")) << refusal;
            // A name that stands for no file is the same file as no other, itself neither.
            EXPECT_FALSE(Files::sameFile(name, name));
            EXPECT_TRUE(Files::comparableForm(name).empty());
            EXPECT_EQ(URI::nativePathToUri(name), "");
        } else {
            EXPECT_EQ(refusal, nullptr);
            EXPECT_TRUE(Files::sameFile(name, utf8(row.plain)));
            EXPECT_EQ(URI(URI::nativePathToUri(name)).toNativePath(), utf8(row.plain));
        }
    }
}

// The parts Windows reads as another name or as a device, in a long form as in a plain one; the
// unpacker's archive entries and the file calls refuse them alike.
TEST(WindowsNames, PartsThatNameADeviceOrLoseTheirEnd)
{
    struct Row {
        std::u16string part;
        bool device;
        bool accepted;
    };
    const Row rows[] = {
        {u"Maple.jpg", false, true},
        {u"CON", true, false},
        {u"nul .png", true, false},
        {u"Com1.txt", true, false},
        {u"LPT\u00B9", true, false},
        {u"CONOUT$.x", true, false},
        {u"COM10", false, true},
        {u"CONSOLE.jpg", false, true},
        {u"Maple.jpg.", false, false},
        {u"Maple.jpg ", false, false},
        {u"..", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8(row.part));
        EXPECT_EQ(Names::isDeviceName(row.part), row.device);
        EXPECT_EQ(Names::isAcceptedPart(row.part), row.accepted);
        EXPECT_EQ(Names::isAcceptedName(u"C:\\maps\\" + row.part + u"\\a.jpg"), row.accepted);
    }
}

// "localhost" in a file URI is this machine, in any case of its letters; any other server is a
// share's.
TEST(WindowsNames, LocalhostIsThisMachine)
{
    EXPECT_TRUE(Names::isLocalHost("localhost"));
    EXPECT_TRUE(Names::isLocalHost("LocalHost"));
    EXPECT_FALSE(Names::isLocalHost("localhost2"));
    EXPECT_FALSE(Names::isLocalHost(""));
    EXPECT_EQ(URI("file://localhost/C:/maps/Maple.jpg").toNativePath(), "C:\\maps\\Maple.jpg");
    EXPECT_EQ(URI("file://LOCALHOST/C:/maps/Maple.jpg").toNativePath(), "C:\\maps\\Maple.jpg");
    EXPECT_EQ(URI("file://localhostx/share/Maple.jpg").toNativePath(), "\\\\localhostx\\share\\Maple.jpg");
}

// A name that ends in a separator names a folder, never a file.
TEST(WindowsNames, ANameEndingInASeparatorIsNoFilesName)
{
    EXPECT_TRUE(Names::endsInSeparator(u"C:\\ts\\t3.dae\\"));
    EXPECT_TRUE(Names::endsInSeparator(u"C:/ts/t3.dae/"));
    EXPECT_FALSE(Names::endsInSeparator(u"C:\\ts\\t3.dae"));
    EXPECT_FALSE(Names::endsInSeparator(u""));
}

}  // namespace
