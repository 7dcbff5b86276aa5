// What the stand-in host program shows in the stand-in's message boxes and dialogs,
// which play a user; on Windows a box or a dialog waits for a real one.
#include "plugin/tests/HostProgram.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using PluginTest::HostProgram;

// An export that is told in a box that nothing is selected succeeds.
TEST_F(HostProgram, NothingSelectedIsToldInABoxAndIsNoFailure)
{
    const std::string scene = std::string(VELLANOR_SOURCE_DIR) + "/examples/materials.json";
    EXPECT_EQ(run({"export", scene, "selected.dae", "--selected"}), 0) << read("host.log");
    EXPECT_NE(read("host.log").find("[message box] Vellanor: Nothing was exported: no node is selected."),
              std::string::npos)
        << read("host.log");
}

TEST_F(HostProgram, CancelledDialogKeepsTheTarget)
{
    {
        std::ofstream out(mFolder / "scene.dae", std::ios::binary);
        out << "<old/>";
    }
    const std::string scene = std::string(VELLANOR_SOURCE_DIR) + "/examples/box.json";
    EXPECT_EQ(run({"export", scene, "scene.dae", "--dialog", "cancel"}), 0) << read("host.log");
    EXPECT_EQ(read("scene.dae"), "<old/>");
    EXPECT_NE(read("host.log").find("[dialog] 101 closed with 0"), std::string::npos) << read("host.log");
}

}  // namespace
