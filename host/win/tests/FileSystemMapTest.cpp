/*
 * Checks how Windows names, narrow and UTF-16, become paths of this machine under a global drive
 * root. Each test saves that root in a guard, then runs a table of names against the paths
 * expected.
 */
#include "host/win/FileSystemMap.h"
#include "host/win/DialogScript.h"

#include <gtest/gtest.h>

namespace {

struct RootGuard {
    // Copied when the guard is made, so the guard must stand before the first setDriveRoot() of a
    // test.
    std::string saved = WinStandIn::driveRoot();
    ~RootGuard() { WinStandIn::setDriveRoot(saved); }
};

TEST(HostWinFileSystemMap, MapsDrivesAndSeparators)
{
    RootGuard guard;
    struct Case {
        const char* root;
        const char* native;
        const char* local;
    };
    // The drive letter is dropped whichever it is, and a root's own trailing slash is not doubled.
    // Names without a drive, shares included, only get their separators turned.
    const Case cases[] = {
        {"/", "C:\\scenes\\box.dae", "/scenes/box.dae"},
        {"/", "c:/scenes/box.dae", "/scenes/box.dae"},
        {"/", "C:", "/"},
        {"/", "C:\\", "/"},
        {"/tmp/drive", "D:\\a\\b", "/tmp/drive/a/b"},
        {"/tmp/drive/", "D:\\a", "/tmp/drive/a"},
        {"/tmp/drive", "D:a", "/tmp/drive/a"},
        {"/", "relative\\file.png", "relative/file.png"},
        {"/", "/home/user/box.dae", "/home/user/box.dae"},
        {"/", "\\\\server\\share\\x", "//server/share/x"},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        WinStandIn::setDriveRoot(c.root);
        EXPECT_EQ(WinStandIn::toLocalPath(c.native), c.local) << c.native << " under " << c.root;
    }
}

TEST(HostWinFileSystemMap, WideNamesBecomeUtf8WithoutLossOrAreRefused)
{
    RootGuard guard;
    WinStandIn::setDriveRoot("/tmp/drive");
    struct Case {
        std::u16string native;
        bool converted;
        const char* local;
    };
    // U+1F600 is the pair D83D DE00 in UTF-16 and four bytes in UTF-8; a refused row below holds
    // the same units swapped.
    const Case cases[] = {
        {u"C:\\textures\\Текстуры\\wood.png", true, "/tmp/drive/textures/Текстуры/wood.png"},
        {u"C:\\maps\\写真\\wood.png", true, "/tmp/drive/maps/写真/wood.png"},
        {u"C:\\caf\u00E9.dae", true, "/tmp/drive/café.dae"},
        {u"C:\\\U0001F600.dae", true, "/tmp/drive/\xF0\x9F\x98\x80.dae"},
        {u"\\\\server\\Общий\\a.png", true, "//server/Общий/a.png"},
        {u"", true, ""},
        // Lone surrogates, reversed pairs: no name of this machine stands for them.
        {std::u16string(u"C:\\a") + char16_t(0xD800) + u".dae", false, ""},
        {std::u16string(u"C:\\a") + char16_t(0xDC00) + u".dae", false, ""},
        {std::u16string(u"C:\\a") + char16_t(0xDE00) + char16_t(0xD83D), false, ""},
        {std::u16string(u"C:\\a") + char16_t(0xD83D), false, ""},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that rows expecting "" fail if the call leaves its output untouched.
        std::string local = "left over";
        EXPECT_EQ(WinStandIn::toLocalPath(c.native, local), c.converted) << WinStandIn::narrow(c.native);
        EXPECT_EQ(local, c.local) << WinStandIn::narrow(c.native);
    }
}

}  // namespace
