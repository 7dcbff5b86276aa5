#include "host/win/FileSystemMap.h"

#include <gtest/gtest.h>

namespace {

struct RootGuard {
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

}  // namespace
