// The calls from the stand-in of Windows into the module (the options dialog's
// procedure, the browser window's and its control's callbacks) and the
// export that shows the options dialog, with the stand-in playing the user.
// The stand-in ends the process when an exception leaves a procedure or a
// callback, as Windows does, so each of these fails without the barrier.
#include "plugin/tests/EntryBarrier.h"

#include "warehouse/GoogleWarehouse.h"
#include "warehouse/tests/TestServer.h"
#include "warehouse/tests/ZipWriter.h"

#include "host/win/DialogScript.h"
#include "host/win/ModuleCalls.h"
#include "host/win/Ole.h"
#include "host/win/Windows.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using PluginTest::kFaults;
using PluginTest::name;
using Testing::AllocationFault;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class EntryBarrierOnTheStandIn : public PluginTest::EntryBarrier {
protected:
    void SetUp() override
    {
        PluginTest::EntryBarrier::SetUp();
        setenv("TMPDIR", (root_ / "temp").c_str(), 1);
        WinStandIn::resetWindows();
        WinStandIn::clearBrowserVisits();
    }
    void TearDown() override
    {
        WinStandIn::setModuleCallHook(nullptr);
        WinStandIn::resetWindows();
        PluginTest::EntryBarrier::TearDown();
    }

    // The options dialog is closed with OK.
    void prepareDialog() override { WinStandIn::setDialogScript({}); }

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

    int calls_ = 0;
    int depth_ = 0;
    int armedAt_ = 0;
    bool thrownInside_ = false;
};

TEST_F(EntryBarrierOnTheStandIn, AnExportWithTheDialogThatBreaksOffIsToldOnceAndFails)
{
    checkExportBreaksOff(FALSE);
}

TEST_F(EntryBarrierOnTheStandIn, AnOptionsDialogThatBreaksOffEndsTheExport)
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

// The host's import service itself throws, deep in the action.
TEST_F(EntryBarrierOnTheStandIn, AMenuActionThatBreaksOffIsToldOnceAndFails)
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

TEST_F(EntryBarrierOnTheStandIn, ABrowserCallbackThatBreaksOffEndsTheActionToldOnce)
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

// The download's clock breaks off where a bound passes (it words the bound's reason
// there): the download ends at once, nothing of it stays, and the action tells it once.
TEST_F(EntryBarrierOnTheStandIn, ADownloadClockThatBreaksOffEndsTheDownloadToldOnce)
{
    TestServer server;
    serveModel(server);
    GetCOREInterface()->importService = [](const Interface::ImportRequest&) -> BOOL { return TRUE; };
    TestServer::Answer stalled{200, "application/zip", "PK\3\4 half"};
    stalled.announce = "100000";
    stalled.stallMs = 8000;
    TestServer::Answer trickling{200, "application/zip", std::string(200, 'x')};
    trickling.trickleMs = 50;
    const struct Case {
        const char* bound;
        std::vector<std::string> settings;
        TestServer::Answer archive;
    } cases[] = {
        {"stallSeconds", {"stallSeconds=1"}, stalled},
        {"stallBytes", {"stallSeconds=1", "stallBytes=1000"}, trickling},
        {"downloadSeconds", {"downloadSeconds=1", "stallSeconds=5"}, stalled},
    };
    for (const Case& c : cases)
        for (AllocationFault fault : kFaults) {
            SCOPED_TRACE(std::string(c.bound) + ", " + name(fault));
            {
                std::ofstream settings(root_ / "plugcfg" / "VellanorWarehouse.ini");
                settings << "[VellanorWarehouse]\r\nhost=" << server.authority() << "\r\n";
                for (const std::string& line : c.settings)
                    settings << line << "\r\n";
            }
            server.serve("/dl?rtyp=zs&fn=Red+Chair&ctyp=k2", c.archive);
            WinStandIn::resetWindows();
            GetCOREInterface()->ClearImportRequests();
            failInside("TIMERPROC", 1, fault);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(runAction());
            EXPECT_TRUE(thrownInside_);
            WinStandIn::setModuleCallHook(nullptr);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
            EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
            EXPECT_EQ(told(), std::vector<std::u16string>{u"Vedizo Vuzodeduz: Fatal Error: exception caught."});
            expectActionEndedClean();
        }
}

}  // namespace
