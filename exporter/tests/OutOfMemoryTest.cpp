// Running out of memory anywhere inside an export: the export fails, and
// nothing it made stays beside its target (a temporary document would take
// one of the few names an export to that target may use). This program
// replaces the global allocation functions, so it stands alone.
#include "exporter/COLLADAExporter.h"

#include "base/testing/AllocationFaults.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/SceneFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ExportTest::writeFile;

class ExportOutOfMemory : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
        mTarget = wide("out\\scene.dae");
    }
    void TearDown() override
    {
        Testing::clearAllocationFaults();
        ExportFixture::TearDown();
    }

    int exportScene()
    {
        Tavrin::COLLADAExporter exporter;
        return exporter.DoExport(mTarget.c_str(), nullptr, core(), TRUE, 0);
    }

    // The document's text but for the times it was written at.
    static std::string readText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        static const std::regex times("<(created|modified)>[^<]*<");
        return std::regex_replace(text, times, "<$1><");
    }
    std::vector<std::string> filesIn(const fs::path& folder)
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files.push_back(fs::relative(entry.path(), folder).generic_string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Named before any allocation can fail.
    std::u16string mTarget;
};

// Each allocation of one export fails in turn: a scene with pictures to copy
// and an XRef scene, so that every file an export makes is on the road.
TEST_F(ExportOutOfMemory, EachAllocationThatFailsLeavesNothingOfTheExport)
{
    loadExample("materials.json");
    scene().pluginConfigDir = wide("plugcfg\\");
    INode* xrefRoot = scene().create<INode>();
    xrefRoot->SetRoot(true);
    INode* wall = scene().create<INode>();
    wall->SetName(u"wall");
    xrefRoot->AttachChild(wall, 0);
    scene().root()->XRefScenes().push_back({u"C:\\scenes\\shed.max", 0, xrefRoot, nullptr});
    fs::create_directories(mSandbox / "maps");
    writeFile(mSandbox / "maps/wood.jpg", "picture");
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\ncopyImages=1\r\n");

    // The user's documents are there before each export.
    const auto oldDocuments = [&] {
        fs::remove_all(mSandbox / "out");
        fs::create_directories(mSandbox / "out");
        writeFile(mSandbox / "out/scene.dae", "<old scene/>");
        writeFile(mSandbox / "out/shed.dae", "<old shed/>");
    };
    const std::vector<std::string> old{"scene.dae", "shed.dae"};
    oldDocuments();
    const std::uint64_t before = Testing::allocationCount();
    ASSERT_EQ(exportScene(), 1);
    const std::uint64_t allocations = Testing::allocationCount() - before;
    const std::vector<std::string> whole = filesIn(mSandbox / "out");
    const std::string wholeDocument = readText(mSandbox / "out/scene.dae");
    const std::string wholeShed = readText(mSandbox / "out/shed.dae");
    ASSERT_GE(whole.size(), 3u);
    ASSERT_GT(allocations, 100u);

    for (std::uint64_t at = 1; at <= allocations; ++at) {
        oldDocuments();
        Testing::failAllocation(at);
        const int answer = exportScene();
        const bool thrown = Testing::allocationFaultThrown();
        Testing::clearAllocationFaults();
        if (!thrown)
            continue;
        SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(allocations));
        std::vector<std::string> left = filesIn(mSandbox / "out");
        // A stand-in file call absorbs its own failed allocations, as Windows' calls
        // never throw: then the export goes on, and must be whole. Memory that runs out
        // once every document is in place may leave an old one under the name it was
        // moved aside to, and the export's mark, which another export's clean-up takes.
        if (answer == 1) {
            left.erase(std::remove_if(left.begin(), left.end(),
                                      [](const std::string& file) {
                                          return file.find(".vellanor-old") != std::string::npos ||
                                                 file.find(".vellanor-live") != std::string::npos;
                                      }),
                       left.end());
            EXPECT_EQ(left, whole);
            EXPECT_EQ(readText(mSandbox / "out/scene.dae"), wholeDocument);
            EXPECT_EQ(readText(mSandbox / "out/shed.dae"), wholeShed);
            if (HasFailure())
                break;
            continue;
        }
        EXPECT_EQ(answer, 0);
        // Every document is complete before the first is moved, and every document the
        // user had goes back to its place when memory runs out between two moves: the
        // old documents stay, byte for byte, and nothing else.
        EXPECT_EQ(left, old);
        EXPECT_EQ(readText(mSandbox / "out/scene.dae"), "<old scene/>");
        EXPECT_EQ(readText(mSandbox / "out/shed.dae"), "<old shed/>");
        if (HasFailure())
            break;
    }
    // Nothing stood in the way of the exports after them.
    oldDocuments();
    ASSERT_EQ(exportScene(), 1);
    EXPECT_EQ(filesIn(mSandbox / "out"), whole);
}

}  // namespace
