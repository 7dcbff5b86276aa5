/*
 * Runs the file helpers of Utils against real files in a temporary folder that the fixture makes
 * before a test and removes after it. Tests prepare files and read them back with standard
 * streams, so the result of a helper is not judged by the helper itself. The native path test also
 * points the drive root at that folder and puts the earlier one back at its end. The last test
 * compares names alone and needs no folder.
 */
#include "base/Utils.h"
#include "base/testing/NamedPipe.h"
#include "host/win/FileSystemMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Orvane::Utils;

namespace {

class BaseUtilsFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable string of its
        // own.
        std::string pattern = (fs::temp_directory_path() / "base-utils-XXXXXX").string();
        // On failure SetUp returns here with dir still empty. TearDown runs even so, and
        // remove_all on an empty path removes nothing.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // The name must be relative: joining an absolute one with / would drop dir and leave the
    // temporary folder.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    static void write(const std::string& file, const std::string& contents)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the next helper opens it.
        std::ofstream(file, std::ios::binary) << contents;
    }
    static std::string read(const std::string& file)
    {
        // A file that cannot be opened also reads as "", so a test for an empty file needs its own
        // check that the file exists.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // `file` written with as many "./" as make the name exactly `length` bytes.
    std::string padded(const std::string& name, std::size_t length) const
    {
        std::string prefix = dir.string() + "/";
        std::string result = prefix;
        // With a 23-byte prefix and a 3-byte name, length 100 leaves 74 bytes, which is 37 rounds.
        // A length below 26 would add nothing and return a longer name, so callers check the size
        // they get.
        while (result.size() + name.size() + 2 <= length)
            result += "./";
        // An odd remainder leaves one byte over, filled by a doubled slash that names the same
        // file: length 101 gives 37 rounds and this slash.
        if (result.size() + name.size() < length)
            result += "/";
        result += name;
        return result;
    }

    fs::path dir;
};

}  // namespace

TEST_F(BaseUtilsFiles, CopiesBytesExactly)
{
    // The explicit length keeps the bytes after the embedded zero; without it the string would end
    // at "binary". The 16 bytes take in the literal's own terminating zero.
    const std::string contents("binary\0\xFF\r\n data", 16);
    write(path("src.bin"), contents);
    EXPECT_TRUE(Utils::copyFile(path("src.bin"), path("dst.bin")));
    EXPECT_EQ(read(path("dst.bin")), contents);

    write(path("empty"), "");
    EXPECT_TRUE(Utils::copyFile(path("empty"), path("empty copy")));
    EXPECT_TRUE(fs::exists(path("empty copy")));
    EXPECT_EQ(fs::file_size(path("empty copy")), 0u);

    // 307207 bytes is an odd size, so copying in blocks of any even size ends with a partial
    // block.
    std::string large(300 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31);
    write(path("large"), large);
    EXPECT_TRUE(Utils::copyFile(path("large"), path("large copy")));
    EXPECT_EQ(read(path("large copy")), large);
}

TEST_F(BaseUtilsFiles, SameContentsComparesEveryByte)
{
    std::string large(100 * 1024 + 3, 'x');
    write(path("a"), large);
    write(path("b"), large);
    EXPECT_TRUE(Utils::sameContents(path("a"), path("b")));
    // Same length as "a" and different only in the last of 102403 bytes, so a comparison that
    // stops early would call them equal.
    large.back() = 'y';
    write(path("c"), large);
    EXPECT_FALSE(Utils::sameContents(path("a"), path("c")));
    // "c" is now a prefix of "d", so only the extra byte at the end tells them apart.
    write(path("d"), large + "z");
    EXPECT_FALSE(Utils::sameContents(path("c"), path("d")));
    write(path("empty1"), "");
    write(path("empty2"), "");
    EXPECT_TRUE(Utils::sameContents(path("empty1"), path("empty2")));
    // A missing file or a folder holds no bytes to compare.
    EXPECT_FALSE(Utils::sameContents(path("a"), path("missing")));
    // Giving the same name twice is no shortcut to true: the file has to be there and be a regular
    // one.
    EXPECT_FALSE(Utils::sameContents(path("missing"), path("missing")));
    EXPECT_FALSE(Utils::sameContents(dir.string(), dir.string()));
}

// Names mean nothing beyond the path: no interpreter sees them.
TEST_F(BaseUtilsFiles, NamesWithShellCharactersAreJustNames)
{
    write(path("src.png"), "image");
    for (const std::string name : {"a b.png", "it's.png", "x & y.png", "q;touch pwned;.png", "$(touch pwned)`x`.png",
                                   "100%.png", "[a]{b}=c,d+e^f!~#@.png"}) {
        EXPECT_TRUE(Utils::copyFile(path("src.png"), path(name))) << name;
        EXPECT_EQ(read(path(name)), "image") << name;
    }
    // Windows holds no name with these: refused, never another file.
    for (const std::string name : {"say \"hi\".png", "a | b.png", "a > b.png", "a < b.png", "a?.png", "a*.png"}) {
        EXPECT_FALSE(Utils::copyFile(path("src.png"), path(name))) << name;
        EXPECT_FALSE(fs::exists(path(name))) << name;
    }
    EXPECT_FALSE(fs::exists(path("pwned")));
    // A shell would run touch in the current folder, not in dir, so both places are checked. A
    // "pwned" already there would fail the test.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(BaseUtilsFiles, RefusesNamesLongerThanTheLimitTogether)
{
    write(path("src"), "data");
    const std::string source = padded("src", 4000);
    ASSERT_EQ(source.size(), 4000u);
    // The system accepts the 4000-byte name by itself, so the refusal below comes from the two
    // lengths together, 4000 + 100.
    ASSERT_TRUE(fs::exists(source));

    const std::string destination = padded("dst", 100);
    ASSERT_EQ(destination.size(), 100u);
    EXPECT_FALSE(Utils::copyFile(source, destination));
    EXPECT_FALSE(fs::exists(path("dst")));
    EXPECT_EQ(read(path("src")), "data");

    // 4086 bytes together are still fine.
    const std::string atLimit = padded("src", 3986);
    // 3986 + 100 is exactly 4086. The destination is the one refused above and must still be
    // absent, since copyFile does not replace an existing file.
    ASSERT_EQ(atLimit.size(), 3986u);
    EXPECT_TRUE(Utils::copyFile(atLimit, destination));
    EXPECT_EQ(read(path("dst")), "data");
}

TEST_F(BaseUtilsFiles, ReportsFailuresAsFalse)
{
    write(path("src"), "new");
    write(path("existing"), "old");
    // An existing destination is left alone.
    EXPECT_FALSE(Utils::copyFile(path("src"), path("existing")));
    EXPECT_EQ(read(path("existing")), "old");
    // So is the source when copied onto itself.
    EXPECT_FALSE(Utils::copyFile(path("src"), path("src")));
    EXPECT_EQ(read(path("src")), "new");

    EXPECT_FALSE(Utils::copyFile(path("missing"), path("out")));
    EXPECT_FALSE(fs::exists(path("out")));
    // Missing parent folders are not created for the destination.
    EXPECT_FALSE(Utils::copyFile(path("src"), path("no/such/folder/out")));
    fs::create_directory(path("folder"));
    EXPECT_FALSE(Utils::copyFile(path("folder"), path("out")));
    EXPECT_FALSE(fs::exists(path("out")));
    EXPECT_FALSE(Utils::copyFile("", path("out")));
    EXPECT_FALSE(Utils::copyFile(path("src"), ""));
}

TEST_F(BaseUtilsFiles, FileExistsMeansReadable)
{
    write(path("here"), "x");
    EXPECT_TRUE(Utils::fileExists(path("here")));
    EXPECT_FALSE(Utils::fileExists(path("missing")));
    EXPECT_FALSE(Utils::fileExists(""));
    fs::create_directory(path("folder"));
    EXPECT_FALSE(Utils::fileExists(path("folder")));
}

// A pipe blocks whoever opens it until its other end is opened: none of the file
// helpers may open one, nor a device, and a pipe's place is never written through.
TEST_F(BaseUtilsFiles, OnlyRegularFilesAreOpened)
{
    write(path("picture"), "pixels");
    VellanorTesting::NamedPipe pipe(path("pipe"));
    // Reading /dev/zero never reaches an end, so a helper that opened it to copy or compare could
    // run on without stopping.
    const std::string others[] = {pipe.path(), "/dev/null", "/dev/zero", dir.string()};
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        EXPECT_EQ(Utils::fileKind(other), Utils::FileKind::OTHER);
        EXPECT_FALSE(Utils::fileExists(other));
        EXPECT_FALSE(Utils::copyFile(other, path("copy")));
        EXPECT_FALSE(fs::exists(path("copy")));
        EXPECT_FALSE(Utils::sameContents(other, path("picture")));
        // Both argument orders are tried, so the refusal cannot depend on which file is looked at
        // first.
        EXPECT_FALSE(Utils::sameContents(path("picture"), other));
        EXPECT_EQ(Utils::openRegularFile(other), nullptr);
        EXPECT_EQ(Utils::openRegularFile(other, true), nullptr);
    }
    EXPECT_FALSE(pipe.opened());
    EXPECT_EQ(Utils::fileKind(path("picture")), Utils::FileKind::REGULAR);
    // Has to come before the writing loop below, which creates "missing".
    EXPECT_EQ(Utils::fileKind(path("missing")), Utils::FileKind::MISSING);

    // Writing creates a missing file and empties a regular one; reading needs one there.
    EXPECT_EQ(Utils::openRegularFile(path("missing")), nullptr);
    for (const char* name : {"missing", "picture"}) {
        std::FILE* file = Utils::openRegularFile(path(name), true);
        ASSERT_NE(file, nullptr) << name;
        std::fputs("new", file);
        // Closing flushes the buffered text; read opens the file separately and could otherwise
        // find it empty. "picture" held "pixels", so without emptying it would now read "newels".
        std::fclose(file);
        EXPECT_EQ(read(path(name)), "new") << name;
    }
    // A link to a regular file is one; a link to the pipe is not.
    fs::create_symlink(path("picture"), path("link"));
    fs::create_symlink(pipe.path(), path("pipe link"));
    EXPECT_TRUE(Utils::fileExists(path("link")));
    EXPECT_FALSE(Utils::fileExists(path("pipe link")));
    EXPECT_FALSE(pipe.opened());
}

TEST_F(BaseUtilsFiles, NativeWindowsPathsReachTheDriveRoot)
{
    // The root outlives this test, so it is saved here and restored on the last line. The checks
    // between are EXPECT, which do not return early and skip the restore.
    const std::string previous = WinStandIn::driveRoot();
    WinStandIn::setDriveRoot(dir.string());
    write(path("tex a.png"), "pixels");
    fs::create_directory(path("images"));

    EXPECT_TRUE(Utils::fileExists("C:\\tex a.png"));
    EXPECT_FALSE(Utils::fileExists("C:\\images\\tex a.png"));
    // Both drive letters lead to the same root: what is written under D: is found under C: on the
    // next line.
    EXPECT_TRUE(Utils::copyFile("C:\\tex a.png", "D:\\images\\tex a.png"));
    EXPECT_TRUE(Utils::fileExists("C:\\images\\tex a.png"));
    EXPECT_EQ(read(path("images/tex a.png")), "pixels");

    WinStandIn::setDriveRoot(previous);
}

TEST(Utils, PathsInsideAFolderByTheirNames)
{
    struct Row {
        const char* path;
        const char* folder;
        bool inside;
    };
    // Dots are resolved before comparing, so "images/../models/./b.dae" stays inside while three
    // ".." after "models" climb out to /etc/passwd. Whole components count: "dl2" is not in "dl"
    // although the text begins alike. The folder itself counts as inside, and a relative path or
    // an empty or relative folder gives false.
    const Row rows[] = {
        {"/tmp/dl/models/model.dae", "/tmp/dl/", true},
        {"/tmp/dl\\images\\sub\\a.jpg", "/tmp/dl\\", true},
        {"/tmp/dl/images/../models/./b.dae", "/tmp/dl", true},
        {"/tmp/dl", "/tmp/dl/", true},
        {"/tmp/dl/../dl2/a.jpg", "/tmp/dl/", false},
        {"/tmp/dl2/a.jpg", "/tmp/dl/", false},
        {"/tmp/dl/models/../../../etc/passwd", "/tmp/dl/", false},
        {"/home/user/private.dae", "/tmp/dl/", false},
        {"\\\\server\\share\\x.jpg", "/tmp/dl/", false},
        {"images/a.jpg", "/tmp/dl/", false},
        {"/tmp/dl/a.jpg", "", false},
        {"/tmp/dl/a.jpg", "dl", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Orvane::Utils::isInsideFolder(r.path, r.folder), r.inside) << r.path << " in " << r.folder;
}
