#include "base/Utils.h"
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
        std::string pattern = (fs::temp_directory_path() / "base-utils-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    static void write(const std::string& file, const std::string& contents)
    {
        std::ofstream(file, std::ios::binary) << contents;
    }
    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // `file` written with as many "./" as make the name exactly `length` bytes.
    std::string padded(const std::string& name, std::size_t length) const
    {
        std::string prefix = dir.string() + "/";
        std::string result = prefix;
        while (result.size() + name.size() + 2 <= length)
            result += "./";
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
    const std::string contents("binary\0\xFF\r\n data", 16);
    write(path("src.bin"), contents);
    EXPECT_TRUE(Utils::copyFile(path("src.bin"), path("dst.bin")));
    EXPECT_EQ(read(path("dst.bin")), contents);

    write(path("empty"), "");
    EXPECT_TRUE(Utils::copyFile(path("empty"), path("empty copy")));
    EXPECT_TRUE(fs::exists(path("empty copy")));
    EXPECT_EQ(fs::file_size(path("empty copy")), 0u);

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
    large.back() = 'y';
    write(path("c"), large);
    EXPECT_FALSE(Utils::sameContents(path("a"), path("c")));
    write(path("d"), large + "z");
    EXPECT_FALSE(Utils::sameContents(path("c"), path("d")));
    write(path("empty1"), "");
    write(path("empty2"), "");
    EXPECT_TRUE(Utils::sameContents(path("empty1"), path("empty2")));
    // A missing file or a folder holds no bytes to compare.
    EXPECT_FALSE(Utils::sameContents(path("a"), path("missing")));
    EXPECT_FALSE(Utils::sameContents(path("missing"), path("missing")));
    EXPECT_FALSE(Utils::sameContents(dir.string(), dir.string()));
}

// Names mean nothing beyond the path: no interpreter sees them.
TEST_F(BaseUtilsFiles, NamesWithShellCharactersAreJustNames)
{
    write(path("src.png"), "image");
    for (const std::string name : {"a b.png", "say \"hi\".png", "x & y.png", "q;touch pwned;.png", "$(touch pwned)`x`.png",
                                   "it's | > <.png", "100%.png"}) {
        EXPECT_TRUE(Utils::copyFile(path("src.png"), path(name))) << name;
        EXPECT_EQ(read(path(name)), "image") << name;
    }
    EXPECT_FALSE(fs::exists(path("pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(BaseUtilsFiles, RefusesNamesLongerThanTheLimitTogether)
{
    write(path("src"), "data");
    const std::string source = padded("src", 4000);
    ASSERT_EQ(source.size(), 4000u);
    ASSERT_TRUE(fs::exists(source));

    const std::string destination = padded("dst", 100);
    ASSERT_EQ(destination.size(), 100u);
    EXPECT_FALSE(Utils::copyFile(source, destination));
    EXPECT_FALSE(fs::exists(path("dst")));
    EXPECT_EQ(read(path("src")), "data");

    // 4086 bytes together are still fine.
    const std::string atLimit = padded("src", 3986);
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

TEST_F(BaseUtilsFiles, NativeWindowsPathsReachTheDriveRoot)
{
    const std::string previous = WinStandIn::driveRoot();
    WinStandIn::setDriveRoot(dir.string());
    write(path("tex a.png"), "pixels");
    fs::create_directory(path("images"));

    EXPECT_TRUE(Utils::fileExists("C:\\tex a.png"));
    EXPECT_FALSE(Utils::fileExists("C:\\images\\tex a.png"));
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
