// Textures that are named pipes, which only this machine's file system holds.
#include <gtest/gtest.h>

#include "base/testing/NamedPipe.h"
#include "exporter/tests/EffectsFixture.h"

namespace {

using ExportTest::Effects;
using ExportTest::readFile;
using ExportTest::texts;
using ExportTest::writeFile;

// A texture that is a pipe would hold the export in its open until something wrote to
// it: it is refused by name and never opened, as is a pipe in place of a copy.
TEST_F(Effects, TextureThatIsNoRegularFileIsRefusedByName)
{
    loadExample("materials.json");
    std::filesystem::remove(mSandbox / "maps/wood.jpg");
    {
        VellanorTesting::NamedPipe pipe((mSandbox / "maps/wood.jpg").string());
        std::string document = exportScene("copyImages=1\r\n");
        EXPECT_EQ(texts(document, "image"), std::vector<std::string>{inFolder("file:///C:/maps/wood.jpg")});
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_WARN);
        EXPECT_EQ(core()->Log()->Entries()[0].text,
                  u"The source texture file is not a regular file! Filename = " + wide("maps\\wood.jpg"));
        EXPECT_FALSE(pipe.opened());
    }
    // The copy takes the next number.
    writeFile(mSandbox / "maps/wood.jpg", "a picture");
    std::filesystem::create_directories(mSandbox / "out/images");
    VellanorTesting::NamedPipe copy((mSandbox / "out/images/0_wood.jpg").string());
    const std::string document = exportScene("copyImages=1\r\n");
    EXPECT_EQ(texts(document, "image"), std::vector<std::string>{inFolder("file:///C:/out/images/1_wood.jpg")});
    EXPECT_EQ(readFile(mSandbox / "out/images/1_wood.jpg"), "a picture");
    EXPECT_FALSE(copy.opened());
}

}  // namespace
