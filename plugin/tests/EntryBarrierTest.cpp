// Whatever is thrown inside a call from the host or from Windows (memory
// that runs out, any other exception) is told once and answered as a
// failure, and the host goes on: the export, the import, the menu action,
// the options dialog and the browser's callbacks. The stand-in ends the
// process when an exception leaves a procedure or a callback, as Windows
// does, so each of these fails without the barrier.
#include "plugin/ModuleExports.h"

#include "base/testing/AllocationFaults.h"
#include "exporter/COLLADAExporter.h"
#include "hostlink/Barrier.h"
#include "importer/ColladaImporter.h"
#include "warehouse/GoogleWarehouse.h"
#include "warehouse/tests/TestServer.h"
#include "warehouse/tests/ZipWriter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "host/win/ModuleCalls.h"
#include "host/win/Ole.h"
#include "host/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Testing::AllocationFault;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const char* name(AllocationFault f)
{
    return f == AllocationFault::BAD_ALLOC ? "bad_alloc" : "runtime_error";
}

class EntryBarrier : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Tavrin::initializeModule(); }

    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(VELLANOR_BINARY_DIR) / "barrier-sandbox" / info->name();
        fs::remove_all(root_);
        fs::create_directories(root_ / "out");
        fs::create_directories(root_ / "plugcfg");
        fs::create_directories(root_ / "temp");
        savedDriveRoot_ = WinStandIn::driveRoot();
        WinStandIn::setDriveRoot(root_.string());
        setenv("TMPDIR", (root_ / "temp").c_str(), 1);
        WinStandIn::clearMessageBoxes();
        WinStandIn::setPrintMessageBoxes(false);
        WinStandIn::resetWindows();
        WinStandIn::clearBrowserVisits();
        GetCOREInterface()->Log()->Clear();
        GetCOREInterface()->ClearImportRequests();
        useScene("box.json");
    }
    void TearDown() override
    {
        Testing::clearAllocationFaults();
        WinStandIn::setModuleCallHook(nullptr);
        GetCOREInterface()->importService = nullptr;
        WinStandIn::resetWindows();
        CurrentScene().clear();
        WinStandIn::setDriveRoot(savedDriveRoot_);
        WinStandIn::setPrintMessageBoxes(true);
    }

    void useScene(const std::string& example)
    {
        loadSceneFile(std::string(VELLANOR_SOURCE_DIR) + "/examples/" + example, CurrentScene());
        CurrentScene().pluginConfigDir = u"C:\\plugcfg\\";
    }

    // What the user was told since the last call: message boxes, then the
    // errors of the host's log.
    std::vector<std::u16string> told()
    {
        std::vector<std::u16string> texts;
        for (const auto& m : WinStandIn::messageBoxes())
            texts.push_back(m.caption + u": " + m.text);
        for (const auto& e : GetCOREInterface()->Log()->Entries())
            if (e.type == SYSLOG_ERROR)
                texts.push_back(u"[log] " + e.text);
        WinStandIn::clearMessageBoxes();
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

    int exportScene(BOOL suppressPrompts)
    {
        Tavrin::COLLADAExporter exporter;
        return exporter.DoExport(u"C:\\out\\scene.dae", nullptr, GetCOREInterface(), suppressPrompts, 0);
    }

    int importDocument(const std::u16string& document)
    {
        Tavrin::ColladaImporter importer;
        StandIn::SceneImpInterface imp;
        return importer.DoImport(document.c_str(), &imp, GetCOREInterface(), TRUE);
    }

    // Makes the first call of `call` into the module from the `n`-th on
    // (1: the first) that allocates fail there with `fault`, and only inside
    // that call.
    void failInside(const std::string& call, int n, AllocationFault fault)
    {
        calls_ = 0;
        depth_ = 0;
        armedAt_ = 0;
        WinStandIn::setModuleCallHook([this, call, n, fault](const char* c, bool entering) {
            if (call != c)
                return;
            if (entering) {
                ++depth_;
                if (++calls_ >= n && !thrownInside_ && armedAt_ == 0) {
                    armedAt_ = depth_;
                    Testing::failAllocation(1, fault);
                }
                return;
            }
            if (armedAt_ == depth_) {
                armedAt_ = 0;
                thrownInside_ = Testing::allocationFaultThrown();
                Testing::clearAllocationFaults();
            }
            --depth_;
        });
        thrownInside_ = false;
    }

    // The service serves a model whose archive holds the box's document.
    void serveModel(TestServer& server)
    {
        {
            std::ofstream settings(root_ / "plugcfg" / "VellanorWarehouse.ini");
            settings << "[VellanorWarehouse]\r\nhost=" << server.authority() << "\r\n";
        }
        ASSERT_EQ(exportScene(TRUE), 1);
        const std::string link = "skp:getKmz@" + server.url("/dl?rtyp=k2&fn=Red+Chair&ctyp=k2");
        server.serve("/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US",
                     {200, "text/html", "<a href='" + link + "'>Download</a>"});
        server.serve("/dl?rtyp=zs&fn=Red+Chair&ctyp=k2",
                     {200, "application/zip", zipBytes({{"models/model.dae", slurp(root_ / "out" / "scene.dae")}})});
        told();
    }

    BOOL runAction()
    {
        WinStandIn::setWindowScript({"link:Download"});
        Tavrin::GoogleWarehouseActionItem item;
        return item.ExecuteAction();
    }

    // Nothing of the download is left, and no window is open.
    void expectActionEndedClean()
    {
        EXPECT_TRUE(fs::is_empty(root_ / "temp"));
        EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
        for (HWND w : WinStandIn::allWindows())
            EXPECT_FALSE(WinStandIn::windowInfo(w).alive);
        EXPECT_TRUE(WinStandIn::windowProblems().empty());
    }

    fs::path root_;
    std::string savedDriveRoot_;
    int calls_ = 0;
    int depth_ = 0;
    int armedAt_ = 0;
    bool thrownInside_ = false;
};

const AllocationFault kFaults[] = {AllocationFault::BAD_ALLOC, AllocationFault::RUNTIME_ERROR};

TEST_F(EntryBarrier, AnExportThatBreaksOffIsToldOnceAndFails)
{
    for (BOOL suppressPrompts : {TRUE, FALSE}) {
        WinStandIn::setDialogScript({});
        const std::uint64_t before = Testing::allocationCount();
        ASSERT_EQ(exportScene(suppressPrompts), 1);
        const std::uint64_t allocations = Testing::allocationCount() - before;
        ASSERT_TRUE(told().empty());
        for (AllocationFault fault : kFaults)
            for (std::uint64_t at : {std::uint64_t(1), allocations / 4, allocations / 2, allocations * 3 / 4}) {
                SCOPED_TRACE(std::string(name(fault)) + " at allocation " + std::to_string(at) + " of " +
                             std::to_string(allocations) + (suppressPrompts ? ", silent" : ", with the dialog"));
                WinStandIn::setDialogScript({});
                Testing::failAllocation(at, fault);
                EXPECT_EQ(exportScene(suppressPrompts), 0);
                EXPECT_TRUE(Testing::allocationFaultThrown());
                Testing::clearAllocationFaults();
                EXPECT_EQ(told(), std::vector<std::u16string>{suppressPrompts
                                                                  ? u"[log] Fatal Error: exception caught."
                                                                  : u"Vellanor: Fatal Error: exception caught."});
                EXPECT_TRUE(progressEnded());
                // The host goes on.
                WinStandIn::setDialogScript({});
                EXPECT_EQ(exportScene(suppressPrompts), 1);
                EXPECT_TRUE(told().empty());
            }
    }
}

TEST_F(EntryBarrier, AnOptionsDialogThatBreaksOffEndsTheExport)
{
    // From the dialog's first message on.
    for (int message : {1})
        for (AllocationFault fault : kFaults) {
            SCOPED_TRACE(std::string(name(fault)) + " in dialog message " + std::to_string(message));
            fs::remove(root_ / "plugcfg" / "Vellanor.ini");
            fs::remove(root_ / "out" / "scene.dae");
            WinStandIn::setDialogScript({});
            failInside("dialog procedure", message, fault);
            EXPECT_EQ(exportScene(FALSE), 0);
            EXPECT_TRUE(thrownInside_);
            WinStandIn::setModuleCallHook(nullptr);
            EXPECT_EQ(told(), std::vector<std::u16string>{u"Vellanor: Fatal Error: exception caught."});
            // Ended as a cancel: nothing saved, nothing written.
            ASSERT_TRUE(WinStandIn::lastDialog());
            EXPECT_EQ(WinStandIn::lastDialog()->result, 0);
            EXPECT_FALSE(fs::exists(root_ / "plugcfg" / "Vellanor.ini"));
            EXPECT_FALSE(fs::exists(root_ / "out" / "scene.dae"));
            EXPECT_TRUE(progressEnded());
            WinStandIn::setDialogScript({});
            EXPECT_EQ(exportScene(FALSE), 1);
            EXPECT_TRUE(fs::exists(root_ / "plugcfg" / "Vellanor.ini"));
            EXPECT_TRUE(told().empty());
        }
}

TEST_F(EntryBarrier, AnImportThatBreaksOffIsToldOnceAndFails)
{
    useScene("hierarchy.json");
    ASSERT_EQ(exportScene(TRUE), 1);
    const std::u16string document = u"C:\\out\\scene.dae";
    CurrentScene().clear();
    const std::uint64_t before = Testing::allocationCount();
    ASSERT_EQ(importDocument(document), 1);
    const std::uint64_t allocations = Testing::allocationCount() - before;
    ASSERT_TRUE(told().empty());
    for (AllocationFault fault : kFaults)
        for (std::uint64_t at : {std::uint64_t(1), allocations / 4, allocations / 2, allocations * 3 / 4}) {
            SCOPED_TRACE(std::string(name(fault)) + " at allocation " + std::to_string(at) + " of " +
                         std::to_string(allocations));
            CurrentScene().clear();
            Testing::failAllocation(at, fault);
            EXPECT_EQ(importDocument(document), 0);
            EXPECT_TRUE(Testing::allocationFaultThrown());
            Testing::clearAllocationFaults();
            EXPECT_EQ(told(), std::vector<std::u16string>{u"[log] Could not import C:\\out\\scene.dae: " +
                                                          std::u16string(fault == AllocationFault::BAD_ALLOC
                                                                             ? u"out of memory"
                                                                             : u"failed on purpose")});
            EXPECT_TRUE(progressEnded());
            CurrentScene().clear();
            EXPECT_EQ(importDocument(document), 1);
            EXPECT_TRUE(told().empty());
        }
}

// The host's import service itself throws, deep in the action.
TEST_F(EntryBarrier, AMenuActionThatBreaksOffIsToldOnceAndFails)
{
    TestServer server;
    serveModel(server);
    for (AllocationFault fault : kFaults) {
        SCOPED_TRACE(name(fault));
        GetCOREInterface()->importService = [fault](const Interface::ImportRequest&) -> BOOL {
            if (fault == AllocationFault::BAD_ALLOC)
                throw std::bad_alloc();
            throw std::runtime_error("the host broke");
        };
        EXPECT_FALSE(runAction());
        EXPECT_EQ(GetCOREInterface()->ImportRequests().size(), 1u);
        GetCOREInterface()->ClearImportRequests();
        EXPECT_EQ(told(), std::vector<std::u16string>{u"Vedizo Vuzodeduz: Fatal Error: exception caught."});
        expectActionEndedClean();
        // The host goes on.
        GetCOREInterface()->importService = [](const Interface::ImportRequest&) -> BOOL { return TRUE; };
        WinStandIn::resetWindows();
        EXPECT_TRUE(runAction());
        EXPECT_EQ(GetCOREInterface()->ImportRequests().size(), 1u);
        GetCOREInterface()->ClearImportRequests();
        EXPECT_TRUE(told().empty());
        WinStandIn::resetWindows();
    }
}

TEST_F(EntryBarrier, ABrowserCallbackThatBreaksOffEndsTheActionToldOnce)
{
    TestServer server;
    serveModel(server);
    GetCOREInterface()->importService = [](const Interface::ImportRequest&) -> BOOL { return TRUE; };
    struct Case {
        const char* call;
        int n;
    } cases[] = {
        // The model link (the start page's navigation is the first).
        {"IDocHostUIHandler::TranslateUrl", 2},
        // The archive's first progress.
        {"IBindStatusCallback::OnProgress", 1},
        // The browser child's creation, which embeds the control.
        {"window procedure of \"Browser Object\"", 1},
    };
    for (const Case& c : cases)
        for (AllocationFault fault : kFaults) {
            SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.n) + ", " + name(fault));
            WinStandIn::resetWindows();
            GetCOREInterface()->ClearImportRequests();
            failInside(c.call, c.n, fault);
            EXPECT_FALSE(runAction());
            EXPECT_TRUE(thrownInside_);
            WinStandIn::setModuleCallHook(nullptr);
            EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
            EXPECT_EQ(told(), std::vector<std::u16string>{u"Vedizo Vuzodeduz: Fatal Error: exception caught."});
            expectActionEndedClean();
        }
    WinStandIn::resetWindows();
    GetCOREInterface()->ClearImportRequests();
    EXPECT_TRUE(runAction());
    EXPECT_EQ(GetCOREInterface()->ImportRequests().size(), 1u);
    EXPECT_TRUE(told().empty());
}

// The module's five exports build its load-time tables on their first call,
// each in a process of its own here (the other tests build them first):
// whichever allocation fails, the export answers as a module that offers
// nothing, tells it in the host's log, and a later call finds the module
// whole.
struct ModuleExport {
    const char* name;
    std::function<bool(bool whole)> answers;
};
const ModuleExport kModuleExports[] = {
    {"LibNumberClasses", [](bool whole) { return LibNumberClasses() == (whole ? 3 : 0); }},
    {"LibClassDesc", [](bool whole) { return (LibClassDesc(0) != nullptr) == whole; }},
    {"LibDescription",
     [](bool whole) { return std::u16string(LibDescription()) == (whole ? u"Vellanor Version: 1.4.1" : u""); }},
    {"LibVersion", [](bool whole) { return LibVersion() == (whole ? 0x42682C00u : 0u); }},
    {"CanAutoDefer", [](bool) { return CanAutoDefer() == 0u; }},
};

void loadModuleWithFaults(const ModuleExport& e)
{
    std::string problems;
    auto expect = [&problems, &e](bool holds, const std::string& what) {
        if (!holds)
            problems += std::string(e.name) + " " + what + "\n";
    };
    // Each failed call leaves part of the tables built: the next one fails
    // further on, until none fails.
    std::uint64_t at = 1;
    for (;; ++at) {
        GetCOREInterface()->Log()->Clear();
        Testing::failAllocation(at);
        bool answered = false;
        try {
            answered = e.answers(false);
        } catch (...) {
            Testing::clearAllocationFaults();
            expect(false, "threw at allocation " + std::to_string(at));
            break;
        }
        const bool thrown = Testing::allocationFaultThrown();
        Testing::clearAllocationFaults();
        if (!thrown)
            break;
        expect(answered, "answered as a whole module at allocation " + std::to_string(at));
        const auto& log = GetCOREInterface()->Log()->Entries();
        expect(log.size() == 1 && log[0].text == u"Fatal Error: exception caught.",
               "told no failure, or more than one, at allocation " + std::to_string(at));
    }
    expect(at > 1, "made no allocation");
    GetCOREInterface()->Log()->Clear();
    expect(e.answers(true), "did not answer as a whole module once memory was back");
    expect(GetCOREInterface()->Log()->Entries().empty(), "told something of a whole module");
    std::fputs(problems.c_str(), stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

TEST(ModuleLoadBarrier, TheExportsAnswerAsAModuleThatOffersNothingWhenItsTablesCannotBeBuilt)
{
    // A process that starts again from the program's beginning: nothing built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ModuleExport& e : kModuleExports)
        EXPECT_EXIT(loadModuleWithFaults(e), ::testing::ExitedWithCode(0), "") << e.name;
}

// What the host asks of the module on its own: whichever allocation fails,
// nothing crosses into the host, the call answers as that call's failure
// (no object, no table, an aborted start, the text left as it was), and the
// host's log tells it once.
TEST_F(EntryBarrier, TheHostsOwnCallsAnswerFailureAndTellItInTheLog)
{
    struct Call {
        const char* name;
        const char16_t* caption;
        // Makes the call and answers whether it answered success.
        std::function<bool()> call;
    };
    auto created = [](ClassDesc* desc) {
        void* made = desc->Create(FALSE);
        if (!made)
            return false;
        // Each class is deleted as the host deletes it.
        if (desc == LibClassDesc(2))
            static_cast<GUP*>(made)->DeleteThis();
        else if (desc == LibClassDesc(0))
            delete static_cast<SceneExport*>(made);
        else
            delete static_cast<SceneImport*>(made);
        return true;
    };
    auto titled = [](void (Tavrin::GoogleWarehouseActionItem::*getter)(MSTR&)) {
        Tavrin::GoogleWarehouseActionItem item;
        MSTR text;
        (item.*getter)(text);
        return text.str() == u"Vedizo Vuzodeduz";
    };
    const Call calls[] = {
        {"the exporter's Create", u"Vellanor", [&] { return created(LibClassDesc(0)); }},
        {"the importer's Create", u"Vellanor", [&] { return created(LibClassDesc(1)); }},
        {"the utility's Create", u"Vedizo Vuzodeduz", [&] { return created(LibClassDesc(2)); }},
        {"the utility's action table", u"Vedizo Vuzodeduz",
         [] {
             std::unique_ptr<ActionTable> table(static_cast<ActionTable*>(LibClassDesc(2)->GetActionTable(0)));
             return table != nullptr;
         }},
        {"the utility's Start", u"Vedizo Vuzodeduz",
         [] {
             Tavrin::GoogleWarehouse utility;
             return utility.Start() == GUPRESULT_KEEP;
         }},
        {"GetButtonText", u"Vedizo Vuzodeduz", [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetButtonText); }},
        {"GetMenuText", u"Vedizo Vuzodeduz", [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetMenuText); }},
        {"GetDescriptionText", u"Vedizo Vuzodeduz",
         [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetDescriptionText); }},
        {"GetCategoryText", u"Vedizo Vuzodeduz",
         [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetCategoryText); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = Testing::allocationCount();
        ASSERT_TRUE(c.call());
        const std::uint64_t allocations = Testing::allocationCount() - before;
        ASSERT_TRUE(told().empty());
        ASSERT_GT(allocations, 0u);
        for (std::uint64_t at = 1; at <= allocations; ++at) {
            SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(allocations));
            bool answered = true;
            Testing::failAllocation(at);
            EXPECT_NO_THROW(answered = c.call());
            const bool thrown = Testing::allocationFaultThrown();
            Testing::clearAllocationFaults();
            if (!thrown)
                continue;
            EXPECT_FALSE(answered);
            const auto& log = GetCOREInterface()->Log()->Entries();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].title, c.caption);
            EXPECT_EQ(told(), std::vector<std::u16string>{u"[log] Fatal Error: exception caught."});
            EXPECT_TRUE(c.call());
        }
        ASSERT_TRUE(told().empty());
    }
}

// Telling may fail too: the barrier then answers failure all the same.
TEST_F(EntryBarrier, TellingThatFailsTooNeverThrows)
{
    int answer = -1;
    Testing::failAllocationsFrom(1);
    answer = Tavrin::hostEntry(
        0, Tavrin::LastResort{GetCOREInterface(), TRUE}, []() -> int { throw std::bad_alloc(); },
        [](const std::exception_ptr& failure) {
            Tavrin::tellUser(GetCOREInterface(), TRUE, SYSLOG_ERROR, Tavrin::failureCause(failure));
        });
    Testing::clearAllocationFaults();
    EXPECT_EQ(answer, 0);
    // A callback outside any entry tells at once.
    EXPECT_EQ(Tavrin::callbackBarrier<int>(
                  -1, []() -> int { throw std::runtime_error("broken"); }, [] { return 7; }),
              7);
    EXPECT_EQ(told(), std::vector<std::u16string>{u"Vellanor: broken"});
}

}  // namespace
