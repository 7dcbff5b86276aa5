#include "base/FileSystem.h"
#include "base/testing/SmallDisk.h"
#include "host/win/FileSystemMap.h"
#include "host/win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace Files = Orvane::Files;

static_assert(sizeof(DWORD) == 4, "DWORD has Windows' width");

namespace {

// Drive C: of the stand-in is a fresh folder of this machine, so the tests
// name their files as a Windows user would.
class BaseFileSystem : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "base-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        savedRoot = WinStandIn::driveRoot();
        WinStandIn::setDriveRoot(root.string());
    }
    void TearDown() override
    {
        WinStandIn::setDriveRoot(savedRoot);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // This machine's path of a name on drive C: ("a/b").
    fs::path local(const std::string& relative) const { return root / fs::u8path(relative); }

    static std::string contentsOf(Files::File file)
    {
        std::string text;
        char buffer[256];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
            text.append(buffer, got);
        return text;
    }

    static std::vector<std::string> names(const std::vector<Files::Entry>& entries)
    {
        std::vector<std::string> result;
        for (const Files::Entry& e : entries)
            result.push_back(e.name + (e.folder ? "\\" : ""));
        std::sort(result.begin(), result.end());
        return result;
    }

    fs::path root;
    std::string savedRoot;
};

// Names the ANSI code page cannot hold: a narrow call could not name them.
TEST_F(BaseFileSystem, FilesFoldersAndPicturesInAnyScriptAreWrittenReadListedAndRemoved)
{
    for (const std::string script : {"Текстуры", "写真集"}) {
        SCOPED_TRACE(script);
        const std::string folder = "C:\\" + script;
        const std::string document = folder + "\\" + script + ".dae";
        const std::string picture = folder + "\\" + script + ".png";
        ASSERT_TRUE(Files::makeFolder(folder));
        EXPECT_TRUE(Files::makeFolder(folder)) << "a folder that is there is no failure";
        EXPECT_EQ(Files::kindOf(folder), Files::Kind::FOLDER);
        EXPECT_TRUE(fs::is_directory(local(script)));

        for (const std::string& name : {document, picture}) {
            Files::File out = Files::openForWriting(name);
            ASSERT_TRUE(out);
            std::fputs(name.c_str(), out.get());
        }
        EXPECT_TRUE(fs::is_regular_file(local(script + "/" + script + ".png")));
        EXPECT_EQ(Files::kindOf(picture), Files::Kind::REGULAR);
        EXPECT_EQ(Files::sizeOf(picture), picture.size());
        EXPECT_EQ(contentsOf(Files::openForReading(document)), document);

        std::vector<Files::Entry> entries;
        ASSERT_TRUE(Files::listFolder(folder, entries));
        EXPECT_EQ(names(entries), (std::vector<std::string>{script + ".dae", script + ".png"}));
        entries.clear();
        ASSERT_TRUE(Files::listFolder("C:\\", entries));
        EXPECT_EQ(names(entries), (std::vector<std::string>{script + "\\"}));

        const std::string renamed = folder + "\\" + script + "-2.png";
        EXPECT_TRUE(Files::moveFile(picture, renamed, false));
        EXPECT_EQ(Files::kindOf(picture), Files::Kind::MISSING);
        EXPECT_FALSE(Files::removeFolder(folder)) << "a folder with files in it stays";
        EXPECT_TRUE(Files::removeFile(renamed));
        EXPECT_TRUE(Files::removeFile(document));
        EXPECT_FALSE(Files::removeFile(document));
        EXPECT_TRUE(Files::removeFolder(folder));
        EXPECT_EQ(Files::kindOf(folder), Files::Kind::MISSING);
    }
    EXPECT_TRUE(fs::is_empty(root));

    // The stand-in reads a narrow name in the ANSI code page, as Windows does:
    // the UTF-8 bytes of a Cyrillic name name another file there.
    const std::string narrow = "C:\\Ящик.dae";
    HANDLE handle = CreateFileA(narrow.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_EQ(Files::kindOf(narrow), Files::Kind::MISSING);
    EXPECT_FALSE(fs::exists(local("Ящик.dae")));
}

TEST_F(BaseFileSystem, WritingReplacesOrNeverReplaces)
{
    const std::string name = "C:\\scene.dae";
    ASSERT_TRUE(Files::openForWriting(name));
    EXPECT_FALSE(Files::openForWriting(name, Files::Create::NEW_ONLY));
    EXPECT_EQ(errno, EEXIST);
    // Under any case of its name, as NTFS finds it.
    EXPECT_FALSE(Files::openForWriting("C:\\SCENE.DAE", Files::Create::NEW_ONLY));
    {
        Files::File out = Files::openForWriting("c:\\Scene.dae");
        ASSERT_TRUE(out);
        std::fputs("second", out.get());
    }
    EXPECT_EQ(contentsOf(Files::openForReading(name)), "second");
    std::vector<Files::Entry> entries;
    ASSERT_TRUE(Files::listFolder("C:", entries));
    EXPECT_EQ(names(entries), std::vector<std::string>{"scene.dae"});

    ASSERT_TRUE(Files::openForWriting("C:\\other.dae"));
    EXPECT_FALSE(Files::moveFile("C:\\other.dae", name, false));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(Files::moveFile("C:\\other.dae", name, true));
    EXPECT_EQ(contentsOf(Files::openForReading(name)), "");
    EXPECT_FALSE(Files::moveFile("C:\\missing.dae", name, true));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Files::openForReading("C:\\missing.dae"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Files::openForWriting("C:\\missing\\scene.dae"));
    EXPECT_EQ(errno, ENOENT);
}

// What Windows would read as another file or as a device is refused, never
// opened in its place.
TEST_F(BaseFileSystem, NamesWindowsReadsAsAnotherFileOrADeviceAreRefused)
{
    ASSERT_TRUE(Files::openForWriting("C:\\a"));
    ASSERT_TRUE(Files::makeFolder("C:\\images"));
    const std::string refused[] = {
        std::string("C:\\a\0b", 6),  // a NUL would cut the name at "C:\a"
        "C:\\caf\xE9.dae",           // no UTF-8
        "C:\\a.",
        "C:\\a ",
        "C:\\images\\CON",
        "C:\\images\\con.jpg",
        "C:\\images\\Nul.tar.gz",
        "C:\\images\\COM1.png",
        "C:\\images\\COM\xC2\xB9.jpg",  // COM¹
        "C:\\images\\lpt\xC2\xB3",      // LPT³
        "C:\\images\\LPT0.jpg",
        "C:\\images\\CONIN$",
        "C:\\images\\conout$.txt",
        "C:\\AUX\\x.png",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Files::openForWriting(name));
        EXPECT_FALSE(Files::openForReading(name));
        EXPECT_FALSE(Files::makeFolder(name));
        EXPECT_FALSE(Files::removeFile(name));
        EXPECT_FALSE(Files::moveFile("C:\\a", name, true));
        EXPECT_NE(Files::kindOf(name), Files::Kind::REGULAR);
    }
    EXPECT_EQ(Files::kindOf("C:\\images\\CON.jpg"), Files::Kind::OTHER);
    EXPECT_EQ(Files::kindOf("C:\\a."), Files::Kind::MISSING);
    // Names that only look like devices are names.
    for (const std::string name : {"C:\\images\\COM10.jpg", "C:\\images\\CONSOLE", "C:\\images\\LPT.jpg"}) {
        EXPECT_TRUE(Files::openForWriting(name)) << name;
    }
    EXPECT_EQ(Files::kindOf("C:\\a"), Files::Kind::REGULAR);
    EXPECT_TRUE(fs::is_regular_file(local("a")));
    std::vector<Files::Entry> entries;
    ASSERT_TRUE(Files::listFolder("C:\\", entries));
    EXPECT_EQ(names(entries), (std::vector<std::string>{"a", "images\\"}));
}

// A disk with no room for another file or folder: each way of making one
// says so, as Windows does, and none says it was refused.
TEST_F(BaseFileSystem, AFullDiskIsToldAtEveryCreate)
{
    fs::create_directories(local("small"));
    const std::optional<std::string> told = VellanorTesting::inSmallDisk(local("small"), "nr_inodes=1,size=64k", [] {
        std::string text;
        auto cause = [&](bool made) { text += made ? "made;" : std::string(std::strerror(errno)) + ";"; };
        errno = 0;
        cause(bool(Files::openForWriting("C:\\small\\a.dae")));
        errno = 0;
        cause(bool(Files::openForWriting(u"C:\\small\\b.dae", Files::Create::NEW_ONLY)));
        errno = 0;
        cause(Files::makeFolder("C:\\small\\d"));
        std::optional<Files::CheckedPath> path = Files::CheckedPath::of("C:\\small");
        if (path && path->add("e")) {
            errno = 0;
            cause(Files::makeNewFolder(*path));
            errno = 0;
            cause(bool(Files::openForWriting(*path, Files::Create::NEW_ONLY)));
        }
        return text;
    });
    if (!told)
        VELLANOR_NO_SMALL_DISK("no tmpfs of a test's own here");
    const std::string full = "No space left on device;";
    EXPECT_EQ(*told, full + full + full + full + full);
}

TEST_F(BaseFileSystem, PipesAndFoldersAreNoFiles)
{
    ASSERT_TRUE(Files::makeFolder("C:\\folder"));
    EXPECT_FALSE(Files::openForReading("C:\\folder"));
    EXPECT_FALSE(Files::openForWriting("C:\\folder"));
    EXPECT_FALSE(Files::removeFile("C:\\folder"));
    EXPECT_FALSE(Files::sizeOf("C:\\folder"));
    const fs::path pipe = local("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Every open of the pipe is told, however short.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, pipe.c_str(), IN_OPEN), 0);
    EXPECT_EQ(Files::kindOf("C:\\pipe"), Files::Kind::OTHER);
    EXPECT_FALSE(Files::openForReading("C:\\pipe"));
    EXPECT_FALSE(Files::openForWriting("C:\\pipe"));
    EXPECT_FALSE(Files::openForWriting("C:\\pipe", Files::Create::NEW_ONLY));
    EXPECT_FALSE(Files::sizeOf("C:\\pipe"));
    EXPECT_FALSE(Files::removeFolder("C:\\pipe"));
    // Not even opened: opening a pipe acts on its other end.
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the pipe was opened";
    ::close(watch);
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// Windows replaces no file marked read-only: asked of the entry itself, so a link
// is no read-only file, whatever it leads to (it is replaced as the link), and
// neither is a folder, a pipe, a missing name or one the calls refuse.
TEST_F(BaseFileSystem, ReadOnlyIsTheEntrysOwnMark)
{
    std::ofstream(local("kept.dae")) << "kept";
    std::ofstream(local("open.dae")) << "open";
    fs::permissions(local("kept.dae"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_symlink("kept.dae", local("link.dae"));
    ASSERT_TRUE(Files::makeFolder("C:\\folder"));
    ASSERT_EQ(::mkfifo(local("pipe").c_str(), 0400), 0);
    EXPECT_TRUE(Files::isReadOnly("C:\\kept.dae"));
    EXPECT_TRUE(Files::isReadOnly("C:\\KEPT.DAE"));
    EXPECT_TRUE(Files::isReadOnly("C:\\folder\\..\\kept.dae"));
    EXPECT_TRUE(Files::isReadOnly("\\\\?\\C:\\kept.dae"));
    for (const char* name : {"C:\\open.dae", "C:\\link.dae", "C:\\folder", "C:\\pipe", "C:\\missing.dae",
                             "C:\\kept.dae.", "C:\\kept.da?", "C:\\*"})
        EXPECT_FALSE(Files::isReadOnly(name)) << name;
    fs::permissions(local("kept.dae"), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(Files::isReadOnly("C:\\kept.dae"));
}

// Past MAX_PATH the seam names the file in the long form, as Windows needs.
TEST_F(BaseFileSystem, LongPathsWork)
{
    std::string folder = "C:";
    std::string relative;
    for (int level = 0; level < 12; ++level) {
        const std::string name = "Уровень-" + std::to_string(level) + "-" + std::string(20, 'x');
        folder += "\\" + name;
        relative += (relative.empty() ? "" : "/") + name;
        ASSERT_TRUE(Files::makeFolder(folder)) << level;
    }
    const std::string file = folder + "\\..\\" + "картинка.png";
    ASSERT_GT(Files::wideName(file)->size(), MAX_PATH);
    {
        Files::File out = Files::openForWriting(file);
        ASSERT_TRUE(out);
        std::fputs("long", out.get());
    }
    const fs::path made = local(relative).parent_path() / fs::u8path("картинка.png");
    EXPECT_TRUE(fs::is_regular_file(made));
    EXPECT_EQ(Files::sizeOf(file), 4u);
    std::vector<Files::Entry> entries;
    ASSERT_TRUE(Files::listFolder(folder, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(Files::removeFile(file));
    EXPECT_TRUE(Files::removeFolder(folder));

    // The stand-in refuses a short-form name that long, as Windows does.
    const std::u16string wide = *Files::wideName(folder);
    EXPECT_EQ(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

// A checked path takes each new part once and refuses what the whole-path
// calls refuse; a new folder is made only where nothing is, in any case of
// its name; and the calls reach far past MAX_PATH.
TEST_F(BaseFileSystem, CheckedPathsTakeAPartAtATime)
{
    for (const char* refused : {"C:\\con\\x", "C:\\a.\\x", "C:\\a:b"})
        EXPECT_FALSE(Files::CheckedPath::of(refused)) << refused;
    ASSERT_TRUE(Files::makeFolder("C:\\top"));
    std::optional<Files::CheckedPath> path = Files::CheckedPath::of("C:\\top\\");
    ASSERT_TRUE(path);
    const std::u16string top = path->wide();
    EXPECT_EQ(top.substr(0, 4), u"\\\\?\\");
    for (const char* part : {"", ".", "..", "a\\b", "a/b", "aux.txt", "com\xC2\xB9", "b ", "b.", "s:t"}) {
        EXPECT_FALSE(path->add(part)) << part;
        EXPECT_EQ(path->wide(), top) << part;
    }
    path->drop();
    EXPECT_EQ(path->wide(), top) << "nothing below the path taken is dropped";

    std::string relative = "top";
    for (int level = 0; level < 40; ++level) {
        const std::string name = "Папка-" + std::to_string(level);
        ASSERT_TRUE(path->add(name));
        relative += "/" + name;
        ASSERT_TRUE(Files::makeNewFolder(*path)) << level;
    }
    ASSERT_GT(path->wide().size(), MAX_PATH);
    EXPECT_TRUE(fs::is_directory(local(relative)));
    // Anything in the name's place fails the making, however its name is cased.
    errno = 0;
    EXPECT_FALSE(Files::makeNewFolder(*path));
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(path->add("x.png"));
    ASSERT_TRUE(Files::openForWriting(*path, Files::Create::NEW_ONLY));
    path->drop();
    ASSERT_TRUE(path->add("X.PNG"));
    errno = 0;
    EXPECT_FALSE(Files::makeNewFolder(*path));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(Files::openForWriting(*path, Files::Create::NEW_ONLY));
    std::vector<Files::Entry> entries;
    path->drop();
    ASSERT_TRUE(Files::listFolder(*path, entries));
    EXPECT_EQ(names(entries), std::vector<std::string>{"x.png"});
    ASSERT_TRUE(path->add("x.png"));
    EXPECT_TRUE(Files::removeFile(*path));
    path->drop();
    for (int level = 0; level < 40; ++level) {
        ASSERT_TRUE(Files::removeFolder(*path)) << level;
        path->drop();
    }
    EXPECT_EQ(path->wide(), top);
    EXPECT_TRUE(fs::is_empty(local("top")));
}

TEST(BaseFileSystemNames, OneRuleForTheSameFile)
{
    struct Row {
        const char* a;
        const char* b;
        bool same;
    };
    const Row rows[] = {
        {"C:\\out\\\xC3\x89t\xC3\xA9.dae", "C:\\out\\\xC3\xA9t\xC3\xA9.dae", true},  // Été / été
        {"C:\\out\\Scene.DAE", "c:/OUT/scene.dae", true},
        {"C:\\out\\.\\a\\..\\scene.dae", "C:\\out\\scene.dae", true},
        {"C:\\out\\Ящик.dae", "C:\\OUT\\яЩИК.DAE", true},  // Ящик / яЩИК
        {"C:\\out\\\xCE\xA3.dae", "C:\\out\\\xCF\x82.dae", true},  // Σ / ς: simple mapping of each unit
        {"C:\\out\\stra\xC3\x9F" "e.dae", "C:\\out\\strasse.dae", false},  // no full folding: ß is not ss
        {"C:\\out\\e\xCC\x81.dae", "C:\\out\\\xC3\xA9.dae", false},  // no normalisation
        {"C:\\out\\a.dae", "D:\\out\\a.dae", false},
        {"C:\\out\\a.dae", "C:\\out\\a.dae\\b", false},
        {"C:\\caf\xE9.dae", "C:\\caf\xE9.dae", false},  // no lossless form: the same as no other
    };
    for (const Row& row : rows)
        EXPECT_EQ(Files::sameFile(row.a, row.b), row.same) << row.a << " / " << row.b;

    EXPECT_EQ(Files::upperCaseUnit(u'\u00E9'), u'\u00C9');
    EXPECT_EQ(Files::upperCaseUnit(u'\u00DF'), u'\u00DF');
    EXPECT_EQ(Files::upperCaseUnit(u'\u1F80'), u'\u1F88');
    EXPECT_EQ(Files::upperCaseUnit(u'\uFF41'), u'\uFF21');
    EXPECT_EQ(Files::upperCaseUnit(char16_t(0xD801)), char16_t(0xD801));
    // The stand-in's file-system map finds names by the same mapping.
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        ASSERT_EQ(Files::upperCaseUnit(char16_t(c)), WinStandIn::upperCaseUnit(char16_t(c))) << std::hex << unsigned(c);
}

TEST(BaseFileSystemNames, InsideAFolderByTheSameRule)
{
    struct Row {
        const char* path;
        const char* folder;
        bool inside;
    };
    const Row rows[] = {
        {"C:\\dl\\Models\\Tex.JPG", "c:\\DL\\models", true},
        {"C:\\dl\\models", "C:\\dl\\models\\", true},
        {"C:\\dl\\models\\..\\other\\a.jpg", "C:\\dl\\models", false},
        {"C:\\dl\\modelsX\\a.jpg", "C:\\dl\\models", false},
        {"C:\\dl\\\xC3\x89t\xC3\xA9\\a.jpg", "C:\\dl\\\xC3\xA9t\xC3\xA9", true},
        {"C:\\a.jpg", "C:\\", true},
        {"/tmp/x/a.jpg", "/tmp/x", true},
        {"models\\a.jpg", "models", false},  // a relative folder has no place of its own
        {"D:\\dl\\models\\a.jpg", "C:\\dl\\models", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Files::isInsideFolder(row.path, row.folder), row.inside) << row.path << " in " << row.folder;
}

}  // namespace
