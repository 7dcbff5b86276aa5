#include "host/win/DialogScript.h"
#include "host/win/Ole.h"
#include "host/win/WinApi.h"
#include "host/win/WinUser.h"
#include "host/win/Windows.h"
#include "host/win/FileSystemMap.h"
#include "base/testing/SmallDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Environment variables as Windows reads them: by a name in any case, as UTF-16,
// the size needed when the buffer is too small, and none for a name not set.
TEST(HostWinFiles, EnvironmentVariablesAreReadWide)
{
    setenv("VELLANOR_STAND_IN_USER", "Jos\u00E9 \u738B", 1);
    unsetenv("VELLANOR_STAND_IN_NOBODY");
    char16_t buf[64];
    for (const char16_t* name : {u"VELLANOR_STAND_IN_USER", u"vellanor_stand_in_user"}) {
        EXPECT_EQ(GetEnvironmentVariableW(name, buf, 64), 6u);
        EXPECT_EQ(std::u16string(buf), u"Jos\u00E9 \u738B");
    }
    EXPECT_EQ(GetEnvironmentVariableW(u"VELLANOR_STAND_IN_USER", buf, 6), 7u);
    EXPECT_EQ(GetEnvironmentVariableW(u"VELLANOR_STAND_IN_USER", nullptr, 0), 7u);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetEnvironmentVariableW(u"VELLANOR_STAND_IN_NOBODY", buf, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    // A name that only begins like a variable's is another name.
    EXPECT_EQ(GetEnvironmentVariableW(u"VELLANOR_STAND_IN_US", buf, 64), 0u);
    unsetenv("VELLANOR_STAND_IN_USER");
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

namespace {

// A folder of this machine as the drive root, so that names are given as a
// Windows user gives them.
class HostWinFileCalls : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "host-win-calls-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base = pattern;
        saved = WinStandIn::driveRoot();
        WinStandIn::setDriveRoot(base.string());
    }
    void TearDown() override
    {
        WinStandIn::setDriveRoot(saved);
        std::filesystem::remove_all(base);
    }
    // Opens and closes at once; the error of a failure.
    static DWORD opening(const std::u16string& name, DWORD access, DWORD disposition, DWORD flags = 0)
    {
        SetLastError(0);
        HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return GetLastError();
        CloseHandle(h);
        return ERROR_SUCCESS;
    }
    std::filesystem::path base;
    std::string saved;
};

// With the current folder on the drive, drive-relative and rooted names are
// on it, as GetFullPathNameW reads them and as the file calls open them.
TEST_F(HostWinFileCalls, FullNamesOfDriveRelativeAndRootedNames)
{
    std::filesystem::create_directories(base / "work");
    char16_t before[4096];
    ASSERT_GT(GetCurrentDirectoryW(4096, before), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
    struct Row {
        std::u16string name;
        std::u16string full;
    };
    const Row rows[] = {
        {u"C:foo.png", u"C:\\work\\foo.png"},
        {u"C:", u"C:\\work"},
        {u"D:foo.png", u"D:\\foo.png"},
        {u"\\foo.png", u"C:\\foo.png"},
        {u"/foo.png", u"C:\\foo.png"},
        {u"a\\.\\b\\..\\c.png", u"C:\\work\\a\\c.png"},
        {u"..\\..\\..\\c.png", u"C:\\c.png"},
        {u"C:\\a\\..\\..\\b", u"C:\\b"},
        {u"C:/a/./b", u"C:\\a\\b"},
        {u"dot.png.", u"C:\\work\\dot.png"},
        {u"blank. .\\x ", u"C:\\work\\blank\\x"},
        {u"\\\\srv\\sh\\..\\x", u"\\\\srv\\sh\\x"},
        {u"\\\\?\\C:\\a\\..\\b.", u"\\\\?\\C:\\a\\..\\b."},
    };
    for (const Row& row : rows) {
        char16_t full[4096];
        const DWORD n = GetFullPathNameW(row.name.c_str(), 4096, full, nullptr);
        EXPECT_EQ(std::u16string(full, n), row.full) << WinStandIn::narrow(row.name);
    }
    EXPECT_EQ(opening(u"C:made.png", GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    EXPECT_EQ(opening(u"\\rooted.png", GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    EXPECT_EQ(opening(u"plain.png.", GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    EXPECT_EQ(opening(u"\\\\?\\C:\\work\\literal.png.", GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    EXPECT_TRUE(SetCurrentDirectoryW(before));
    EXPECT_TRUE(std::filesystem::is_regular_file(base / "work" / "made.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(base / "rooted.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(base / "work" / "plain.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(base / "work" / "literal.png."));
}

// The root of a name's volume in each form of a name, and what the root's volume
// holds; a root without its separator is refused, as Windows refuses it.
TEST_F(HostWinFileCalls, VolumesAreFoundByTheRootsOfNames)
{
    const struct {
        std::u16string name;
        std::u16string root;
    } rows[] = {
        {u"C:\\a\\b.dae", u"C:\\"},
        {u"D:/a", u"D:\\"},
        {u"\\\\?\\C:\\a\\b.dae", u"\\\\?\\C:\\"},
        {u"\\\\srv\\sh\\a\\b.dae", u"\\\\srv\\sh\\"},
        {u"\\\\?\\UNC\\srv\\sh\\a", u"\\\\?\\UNC\\srv\\sh\\"},
    };
    for (const auto& row : rows) {
        char16_t root[64] = {};
        ASSERT_TRUE(GetVolumePathNameW(row.name.c_str(), root, 64)) << WinStandIn::narrow(row.name);
        EXPECT_EQ(std::u16string(root), row.root) << WinStandIn::narrow(row.name);
    }
    char16_t small[3];
    SetLastError(0);
    EXPECT_FALSE(GetVolumePathNameW(u"C:\\a", small, 3));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

    DWORD most = 0;
    char16_t system[8];
    EXPECT_TRUE(GetVolumeInformationW(u"C:\\", nullptr, 0, nullptr, &most, nullptr, system, 8));
    EXPECT_EQ(most, 255u);
    EXPECT_EQ(std::u16string(system), u"NTFS");
    SetLastError(0);
    EXPECT_FALSE(GetVolumeInformationW(u"C:", nullptr, 0, nullptr, &most, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    SetLastError(0);
    EXPECT_FALSE(GetVolumeInformationW(u"C:\\", nullptr, 0, nullptr, nullptr, nullptr, system, 4));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
}

TEST_F(HostWinFileCalls, NamesAreReadAsWindowsReadsThem)
{
    std::filesystem::create_directories(base / "Папка");
    std::ofstream(base / "Папка" / "Été.png") << "png";
    const std::u16string deep = u"C:\\" + std::u16string(150, u'x') + u"\\" + std::u16string(150, u'x');
    struct Row {
        std::u16string name;
        DWORD error;  // of GetFileAttributesW
    };
    const Row rows[] = {
        // Any case of each component, by the simple mapping of each unit.
        {u"C:\\папка\\éTÉ.PNG", ERROR_SUCCESS},
        {u"c:/ПАПКА/./x/../été.png", ERROR_SUCCESS},
        // The long form takes the name literally.
        {u"\\\\?\\C:\\Папка\\Été.png", ERROR_SUCCESS},
        {u"\\\\?\\C:\\Папка\\.\\Été.png", ERROR_INVALID_NAME},
        {u"\\\\?\\C:\\Папка\\x\\..\\Été.png", ERROR_INVALID_NAME},
        {u"\\\\?\\C:/Папка/Été.png", ERROR_INVALID_NAME},
        // There a name may end with a dot or a blank: it is another name.
        {u"\\\\?\\C:\\Папка\\Été.png.", ERROR_FILE_NOT_FOUND},
        {u"\\\\?\\C:\\Папка\\Été.png ", ERROR_FILE_NOT_FOUND},
        // \\?\UNC\server\share is \\server\share.
        {u"\\\\?\\UNC\\nosuchserver\\share\\Été.png", ERROR_PATH_NOT_FOUND},
        {u"\\\\?\\unc\\nosuchserver\\share\\Été.png", ERROR_PATH_NOT_FOUND},
        // Nor is a doubled separator folded; a long form that names no drive's or share's
        // file (one relative to nothing, a drive's volume itself) opens none here.
        {u"\\\\?\\C:\\Папка\\\\Été.png", ERROR_INVALID_NAME},
        {u"\\\\?\\Папка\\Été.png", ERROR_INVALID_NAME},
        {u"\\\\?\\C:", ERROR_INVALID_NAME},
        // Elsewhere the dots and blanks that end a component are dropped.
        {u"C:\\Папка\\Été.png.", ERROR_SUCCESS},
        {u"C:\\Папка. \\Été.png ", ERROR_SUCCESS},
        {u"C:\\Папка\\..\\Папка\\Été.png...", ERROR_SUCCESS},
        // What Windows holds in no name.
        {u"C:\\Папка\\a\u0001b", ERROR_INVALID_NAME},
        {u"C:\\Папка\\a:b", ERROR_INVALID_NAME},
        {u"C:\\Папка\\a*", ERROR_INVALID_NAME},
        {u"C:\\Папка\\a?", ERROR_INVALID_NAME},
        {u"C:\\Папка\\a\"b\"", ERROR_INVALID_NAME},
        {u"C:\\Папка\\a<b>", ERROR_INVALID_NAME},
        {u"C:\\Папка\\a|b", ERROR_INVALID_NAME},
        // MAX_PATH, unless in the long form.
        {deep, ERROR_FILENAME_EXCED_RANGE},
        {u"\\\\?\\" + deep, ERROR_PATH_NOT_FOUND},
        // NTFS holds no component longer than 255 units, in any form.
        {u"\\\\?\\C:\\" + std::u16string(256, u'x'), ERROR_FILENAME_EXCED_RANGE},
        // "\\.\" is the device namespace, no share: a drive's files are there, and no
        // disk, pipe or volume of this machine.
        {u"\\\\.\\C:\\Папка\\Été.png", ERROR_SUCCESS},
        {u"//?/C:/Папка/../Папка/Été.png", ERROR_SUCCESS},
        {u"\\\\.\\PhysicalDrive0", ERROR_FILE_NOT_FOUND},
        {u"//./pipe/Été.png", ERROR_FILE_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SetLastError(0);
        const DWORD attributes = GetFileAttributesW(row.name.c_str());
        EXPECT_EQ(attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS, row.error)
            << WinStandIn::narrow(row.name);
    }
    EXPECT_EQ(opening(u"\\\\.\\PhysicalDrive7", GENERIC_WRITE, CREATE_ALWAYS), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists("/PhysicalDrive7"));
    // A name of 259 units is still short enough, one of 260 is not.
    const std::u16string folder = u"C:\\" + std::u16string(200, u'y');
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_EQ(opening(folder + u"\\" + std::u16string(55, u'z'), GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    EXPECT_EQ(opening(folder + u"\\" + std::u16string(56, u'z'), GENERIC_WRITE, CREATE_NEW), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(opening(u"\\\\?\\" + folder + u"\\" + std::u16string(56, u'z'), GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    // A folder leaves room for a file name of 8.3 in it.
    EXPECT_FALSE(CreateDirectoryW((folder + u"\\" + std::u16string(44, u'f')).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(HostWinFileCalls, DeviceNamesNameTheDeviceInAnyFolderWithAnyExtension)
{
    std::filesystem::create_directories(base / "images");
    for (const char16_t* device : {u"CON", u"prn", u"Aux", u"NUL.txt", u"COM1.jpg", u"com0", u"COM\u00B9.jpg",
                                   u"COM\u00B2", u"LPT\u00B3.png", u"lpt9", u"LPT0.png", u"CONIN$", u"conout$.txt",
                                   u"NUL .png"}) {
        const std::u16string name = std::u16string(u"C:\\images\\") + device;
        SCOPED_TRACE(WinStandIn::narrow(name));
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileType(h), FILE_TYPE_CHAR);
        CloseHandle(h);
        EXPECT_EQ(GetFileAttributesW(name.c_str()), FILE_ATTRIBUTE_ARCHIVE);
        EXPECT_FALSE(CreateDirectoryW(name.c_str(), nullptr));
        EXPECT_FALSE(DeleteFileW(name.c_str()));
        // The long form names a file like any other.
        const std::u16string literal = u"\\\\?\\C:\\images\\" + std::u16string(device);
        EXPECT_EQ(GetFileAttributesW(literal.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_TRUE(std::filesystem::is_empty(base / "images"));
    for (const char16_t* plain : {u"COM10", u"CONSOLE.txt", u"LPT", u"NULL", u"COM\u00B4"}) {
        EXPECT_EQ(opening(std::u16string(u"C:\\images\\") + plain, GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS)
            << WinStandIn::narrow(plain);
    }
}

TEST_F(HostWinFileCalls, OpeningCreatingAndWhatIsRefused)
{
    std::filesystem::create_directories(base / "folder");
    EXPECT_EQ(opening(u"C:\\new.dae", GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    EXPECT_EQ(opening(u"C:\\NEW.DAE", GENERIC_WRITE, CREATE_NEW), ERROR_FILE_EXISTS);
    HANDLE again = CreateFileW(u"C:\\New.dae", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "the file was there";
    CloseHandle(again);
    EXPECT_EQ(opening(u"C:\\missing.dae", GENERIC_READ, OPEN_EXISTING), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(opening(u"C:\\missing\\a.dae", GENERIC_READ, OPEN_EXISTING), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(opening(u"C:\\folder", GENERIC_READ, OPEN_EXISTING), ERROR_ACCESS_DENIED);
    EXPECT_EQ(opening(u"C:\\folder", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS), ERROR_SUCCESS);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(base))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "one file under any case of its name";

    // A pipe is opened without waiting for its other end, and shows as a pipe.
    ASSERT_EQ(::mkfifo((base / "pipe").c_str(), 0600), 0);
    HANDLE pipe = CreateFileW(u"C:\\pipe", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(pipe), FILE_TYPE_PIPE);
    CloseHandle(pipe);
    HANDLE file = CreateFileW(u"C:\\new.dae", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(GetFileType(file), FILE_TYPE_DISK);
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDONLY | _O_BINARY);
    std::FILE* stream = _fdopen(fd, "rb");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);

    // The ANSI form reads its name in the code page: UTF-8 bytes name another file.
    HANDLE ansi = CreateFileA((base.string() + "/Ящик.dae").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(ansi, INVALID_HANDLE_VALUE);
    CloseHandle(ansi);
    EXPECT_FALSE(std::filesystem::exists(base / "Ящик.dae"));
    EXPECT_TRUE(std::filesystem::exists(base / "Ð¯Ñ‰Ð¸Ðº.dae"));
}

// What a failed create answers, as Windows answers it for each cause of this
// machine's: a full disk (or quota) is ERROR_DISK_FULL, a read-only disk
// ERROR_WRITE_PROTECT, too many open files and a loop of links their own
// codes; no cause becomes a missing path or a refusal it is not.
TEST_F(HostWinFileCalls, FailedCreatesAnswerTheirCauses)
{
    const auto creates = [] {
        std::string text;
        SetLastError(0);
        text += std::to_string(opening(u"C:\\small\\a.dae", GENERIC_WRITE, CREATE_NEW)) + " ";
        SetLastError(0);
        text += std::to_string(CreateDirectoryW(u"C:\\small\\d", nullptr) ? 0 : GetLastError());
        return text;
    };
    std::filesystem::create_directories(base / "small");
    const struct {
        const char* disk;
        std::function<std::string()> observe;
        std::string answers;
    } rows[] = {
        {"nr_inodes=1,size=64k", creates, "112 112"},
        {"ro,size=64k", creates, "19 19"},
        {"size=64k",
         [&] {
             // No descriptor left for the process.
             const rlimit none{0, 0};
             setrlimit(RLIMIT_NOFILE, &none);
             return creates();
         },
         "4 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.disk);
        const std::optional<std::string> answers = VellanorTesting::inSmallDisk(base / "small", row.disk, row.observe);
        if (!answers)
            VELLANOR_NO_SMALL_DISK("no tmpfs of a test's own here");
        EXPECT_EQ(*answers, row.answers);
    }
    std::filesystem::create_symlink("loop2", base / "loop1");
    std::filesystem::create_symlink("loop1", base / "loop2");
    EXPECT_EQ(opening(u"C:\\loop1", GENERIC_WRITE, OPEN_ALWAYS), ERROR_CANT_RESOLVE_FILENAME);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\small\\missing\\d", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\small", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(HostWinFileCalls, MovingRemovingAndListing)
{
    std::filesystem::create_directories(base / "Папка" / "sub");
    std::ofstream(base / "Папка" / "a.png") << "a";
    std::ofstream(base / "Папка" / "b.png") << "bb";
    EXPECT_FALSE(MoveFileExW(u"C:\\папка\\a.png", u"C:\\ПАПКА\\B.PNG", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExW(u"C:\\папка\\a.png", u"C:\\ПАПКА\\B.PNG", MOVEFILE_REPLACE_EXISTING));
    // The file under the target's name as it was.
    EXPECT_FALSE(std::filesystem::exists(base / "Папка" / "a.png"));
    EXPECT_EQ(std::filesystem::file_size(base / "Папка" / "b.png"), 1u);
    EXPECT_FALSE(MoveFileExW(u"C:\\Папка\\b.png", u"C:\\Папка\\sub", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A new case of the same name renames.
    EXPECT_TRUE(MoveFileExW(u"C:\\Папка\\b.png", u"C:\\Папка\\B.png", 0));
    EXPECT_TRUE(std::filesystem::exists(base / "Папка" / "B.png"));
    EXPECT_FALSE(MoveFileExW(u"C:\\Папка\\missing", u"C:\\Папка\\x", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(u"C:\\папка\\*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> names;
    do {
        names.push_back(std::u16string(found.cFileName) + (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? u"\\" : u""));
    } while (FindNextFileW(search, &found));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"..\\", u".\\", u"B.png", u"sub\\"}));
    EXPECT_EQ(FindFirstFileW(u"C:\\missing\\*", &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Папка"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Папка\\B.png"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileW(u"C:\\Папка\\sub"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileW(u"C:\\папка\\b.PNG"));
    EXPECT_FALSE(DeleteFileW(u"C:\\Папка\\B.png"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\ПАПКА\\SUB"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Папка"));
    EXPECT_TRUE(std::filesystem::is_empty(base));
}

// An open file is shared only as its opener allows, as Windows has it.
TEST_F(HostWinFileCalls, OpensShareOnlyWhatTheyAllow)
{
    HANDLE writer = CreateFileW(u"C:\\doc.dae", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(opening(u"C:\\DOC.dae", GENERIC_WRITE, OPEN_EXISTING), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(opening(u"C:\\doc.dae", GENERIC_WRITE, CREATE_NEW), ERROR_FILE_EXISTS);
    // A reader must share the writing that goes on.
    EXPECT_EQ(opening(u"C:\\doc.dae", GENERIC_READ, OPEN_EXISTING), ERROR_SHARING_VIOLATION);
    HANDLE reader = CreateFileW(u"C:\\doc.dae", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    EXPECT_EQ(opening(u"C:\\doc.dae", 0, OPEN_EXISTING), ERROR_SUCCESS) << "attributes only";
    EXPECT_FALSE(DeleteFileW(u"C:\\doc.dae"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExW(u"C:\\doc.dae", u"C:\\other.dae", 0));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Closed through its C stream, the open is gone.
    std::FILE* stream = _fdopen(_open_osfhandle(reinterpret_cast<std::intptr_t>(writer), _O_WRONLY), "wb");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_TRUE(MoveFileExW(u"C:\\doc.dae", u"C:\\other.dae", 0));
    HANDLE shared = CreateFileW(u"C:\\other.dae", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(DeleteFileW(u"C:\\other.dae"));
    // Deleted while open, the file keeps its name, and refuses every open of it, until it is closed.
    EXPECT_NE(GetFileAttributesW(u"C:\\other.dae"), INVALID_FILE_ATTRIBUTES);
    for (DWORD disposition : {DWORD(OPEN_EXISTING), DWORD(CREATE_NEW), DWORD(CREATE_ALWAYS)})
        EXPECT_EQ(opening(u"C:\\other.dae", GENERIC_WRITE, disposition), ERROR_ACCESS_DENIED) << disposition;
    EXPECT_EQ(opening(u"C:\\other.dae", 0, OPEN_EXISTING), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExW(u"C:\\other.dae", u"C:\\third.dae", 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(u"C:\\other.dae"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(shared);
    EXPECT_TRUE(std::filesystem::is_empty(base));
    // An open without access to the data lets the file be deleted, and holds its name all the same.
    HANDLE made = CreateFileW(u"C:\\part.png", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    HANDLE look = CreateFileW(u"C:\\part.png", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(look, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileExW(u"C:\\part.png", u"C:\\whole.png", 0));
    EXPECT_TRUE(DeleteFileW(u"C:\\whole.png"));
    EXPECT_EQ(opening(u"C:\\whole.png", GENERIC_WRITE, CREATE_NEW), ERROR_ACCESS_DENIED);
    CloseHandle(look);
    EXPECT_EQ(opening(u"C:\\whole.png", GENERIC_WRITE, CREATE_NEW), ERROR_SUCCESS);
    EXPECT_TRUE(DeleteFileW(u"C:\\whole.png"));
    EXPECT_TRUE(std::filesystem::is_empty(base));
}

// Another program's open is no entry of this program's table, yet Windows keeps
// the file all the same while that open does not share deleting: it is neither
// removed nor renamed, and its writer's work is not lost.
TEST_F(HostWinFileCalls, AnotherProgramsOpenThatDoesNotShareDeletingKeepsTheFile)
{
    HANDLE made = CreateFileW(u"C:\\held.dae", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    for (const DWORD access : {GENERIC_WRITE, GENERIC_READ}) {
        SCOPED_TRACE(access);
        int ready[2];
        int done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HANDLE held = CreateFileW(u"C:\\held.dae", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            const char said = held == INVALID_HANDLE_VALUE ? 'n' : 'y';
            char wait = 0;
            (void)!::write(ready[1], &said, 1);
            (void)!::read(done[0], &wait, 1);
            ::_exit(0);
        }
        char said = 0;
        ASSERT_EQ(::read(ready[0], &said, 1), 1);
        EXPECT_EQ(said, 'y');
        SetLastError(0);
        EXPECT_FALSE(DeleteFileW(u"C:\\held.dae"));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(MoveFileExW(u"C:\\held.dae", u"C:\\moved.dae", 0));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        (void)!::write(done[1], "x", 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (int fd : {ready[0], ready[1], done[0], done[1]})
            ::close(fd);
    }
    // With the other program gone, so is its open.
    EXPECT_TRUE(DeleteFileW(u"C:\\held.dae"));
}

// A rename holds its file open for deleting until it returns: an open of the moved file
// that does not share deleting is refused meanwhile, one that shares it is not.
TEST_F(HostWinFileCalls, ARenameHoldsItsFileUntilItReturns)
{
    HANDLE made = CreateFileW(u"C:\\part.png", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    std::vector<DWORD> seen;
    WinStandIn::setRenameHook([&] {
        const DWORD readersShares[] = {FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE};
        for (DWORD share : readersShares) {
            SetLastError(0);
            HANDLE reader = CreateFileW(u"C:\\whole.png", GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
            seen.push_back(reader == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS);
            if (reader != INVALID_HANDLE_VALUE)
                CloseHandle(reader);
        }
        // Its attributes, and an open without access to the data, are no conflict.
        const bool found = GetFileAttributesW(u"C:\\whole.png") != INVALID_FILE_ATTRIBUTES;
        seen.push_back(found ? ERROR_SUCCESS : GetLastError());
        seen.push_back(opening(u"C:\\whole.png", 0, OPEN_EXISTING));
    });
    const BOOL moved = MoveFileExW(u"C:\\part.png", u"C:\\whole.png", 0);
    WinStandIn::setRenameHook(nullptr);
    EXPECT_TRUE(moved);
    EXPECT_EQ(seen, (std::vector<DWORD>{ERROR_SHARING_VIOLATION, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS}));
    // Once it has returned, nothing holds the file.
    EXPECT_EQ(opening(u"C:\\whole.png", GENERIC_READ, OPEN_EXISTING), ERROR_SUCCESS);
    EXPECT_TRUE(DeleteFileW(u"C:\\whole.png"));
    EXPECT_TRUE(std::filesystem::is_empty(base));
}

// Names enough that the folder's names are kept, not read again for each call.
void fillFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 40; ++i)
        std::ofstream(folder / ("filler" + std::to_string(i)));
}

// The names of a folder on this machine but those fillFolder() made, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("filler", 0) != 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Sets a folder's times to those it had, as an archiver or a copy that keeps
// times does once it has written the folder's entries.
void setTimesBack(const std::filesystem::path& folder, const struct stat& was)
{
    const struct timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

// A name another program makes, removes or renames between two calls, in any
// case, is as the second call finds it: however little time lies between
// them, whatever the folder's times say, and after other folders were looked
// in meanwhile.
TEST_F(HostWinFileCalls, ChangesByAnotherProgramAreSeenByTheNextCall)
{
    const std::filesystem::path folder = base / "Sammlung";
    struct Row {
        const char* what;
        std::vector<std::string> before;
        std::function<void(const std::filesystem::path&)> change;
        std::u16string probe;  // another case of the name
        bool found;            // by GetFileAttributesW
        std::vector<std::string> after;  // once CreateDirectoryW was given the probe
    };
    const Row rows[] = {
        {"made", {"Other"}, [](const auto& f) { std::filesystem::create_directory(f / "Made"); }, u"MADE", true,
         {"Made", "Other"}},
        {"removed", {"Gone"}, [](const auto& f) { std::filesystem::remove(f / "Gone"); }, u"gone", false, {"gone"}},
        {"renamed", {"Old"}, [](const auto& f) { std::filesystem::rename(f / "Old", f / "New"); }, u"NEW", true,
         {"New"}},
        {"another case", {"name"}, [](const auto& f) { std::filesystem::rename(f / "name", f / "NAME"); }, u"Name",
         true, {"NAME"}},
        {"the folder made anew",
         {"Old"},
         [](const auto& f) {
             std::filesystem::remove_all(f);
             fillFolder(f);
             std::filesystem::create_directory(f / "Fresh");
         },
         u"fresh",
         true,
         {"Fresh"}},
        {"made while others were looked in",
         {},
         [this](const auto& f) {
             std::filesystem::create_directory(f / "Made");
             for (int i = 0; i < 100; ++i) {
                 const std::string other = "other" + std::to_string(i);
                 fillFolder(base / other);
                 const std::u16string probe = u"C:\\" + WinStandIn::widen(other) + u"\\missing";
                 EXPECT_EQ(GetFileAttributesW(probe.c_str()), INVALID_FILE_ATTRIBUTES);
             }
         },
         u"made",
         true,
         {"Made"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(folder);
        fillFolder(folder);
        for (const std::string& name : row.before)
            std::filesystem::create_directory(folder / name);
        // The first call: a name that is not there, in no case, so the folder is read.
        EXPECT_EQ(GetFileAttributesW(u"C:\\sammlung\\missing"), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        struct stat was {};
        ASSERT_EQ(::stat(folder.c_str(), &was), 0);
        row.change(folder);
        setTimesBack(folder, was);

        const std::u16string probe = u"C:\\Sammlung\\" + row.probe;
        EXPECT_EQ(GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES, row.found);
        EXPECT_EQ(CreateDirectoryW(probe.c_str(), nullptr) != FALSE, !row.found);
        EXPECT_EQ(namesIn(folder), row.after);
    }
}

// A child made by fork() that looks in a folder after changing it leaves its
// parent's view of the folder true.
TEST_F(HostWinFileCalls, AForkedChildsLookUpsLeaveItsParentsViewTrue)
{
    fillFolder(base / "shared");
    EXPECT_EQ(GetFileAttributesW(u"C:\\shared\\missing"), INVALID_FILE_ATTRIBUTES);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::filesystem::create_directory(base / "shared" / "Child");
        const bool found = GetFileAttributesW(u"C:\\SHARED\\CHILD") != INVALID_FILE_ATTRIBUTES;
        const bool missing = GetFileAttributesW(u"C:\\SHARED\\missing") == INVALID_FILE_ATTRIBUTES;
        ::_exit(found && missing ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\shared\\child", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(namesIn(base / "shared"), std::vector<std::string>{"Child"});
}

// Windows' widths: a 32-bit wrap shows here as it would there.
static_assert(sizeof(DWORD) == 4 && sizeof(ULONG) == 4 && sizeof(LONG_T) == 4, "DWORD and ULONG have 32 bits");
static_assert(sizeof(LONG) == 4, "LONG has 32 bits");

}  // namespace
