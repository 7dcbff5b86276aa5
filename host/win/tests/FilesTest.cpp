#include "host/win/DialogScript.h"
#include "host/win/WinApi.h"
#include "host/win/WinUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// The ...A calls read their names in the ANSI code page, as Windows does:
// Windows-1252 text names the folder it spells, UTF-8 text another one.
TEST(HostWinFiles, AnsiCallsReadTheAnsiCodePage)
{
    std::filesystem::path base = std::filesystem::temp_directory_path() / "host-win-files-ansi";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const std::string top = base.string();
    EXPECT_TRUE(CreateDirectoryA((top + "/caf\xE9").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(base / "café"));
    EXPECT_TRUE(CreateDirectoryA((top + "/Ящик").c_str(), nullptr));
    EXPECT_FALSE(std::filesystem::exists(base / "Ящик"));
    // Each byte of the UTF-8 name is a character of its own there.
    EXPECT_TRUE(std::filesystem::is_directory(base / "Ð¯Ñ‰Ð¸Ðº"));

    std::filesystem::create_directories(base / "Текстуры");
    char16_t before[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, before), 0u);
    EXPECT_TRUE(SetCurrentDirectoryA((top + "/caf\xE9").c_str()));
    char here[4096];
    DWORD n = GetCurrentDirectoryA(sizeof here, here);
    EXPECT_EQ(std::string(here, n), top + "/caf\xE9");
    EXPECT_FALSE(SetCurrentDirectoryA((top + "/Текстуры").c_str()));
    ASSERT_TRUE(SetCurrentDirectoryW((WinStandIn::widen(top) + u"/Текстуры").c_str()));
    // A name the code page cannot spell comes back with "?" in its place.
    n = GetCurrentDirectoryA(sizeof here, here);
    EXPECT_EQ(std::string(here, n), top + "/????????");
    n = GetFullPathNameA("scene.dae", sizeof here, here, nullptr);
    EXPECT_EQ(std::string(here, n), top + "/????????\\scene.dae");
    EXPECT_TRUE(SetCurrentDirectoryW(before));
    std::filesystem::remove_all(base);
}

TEST(HostWinFiles, AttributesTellFoldersFromFilesAndWhatIsMissing)
{
    std::filesystem::path base = std::filesystem::temp_directory_path() / "host-win-files-attributes";
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "Папка");
    std::ofstream(base / "file.txt") << "x";
    const std::u16string top = WinStandIn::widen(base.string());
    struct Row {
        std::u16string path;
        DWORD attributes;
        DWORD error;
    };
    const Row rows[] = {
        {top + u"\\Папка", FILE_ATTRIBUTE_DIRECTORY, 0},
        {top + u"/file.txt", FILE_ATTRIBUTE_NORMAL, 0},
        {top + u"/missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {top + u"/missing/below", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {top + u"/file.txt/below", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {top + u"/x" + char16_t(0xD800), INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
    };
    for (const Row& r : rows) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesW(r.path.c_str()), r.attributes) << WinStandIn::narrow(r.path);
        if (r.error) {
            EXPECT_EQ(GetLastError(), r.error) << WinStandIn::narrow(r.path);
        }
    }
    std::filesystem::remove_all(base);
}
