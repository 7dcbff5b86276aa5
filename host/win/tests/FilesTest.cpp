#include "host/win/DialogScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(HostWinFiles, TempPathEndsWithASeparator)
{
    char16_t buf[512];
    DWORD n = GetTempPathW(512, buf);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, 512u);
    EXPECT_EQ(buf[n - 1], u'/');
    EXPECT_EQ(buf[n], 0);
    // Too small a buffer: the size needed, terminator included.
    EXPECT_EQ(GetTempPathW(1, buf), n + 1);
}

TEST(HostWinFiles, FoldersAreMadeOneLevelAtATime)
{
    std::filesystem::path base = std::filesystem::temp_directory_path() / "host-win-files-test";
    std::filesystem::remove_all(base);
    std::u16string top = WinStandIn::widen(base.string());
    EXPECT_TRUE(CreateDirectoryW(top.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(top.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    std::u16string deep = top + u"/a/b";
    EXPECT_FALSE(CreateDirectoryW(deep.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // Backslashes are separators too.
    std::u16string child = top + u"\\images";
    EXPECT_TRUE(CreateDirectoryW(child.c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(base / "images"));

    char16_t before[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, before), 0u);
    EXPECT_TRUE(SetCurrentDirectoryW(child.c_str()));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(base / "images"));
    EXPECT_FALSE(SetCurrentDirectoryW((top + u"/missing").c_str()));
    EXPECT_TRUE(SetCurrentDirectoryW(before));
    std::filesystem::remove_all(base);
}

TEST(HostWinFiles, FullPathsTakeRelativeNamesInTheCurrentFolder)
{
    const std::string here = std::filesystem::current_path().string();
    struct Row {
        const char* name;
        std::string full;
    };
    const Row rows[] = {
        {"scene.dae", here + "\\scene.dae"},
        {"out\\scene.dae", here + "\\out\\scene.dae"},
        {"C:\\out\\scene.dae", "C:\\out\\scene.dae"},
        {"\\\\server\\share\\scene.dae", "\\\\server\\share\\scene.dae"},
        {"/tmp/scene.dae", "/tmp/scene.dae"},
    };
    for (const Row& row : rows) {
        char buffer[4096];
        char* filePart = nullptr;
        DWORD n = GetFullPathNameA(row.name, sizeof buffer, buffer, &filePart);
        EXPECT_EQ(std::string(buffer, n), row.full) << row.name;
        ASSERT_NE(filePart, nullptr);
        EXPECT_STREQ(filePart, "scene.dae");
        // Too small a buffer: the size needed, terminator included.
        EXPECT_EQ(GetFullPathNameA(row.name, 1, buffer, nullptr), n + 1);
    }
    char buffer[16];
    EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
}
