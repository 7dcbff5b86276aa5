#include "warehouse/ArchiveDownload.h"
#include "warehouse/GoogleWarehouse.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/tests/TestServer.h"
#include "warehouse/tests/WarehouseTesting.h"
#include "warehouse/tests/ZipWriter.h"

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/testing/NamedPipe.h"
#include "base/testing/SmallDisk.h"
#include "host/sdk/Scene.h"
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "host/win/ModuleCalls.h"
#include "host/win/Ole.h"
#include "host/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The browser window's tests (a display and a browser control), the stand-in host
// program's and the stand-in's own: the whole road of the menu action.

namespace fs = std::filesystem;
using namespace WarehouseTesting;

namespace {

// Each test gets its own temporary and plug-in configuration folders.
class Warehouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/warehouse-test-XXXXXX";
        root_ = mkdtemp(pattern);
        temp_ = root_ / "temp";
        fs::create_directories(root_ / "plugcfg");
        setenv("TMPDIR", temp_.c_str(), 1);
        CurrentScene().clear();
        CurrentScene().pluginConfigDir = w((root_ / "plugcfg").string());
        WinStandIn::resetWindows();
        WinStandIn::clearBrowserVisits();
        WinStandIn::clearMessageBoxes();
        WinStandIn::setPrintMessageBoxes(false);
        GetCOREInterface()->ClearImportRequests();
        seen_.clear();
        // What the download folder holds when the import starts (it is gone
        // once the action ends).
        GetCOREInterface()->importService = [this](const Interface::ImportRequest& r) {
            ImportSeen s;
            s.document = WinStandIn::toLocalPath(WinStandIn::narrow(r.name));
            const fs::path folder = fs::path(s.document).parent_path().parent_path();
            s.folder = folder.string();
            std::error_code e;
            for (auto it = fs::recursive_directory_iterator(folder, e); !e && it != fs::recursive_directory_iterator();
                 it.increment(e))
                if (it->is_regular_file())
                    s.files[fs::relative(it->path(), folder).generic_string()] = slurp(it->path());
            seen_.push_back(std::move(s));
            return TRUE;
        };
    }
    void TearDown() override
    {
        WinStandIn::resetWindows();
        CurrentScene().clear();
        std::error_code e;
        fs::remove_all(root_, e);
    }

    // The settings file: the service's host and further "key=value" lines.
    void useService(const std::string& authority, const std::vector<std::string>& settings = {})
    {
        std::ofstream out(root_ / "plugcfg" / "VellanorWarehouse.ini");
        out << "[VellanorWarehouse]\r\nhost=" << authority << "\r\n";
        for (const std::string& line : settings)
            out << line << "\r\n";
    }

    // A start page whose first link is the model link for `fn`, and the
    // archive's answer at the address the link is rewritten to.
    static void serveModel(TestServer& server, TestServer::Answer archive, const std::string& fn = "Red+Chair")
    {
        const std::string link = "skp:getKmz@" + server.url("/dl?mid=1&rtyp=k2&fn=" + fn + "&ctyp=k2");
        server.serve(startPath(), {200, "text/html", "<a href='" + link + "'>Download</a>"});
        server.serve("/dl?mid=1&rtyp=zs&fn=" + fn + "&ctyp=k2", std::move(archive));
    }
    static TestServer::Answer zipAnswer(const std::string& bytes) { return {200, "application/zip", bytes}; }
    // Part of an archive, then silence far past any bound of the test's.
    static TestServer::Answer stalledArchive()
    {
        TestServer::Answer stalled{200, "application/zip", "PK\3\4 half"};
        stalled.announce = "100000";
        stalled.stallMs = 8000;
        return stalled;
    }

    // What is left in the temporary folder.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        std::error_code e;
        for (auto it = fs::directory_iterator(temp_, e); !e && it != fs::directory_iterator(); it.increment(e))
            names.push_back(it->path().filename().string());
        return names;
    }

    // The messages shown so far, as UTF-8, with the download folder's
    // random name as "DL".
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        const std::string prefix = temp_.string() + "/vellanor-";
        for (const auto& m : WinStandIn::messageBoxes()) {
            std::string t = WinStandIn::narrow(m.text);
            for (std::size_t at = t.find(prefix); at != std::string::npos; at = t.find(prefix, at))
                t.replace(at, prefix.size() + 8, "DL");
            texts.push_back(t);
        }
        return texts;
    }

    struct ImportSeen {
        std::string document;                      // as this machine names it
        std::string folder;                        // the download's folder
        std::map<std::string, std::string> files;  // below it, by relative path
    };
    std::vector<ImportSeen> seen_;

    // Runs the menu action as the user would, with these actions in the
    // browser window.
    void runAction(std::vector<std::string> actions)
    {
        WinStandIn::setWindowScript(std::move(actions));
        Tavrin::GoogleWarehouseActionItem item;
        EXPECT_TRUE(item.ExecuteAction());
    }

    static std::string startPath() { return "/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US"; }

    // The user picks a model whose archive holds a document and one
    // texture (goodArchive), from a library of its own.
    void pickGoodModel();

    // The stand-in host program with the module, its output in "out" and
    // "err": its command line, and its run.
    std::string hostCommand(const std::string& args) const
    {
        return "TMPDIR='" + temp_.string() + "' '" SHELL_PROGRAM "' --module '" PLUGIN_MODULE "' --plugcfg '" +
               (root_ / "plugcfg").string() + "' " + args + " >'" + (root_ / "out").string() + "' 2>'" +
               (root_ / "err").string() + "'";
    }
    // Its exit status.
    int hostProgram(const std::string& args) const
    {
        const int status = std::system(hostCommand(args).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The download folders left in the temporary folder, each with the
    // files it holds by relative path.
    std::map<std::string, std::map<std::string, std::string>> downloadFolders() const
    {
        std::map<std::string, std::map<std::string, std::string>> folders;
        for (const std::string& name : leftovers()) {
            auto& files = folders[name];
            for (const auto& e : fs::recursive_directory_iterator(temp_ / name))
                if (e.is_regular_file())
                    files[fs::relative(e.path(), temp_ / name).generic_string()] = slurp(e.path());
        }
        return folders;
    }

    fs::path root_;
    fs::path temp_;
};


TEST_F(Warehouse, ProgressRunsFromZeroToAThousand)
{
    InitCommonControls();
    HWND bar = CreateWindowExW(0, u"msctls_progress32", u"", 0x40000001, 246, 10, 300, 18, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    const DownloadCallbackPtr c(new DownloadCallback(bar));
    struct Row {
        ULONG progress, max, status;
        bool visible;
        int rangeMax, position;
    } rows[] = {
        {0, 2000, 4, true, 1000, 0},   {500, 2000, 5, true, 1000, 250}, {1999, 2000, 5, true, 1000, 999},
        {2000, 2000, 6, false, 0, 0},  {0, 0, 4, true, 1000, 0},        {70000, 0, 5, true, 1000, 0},
        {1, 3, 5, true, 1000, 0},      {7, 7, 1, true, 1000, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(c->OnProgress(r.progress, r.max, r.status, u"x"), S_OK);
        WinStandIn::WindowInfo i = WinStandIn::windowInfo(bar);
        EXPECT_EQ(i.visible, r.visible) << r.progress << "/" << r.max << " status " << r.status;
        EXPECT_EQ(i.rangeMax, r.rangeMax) << r.progress << "/" << r.max;
        if (r.status != 1) {
            EXPECT_EQ(i.position, r.position) << r.progress << "/" << r.max;
        }
    }
}



// The whole road: start page, a click on the model link, the archive, the
// unpacked files and the import request.
TEST_F(Warehouse, PickedModelIsDownloadedUnpackedAndImported)
{
    TestServer server;
    useService(server.authority());
    const std::string archive = (root_ / "served.zip").string();
    writeZip(archive, {{"models/model.dae", "<COLLADA/>"}, {"images/tex0.jpg", "jpeg"}, {"doc.kml", "<kml/>"}});
    const std::string link = "skp:getKmz@" + server.url("/dl?mid=9&rtyp=k2&fn=Red+Chair&ctyp=k2");
    server.serve(startPath(), {200, "text/html",
                               "<html><body><a href='/3dwarehouse/other'>Other</a><a href='" + link +
                                   "'>Download</a></body></html>"});
    server.serve("/dl?mid=9&rtyp=zs&fn=Red+Chair&ctyp=k2", {200, "application/zip", slurp(archive)});

    runAction({"link:Download"});

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files, (std::map<std::string, std::string>{{"Red_Chair.zip", slurp(archive)},
                                                                  {"models/model.dae", "<COLLADA/>"},
                                                                  {"images/tex0.jpg", "jpeg"}}));
    // Its own folder in the temporary folder, gone with the archive after
    // the import.
    EXPECT_EQ(fs::path(seen_[0].folder).parent_path(), temp_);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    const auto& imports = GetCOREInterface()->ImportRequests();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].name, w(seen_[0].folder + "\\models\\model.dae"));
    EXPECT_TRUE(imports[0].suppressPrompts);
    ASSERT_TRUE(imports[0].hasClassId);
    EXPECT_TRUE(imports[0].classId == Class_ID(0x06CC0E3B, 0x28C77F86));
    EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
    // The window: its band painted, its buttons and the browser below them.
    auto windows = WinStandIn::allWindows();
    ASSERT_FALSE(windows.empty());
    WinStandIn::WindowInfo frame = WinStandIn::windowInfo(windows[0]);
    EXPECT_EQ(frame.className, u"Browser Example");
    EXPECT_EQ(frame.text, u"D3A Riveridod Ozerare Dudadur");
    EXPECT_FALSE(frame.alive);
    ASSERT_FALSE(WinStandIn::paintRecords().empty());
    EXPECT_EQ(WinStandIn::paintRecords()[0].rect.bottom, 40);
    EXPECT_EQ(WinStandIn::paintRecords()[0].brush, GetStockObject(LTGRAY_BRUSH));
    bool childPlaced = false;
    for (HWND h : windows) {
        WinStandIn::WindowInfo i = WinStandIn::windowInfo(h);
        if (i.className == u"Browser Object") {
            childPlaced = i.y == 40 && i.width == frame.width && i.height == frame.height - 40;
        }
    }
    EXPECT_TRUE(childPlaced);
    EXPECT_TRUE(WinStandIn::windowProblems().empty());
}

TEST_F(Warehouse, ClosingWithoutAPickImportsNothing)
{
    TestServer server;
    useService(server.authority());
    server.serve(startPath(), {200, "text/html", "<a href='/3dwarehouse/next'>Next</a>"});
    server.serve("/3dwarehouse/next", {200, "text/html", "<p>next</p>"});
    runAction({"link:Next", "back", "forward", "home"});
    EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    std::vector<std::string> visited;
    for (const auto& v : WinStandIn::browserVisits())
        visited.push_back(v.url);
    const std::string start = server.url(startPath());
    const std::string next = server.url("/3dwarehouse/next");
    EXPECT_EQ(visited, (std::vector<std::string>{start, next, start, next, start}));
    EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
}

TEST_F(Warehouse, HostilePagesAndFailedDownloadsImportNothing)
{
    TestServer server;
    TestServer other;
    useService(server.authority());
    fs::create_directories(temp_);
    // An earlier run left a good archive and model of the same name.
    writeZip((temp_ / "Red_Chair.zip").string(), {{"models/model.dae", "<old/>"}});
    const std::string failing = "skp:getKmz@" + server.url("/dl?rtyp=k&fn=Red+Chair&ctyp=k");
    const std::string foreign = "skp:getKmz@" + other.url("/dl?rtyp=k&fn=Red+Chair&ctyp=k");
    const std::string escaping = "skp:getKmz@" + server.url("/dl?rtyp=k&fn=..%2F..%2Fx/../../../evil&ctyp=k");
    server.serve(startPath(), {200, "text/html",
                               "<a href='" + foreign + "'>Foreign</a><a href='" + failing + "'>Failing</a>"});
    other.serve("/dl?rtyp=zs&fn=Red+Chair&ctyp=k", {200, "application/zip", "zip"});
    // The refused link leaves a blank page: the user goes back.
    runAction({"link:Foreign", "back", "link:Failing"});
    EXPECT_TRUE(other.requests().empty());
    EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    ASSERT_EQ(WinStandIn::messageBoxes().size(), 2u);
    EXPECT_EQ(WinStandIn::messageBoxes()[0].text, u"This operation is not supported!");
    // The failed download is the user's to know.
    EXPECT_EQ(messages()[1], "The model could not be downloaded to DL\\Red_Chair.zip: the server answered with HTTP "
                             "status 404.");
    // The stale archive is neither replaced by a failed download nor unpacked.
    EXPECT_FALSE(fs::exists(temp_ / "models"));

    server.serve(startPath(), {200, "text/html", "<a href='" + escaping + "'>Evil</a>"});
    writeZip((root_ / "evil.zip").string(), {{"models/model.dae", "<evil/>"}});
    server.serve("/dl?rtyp=zs&fn=..%2F..%2Fx/../../../evil&ctyp=k", {200, "application/zip", slurp(root_ / "evil.zip")});
    runAction({"link:Evil"});
    // The archive lands in the download's folder under a plain name.
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.count("evil.zip"), 1u);
    for (const auto& e : fs::directory_iterator(root_))
        EXPECT_TRUE(e.path() == temp_ || e.path().filename() == "plugcfg" || e.path().filename() == "evil.zip")
            << e.path();
    ASSERT_EQ(GetCOREInterface()->ImportRequests().size(), 1u);
}

// A download that is no zip archive, or an archive without a document: one
// message each, and nothing is imported.
TEST_F(Warehouse, ArchivesThatHoldNoModelAreReported)
{
    struct Case {
        const char* what;
        std::string archive;
        std::string message;
    };
    writeZip((root_ / "images.zip").string(), {{"images/a.jpg", "x"}, {"doc.kml", "<kml/>"}});
    const Case cases[] = {
        {"not a zip", "<html><body>Sorry</body></html>",
         "The downloaded file DL\\Red_Chair.zip is not a model archive: it is not a zip archive."},
        {"no document", slurp(root_ / "images.zip"), "The model archive DL\\Red_Chair.zip holds no COLLADA document."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        useService(server.authority());
        const std::string link = "skp:getKmz@" + server.url("/dl?rtyp=k&fn=Red+Chair&ctyp=k");
        server.serve(startPath(), {200, "text/html", "<a href='" + link + "'>Download</a>"});
        server.serve("/dl?rtyp=zs&fn=Red+Chair&ctyp=k", {200, "application/zip", c.archive});
        WinStandIn::clearMessageBoxes();
        GetCOREInterface()->ClearImportRequests();
        runAction({"link:Download"});
        EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(leftovers().empty());
    }
}


}  // namespace

namespace {

// The stand-in host program with the module: the menu item, then the pick,
// which downloads an archive holding a model the module exported and imports
// it into the scene.
TEST_F(Warehouse, HostProgramRunsTheMenuAction)
{
    TestServer server;
    useService(server.authority());
    auto run = [&](const std::string& args) { return hostProgram(args); };
    const std::string scene = std::string(VELLANOR_SOURCE_DIR) + "/examples/box.json";
    ASSERT_EQ(run("export '" + scene + "' '" + (root_ / "model.dae").string() + "' --silent"), 0)
        << slurp(root_ / "err");
    const std::string archive = (root_ / "served.zip").string();
    writeZip(archive, {{"models/model.dae", slurp(root_ / "model.dae")}, {"images/tex0.jpg", "jpeg"},
                       {"doc.kml", "<kml/>"}});
    const std::string link = "skp:getKmz@" + server.url("/dl?rtyp=k2&fn=Red+Chair&ctyp=k2");
    server.serve(startPath(), {200, "text/html", "<a href='" + link + "'>Download</a>"});
    server.serve("/dl?rtyp=zs&fn=Red+Chair&ctyp=k2", {200, "application/zip", slurp(archive)});

    EXPECT_EQ(run("menu"), 0);
    EXPECT_NE(slurp(root_ / "out").find("File\n"), std::string::npos);
    EXPECT_NE(slurp(root_ / "out").find("  Vedizo Vuzodeduz  (action table 0x7FF73CB5 command 0)"), std::string::npos)
        << slurp(root_ / "out");
    EXPECT_EQ(run("pick 'File/Vedizo Vuzodeduz' --browse link:1 --dump '" + (root_ / "scene.json").string() + "'"), 0)
        << slurp(root_ / "err");
    EXPECT_NE(slurp(root_ / "err").find("[host] importing " + temp_.string() + "/vellanor-"), std::string::npos)
        << slurp(root_ / "err");
    EXPECT_NE(slurp(root_ / "err").find("\\models\\model.dae"), std::string::npos) << slurp(root_ / "err");
    // Nothing of the download is left behind.
    EXPECT_TRUE(leftovers().empty());
    // The model is in the scene.
    const std::string dump = slurp(root_ / "scene.json");
    EXPECT_NE(dump.find("\"name\": \"Box001\""), std::string::npos) << dump;

    // A textured model as a common modelling tool writes it, its texture
    // under images/: imported with its texture, which stays where the scene
    // finds it; nothing else is left behind.
    const std::string textured = slurp(std::string(VELLANOR_SOURCE_DIR) + "/warehouse/tests/data/textured-model.dae");
    server.serve("/dl?rtyp=zs&fn=Red+Chair&ctyp=k2",
                 zipAnswer(zipBytes({{"models/", ""},
                                     {"models/model.dae", textured, 0, true},
                                     {"images/", ""},
                                     {"images/Maple.jpg", "JFIF maple", 0, true},
                                     {"doc.kml", "<kml/>"}})));
    EXPECT_EQ(run("pick 'File/Vedizo Vuzodeduz' --browse link:1 --dump '" + (root_ / "scene.json").string() + "'"), 0)
        << slurp(root_ / "err");
    EXPECT_EQ(slurp(root_ / "err").find("[message box]"), std::string::npos) << slurp(root_ / "err");
    const std::string texturedDump = slurp(root_ / "scene.json");
    EXPECT_NE(texturedDump.find("\"name\": \"Model\""), std::string::npos) << texturedDump;
    EXPECT_NE(texturedDump.find("images\\\\Maple.jpg\""), std::string::npos) << texturedDump;
    const auto folders = downloadFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.begin()->second, (std::map<std::string, std::string>{{"images/Maple.jpg", "JFIF maple"}}));
}

// A start page that cannot be loaded is told with its cause, as a browser's error page
// tells it, and a scripted pick that then finds no link to follow fails, naming why.
TEST_F(Warehouse, AStartPageThatCannotBeLoadedIsTold)
{
    TestServer server;  // it serves nothing: every page is not found
    std::string closed;
    {
        TestServer gone;
        closed = gone.authority();
    }
    struct Case {
        const char* what;
        std::string authority;
        std::string cause;
    };
    const Case cases[] = {
        {"no server there", closed, "Couldn't connect to server"},
        {"not found", server.authority(), "the server answered with HTTP status 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useService(c.authority);
        const std::string start = "http://" + c.authority + startPath();
        const std::string problem = "no link 1 on " + start + ", which could not be loaded: " + c.cause;
        EXPECT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1"), 1) << slurp(root_ / "err");
        const std::string err = slurp(root_ / "err");
        EXPECT_NE(err.find("[browser] cannot load " + start + ": " + c.cause + "\n"), std::string::npos) << err;
        EXPECT_NE(err.find("[window] " + problem + "\n"), std::string::npos) << err;
        EXPECT_NE(err.find("standin-host: not every --browse action could be carried out\n"), std::string::npos)
            << err;

        WinStandIn::resetWindows();
        WinStandIn::clearBrowserVisits();
        runAction({"link:1"});
        ASSERT_EQ(WinStandIn::browserVisits().size(), 1u);
        EXPECT_EQ(WinStandIn::browserVisits()[0].error, c.cause);
        EXPECT_EQ(WinStandIn::scriptProblems(), std::vector<std::string>{problem});
        EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    }
}

// The user's close or the host's quit, once the silent server holds the request
// for `path`: a thread timer's turn in the window's loop while the page loads.
struct ActWhenHeld {
    static inline TestServer* server = nullptr;
    static inline std::string path;
    static inline int quit = 0;  // 0: the user closes the window
    static void tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        const std::vector<std::string> requests = server->requests();
        if (std::find(requests.begin(), requests.end(), path) == requests.end())
            return;
        KillTimer(nullptr, id);
        if (quit) {
            PostQuitMessage(quit);
            return;
        }
        for (HWND w : WinStandIn::allWindows())
            if (WinStandIn::windowInfo(w).alive && WinStandIn::windowInfo(w).className == u"Browser Example")
                PostMessageW(w, WM_CLOSE, 0, 0);
    }
};

// A library that takes the connection and sends nothing: the window goes on taking
// its messages while the page loads, so the user's close (or the host's quit) ends the
// run at once and the connection with it; a link the user waits for is told as on a
// page that cannot be loaded, once the page's time is out.
TEST_F(Warehouse, AStartPageThatNeverAnswersHoldsNothing)
{
    TestServer::Answer silent{200, "text/html", "<a href='/3dwarehouse/next'>Next</a>"};
    silent.silentMs = 3600 * 1000;  // far past any test's limit
    const std::string silentPath = "/3dwarehouse/silent";

    {
        TestServer server;
        server.serve(startPath(), silent);
        useService(server.authority());
        EXPECT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse close"), 0) << slurp(root_ / "err");
        EXPECT_EQ(slurp(root_ / "err").find("[window]"), std::string::npos) << slurp(root_ / "err");
        EXPECT_TRUE(leftovers().empty());
    }

    // In the module's own process: a close at once, the user's close and the host's
    // quit while the start page is asked for, and a close while a second page is.
    struct Case {
        const char* what;
        std::vector<std::string> actions;
        bool timed;       // the close or quit comes once the request is held
        bool secondPage;  // the start page answers; its link leads to the silent page
        int quit;
    };
    const Case cases[] = {
        {"close at once", {"close"}, false, false, 0},
        {"close after home", {"home", "close"}, false, false, 0},
        {"close while the start page is asked for", {}, true, false, 0},
        {"the host's quit meanwhile", {}, true, false, 7},
        {"close while a second page is asked for", {"link:Silent"}, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        if (c.secondPage) {
            server.serve(startPath(), {200, "text/html", "<a href='" + silentPath + "'>Silent</a>"});
            server.serve(silentPath, silent);
        } else {
            server.serve(startPath(), silent);
        }
        useService(server.authority());
        WinStandIn::resetWindows();
        ActWhenHeld::server = &server;
        ActWhenHeld::path = c.secondPage ? silentPath : startPath();
        ActWhenHeld::quit = c.quit;
        if (c.timed) {
            ASSERT_NE(SetTimer(nullptr, 0, 20, ActWhenHeld::tick), 0u);
        }
        runAction(c.actions);
        MSG message;
        std::vector<WPARAM> quits;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message == WM_QUIT)
                quits.push_back(message.wParam);
        EXPECT_EQ(quits, c.quit ? std::vector<WPARAM>{WPARAM(c.quit)} : std::vector<WPARAM>{});
        EXPECT_EQ(WinStandIn::loopWorkCount(), 0u);
        EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
        EXPECT_EQ(WinStandIn::windowProblems(), std::vector<std::string>{});
        EXPECT_TRUE(WinStandIn::messageBoxes().empty());
        EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
        EXPECT_TRUE(leftovers().empty());
        // The silent page's connection was closed with the window.
        if (c.timed) {
            EXPECT_TRUE(server.servedTo(ActWhenHeld::path).clientLeft);
        }
    }

    // The user waits for the page to follow a link on it: told, and the pick fails.
    TestServer server;
    server.serve(startPath(), silent);
    useService(server.authority());
    const std::string start = server.url(startPath());
    const std::string cause = "the server sent nothing for 30 seconds";
    EXPECT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1"), 1) << slurp(root_ / "err");
    const std::string err = slurp(root_ / "err");
    EXPECT_NE(err.find("[browser] cannot load " + start + ": " + cause + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[window] no link 1 on " + start + ", which could not be loaded: " + cause + "\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(server.servedTo(startPath()).clientLeft);
}

// A page that comes late is waited for: the link on it is followed once it is there,
// a second slow page's as well.
TEST_F(Warehouse, ALinkWaitsForItsPage)
{
    TestServer server;
    TestServer::Answer slowStart{200, "text/html", "<a href='/3dwarehouse/next'>Next</a>"};
    slowStart.silentMs = 1500;
    TestServer::Answer slowNext{200, "text/html", "<a href='/3dwarehouse/last'>Last</a>"};
    slowNext.silentMs = 1500;
    server.serve(startPath(), slowStart);
    server.serve("/3dwarehouse/next", slowNext);
    server.serve("/3dwarehouse/last", {200, "text/html", "<p>last</p>"});
    useService(server.authority());
    runAction({"link:Next", "link:Last"});
    std::vector<std::string> visited;
    for (const auto& v : WinStandIn::browserVisits()) {
        visited.push_back(v.url);
        EXPECT_EQ(v.error, "") << v.url;
    }
    EXPECT_EQ(visited, (std::vector<std::string>{server.url(startPath()), server.url("/3dwarehouse/next"),
                                                 server.url("/3dwarehouse/last")}));
    EXPECT_EQ(WinStandIn::scriptProblems(), std::vector<std::string>{});
    EXPECT_EQ(WinStandIn::loopWorkCount(), 0u);
    EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
}

}  // namespace

namespace {

// An entry path far past Windows' 260 characters (an archive 280 folders
// deep) is written, read by the import and removed with the download.
TEST_F(Warehouse, DeepEntriesAreWrittenAndRemoved)
{
    std::string deep = "images/";
    for (int i = 0; i < 280; ++i)
        deep += "ab/";
    deep += "x.jpg";
    ASSERT_EQ(deep.size(), 852u);
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", "<COLLADA/>"}, {deep, "deep picture", 0, true}})));
    runAction({"link:1"});
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at(deep), "deep picture");
    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_TRUE(leftovers().empty());
}

// The Windows calls made since the counts were cleared, all, or those that
// take a name (not the calls on a handle).
unsigned long callsMade(bool named = false)
{
    unsigned long n = 0;
    for (const auto& [name, count] : WinStandIn::fileCallCounts())
        if (!named || (name != "FindNextFileW" && name != "FindClose" && name != "GetFileType"))
            n += count;
    return n;
}

std::string callsShown()
{
    std::string text;
    for (const auto& [name, count] : WinStandIn::fileCallCounts())
        text += name + " " + std::to_string(count) + "\n";
    return text;
}

// An archive of a document and two pictures, each at the end of a chain of
// folders below images/ (`depth` folders from images/ down).
std::vector<ZipEntry> chainArchive(int depth)
{
    std::string a = "images/a/";
    std::string b = "images/b/";
    for (int level = 2; level < depth; ++level) {
        a += "d/";
        b += "d/";
    }
    return {{"models/model.dae", "<COLLADA/>"}, {a + "x.png", "x"}, {b + "y.png", "y"}};
}

// A folder costs one Windows call to make and one to remove however deep it
// lies, counted where the stand-in takes the calls, and a folder that keeps a
// picture costs none: a chain of 200 folders against one of two.
TEST_F(Warehouse, AFolderCostsACallToMakeAndOneToRemove)
{
    struct Cost {
        unsigned long unpack = 0;
        unsigned long removal = 0;
        std::string shown;
    };
    auto cost = [&](int depth) {
        const fs::path out = temp_ / ("out" + std::to_string(depth));
        fs::create_directories(out);
        writeZip((root_ / "chains.zip").string(), chainArchive(depth));
        KmzUnpacker u;
        Cost c;
        WinStandIn::clearFileCallCounts();
        EXPECT_TRUE(u.unpackKmz((root_ / "chains.zip").string(), out.string() + "/"));
        c.unpack = callsMade();
        c.shown = "unpack:\n" + callsShown();
        EXPECT_EQ(u.getPictureFiles().size(), 2u);
        // The first chain keeps its picture.
        const std::string kept = u.getPictureFiles()[0];
        WinStandIn::clearFileCallCounts();
        EXPECT_EQ(u.removeWritten({Orvane::Files::comparableForm(kept)}), std::vector<std::string>{out.string() + "/images"});
        c.removal = callsMade();
        c.shown += "removal:\n" + callsShown();
        EXPECT_EQ(readNative(kept), "x");
        std::size_t left = 0;
        for (const auto& e : fs::recursive_directory_iterator(out))
            left += e.is_directory();
        // images/ and the kept chain below it.
        EXPECT_EQ(left, std::size_t(depth));
        return c;
    };
    const Cost shallow = cost(2);
    const Cost deep = cost(200);
    // 199 more folders in each chain: made all, removed in one.
    EXPECT_LE(deep.unpack - shallow.unpack, 2u * 2 * 198) << deep.shown << shallow.shown;
    EXPECT_LE(deep.removal - shallow.removal, 2u * 198) << deep.shown << shallow.shown;
    EXPECT_EQ(WinStandIn::fileCallCounts()["RemoveDirectoryW"], 200u) << deep.shown;
}

// A download killed while it unpacked leaves its chains of folders: the next
// download removes them at a listing and a removal a folder (two calls that
// take a name, besides the listing's calls on its handle), however deep they
// lie; what a download unpacked itself goes at a call a folder.
TEST_F(Warehouse, AKilledUnpackCostsTwoCallsAFolder)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    auto cost = [&](int depth) {
        const fs::path killed = temp_ / "vellanor-000000aa";
        for (const ZipEntry& e : chainArchive(depth)) {
            fs::create_directories((killed / e.name).parent_path());
            std::ofstream(killed / e.name) << e.data;
        }
        std::ofstream(killed / "Red_Chair.zip") << "PK";
        // Its mark, left as the killed host last wrote it.
        std::ofstream(temp_ / "vellanor-000000aa.lock").close();
        fs::last_write_time(temp_ / "vellanor-000000aa.lock", fs::file_time_type::clock::now() - std::chrono::minutes(2));
        unsigned long atImport = 0;
        const auto import = GetCOREInterface()->importService;
        GetCOREInterface()->importService = [&](const Interface::ImportRequest& r) {
            atImport = callsMade(true);
            return import(r);
        };
        WinStandIn::clearFileCallCounts();
        runAction({"link:1"});
        GetCOREInterface()->importService = import;
        EXPECT_TRUE(leftovers().empty()) << depth;
        return atImport;
    };
    const unsigned long shallow = cost(2);
    const unsigned long deep = cost(200);
    // 2 x 198 more folders.
    EXPECT_LE(deep - shallow, 2u * 2 * 198) << callsShown();

    // What the download itself unpacked goes at a call a folder.
    auto cleanup = [&](int depth) {
        serveModel(server, zipAnswer(zipBytes(chainArchive(depth))));
        unsigned long atImport = 0;
        const auto import = GetCOREInterface()->importService;
        GetCOREInterface()->importService = [&](const Interface::ImportRequest& r) {
            atImport = callsMade();
            return import(r);
        };
        WinStandIn::clearFileCallCounts();
        runAction({"link:1"});
        GetCOREInterface()->importService = import;
        EXPECT_TRUE(leftovers().empty()) << depth;
        return callsMade() - atImport;
    };
    const unsigned long removedShallow = cleanup(2);
    const unsigned long removedDeep = cleanup(200);
    EXPECT_LE(removedDeep - removedShallow, 2u * 198) << callsShown();
}

void Warehouse::pickGoodModel()
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    runAction({"link:1"});
}

// A model page that names its archive as Windows will not have a file named
// (a device, a character it refuses, too long a name): the archive comes
// under a name of the module's own, the cause is told, the model is imported
// and nothing stays.
TEST_F(Warehouse, ArchiveNamesWindowsRefusesBecomeOurOwn)
{
    const std::string tooLong(300, 'x');
    struct Row {
        std::string fn;
        std::string shown;
        const char* cause;
    } rows[] = {
        {"CON", "CON.zip", "Windows takes no such file name"},
        {"lpt1", "lpt1.zip", "Windows takes no such file name"},
        {"a|b", "a|b.zip", "Windows takes no such file name"},
        {"a%3Cb", "a%3Cb.zip", nullptr},
        {tooLong, "", "it is longer than Windows allows"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fn.substr(0, 20));
        seen_.clear();
        GetCOREInterface()->Log()->Clear();
        WinStandIn::resetWindows();
        TestServer server;
        useService(server.authority());
        serveModel(server, zipAnswer(goodArchive()), row.fn);
        runAction({"link:1"});
        EXPECT_TRUE(WinStandIn::messageBoxes().empty()) << messages().front();
        ASSERT_EQ(seen_.size(), 1u);
        std::vector<std::u16string> warnings;
        for (const auto& e : GetCOREInterface()->Log()->Entries())
            if (e.type == SYSLOG_WARN)
                warnings.push_back(e.text);
        if (!row.cause) {
            // A name Windows takes is the page's.
            EXPECT_EQ(seen_[0].files.count(row.shown), 1u);
            EXPECT_TRUE(warnings.empty());
        } else {
            EXPECT_EQ(seen_[0].files.count("model.zip"), 1u);
            ASSERT_EQ(warnings.size(), 1u);
            const std::string told = WinStandIn::narrow(warnings[0]);
            EXPECT_EQ(told.rfind("The model page names its archive " + row.shown, 0), 0u) << told;
            EXPECT_NE(told.find(std::string(", which cannot be a file: ") + row.cause), std::string::npos) << told;
            EXPECT_NE(told.find(". It is downloaded as model.zip."), std::string::npos) << told;
        }
        EXPECT_TRUE(leftovers().empty());
    }
}

// The stand-in's download call takes a file name as its file calls do: what
// they refuse is never written.
TEST_F(Warehouse, TheDownloadCallRefusesWhatItsFileCallsRefuse)
{
    TestServer server;
    server.serve("/a.zip", zipAnswer("archive"));
    fs::create_directories(temp_);
    for (const std::string& name : {std::string("CON.zip"), std::string("a|b.zip"), std::string(300, 'x') + ".zip"}) {
        SCOPED_TRACE(name.substr(0, 20));
        EXPECT_TRUE(FAILED(URLDownloadToFileW(nullptr, w(server.url("/a.zip")).c_str(),
                                              w(temp_.string() + "/" + name).c_str(), 0, nullptr)));
        EXPECT_TRUE(leftovers().empty());
    }
    EXPECT_EQ(URLDownloadToFileW(nullptr, w(server.url("/a.zip")).c_str(), w(temp_.string() + "/good.zip").c_str(), 0,
                                 nullptr),
              S_OK);
    EXPECT_EQ(leftovers(), std::vector<std::string>{"good.zip"});
}

// An import that ends in an exception leaves nothing of the download behind:
// the clean-up runs on that way out too.
TEST_F(Warehouse, AnImportThatThrowsLeavesNothing)
{
    const auto record = GetCOREInterface()->importService;
    GetCOREInterface()->importService = [&](const Interface::ImportRequest& r) -> BOOL {
        record(r);
        throw Orvane::Exception(1, "The import stopped.");
    };
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    WinStandIn::setWindowScript({"link:1"});
    Tavrin::GoogleWarehouseActionItem item;
    // Broken off by the exception: the action fails, and nothing of it stays.
    EXPECT_FALSE(item.ExecuteAction());
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at("images/Maple.jpg"), "maple");
    EXPECT_TRUE(leftovers().empty());
}

// The same bomb from the library: refused with a message, nothing imported,
// nothing left.
TEST_F(Warehouse, ArchiveBombsFromTheLibraryAreRefused)
{
    TestServer server;
    useService(server.authority(), {"unpackLimitMB=6", "entryLimitMB=5"});
    std::vector<ZipEntry> bomb{{"models/model.dae", "<COLLADA/>"}};
    for (const char* name : {"images/a.jpg", "images/b.jpg", "images/c.jpg", "images/d.jpg"})
        bomb.push_back({name, zeros(4), 0, true});
    serveModel(server, zipAnswer(zipBytes(bomb)));
    runAction({"link:1"});
    EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"The model archive DL\\Red_Chair.zip could not be unpacked: its "
                                                   "files would take more than the limit of 6 MB for one archive "
                                                   "(unpackLimitMB)."});
    EXPECT_TRUE(leftovers().empty());
}

// A server that announces a huge size, or sends zeros without end: the
// download stops at the limit, its part file goes, the user is told.
TEST_F(Warehouse, DownloadsAreBounded)
{
    struct Case {
        const char* what;
        TestServer::Answer answer;
        std::string message;
    };
    TestServer::Answer announced{200, "application/zip", "PK"};
    announced.announce = "1000000000000";
    announced.zeros = std::size_t(64) << 20;
    TestServer::Answer endless{200, "application/zip", "PK"};
    endless.announceLength = false;
    endless.zeros = std::size_t(64) << 20;
    const Case cases[] = {
        {"announced", announced,
         "The model could not be downloaded to DL\\Red_Chair.zip: the server announced more than the download limit "
         "of 1 MB (downloadLimitMB)."},
        {"endless", endless,
         "The model could not be downloaded to DL\\Red_Chair.zip: it passed the download limit of 1 MB "
         "(downloadLimitMB)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        useService(server.authority(), {"downloadLimitMB=1"});
        serveModel(server, c.answer);
        WinStandIn::clearMessageBoxes();
        runAction({"link:1"});
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
        EXPECT_TRUE(leftovers().empty());
        // The client went away long before the server was done.
        const TestServer::Served served = server.servedTo("/dl?");
        EXPECT_TRUE(served.clientLeft);
        EXPECT_LT(served.sent, std::size_t(32) << 20);
    }
}

// A server that goes silent after its headers, or after half the body: the
// download ends on its own clock, the server still silent.
TEST_F(Warehouse, StalledDownloadsEnd)
{
    for (const char* body : {"", "PK\3\4 half of an archive"}) {
        SCOPED_TRACE(*body ? "half a body" : "headers only");
        TestServer server;
        useService(server.authority(), {"stallSeconds=1"});
        TestServer::Answer stalled{200, "application/zip", body};
        stalled.announce = "100000";
        stalled.stallMs = 8000;
        serveModel(server, stalled);
        WinStandIn::clearMessageBoxes();
        const auto start = std::chrono::steady_clock::now();
        runAction({"link:1"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(messages(), std::vector<std::string>{"The model could not be downloaded to DL\\Red_Chair.zip: the "
                                                       "server sent nothing for 1 second (stallSeconds)."});
        EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
        EXPECT_TRUE(leftovers().empty());
        EXPECT_TRUE(server.servedTo("/dl?").clientLeft);
    }
}

// A server that sends a byte now and then never goes silent: the stall span
// wants stallBytes, and the whole download has its own bound.
TEST_F(Warehouse, TricklingDownloadsEnd)
{
    const struct {
        const char* what;
        std::vector<std::string> settings;
        std::string cause;
    } cases[] = {
        {"too slow", {"stallSeconds=1"}, "the server sent fewer than 1024 bytes in 1 second (stallBytes)"},
        {"too long",
         {"stallSeconds=1", "stallBytes=1", "downloadSeconds=2"},
         "it passed the time limit of 2 seconds for the whole download (downloadSeconds)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        useService(server.authority(), c.settings);
        // A small archive, ten bytes a second.
        TestServer::Answer trickling = zipAnswer(goodArchive());
        trickling.trickleMs = 100;
        serveModel(server, trickling);
        WinStandIn::clearMessageBoxes();
        const auto start = std::chrono::steady_clock::now();
        runAction({"link:1"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        EXPECT_EQ(messages(), std::vector<std::string>{"The model could not be downloaded to DL\\Red_Chair.zip: " +
                                                       c.cause + "."});
        EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
        EXPECT_TRUE(leftovers().empty());
        EXPECT_TRUE(server.servedTo("/dl?").clientLeft);
    }
}

// What Windows tells of a failed download reaches the box: the HTTP status,
// a connection that broke off, a body short of its announced size (which the
// call itself answers as a success), a redirect that is not followed.
TEST_F(Warehouse, FailedDownloadsSayWhy)
{
    const std::string archivePath = "/dl?mid=1&rtyp=zs&fn=Red+Chair&ctyp=k2";
    TestServer::Answer reset{200, "application/zip", "PK\3\4 part of an archive"};
    reset.announce = "100000";
    reset.reset = true;
    TestServer::Answer shortBody{200, "application/zip", "PK\3\4 part"};
    shortBody.announce = "100000";
    TestServer::Answer elsewhere{302, "text/html", ""};
    elsewhere.location = "file:///etc/passwd";
    TestServer::Answer loop{302, "text/html", ""};
    const struct {
        const char* what;
        TestServer::Answer answer;
        std::string cause;
    } cases[] = {
        {"404", {404, "text/plain", "no such model"}, "the server answered with HTTP status 404"},
        {"500", {500, "text/plain", "oops"}, "the server answered with HTTP status 500"},
        {"reset", reset, "the connection broke off before the archive was complete"},
        {"short body", shortBody, "the server sent 9 of the 100000 bytes it announced"},
        {"redirect to a file", elsewhere, "the server sent it on to an address that is not followed"},
        {"redirect loop", loop, "the server sent it on to an address that is not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        useService(server.authority());
        TestServer::Answer answer = c.answer;
        if (answer.status == 302 && answer.location.empty())
            answer.location = server.url(archivePath);
        serveModel(server, answer);
        WinStandIn::clearMessageBoxes();
        runAction({"link:1"});
        EXPECT_EQ(messages(), std::vector<std::string>{"The model could not be downloaded to DL\\Red_Chair.zip: " +
                                                       c.cause + "."});
        EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
        EXPECT_TRUE(leftovers().empty());
        EXPECT_TRUE(WinStandIn::windowProblems().empty());
    }
}

// Leaves a pattern on the stack below the caller, as the host's earlier calls
// leave theirs.
[[gnu::noinline]] void dirtyTheStack()
{
    volatile unsigned char junk[256 * 1024];
    for (auto& b : junk)
        b = 0xA5;
}

// The window as Windows would have it: its classes set whole whatever the
// stack held (the stand-in refuses a class naming an icon, cursor, brush or
// menu it never gave), closed through its message loop, not destroyed
// while the browser control is still inside its call to the window, its
// classes gone with it (Windows keeps a module's classes past its unload),
// and its sites keeping COM's rules (checked by the stand-in's control).
TEST_F(Warehouse, TheBrowserWindowKeepsToWindowsRules)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    WinStandIn::setWindowScript({"link:1"});
    dirtyTheStack();
    Tavrin::GoogleWarehouseActionItem item;
    EXPECT_TRUE(item.ExecuteAction());
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(WinStandIn::windowProblems(), std::vector<std::string>{});
    EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
    EXPECT_FALSE(WinStandIn::isClassRegistered(u"Browser Example"));
    EXPECT_FALSE(WinStandIn::isClassRegistered(u"Browser Object"));
}

// The user closes the window while the archive comes: the download stops,
// quietly.
TEST_F(Warehouse, ClosingTheWindowCancelsTheDownload)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, stalledArchive());
    const auto start = std::chrono::steady_clock::now();
    runAction({"link:1", "close"});
    // At once, though the server stays silent.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    EXPECT_TRUE(leftovers().empty());
    // The archive's answer, had it begun, was left unfinished.
    for (const TestServer::Served& served : server.served()) {
        if (served.path.rfind("/dl?", 0) == 0) {
            EXPECT_TRUE(served.clientLeft);
        }
    }
    EXPECT_TRUE(WinStandIn::windowProblems().empty());
    EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
}

// The quits left for the host's loop once the action is done, by their codes.
std::vector<WPARAM> quitsLeft()
{
    std::vector<WPARAM> codes;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT)
            codes.push_back(message.wParam);
    return codes;
}

// The host's loop ends on the host's quit, and on no quit of the window's: a quit the
// host posts while the window is open, while the archive comes, once it has come or
// while the window's close waits in the queue reaches the host's loop once, with its
// code (Windows gives a quit only after every posted message, and merges quits not yet
// taken); a window whose browser could not be made leaves no quit behind.
TEST_F(Warehouse, TheHostsQuitStaysTheHosts)
{
    TestServer server;
    useService(server.authority());
    // The host closes its windows and quits at once: both wait in the queue.
    const int taker = WinStandIn::addActionTaker([](const std::string& action) {
        if (action != "close+quit:7")
            return WinStandIn::Taken::No;
        for (HWND window : WinStandIn::allWindows())
            if (WinStandIn::windowInfo(window).alive && WinStandIn::windowInfo(window).className == u"Browser Example")
                PostMessageW(window, WM_CLOSE, 0, 0);
        PostQuitMessage(7);
        return WinStandIn::Taken::Yes;
    });
    struct Row {
        const char* when;
        std::vector<std::string> actions;
        bool stalls;  // the archive stalls, else it comes whole
        bool quitAfterTheLink;  // the host quits as the model link's translation returns
        bool imports;
    } rows[] = {
        {"while the window is open", {"quit:7"}, true, false, false},
        {"while the archive comes", {"link:1", "quit:7"}, true, false, false},
        {"while the archive comes, the window closed too", {"link:1", "close+quit:7"}, true, false, false},
        {"once the archive has come, its window's close queued", {"link:1"}, false, true, true},
        {"while the window's close waits", {"close+quit:7"}, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        WinStandIn::resetWindows();
        GetCOREInterface()->ClearImportRequests();
        serveModel(server, row.stalls ? stalledArchive() : zipAnswer(goodArchive()));
        int translations = 0;
        if (row.quitAfterTheLink)
            WinStandIn::setModuleCallHook([&translations](const char* call, bool entering) {
                // The start page's navigation is the first.
                if (!entering && std::string(call) == "IDocHostUIHandler::TranslateUrl" && ++translations == 2)
                    PostQuitMessage(7);
            });
        const auto start = std::chrono::steady_clock::now();
        runAction(row.actions);
        WinStandIn::setModuleCallHook(nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(quitsLeft(), std::vector<WPARAM>{7});
        EXPECT_TRUE(WinStandIn::messageBoxes().empty());
        EXPECT_EQ(GetCOREInterface()->ImportRequests().size(), row.imports ? 1u : 0u);
        EXPECT_TRUE(leftovers().empty());
        EXPECT_EQ(WinStandIn::windowProblems(), std::vector<std::string>{});
        EXPECT_EQ(WinStandIn::liveBrowserControls(), 0);
    }
    WinStandIn::removeActionTaker(taker);
    // The window the user closes leaves no quit.
    WinStandIn::resetWindows();
    runAction({"close"});
    EXPECT_EQ(quitsLeft(), std::vector<WPARAM>{});
    // A class of the child's name already there, whose windows cannot be made.
    WinStandIn::resetWindows();
    WNDCLASSEXW refusing{};
    refusing.cbSize = sizeof refusing;
    refusing.lpfnWndProc = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return message == WM_CREATE ? -1 : 0; };
    refusing.lpszClassName = u"Browser Object";
    ASSERT_NE(RegisterClassExW(&refusing), 0);
    runAction({});
    EXPECT_EQ(messages(), std::vector<std::string>{"Can't create browser child window!"});
    EXPECT_EQ(quitsLeft(), std::vector<WPARAM>{});
}

// Without a timer the download's bounds would not hold: it does not start, and the
// user is told why.
TEST_F(Warehouse, ADownloadWithoutItsTimerIsTold)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    WinStandIn::failTimers(true);
    runAction({"link:1"});
    WinStandIn::failTimers(false);
    EXPECT_EQ(messages(), std::vector<std::string>{"The model could not be downloaded to DL\\Red_Chair.zip: Windows "
                                                   "gave the download no timer to hold its limits."});
    EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    EXPECT_TRUE(leftovers().empty());
    for (const std::string& request : server.requests())
        EXPECT_NE(request.rfind("/dl?", 0), 0u) << request;
}

// Two models in a row: the second lacks the first one's texture, and must
// not find it.
TEST_F(Warehouse, EachDownloadHasItsOwnFolder)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive("<first/>")), "First");
    runAction({"link:1"});
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", "<second/>"}})), "Second");
    runAction({"link:1"});
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0].files.at("images/Maple.jpg"), "maple");
    EXPECT_EQ(seen_[1].files, (std::map<std::string, std::string>{
                                  {"Second.zip", zipBytes({{"models/model.dae", "<second/>"}})},
                                  {"models/model.dae", "<second/>"}}));
    EXPECT_NE(seen_[0].folder, seen_[1].folder);
    EXPECT_TRUE(leftovers().empty());
}

// Links planted where earlier versions unpacked: none is followed.
TEST_F(Warehouse, PlantedLinksAreNotFollowed)
{
    fs::create_directories(temp_ / "models");
    fs::create_directories(root_ / "elsewhere");
    std::ofstream(root_ / "victim.txt") << "precious";
    fs::create_directory_symlink(root_ / "elsewhere", temp_ / "images");
    fs::create_symlink(root_ / "victim.txt", temp_ / "models" / "model.dae");

    pickGoodModel();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at("models/model.dae"), "<COLLADA/>");
    EXPECT_EQ(seen_[0].files.at("images/Maple.jpg"), "maple");
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
    EXPECT_EQ(slurp(root_ / "victim.txt"), "precious");
    EXPECT_EQ(leftovers().size(), 2u);  // the planted ones, not ours to remove

    // The unpacker itself writes no file that is there, and into no folder
    // it did not make.
    fs::create_directories(temp_ / "out");
    fs::create_directory_symlink(root_ / "elsewhere", temp_ / "out" / "images");
    fs::create_directories(temp_ / "out" / "models");
    fs::create_symlink(root_ / "victim.txt", temp_ / "out" / "models" / "model.dae");
    writeZip((root_ / "m.zip").string(), {{"models/model.dae", "<evil/>"}, {"images/a.jpg", "x"}});
    KmzUnpacker u;
    EXPECT_TRUE(u.unpackKmz((root_ / "m.zip").string(), (temp_ / "out").string() + "/"));
    EXPECT_EQ(u.getModelPath(), "");
    ASSERT_EQ(u.getEntryReports().size(), 2u);
    EXPECT_EQ(u.getEntryReports()[0], "models/model.dae: its folder models could not be made");
    EXPECT_EQ(u.getEntryReports()[1], "images/a.jpg: its folder images could not be made");
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
    EXPECT_EQ(slurp(root_ / "victim.txt"), "precious");
}


// Bytes altered with the CRC-32 left as it was.
TEST_F(Warehouse, ChecksumsAreVerified)
{
    const auto crcOf = [](const std::string& s) {
        return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
    };
    TestServer server;
    useService(server.authority());
    // A damaged texture: the model imports, the user hears of the texture.
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", "<COLLADA/>", 0, true},
                                           {"images/Maple.jpg", "mapXe", 0, true, crcOf("maple")}})));
    runAction({"link:1"});
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.count("images/Maple.jpg"), 0u);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "1 file of the model archive DL\\Red_Chair.zip was left out of the model (the host's "
                              "log names each):\n"
                              "images/Maple.jpg: its checksum does not match the archive's (the data is damaged)"});
    // A damaged document is not imported.
    WinStandIn::clearMessageBoxes();
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", "<COLLADX/>", 0, false, crcOf("<COLLADA/>")}})));
    runAction({"link:1"});
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(messages(), std::vector<std::string>{"The model archive DL\\Red_Chair.zip holds no COLLADA document "
                                                   "that could be unpacked: models/model.dae: its checksum does not "
                                                   "match the archive's (the data is damaged)."});
    EXPECT_TRUE(leftovers().empty());
}
// An archive of more entries than the settings file's limit, from the library.
TEST_F(Warehouse, LargeArchivesFromTheLibraryAreRefused)
{
    const std::vector<ZipEntry> five{{"models/model.dae", "<COLLADA/>"},
                                     {"images/1.jpg", "1"},
                                     {"images/2.jpg", "2"},
                                     {"images/3.jpg", "3"},
                                     {"images/4.jpg", "4"}};
    TestServer server;
    useService(server.authority(), {"entryCountLimit=4"});
    serveModel(server, zipAnswer(zipBytes(five)));
    runAction({"link:1"});
    EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"The model archive DL\\Red_Chair.zip could not be unpacked: it "
                                                   "holds more than 4 entries (entryCountLimit)."});
}

// Names Windows would not take or a terminal would obey are refused and
// reported readably; folder entries are no failure; the box counts each
// cause once, the host's log names each file, and the report comes even
// when the model imports.
TEST_F(Warehouse, EntryNamesAreCheckedAndReported)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(zipBytes({{"images/", ""},
                                           {"images/sub/", ""},
                                           {"images/a\x1b[31m.jpg", "x"},
                                           {"images/b?.jpg", "x"},
                                           {"images/c<d>|\".jpg", "x"},
                                           {"images/con", "x"},
                                           {"images/nul.jpg", "x"},
                                           {"images/trail.", "x"},
                                           {"images/trail ", "x"},
                                           {"images/sub/Maple.jpg", "maple"},
                                           {"images/file", "x"},
                                           {"images/file/inside.jpg", "x"},
                                           {"models/model.dae", "<COLLADA/>"}})));
    GetCOREInterface()->Log()->Clear();
    runAction({"link:1"});
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at("images/sub/Maple.jpg"), "maple");
    EXPECT_EQ(seen_[0].files.size(), 4u);  // the archive, the document, Maple.jpg and file
    EXPECT_EQ(messages(), std::vector<std::string>{"8 files of the model archive DL\\Red_Chair.zip were left out of "
                                                   "the model (the host's log names each):\n"
                                                   "7 files: refused, it is no safe file name\n"
                                                   "images/file/inside.jpg: its folder images\\file could not be "
                                                   "made"});
    std::vector<std::string> warnings;
    for (const LogSys::Entry& e : GetCOREInterface()->Log()->Entries())
        if (e.type == SYSLOG_WARN) {
            EXPECT_EQ(e.title, u"Vedizo Vuzodeduz");
            std::string t = WinStandIn::narrow(e.text);
            t = t.substr(t.find("Red_Chair.zip: ") + 15);
            warnings.push_back(t);
        }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "images/a\\x1B[31m.jpg was left out of the model: refused, it is no safe file name",
                            "images/b?.jpg was left out of the model: refused, it is no safe file name",
                            "images/c<d>|\".jpg was left out of the model: refused, it is no safe file name",
                            "images/con was left out of the model: refused, it is no safe file name",
                            "images/nul.jpg was left out of the model: refused, it is no safe file name",
                            "images/trail. was left out of the model: refused, it is no safe file name",
                            "images/trail  was left out of the model: refused, it is no safe file name",
                            "images/file/inside.jpg was left out of the model: its folder images\\file could not be made",
                        }));
    for (const char* bad : {"images/a\x1b.jpg", "images/\x7f", "images/a\tb", "images/a<b", "images/a>b",
                            "images/a\"b", "images/a|b", "images/a?b", "images/a*b"})
        EXPECT_FALSE(isSafeEntryName(bad)) << printableEntryName(bad);
}


}  // namespace

namespace {

// The temporary and plug-in configuration folders named in Cyrillic: the
// settings are read, and the model is downloaded, unpacked and imported there.
TEST_F(Warehouse, FoldersNamedInAnyScript)
{
    TestServer server;
    temp_ = root_ / "Временные";
    setenv("TMPDIR", temp_.c_str(), 1);
    const fs::path plugcfg = root_ / "Настройки";
    fs::create_directories(plugcfg);
    CurrentScene().pluginConfigDir = w(plugcfg.string());
    std::ofstream(plugcfg / "VellanorWarehouse.ini") << "[VellanorWarehouse]\r\nhost=" << server.authority() << "\r\n";
    const std::string archive = (root_ / "served.zip").string();
    writeZip(archive, {{"models/model.dae", "<COLLADA/>"}, {"images/tex0.jpg", "jpeg"}});
    const std::string link = "skp:getKmz@" + server.url("/dl?mid=9&rtyp=k2&fn=Red+Chair&ctyp=k2");
    server.serve(startPath(), {200, "text/html", "<a href='" + link + "'>Download</a>"});
    server.serve("/dl?mid=9&rtyp=zs&fn=Red+Chair&ctyp=k2", {200, "application/zip", slurp(archive)});

    runAction({"link:Download"});

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at("models/model.dae"), "<COLLADA/>");
    EXPECT_EQ(seen_[0].files.at("images/tex0.jpg"), "jpeg");
    EXPECT_EQ(fs::path(seen_[0].folder).parent_path(), temp_);
    EXPECT_TRUE(leftovers().empty());
    const auto& imports = GetCOREInterface()->ImportRequests();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].name, w(seen_[0].folder + "\\models\\model.dae"));
    for (const auto& entry : fs::directory_iterator(root_))
        EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();
}

}  // namespace


namespace {

// A document as a common modelling tool writes it: one textured square per
// picture, each picture named as the document refers to it.
std::string squaresModel(const std::vector<std::string>& pictures, const std::string& moreNodes = "")
{
    std::string images, materials, effects, geometries, nodes = moreNodes;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string n = "material_" + std::to_string(i);
        const std::string m = "mesh" + std::to_string(i) + "-geometry";
        images += "<image id='" + n + "-image' name='" + n + "-image'><init_from>" + pictures[i] +
                  "</init_from></image>\n";
        materials += "<material id='" + n + "ID' name='" + n + "'><instance_effect url='#" + n + "-effect'/></material>\n";
        effects += "<effect id='" + n + "-effect' name='" + n + "-effect'><profile_COMMON>"
                   "<newparam sid='" + n + "-image-surface'><surface type='2D'><init_from>" + n +
                   "-image</init_from></surface></newparam>"
                   "<newparam sid='" + n + "-image-sampler'><sampler2D><source>" + n +
                   "-image-surface</source></sampler2D></newparam>"
                   "<technique sid='COMMON'><lambert><diffuse><texture texture='" + n +
                   "-image-sampler' texcoord='UVSET0'/></diffuse></lambert></technique></profile_COMMON></effect>\n";
        geometries += "<geometry id='" + m + "' name='" + m + "'><mesh>"
                      "<source id='" + m + "-position'><float_array id='" + m +
                      "-position-array' count='12'>0 0 0 10 0 0 10 10 0 0 10 0</float_array>"
                      "<technique_common><accessor source='#" + m + "-position-array' count='4' stride='3'>"
                      "<param name='X' type='float'/><param name='Y' type='float'/><param name='Z' type='float'/>"
                      "</accessor></technique_common></source>"
                      "<source id='" + m + "-uv'><float_array id='" + m + "-uv-array' count='8'>0 0 1 0 1 1 0 1</float_array>"
                      "<technique_common><accessor source='#" + m + "-uv-array' count='4' stride='2'>"
                      "<param name='S' type='float'/><param name='T' type='float'/></accessor></technique_common></source>"
                      "<vertices id='" + m + "-vertex'><input semantic='POSITION' source='#" + m + "-position'/></vertices>"
                      "<triangles material='" + n + "' count='2'>"
                      "<input semantic='VERTEX' source='#" + m + "-vertex' offset='0'/>"
                      "<input semantic='TEXCOORD' source='#" + m + "-uv' offset='1' set='0'/>"
                      "<p>0 0 1 1 2 2 0 0 2 2 3 3</p></triangles></mesh></geometry>\n";
        nodes += "<node id='Square" + std::to_string(i) + "' name='Square" + std::to_string(i) + "'>"
                 "<instance_geometry url='#" + m + "'><bind_material><technique_common>"
                 "<instance_material symbol='" + n + "' target='#" + n + "ID'>"
                 "<bind_vertex_input semantic='UVSET0' input_semantic='TEXCOORD' input_set='0'/></instance_material>"
                 "</technique_common></bind_material></instance_geometry></node>\n";
    }
    return "<?xml version='1.0' encoding='utf-8'?>\n"
           "<COLLADA xmlns='http://www.collada.org/2005/11/COLLADASchema' version='1.4.1'>\n"
           "<asset><contributor><authoring_tool>Google SketchUp 7.0.10247</authoring_tool></contributor>"
           "<created>2009-03-02T10:00:00Z</created><modified>2009-03-02T10:00:00Z</modified>"
           "<unit name='inches' meter='0.0254'/><up_axis>Z_UP</up_axis></asset>\n"
           "<library_images>\n" + images + "</library_images>\n<library_materials>\n" + materials +
           "</library_materials>\n<library_effects>\n" + effects + "</library_effects>\n<library_geometries>\n" +
           geometries + "</library_geometries>\n<library_visual_scenes><visual_scene id='SketchUpScene' "
           "name='SketchUpScene'>\n" + nodes + "</visual_scene></library_visual_scenes>\n"
           "<scene><instance_visual_scene url='#SketchUpScene'/></scene>\n</COLLADA>\n";
}

// The bitmap files a dumped scene names, as native paths.
std::vector<std::string> dumpedBitmapFiles(const std::string& dump)
{
    std::vector<std::string> files;
    const std::string key = "\"file\": \"";
    for (std::size_t at = dump.find(key); at != std::string::npos; at = dump.find(key, at + 1)) {
        const std::size_t from = at + key.size();
        std::string name = dump.substr(from, dump.find('"', from) - from);
        Orvane::StringUtils::replaceAll(name, "\\\\", "\\");
        // Bitmaps of the download, not the scene's own file.
        if (name.find("vellanor-") != std::string::npos)
            files.push_back(name);
    }
    return files;
}

// A good archive as the library serves it: the document under models/ and
// its pictures under images/ and images/sub/, and others where other tools
// put them (textures/, beside the document, Images/). The imported model
// keeps every picture it names, readable where the scene finds it; the
// archive, the document, the picture no one names and the rest go. A
// second download neither sees nor removes them.
TEST_F(Warehouse, ImportedModelsKeepTheirPictures)
{
    TestServer server;
    useService(server.authority());
    const std::map<std::string, std::string> named{{"images/Maple.jpg", "JFIF maple"},
                                                   {"images/sub/Oak.png", "PNG oak"},
                                                   {"textures/Wood.tga", "TGA wood"},
                                                   {"models/Bark.jpg", "JFIF bark"},
                                                   {"Images/Leaf.JPG", "JFIF leaf"},
                                                   // Unpacked as all of images/ is, and so kept alike.
                                                   {"images/Maple.psd", "8BPS maple"},
                                                   {"images/Wood", "wood without an extension"},
                                                   // Named Tex.JPG by the document: on Windows the same file.
                                                   {"images/tex.jpg", "JFIF tex"}};
    const std::string document = squaresModel({"../images/Maple.jpg", "../images/sub/Oak.png", "../textures/Wood.tga",
                                               "Bark.jpg", "../Images/Leaf.JPG", "../images/Maple.psd",
                                               "../images/Wood", "../images/Tex.JPG"});
    std::vector<ZipEntry> entries{{"models/", ""}, {"models/model.dae", document, 0, true}, {"images/", ""},
                                  {"images/unused.jpg", "JFIF unused"}, {"doc.kml", "<kml/>"},
                                  {"textures/readme.txt", "read me"}};
    for (const auto& [name, data] : named)
        entries.push_back({name, data, 0, true});
    serveModel(server, zipAnswer(zipBytes(entries)));
    const std::string dumpFile = (root_ / "scene.json").string();
    ASSERT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1 --dump '" + dumpFile + "'"), 0)
        << slurp(root_ / "err");
    const std::string err = slurp(root_ / "err");
    EXPECT_EQ(err.find("[message box]"), std::string::npos) << err;
    EXPECT_NE(err.find("[log info] Vedizo Vuzodeduz: " + temp_.string() + "/vellanor-"), std::string::npos) << err;
    EXPECT_NE(err.find("\\Red_Chair.zip: 2 entries are neither a COLLADA document nor a picture and were not "
                       "unpacked."),
              std::string::npos)
        << err;
    // Kept where Windows puts them: Images\ is images\.
    std::map<std::string, std::string> kept = named;
    kept.erase("Images/Leaf.JPG");
    kept["images/Leaf.JPG"] = "JFIF leaf";
    const auto folders = downloadFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.begin()->second, kept);
    // The scene's bitmaps read those very files.
    const std::vector<std::string> bitmaps = dumpedBitmapFiles(slurp(dumpFile));
    ASSERT_EQ(bitmaps.size(), named.size()) << slurp(dumpFile);
    std::set<std::string> read;
    for (const std::string& b : bitmaps)
        read.insert(readNative(b));
    std::set<std::string> expected;
    for (const auto& [name, data] : named)
        expected.insert(data);
    EXPECT_EQ(read, expected);

    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", squaresModel({"../images/Maple.jpg"})}})));
    ASSERT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1 --dump '" + dumpFile + "'"), 0)
        << slurp(root_ / "err");
    // Its Maple.jpg is not the first model's.
    EXPECT_EQ(dumpedBitmapFiles(slurp(dumpFile)).size(), 1u);
    EXPECT_EQ(Orvane::Files::kindOf(dumpedBitmapFiles(slurp(dumpFile))[0]), Orvane::Files::Kind::MISSING);
    EXPECT_EQ(downloadFolders(), folders);
}

// A bitmap that names the model's archive or its document names a file that
// goes with the download: each such bitmap is told.
TEST_F(Warehouse, BitmapsNamingTheArchiveOrTheDocumentAreTold)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", squaresModel({"../Red_Chair.zip", "model.dae",
                                                                              "../images/Maple.jpg"})},
                                           {"images/Maple.jpg", "JFIF maple"}})));
    ASSERT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1"), 0) << slurp(root_ / "err");
    const std::string err = slurp(root_ / "err");
    EXPECT_NE(err.find("\\Red_Chair.zip, which goes with the download: the bitmap shows no picture."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\\models\\model.dae, which goes with the download: the bitmap shows no picture."),
              std::string::npos)
        << err;
    // The picture it names stays; the model's own files go.
    const auto folders = downloadFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders.begin()->second, (std::map<std::string, std::string>{{"images/Maple.jpg", "JFIF maple"}}));
}

// Folders of downloads a stopped host left behind go with the next download:
// those whose mark (the folder's name and ".lock", beside it) is still there,
// held by no host, written more than a minute ago and not ended. A folder
// without a mark stays, whatever names it holds, and so does whatever is not
// a download folder of ours; a mark without its folder goes, and so does an
// ended one, its folder kept.
TEST_F(Warehouse, InterruptedDownloadsAreCleanedUp)
{
    fs::create_directories(temp_);
    auto put = [&](const fs::path& file, const std::string& data) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << data;
    };
    const auto aMinuteAgo = fs::file_time_type::clock::now() - std::chrono::seconds(61);
    auto mark = [&](const std::string& folder, bool old) {
        put(temp_ / (folder + ".lock"), "");
        if (old)
            fs::last_write_time(temp_ / (folder + ".lock"), aMinuteAgo);
    };
    put(temp_ / "vellanor-0000000a" / "Red_Chair.zip.download", "PK half");
    put(temp_ / "vellanor-0000000b" / "Red_Chair.zip", "PK whole");
    put(temp_ / "vellanor-0000000c" / "models" / "model.dae", "<COLLADA/>");
    put(temp_ / "vellanor-0000000c" / "images" / "a.jpg", "a");
    put(temp_ / "vellanor-0000000d" / "images" / "a.jpg", "kept picture");
    put(temp_ / "vellanor-0000000d" / "textures" / "B.PNG", "kept picture");
    put(temp_ / "vellanor-0000000e" / "models" / "model.dae.vellanor-part", "<COLLADA");
    put(temp_ / "vellanor-00000012" / "images" / "a.jpg.2.Vellanor-Part", "half a picture");
    // Let go of within the last minute: its host may be removing it now.
    put(temp_ / "vellanor-00000013" / "Red_Chair.zip.download", "PK half");
    mark("vellanor-00000013", false);
    // Held by its host, which imports it now, however long ago the mark was made.
    put(temp_ / "vellanor-00000016" / "Red_Chair.zip", "PK whole");
    put(temp_ / "vellanor-00000016" / "models" / "model.dae", "<COLLADA/>");
    put(temp_ / "vellanor-00000016" / "images" / "a.jpg", "a");
    const Orvane::Files::File held =
        Orvane::Files::openForWriting((temp_ / "vellanor-00000016.lock").string(), Orvane::Files::Create::NEW_ONLY);
    ASSERT_TRUE(held);
    fs::last_write_time(temp_ / "vellanor-00000016.lock", aMinuteAgo);
    // Its host stopped once the clean-up was done, before it removed the mark.
    put(temp_ / "vellanor-00000017" / "images" / "a.jpg", "kept picture");
    put(temp_ / "vellanor-00000017.lock", "e");
    fs::last_write_time(temp_ / "vellanor-00000017.lock", aMinuteAgo);
    // A finished download's pictures, named as its model named them.
    put(temp_ / "vellanor-00000014" / "images" / "Wood.jpg.vellanor-part", "kept picture");
    put(temp_ / "vellanor-00000014" / "images" / "Wood.zip", "kept picture");
    put(temp_ / "vellanor-00000014" / "images" / "Wood.dae", "kept picture");
    for (const char* interrupted :
         {"vellanor-0000000a", "vellanor-0000000b", "vellanor-0000000c", "vellanor-0000000e", "vellanor-00000012",
          "vellanor-00000015", "vellanor-00000010"})
        mark(interrupted, true);
    put(temp_ / "vellanor-long-name" / "x.zip.download", "not ours");
    put(temp_ / "Red_Chair.zip", "not ours");
    put(temp_ / "vellanor-0000000f", "a file");
    put(root_ / "elsewhere" / "x.zip.download", "behind a link");
    fs::create_directory_symlink(root_ / "elsewhere", temp_ / "vellanor-00000010");
    fs::create_directories(temp_ / "vellanor-00000011");

    pickGoodModel();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at("models/model.dae"), "<COLLADA/>");
    std::vector<std::string> left = leftovers();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Red_Chair.zip", "vellanor-0000000d", "vellanor-0000000f",
                                              "vellanor-00000010", "vellanor-00000011", "vellanor-00000013",
                                              "vellanor-00000013.lock", "vellanor-00000014", "vellanor-00000016",
                                              "vellanor-00000016.lock", "vellanor-00000017", "vellanor-long-name"}));
    EXPECT_EQ(slurp(temp_ / "vellanor-00000017" / "images" / "a.jpg"), "kept picture");
    EXPECT_EQ(slurp(temp_ / "vellanor-00000016" / "models" / "model.dae"), "<COLLADA/>");
    EXPECT_EQ(slurp(temp_ / "vellanor-0000000d" / "textures" / "B.PNG"), "kept picture");
    for (const char* picture : {"Wood.jpg.vellanor-part", "Wood.zip", "Wood.dae"})
        EXPECT_EQ(slurp(temp_ / "vellanor-00000014" / "images" / picture), "kept picture") << picture;
    EXPECT_EQ(slurp(root_ / "elsewhere" / "x.zip.download"), "behind a link");
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
}

// A model whose pictures are named as what an interrupted download leaves (a
// part file, a download's part, an archive, a document) keeps them after its
// import, as every model does; the next download into the same temporary
// folder took that folder for an interrupted download's and removed it, every
// kept picture with it. Now each stays, and no download leaves its mark.
TEST_F(Warehouse, PicturesNamedAsLeftoversStayPastTheNextDownload)
{
    for (const std::string wood : {"Wood.jpg.vellanor-part", "Wood.jpg.download", "Wood.zip", "Wood.dae"}) {
        SCOPED_TRACE(wood);
        std::error_code gone;
        fs::remove_all(temp_, gone);
        const std::map<std::string, std::string> pictures{{"images/" + wood, "JFIF wood"},
                                                          {"images/Maple.jpg", "JFIF maple"}};
        {
            TestServer server;
            useService(server.authority());
            std::vector<ZipEntry> entries{
                {"models/model.dae", squaresModel({"../images/" + wood, "../images/Maple.jpg"}), 0, true}};
            for (const auto& [name, data] : pictures)
                entries.push_back({name, data, 0, true});
            serveModel(server, zipAnswer(zipBytes(entries)));
            ASSERT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1"), 0) << slurp(root_ / "err");
        }
        const auto first = downloadFolders();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first.begin()->second, pictures);
        {
            TestServer server;
            useService(server.authority());
            serveModel(server, zipAnswer(zipBytes({{"models/model.dae", squaresModel({"../images/Oak.jpg"}), 0, true},
                                                   {"images/Oak.jpg", "JFIF oak", 0, true}})));
            ASSERT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1"), 0) << slurp(root_ / "err");
        }
        const auto both = downloadFolders();
        ASSERT_EQ(both.size(), 2u);
        ASSERT_EQ(both.count(first.begin()->first), 1u);
        EXPECT_EQ(both.at(first.begin()->first), pictures);
    }
}

// A download another host runs is not taken for an interrupted one while that
// host holds its mark, however long it runs; once the host is killed, the next
// download removes what it left.
TEST_F(Warehouse, AnotherHostsRunningDownloadStaysAndAKilledOnesGoes)
{
    // The other host, with a library of its own whose archive stalls after its first bytes.
    TestServer stalling;
    TestServer::Answer stalled = stalledArchive();
    stalled.stallMs = 30000;
    serveModel(stalling, stalled);
    fs::create_directories(root_ / "otherplugcfg");
    std::ofstream(root_ / "otherplugcfg" / "VellanorWarehouse.ini")
        << "[VellanorWarehouse]\r\nhost=" << stalling.authority() << "\r\n";
    const std::string out = (root_ / "other-out").string();
    const std::string err = (root_ / "other-err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string plugcfg = (root_ / "otherplugcfg").string();
    std::vector<std::string> args{SHELL_PROGRAM, "--module", PLUGIN_MODULE, "--plugcfg", plugcfg,
                                  "pick",        "File/Vedizo Vuzodeduz", "--browse", "link:1"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t other = 0;
    // TMPDIR is this test's temporary folder, which the other host inherits.
    ASSERT_EQ(posix_spawn(&other, SHELL_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct Reaper {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{other};

    // Its download under way: its folder holds the first bytes, its mark is beside it.
    std::string folder;
    for (int i = 0; i < 400 && folder.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const std::string& name : leftovers())
            if (name.size() == 17 && fs::is_directory(temp_ / name) && !fs::is_empty(temp_ / name))
                folder = name;
    }
    ASSERT_FALSE(folder.empty()) << slurp(err);
    EXPECT_TRUE(fs::is_regular_file(temp_ / (folder + ".lock")));
    auto namesIn = [&](const fs::path& at) {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(at))
            names.insert(fs::relative(e.path(), at).generic_string());
        return names;
    };
    const std::set<std::string> running = namesIn(temp_ / folder);
    // Only the hold keeps it: its mark was written long ago.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    std::error_code noMark;
    fs::last_write_time(temp_ / (folder + ".lock"), longAgo, noMark);

    pickGoodModel();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    std::vector<std::string> left = leftovers();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{folder, folder + ".lock"}));
    EXPECT_EQ(namesIn(temp_ / folder), running);

    ASSERT_EQ(::kill(other, SIGKILL), 0);
    ASSERT_EQ(::waitpid(other, nullptr, 0), other);
    reaper.pid = 0;
    seen_.clear();
    pickGoodModel();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_TRUE(leftovers().empty());
}

// Two documents: the stated rule picks one, a damaged one does not hide a
// good one, and the box says what the archive held and what came in.
TEST_F(Warehouse, OneDocumentIsChosenAndTold)
{
    const auto crcOf = [](const std::string& t) {
        return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(t.data()), uInt(t.size())));
    };
    const std::string both = "The model archive DL\\Red_Chair.zip holds 2 COLLADA documents (models/model.dae, "
                             "models/warehouse_model.dae): ";
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::string imported;
        std::string message;
    };
    const Case cases[] = {
        {"both whole", {{"models/warehouse_model.dae", "<second/>"}, {"models/model.dae", "<first/>"}},
         "models/model.dae", both + "models/model.dae was imported."},
        {"the later one damaged",
         {{"models/model.dae", "<first/>"}, {"models/warehouse_model.dae", "<seXond/>", 0, true, crcOf("<second/>")}},
         "models/model.dae", both + "models/model.dae was imported."},
        {"the preferred one damaged",
         {{"models/model.dae", "<fiXst/>", 0, true, crcOf("<first/>")}, {"models/warehouse_model.dae", "<second/>"}},
         "models/warehouse_model.dae",
         both + "models/warehouse_model.dae was imported.\n"
                "1 file of the model archive DL\\Red_Chair.zip was left out of the model (the host's log names each):\n"
                "models/model.dae: its checksum does not match the archive's (the data is damaged)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        useService(server.authority());
        serveModel(server, zipAnswer(zipBytes(c.entries)));
        WinStandIn::clearMessageBoxes();
        seen_.clear();
        runAction({"link:1"});
        ASSERT_EQ(seen_.size(), 1u);
        EXPECT_EQ(fs::relative(seen_[0].document, seen_[0].folder).generic_string(), c.imported);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
}

// A temporary folder no download can go to: a box names it and the cause,
// and no window opens.
TEST_F(Warehouse, UnusableTemporaryFoldersAreTold)
{
    std::ofstream(root_ / "afile") << "x";
    const std::string tooLong = (root_ / std::string(250, 'd')).string();
    struct Case {
        const char* what;
        std::string temp;
        std::string message;
    };
    const Case cases[] = {
        {"parent missing", (root_ / "missing" / "temp").string(),
         "No model can be downloaded: the temporary folder " + (root_ / "missing" / "temp").string() +
             "/ does not exist, nor does the folder it would be made in."},
        {"a file", (root_ / "afile").string(),
         "No model can be downloaded: the temporary folder " + (root_ / "afile").string() + "/ is a file, not a folder."},
        {"too long", tooLong,
         "No model can be downloaded: the temporary folder " + tooLong + "/ has a path longer than Windows allows (" +
             std::to_string(tooLong.size() + 1) + " characters, at most 260)."},
        {"a long form that names no plain folder", "\\\\?\\temp",
         std::string("No model can be downloaded: the temporary folder \\\\?\\temp\\ ") +
             Orvane::Files::LONG_FORM_REFUSED + "."},
    };
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setenv("TMPDIR", c.temp.c_str(), 1);
        WinStandIn::clearMessageBoxes();
        WinStandIn::resetWindows();
        runAction({"link:1"});
        ASSERT_EQ(WinStandIn::messageBoxes().size(), 1u);
        EXPECT_EQ(WinStandIn::narrow(WinStandIn::messageBoxes()[0].text), c.message);
        EXPECT_TRUE(WinStandIn::allWindows().empty());
        EXPECT_TRUE(server.requests().empty());
    }
    EXPECT_FALSE(fs::exists(root_ / "missing"));
    EXPECT_TRUE(fs::is_regular_file(root_ / "afile"));
}

// A temporary folder in the long form is its plain folder, which Windows ends with "\\": the
// download goes there as it goes to the plain name, and leaves nothing.
TEST_F(Warehouse, ATemporaryFolderInTheLongFormIsItsPlainFolder)
{
    const std::string savedRoot = WinStandIn::driveRoot();
    WinStandIn::setDriveRoot(root_.string());
    std::vector<std::string> imported;
    GetCOREInterface()->importService = [&](const Interface::ImportRequest& r) {
        imported.push_back(WinStandIn::narrow(r.name));
        return TRUE;
    };
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    for (const std::string temp : {"C:\\temp", "\\\\?\\C:\\temp"}) {
        SCOPED_TRACE(temp);
        setenv("TMPDIR", temp.c_str(), 1);
        WinStandIn::clearMessageBoxes();
        WinStandIn::resetWindows();
        imported.clear();
        runAction({"link:1"});
        EXPECT_TRUE(WinStandIn::messageBoxes().empty()) << WinStandIn::narrow(WinStandIn::messageBoxes()[0].text);
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_TRUE(Orvane::Files::plainName(imported[0]).value_or("").starts_with("C:\\temp\\vellanor-"))
            << imported[0];
        EXPECT_TRUE(imported[0].ends_with("\\models\\model.dae")) << imported[0];
        EXPECT_TRUE(fs::is_empty(root_ / "temp"));
    }
    WinStandIn::setDriveRoot(savedRoot);
}

// Entry names as zip tools write them: UTF-8 with the flag or without it,
// code page 437 without it. The document's names find the pictures.
TEST_F(Warehouse, EntryNamesDecodeAsZipToolsWriteThem)
{
    EXPECT_EQ(decodeEntryName("caf\x82.jpg", false), "café.jpg");
    EXPECT_EQ(decodeEntryName("\x8E\x99\xE1.tga", false), "ÄÖß.tga");
    EXPECT_EQ(decodeEntryName("na\xC3\xAFve.png", false), "naïve.png");
    EXPECT_EQ(decodeEntryName("写真.jpg", true), "写真.jpg");
    EXPECT_EQ(decodeEntryName("plain/a.jpg", false), "plain/a.jpg");

    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", "<COLLADA/>"},
                                           {"images/caf\x82.jpg", "cp437"},
                                           {"images/na\xC3\xAFve.png", "utf-8 without the flag"},
                                           {"images/写真.jpg", "utf-8 with the flag", 0, false, std::nullopt, 0x800},
                                           {"images/bad\xFF.jpg", "no utf-8 with the flag", 0, false, std::nullopt,
                                            0x800}})));
    runAction({"link:1"});
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at("images/café.jpg"), "cp437");
    EXPECT_EQ(seen_[0].files.at("images/naïve.png"), "utf-8 without the flag");
    EXPECT_EQ(seen_[0].files.at("images/写真.jpg"), "utf-8 with the flag");
    EXPECT_EQ(seen_[0].files.size(), 5u);
    EXPECT_EQ(messages(), std::vector<std::string>{"1 file of the model archive DL\\Red_Chair.zip was left out of the "
                                                   "model (the host's log names each):\n"
                                                   "images/bad\\xFF.jpg: refused, it is no safe file name"});
}

// A name of 5,000 bytes is shown shortened, and the unpacker prints nothing
// of its own: the user reads the box.
TEST_F(Warehouse, LongNamesAreShownShortened)
{
    const std::string name = "images/" + std::string(4990, 'a') + ".jpg";
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", "<COLLADA/>"}, {name, "x"}})));
    testing::internal::CaptureStderr();
    runAction({"link:1"});
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("aaaaaaaaaa"), std::string::npos) << printed;
    ASSERT_EQ(seen_.size(), 1u);
    ASSERT_EQ(messages().size(), 1u);
    const std::string box = messages()[0];
    EXPECT_LT(box.size(), 300u) << box;
    EXPECT_NE(box.find("\n" + printableEntryName(name) + ": the file could not be created (File name too long)"),
              std::string::npos)
        << box;
}

// A full disk ends the unpack at its first failure: one box with the cause,
// nothing imported, nothing of the archive left. The temporary folder is a
// small file system of its own for the host program.
TEST_F(Warehouse, AFullDiskEndsTheUnpack)
{
    if (std::string why; !VellanorTesting::smallDisksWork(why))
        VELLANOR_NO_SMALL_DISK(why);
    TestServer server;
    useService(server.authority());
    std::vector<ZipEntry> entries{{"models/model.dae", squaresModel({"../images/p0.jpg"}), 0, true}};
    for (int i = 0; i < 981; ++i)
        entries.push_back({"images/p" + std::to_string(i) + ".jpg", std::string(16384, 'p'), 0, true});
    const std::string archive = zipBytes(entries);
    ASSERT_LT(archive.size(), 200000u);
    serveModel(server, zipAnswer(archive));
    fs::create_directories(temp_);
    const std::string listing = (root_ / "listing").string();
    const std::string command = VellanorTesting::onSmallDisk(
        temp_, "size=512k", hostCommand("pick 'File/Vedizo Vuzodeduz' --browse link:1") + "; echo $? >'" + listing + "'",
        "ls -A '" + temp_.string() + "' >>'" + listing + "'");
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << slurp(root_ / "err");
    const std::string err = slurp(root_ / "err");
    EXPECT_EQ(slurp(listing), "1\n") << err;
    EXPECT_EQ(err.find("[host] importing"), std::string::npos) << err;
    std::size_t boxes = 0;
    for (std::size_t at = err.find("[message box]"); at != std::string::npos; at = err.find("[message box]", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << err;
    const std::size_t box = err.find("[message box] Vedizo Vuzodeduz: The model archive ");
    ASSERT_NE(box, std::string::npos) << err;
    const std::string text = err.substr(box, err.find('\n', box) - box);
    EXPECT_NE(text.find("\\Red_Chair.zip could not be unpacked: images/p"), std::string::npos) << text;
    EXPECT_NE(text.find(".jpg: the disk is full (No space left on device)."), std::string::npos) << text;
    EXPECT_EQ(err.substr(box + text.size(), 2), "\n") << err;
}

// A full disk met where the download makes a file or a folder (its mark, its
// folder, its archive, the unpacker's folders and files) ends it as a full
// write does: with room for N entries in the temporary folder's file system,
// one box tells of the full disk and nothing of the download stays, or the
// model comes whole.
TEST_F(Warehouse, AFullDiskAtACreateEndsTheDownload)
{
    if (std::string why; !VellanorTesting::smallDisksWork(why))
        VELLANOR_NO_SMALL_DISK(why);
    TestServer server;
    useService(server.authority());
    // Stored, the archive takes more than two pages of a disk.
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae",
                                            squaresModel({"../images/Maple.jpg", "../images/Wood.jpg"}), 0, true},
                                           {"images/Maple.jpg", "maple", 0, true},
                                           {"images/Wood.jpg", std::string(12000, 'w')}})));
    fs::create_directories(temp_);
    const std::string full = ": the disk is full (No space left on device).";
    const std::string noFolder = "No folder for the download could be made in " + temp_.string() + "/" + full;
    const std::string notDownloaded = "The model could not be downloaded to DL\\Red_Chair.zip" + full;
    const std::string unpacked = "The model archive DL\\Red_Chair.zip could not be unpacked: ";
    const struct {
        std::string disk;  // the temporary folder's file system
        std::string box;
        std::string left;  // what the temporary folder holds after
    } rows[] = {
        // Room for N entries, the temporary folder's own among them.
        {"nr_inodes=1,size=1m", noFolder, ""},
        {"nr_inodes=2,size=1m", noFolder, ""},
        {"nr_inodes=3,size=1m", notDownloaded, ""},
        {"nr_inodes=4,size=1m", unpacked + "models/model.dae" + full, ""},
        {"nr_inodes=5,size=1m", unpacked + "models/model.dae" + full, ""},
        {"nr_inodes=6,size=1m", unpacked + "images/Maple.jpg" + full, ""},
        {"nr_inodes=7,size=1m", unpacked + "images/Maple.jpg" + full, ""},
        {"nr_inodes=8,size=1m", unpacked + "images/Wood.jpg" + full, ""},
        // Whole: the pictures the scene names stay.
        {"nr_inodes=9,size=1m", "", "DL\nDL/images\nDL/images/Maple.jpg\nDL/images/Wood.jpg\n"},
        // Room for the entries, not for the archive's bytes.
        {"size=8k", notDownloaded, ""},
        // A read-only disk: what cannot be made is named with its cause.
        {"ro,size=1m",
         "No folder for the download could be made in " + temp_.string() +
             "/: its mark DL.lock could not be created (Permission denied).",
         ""},
    };
    const std::string listing = (root_ / "listing").string();
    const std::string status = (root_ / "status").string();
    const std::string prefix = temp_.string() + "/vellanor-";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.disk);
        const std::string command = VellanorTesting::onSmallDisk(
            temp_, row.disk,
            hostCommand("pick 'File/Vedizo Vuzodeduz' --browse link:1") + "; echo $? >'" + status + "'",
            "cd '" + temp_.string() + "' && find . -mindepth 1 | sort >'" + listing + "'");
        ASSERT_EQ(std::system(command.c_str()), 0) << slurp(root_ / "err");
        std::string err = slurp(root_ / "err");
        for (std::size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix, at))
            err.replace(at, prefix.size() + 8, "DL");
        for (std::size_t at = err.find("mark vellanor-"); at != std::string::npos; at = err.find("mark vellanor-", at))
            err.replace(at + 5, 17, "DL");
        std::string left = slurp(listing);
        for (std::size_t at = left.find("./vellanor-"); at != std::string::npos; at = left.find("./vellanor-", at))
            left.replace(at, 19, "DL");
        std::string boxes;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("[message box] Vedizo Vuzodeduz: ", 0) == 0)
                boxes += (boxes.empty() ? "" : "\n") + line.substr(32);
        EXPECT_EQ(boxes, row.box) << err;
        EXPECT_EQ(slurp(status), row.box.empty() ? "0\n" : "1\n") << err;
        EXPECT_EQ(left, row.left) << err;
        EXPECT_EQ(err.find("[host] importing") != std::string::npos, row.box.empty()) << err;
        EXPECT_EQ(err.find("[log warning]"), std::string::npos) << err;
    }
}

// The action leaves the process's current folder alone, even one whose
// path is longer than a Windows path buffer.
TEST_F(Warehouse, TheCurrentFolderStaysAsItWas)
{
    const fs::path deep = root_ / std::string(120, 'a') / std::string(120, 'b') / std::string(120, 'c');
    fs::create_directories(deep);
    const fs::path before = fs::current_path();
    fs::current_path(deep);
    pickGoodModel();
    const fs::path after = fs::current_path();
    fs::current_path(before);
    EXPECT_EQ(after, deep);
    EXPECT_EQ(seen_.size(), 1u);
}

// A downloaded document that refers to documents and pictures outside its
// download (absolute file URIs, a bare path, a relative path that climbs
// out, a server's share): none is read, each is one warning, the box counts
// them. The same document opened by the user still reads them.
TEST_F(Warehouse, DownloadedDocumentsReadNothingOutsideTheirDownload)
{
    const std::string privateDocument =
        "<?xml version='1.0'?><COLLADA xmlns='http://www.collada.org/2005/11/COLLADASchema' version='1.4.1'>"
        "<asset><created>2009-03-02T10:00:00Z</created><modified>2009-03-02T10:00:00Z</modified></asset>"
        "<library_nodes><node id='n' name='Private'/></library_nodes></COLLADA>";
    for (const char* name : {"private.dae", "private2.dae", "private3.dae"})
        std::ofstream(root_ / name) << privateDocument;
    std::ofstream(root_ / "secret.jpg") << "secret";
    const std::string document = squaresModel(
        {"../images/Maple.jpg", "file://server/share/x.jpg", "file://" + (root_ / "secret.jpg").string()},
        "<node id='Ref1' name='Ref1'><instance_node url='file://" + (root_ / "private.dae").string() +
            "#n'/></node>\n<node id='Ref2' name='Ref2'><instance_node url='" + (root_ / "private2.dae").string() +
            "#n'/></node>\n<node id='Ref3' name='Ref3'><instance_node url='../../../private3.dae#n'/></node>\n"
            "<node id='Ref4' name='Ref4'><instance_node url='file://server/share/private4.dae#n'/></node>\n");
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", document}, {"images/Maple.jpg", "JFIF maple"}})));
    const std::string dumpFile = (root_ / "scene.json").string();
    EXPECT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1 --dump '" + dumpFile + "'"), 1)
        << slurp(root_ / "err");
    const std::string err = slurp(root_ / "err");
    const std::string dump = slurp(dumpFile);
    EXPECT_NE(dump.find("\"name\": \"Ref1\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Private"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("secret"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("server"), std::string::npos) << dump;
    ASSERT_EQ(dumpedBitmapFiles(dump).size(), 1u) << dump;
    EXPECT_EQ(readNative(dumpedBitmapFiles(dump)[0]), "JFIF maple");
    // One warning for each document and picture left out, naming it.
    std::size_t warnings = 0;
    for (std::size_t at = err.find("[log warning] "); at != std::string::npos; at = err.find("[log warning] ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 6u) << err;
    for (const std::string& named : {(root_ / "private.dae").string(), (root_ / "private2.dae").string(),
                                     (root_ / "private3.dae").string(), std::string("file://server/share/private4.dae")}) {
        const std::size_t at = err.find("[log warning] COLLADA import: Left out: the document \"");
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_NE(err.find(named + "\", referred to by \"", at), std::string::npos) << named << "\n" << err;
    }
    EXPECT_NE(err.find("names file://server/share/x.jpg, outside the downloaded model's folder: no bitmap is made for "
                       "it."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("[message box] Vedizo Vuzodeduz: 6 references of the model's document to files outside its "
                       "download were left out (the host's log names each)."),
              std::string::npos)
        << err;

    // Opened by the user, the same document reads what it refers to.
    std::ofstream(root_ / "own.dae") << document;
    EXPECT_EQ(hostProgram("import '" + (root_ / "own.dae").string() + "' --dump '" + dumpFile + "'"), 0)
        << slurp(root_ / "err");
    EXPECT_NE(slurp(dumpFile).find("secret.jpg"), std::string::npos);
    EXPECT_NE(slurp(dumpFile).find("Private"), std::string::npos) << slurp(dumpFile);
}

// A document the import cannot take: the box names it and the cause the
// import wrote to the host's log.
TEST_F(Warehouse, FailedImportsAreTold)
{
    struct Case {
        const char* what;
        std::string document;
    };
    const Case cases[] = {
        {"not XML", "this is no XML at all"},
        {"empty", ""},
        {"HTML", "<html><body><h1>Not found</h1></body></html>"},
    };
    TestServer server;
    useService(server.authority());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serveModel(server, zipAnswer(zipBytes({{"models/model.dae", c.document}})));
        EXPECT_EQ(hostProgram("pick 'File/Vedizo Vuzodeduz' --browse link:1"), 1) << slurp(root_ / "err");
        const std::string err = slurp(root_ / "err");
        const std::string logged = "[log error] Vellanor: Could not import ";
        const std::size_t log = err.find(logged);
        ASSERT_NE(log, std::string::npos) << err;
        const std::string line = err.substr(log + logged.size(), err.find('\n', log) - log - logged.size());
        const std::size_t split = line.find(".dae: ");
        ASSERT_NE(split, std::string::npos) << line;
        const std::string documentPath = line.substr(0, split + 4);
        const std::string cause = line.substr(split + 6);
        EXPECT_FALSE(cause.empty());
        EXPECT_NE(documentPath.find("\\models\\model.dae"), std::string::npos) << documentPath;
        EXPECT_NE(err.find("[message box] Vedizo Vuzodeduz: The model could not be imported from " + documentPath +
                           ": " + cause),
                  std::string::npos)
            << err;
        EXPECT_TRUE(leftovers().empty());
    }
}

}  // namespace
