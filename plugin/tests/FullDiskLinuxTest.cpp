// An export onto a disk that is full, a file system of the test's own: the
// failure names the full disk, not a refusal, and nothing is left.
#include "plugin/tests/HostProgram.h"

#include "base/testing/SmallDisk.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using PluginTest::HostProgram;

TEST_F(HostProgram, AnExportOntoAFullDiskSaysTheDiskIsFull)
{
    if (std::string why; !VellanorTesting::smallDisksWork(why))
        VELLANOR_NO_SMALL_DISK(why);
    const std::string scene = std::string(VELLANOR_SOURCE_DIR) + "/examples/hierarchy.json";
    const std::filesystem::path disk = mFolder / "disk";
    std::filesystem::create_directories(disk);
    const std::string target = (disk / "out.dae").string();
    const struct {
        const char* disk;
        std::string told;
    } rows[] = {
        // No room for the document's file.
        {"nr_inodes=1,size=1m",
         "Could not open file \"" + target + "\" for writing. errno_t = 28 (No space left on device)"},
        // Room for the file, not for what it holds.
        {"size=4k", "Could not write file \"" + target + "\". errno_t = 28 (No space left on device)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.disk);
        const std::string command = VellanorTesting::onSmallDisk(
            disk, row.disk,
            "'" VELLANOR_HOST_PROGRAM "' --module '" VELLANOR_PLUGIN_MODULE "' export '" + scene + "' '" + target +
                "' --silent >'" + (mFolder / "host.log").string() + "' 2>&1; echo $? >'" +
                (mFolder / "status").string() + "'",
            "ls -A '" + disk.string() + "' >'" + (mFolder / "left").string() + "'");
        ASSERT_EQ(std::system(command.c_str()), 0) << read("host.log");
        const std::string log = read("host.log");
        EXPECT_EQ(read("status"), "1\n") << log;
        EXPECT_NE(log.find("[log error] Vellanor: " + row.told + "\n"), std::string::npos) << log;
        EXPECT_EQ(read("left"), "") << log;
    }
}

}  // namespace
