// Whatever is thrown inside a call from the host or from Windows (memory
// that runs out, any other exception) is told once and answered as a
// failure, and the host goes on. The fixture: a scene, a folder for the
// documents and the settings, and what the user was told.
#pragma once

#include "plugin/ModuleExports.h"

#include "base/testing/AllocationFaults.h"
#include "base/testing/TestFolder.h"
#include "exporter/COLLADAExporter.h"
#include "hostlink/testing/ToldRecord.h"
#include "importer/ColladaImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace PluginTest {

using Testing::AllocationFault;

inline const char* name(AllocationFault f)
{
    return f == AllocationFault::BAD_ALLOC ? "bad_alloc" : "runtime_error";
}

inline const AllocationFault kFaults[] = {AllocationFault::BAD_ALLOC, AllocationFault::RUNTIME_ERROR};

class EntryBarrier : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Tavrin::initializeModule(); }

    void SetUp() override
    {
        root_ = folder_.folder();
        std::filesystem::create_directories(root_ / "out");
        std::filesystem::create_directories(root_ / "plugcfg");
        std::filesystem::create_directories(root_ / "temp");
        GetCOREInterface()->Log()->Clear();
        GetCOREInterface()->ClearImportRequests();
        useScene("box.json");
    }
    void TearDown() override
    {
        Testing::clearAllocationFaults();
        GetCOREInterface()->importService = nullptr;
        CurrentScene().clear();
    }

    void useScene(const std::string& example)
    {
        loadSceneFile(std::string(VELLANOR_SOURCE_DIR) + "/examples/" + example, CurrentScene());
        CurrentScene().pluginConfigDir = folder_.wide("plugcfg\\");
    }

    // What the user was told since the last call: message boxes, then the
    // errors of the host's log.
    std::vector<std::u16string> told()
    {
        std::vector<std::u16string> texts;
        for (const auto& m : told_.boxes())
            texts.push_back(m.caption + u": " + m.text);
        for (const auto& e : GetCOREInterface()->Log()->Entries())
            if (e.type == SYSLOG_ERROR)
                texts.push_back(u"[log] " + e.text);
        told_.clear();
        GetCOREInterface()->Log()->Clear();
        return texts;
    }

    // The progress display ended as often as it started.
    bool progressEnded()
    {
        int open = 0;
        for (const auto& e : GetCOREInterface()->ProgressEvents())
            open += e.kind == Interface::ProgressEvent::Start ? 1 : -1;
        return open == 0;
    }

    std::u16string document() const { return folder_.wide("out\\scene.dae"); }

    int exportScene(BOOL suppressPrompts)
    {
        prepareDialog();
        Tavrin::COLLADAExporter exporter;
        return exporter.DoExport(document().c_str(), nullptr, GetCOREInterface(), suppressPrompts, 0);
    }

    int importDocument(const std::u16string& name)
    {
        Tavrin::ColladaImporter importer;
        StandIn::SceneImpInterface imp;
        return importer.DoImport(name.c_str(), &imp, GetCOREInterface(), TRUE);
    }

    // What a user does in the options dialog of an export that shows it: none here.
    virtual void prepareDialog() {}

    // An export that breaks off at one allocation after another is told once and fails,
    // and the next export succeeds.
    void checkExportBreaksOff(BOOL suppressPrompts)
    {
        const std::uint64_t before = Testing::allocationCount();
        ASSERT_EQ(exportScene(suppressPrompts), 1);
        const std::uint64_t allocations = Testing::allocationCount() - before;
        ASSERT_TRUE(told().empty());
        for (AllocationFault fault : kFaults)
            for (std::uint64_t at : {std::uint64_t(1), allocations / 4, allocations / 2, allocations * 3 / 4}) {
                SCOPED_TRACE(std::string(name(fault)) + " at allocation " + std::to_string(at) + " of " +
                             std::to_string(allocations) + (suppressPrompts ? ", silent" : ", with the dialog"));
                prepareDialog();
                const std::u16string target = document();
                Testing::failAllocation(at, fault);
                Tavrin::COLLADAExporter exporter;
                EXPECT_EQ(exporter.DoExport(target.c_str(), nullptr, GetCOREInterface(), suppressPrompts, 0), 0);
                EXPECT_TRUE(Testing::allocationFaultThrown());
                Testing::clearAllocationFaults();
                EXPECT_EQ(told(), std::vector<std::u16string>{suppressPrompts
                                                                  ? u"[log] Fatal Error: exception caught."
                                                                  : u"Vellanor: Fatal Error: exception caught."});
                EXPECT_TRUE(progressEnded());
                // The host goes on.
                EXPECT_EQ(exportScene(suppressPrompts), 1);
                EXPECT_TRUE(told().empty());
            }
    }

    // One folder per test: ctest runs them side by side.
    VellanorTesting::TestFolder folder_{std::filesystem::path(VELLANOR_BINARY_DIR) / "barrier-sandbox" /
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    VellanorTesting::ToldRecord told_;
    std::filesystem::path root_;
};

}  // namespace PluginTest
