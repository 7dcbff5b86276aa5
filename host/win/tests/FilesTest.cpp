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

        // The wide form gives the same path, in any script.
        const std::u16string wide = WinStandIn::widen(row.name);
        const std::u16string named = wide.substr(0, wide.size() - 9) + u"Ящик.dae";
        char16_t wideBuffer[4096];
        char16_t* widePart = nullptr;
        DWORD w = GetFullPathNameW(named.c_str(), 4096, wideBuffer, &widePart);
        const std::string full = row.full.substr(0, row.full.size() - 9) + "Ящик.dae";
        EXPECT_EQ(std::u16string(wideBuffer, w), WinStandIn::widen(full)) << row.name;
        ASSERT_NE(widePart, nullptr);
        EXPECT_EQ(std::u16string(widePart), u"Ящик.dae");
        EXPECT_EQ(GetFullPathNameW(named.c_str(), 1, wideBuffer, nullptr), w + 1);
    }
    char buffer[16];
    EXPECT_EQ(GetFullPathNameA("", sizeof buffer, buffer, nullptr), 0u);
}

TEST(HostWinFiles, FolderNamesInAnyScriptAndNamesWithNoLosslessForm)
{
    std::filesystem::path base = std::filesystem::temp_directory_path() / "host-win-files-names";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const std::u16string top = WinStandIn::widen(base.string());
    for (const std::u16string name : {u"Текстуры", u"写真", u"café", u"\U0001F600"}) {
        EXPECT_TRUE(CreateDirectoryW((top + u"/" + name).c_str(), nullptr)) << WinStandIn::narrow(name);
        EXPECT_TRUE(std::filesystem::is_directory(base / WinStandIn::narrow(name))) << WinStandIn::narrow(name);
    }
    // A lone surrogate names no folder here: nothing is made or entered in its place.
    std::filesystem::create_directories(base / "\uFFFD");
    char16_t before[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, before), 0u);
    for (char16_t unit : {char16_t(0xD800), char16_t(0xDFFF)}) {
        const std::u16string lossy = top + u"/x" + unit;
        EXPECT_FALSE(CreateDirectoryW(lossy.c_str(), nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
        EXPECT_FALSE(SetCurrentDirectoryW((top + u"/" + unit).c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    }
    char16_t after[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, after), 0u);
    EXPECT_EQ(std::u16string(after), std::u16string(before));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(base))
        ++entries;
    EXPECT_EQ(entries, 5u);
    std::filesystem::remove_all(base);
}
