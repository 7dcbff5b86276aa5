#include "warehouse/GoogleWarehouse.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/tests/TestServer.h"
#include "warehouse/tests/ZipWriter.h"

#include "base/StringUtils.h"
#include "host/sdk/Scene.h"
#include "host/win/DialogScript.h"
#include "host/win/Ole.h"
#include "host/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::u16string w(const std::string& s)
{
    return WinStandIn::widen(s);
}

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
        GetCOREInterface()->importService = nullptr;
    }
    void TearDown() override
    {
        WinStandIn::resetWindows();
        CurrentScene().clear();
        std::error_code e;
        fs::remove_all(root_, e);
    }

    void useService(const std::string& authority)
    {
        std::ofstream(root_ / "plugcfg" / "VellanorWarehouse.ini") << "[VellanorWarehouse]\r\nhost=" << authority
                                                                    << "\r\n";
    }

    // Runs the menu action as the user would, with these actions in the
    // browser window.
    void runAction(std::vector<std::string> actions)
    {
        WinStandIn::setWindowScript(std::move(actions));
        Tavrin::GoogleWarehouseActionItem item;
        EXPECT_TRUE(item.ExecuteAction());
    }

    static std::string startPath() { return "/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US"; }

    fs::path root_;
    fs::path temp_;
};

TEST(WarehouseLinks, ModelLinksAreRewrittenForTheArchive)
{
    struct Row {
        const char* link;
        bool ok;
        const char* url;
        const char* file;
    } rows[] = {
        {"skp:getKmz@http://lib.example/dl?mid=7&rtyp=k2&fn=Red+Chair&ctyp=k2", true,
         "http://lib.example/dl?mid=7&rtyp=zs&fn=Red+Chair&ctyp=k2", "Red_Chair.zip"},
        {"skp:getSkp@http://lib.example/dl?rtyp=s7&x=1&fn=A++B", true, "http://lib.example/dl?rtyp=zs&fn=A++B",
         "A__B.zip"},
        // The page names a file, never a folder.
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=..\\..\\evil&ctyp=k", true,
         "http://lib.example/dl?rtyp=zs&fn=..\\..\\evil&ctyp=k", "evil.zip"},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=a/b/../c&ctyp=k", true,
         "http://lib.example/dl?rtyp=zs&fn=a/b/../c&ctyp=k", "c.zip"},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=..&ctyp=k", false, "", ""},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=C:x&ctyp=k", false, "", ""},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=&ctyp=k", false, "", ""},
        // Links the rewriting cannot apply to.
        {"skp:getKmz@http://lib.example/dl?fn=x", false, "", ""},
        {"skp:getKmz@http://lib.example/dl?rtyp=k", false, "", ""},
        {"skp:getKmz@ftp://lib.example/dl?rtyp=k&fn=x", false, "", ""},
    };
    for (const Row& r : rows) {
        ModelLink l = rewriteModelLink(w(r.link));
        EXPECT_EQ(l.ok, r.ok) << r.link;
        if (r.ok) {
            EXPECT_EQ(WinStandIn::narrow(l.downloadUrl), r.url) << r.link;
            EXPECT_EQ(WinStandIn::narrow(l.fileName), r.file) << r.link;
            EXPECT_EQ(WinStandIn::narrow(l.authority), "lib.example") << r.link;
        }
    }
}

TEST_F(Warehouse, OnlyModelLinksOfTheLibraryAreTranslated)
{
    WarehouseBrowser browser;
    browser.serviceHost = u"lib.example";
    browser.downloadPath = w(temp_.string() + "/");
    struct Row {
        const char* url;
        HRESULT result;
        bool blank;
        bool message;
    } rows[] = {
        {"http://lib.example/page", S_FALSE, false, false},
        {"skp", S_FALSE, false, false},
        {"skp:open@x", S_OK, true, true},
        {"skp:getKmz", S_OK, true, true},  // too short for a model link
        // Another host is not followed, nor a link it cannot rewrite.
        {"skp:getKmz@http://evil.example/dl?rtyp=k&fn=x&ctyp=k", S_OK, true, true},
        {"skp:getKmz@http://lib.example@evil.example/dl?rtyp=k&fn=x", S_OK, true, true},
        {"skp:getKmz@http://lib.example/dl?fn=x", S_OK, true, true},
    };
    for (const Row& r : rows) {
        WinStandIn::clearMessageBoxes();
        std::u16string url = w(r.url);
        OLECHAR* out = reinterpret_cast<OLECHAR*>(1);
        EXPECT_EQ(translateWarehouseUrl(0, url.data(), &out), r.result) << r.url;
        ASSERT_EQ(out != nullptr, r.blank) << r.url;
        if (out) {
            EXPECT_EQ(std::u16string(out), u" ");
            CoTaskMemFree(out);
        }
        EXPECT_EQ(WinStandIn::messageBoxes().size(), r.message ? 1u : 0u) << r.url;
        if (r.message) {
            EXPECT_EQ(WinStandIn::messageBoxes()[0].text, u"This operation is not supported!");
            EXPECT_EQ(WinStandIn::messageBoxes()[0].caption, u"Error");
        }
    }
    EXPECT_EQ(browser.downloadPath, w(temp_.string() + "/"));
}

TEST_F(Warehouse, ProgressRunsFromZeroToAThousand)
{
    InitCommonControls();
    HWND bar = CreateWindowExW(0, u"msctls_progress32", u"", 0x40000001, 246, 10, 300, 18, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    DownloadCallback c(bar);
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
        EXPECT_EQ(c.OnProgress(r.progress, r.max, r.status, u"x"), S_OK);
        WinStandIn::WindowInfo i = WinStandIn::windowInfo(bar);
        EXPECT_EQ(i.visible, r.visible) << r.progress << "/" << r.max << " status " << r.status;
        EXPECT_EQ(i.rangeMax, r.rangeMax) << r.progress << "/" << r.max;
        if (r.status != 1) {
            EXPECT_EQ(i.position, r.position) << r.progress << "/" << r.max;
        }
    }
}

TEST(WarehouseArchive, ReplaceAllAndEntryNames)
{
    struct Row {
        std::string text, find, by, result;
    } rows[] = {{"a/b/c", "/", "\\", "a\\b\\c"}, {"aa", "a", "aa", "aaaa"}, {"", "/", "\\", ""}, {"abc", "", "x", "abc"}};
    for (Row r : rows) {
        Orvane::StringUtils::replaceAll(r.text, r.find, r.by);
        EXPECT_EQ(r.text, r.result);
    }
    for (const char* ok : {"images/a.jpg", "images/sub/b.png", "images/..x.png"})
        EXPECT_TRUE(isSafeEntryName(ok)) << ok;
    for (const char* bad : {"images/../../x", "images/..", "/images/a", "images\\..\\x", "images/C:x", "", "images//../x"})
        EXPECT_FALSE(isSafeEntryName(bad)) << bad;
}

TEST_F(Warehouse, UnpacksTheDocumentAndImagesOnly)
{
    fs::create_directories(temp_);
    const std::string archive = (temp_ / "m.zip").string();
    writeZip(archive, {{"models/model.dae", "<COLLADA/>"},
                       {"images/tex0.jpg", "jpegdata"},
                       {"images/empty.png", ""},
                       {"doc.kml", "<kml/>"},
                       {"imagesX/a.jpg", "x"},
                       {"Images/b.jpg", "x"},
                       {"images/../../escaped.jpg", "bad"},
                       {"images/sub/deep.jpg", "x"}});
    KmzUnpacker u;
    const std::string folder = temp_.string() + "/";
    ASSERT_TRUE(u.unpackKmz(archive, folder));
    EXPECT_EQ(u.getModelPath(), folder + "models\\model.dae");
    EXPECT_EQ(slurp(temp_ / "models" / "model.dae"), "<COLLADA/>");
    EXPECT_EQ(slurp(temp_ / "images" / "tex0.jpg"), "jpegdata");
    EXPECT_TRUE(fs::exists(temp_ / "images" / "empty.png"));
    EXPECT_EQ(fs::file_size(temp_ / "images" / "empty.png"), 0u);
    EXPECT_FALSE(fs::exists(temp_ / "doc.kml"));
    EXPECT_FALSE(fs::exists(temp_ / "imagesX"));
    EXPECT_FALSE(fs::exists(temp_ / "Images"));
    EXPECT_FALSE(fs::exists(root_ / "escaped.jpg"));
    EXPECT_FALSE(fs::exists(temp_ / "images" / "sub"));
    // Nothing above the folder.
    for (const auto& e : fs::directory_iterator(root_))
        EXPECT_TRUE(e.path() == temp_ || e.path().filename() == "plugcfg") << e.path();
}

TEST_F(Warehouse, ArchivesWithoutAWholeDocumentGiveNone)
{
    fs::create_directories(temp_);
    const std::string folder = temp_.string() + "/";
    KmzUnpacker none;
    writeZip((temp_ / "a.zip").string(), {{"images/a.jpg", "x"}});
    EXPECT_TRUE(none.unpackKmz((temp_ / "a.zip").string(), folder));
    EXPECT_EQ(none.getModelPath(), "");

    // A declared size far beyond the stored data: the entry cannot be read
    // whole, and no cut-short document is offered.
    KmzUnpacker cut;
    writeZip((temp_ / "b.zip").string(), {{"models/model.dae", "<COLLADA/>", 1u << 30}});
    EXPECT_TRUE(cut.unpackKmz((temp_ / "b.zip").string(), folder));
    EXPECT_EQ(cut.getModelPath(), "");
    EXPECT_FALSE(fs::exists(temp_ / "models" / "model.dae"));

    KmzUnpacker missing;
    EXPECT_FALSE(missing.unpackKmz((temp_ / "nothing.zip").string(), folder));
    EXPECT_FALSE(missing.getLastError().empty());

    // The later of two documents wins.
    KmzUnpacker both;
    writeZip((temp_ / "c.zip").string(), {{"models/model.dae", "1"}, {"models/warehouse_model.dae", "2"}});
    EXPECT_TRUE(both.unpackKmz((temp_ / "c.zip").string(), folder));
    EXPECT_EQ(both.getModelPath(), folder + "models\\warehouse_model.dae");
}

TEST_F(Warehouse, StartPutsOneMenuItem)
{
    IMenuManager* mm = GetMenuManager();
    mm->Reset();
    GetActionManager()->Clear();
    GetActionManager()->AddTable(static_cast<ActionTable*>(Tavrin::getGoogleWarehouseDesc()->GetActionTable(0)));
    IMenu* file = mm->GetMainMenuBar()->GetItem(0)->GetSubMenu();
    const int before = file->NumItems();
    // Two items left over from earlier runs of the host.
    for (int i = 0; i < 2; ++i) {
        IMenuItem* old = GetIMenuItem();
        old->SetTitle(u"Vedizo Vuzodeduz");
        file->AddItem(old, 3);
    }
    auto* first = static_cast<GUP*>(Tavrin::getGoogleWarehouseDesc()->Create(0));
    auto* second = static_cast<GUP*>(Tavrin::getGoogleWarehouseDesc()->Create(0));
    EXPECT_EQ(first->Start(), GUPRESULT_KEEP);
    EXPECT_EQ(second->Start(), GUPRESULT_KEEP);
    int count = 0;
    for (int i = 0; i < file->NumItems(); ++i)
        if (file->GetItem(i)->GetTitle() == MSTR(u"Vedizo Vuzodeduz")) {
            ++count;
            ASSERT_NE(file->GetItem(i)->GetActionItem(), nullptr);
            EXPECT_EQ(file->GetItem(i)->GetActionItem()->GetId(), 0);
            EXPECT_TRUE(file->GetItem(i)->GetUseCustomTitle());
        }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(file->NumItems(), before + 1);
    // Fewer than 29 items: it lands at the end.
    EXPECT_EQ(file->GetItem(file->NumItems() - 1)->GetTitle(), MSTR(u"Vedizo Vuzodeduz"));
    EXPECT_EQ(GetActionManager()->ActionContextName(0x7FF73CB5), MSTR(u"Vedizo Vuzodeduz"));
    // The callback leaves the command to the item.
    ActionTable* t = GetActionManager()->FindTable(0x7FF73CB5);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetCallback(), nullptr);
    EXPECT_FALSE(t->GetCallback()->ExecuteAction(0));
    first->DeleteThis();
    second->DeleteThis();

    // No sub-menu to put it in.
    IMenu* saved = mm->GetMainMenuBar()->GetItem(0)->GetSubMenu();
    mm->GetMainMenuBar()->GetItem(0)->SetSubMenu(nullptr);
    auto* third = static_cast<GUP*>(Tavrin::getGoogleWarehouseDesc()->Create(0));
    EXPECT_EQ(third->Start(), 3u);
    third->DeleteThis();
    mm->GetMainMenuBar()->GetItem(0)->SetSubMenu(saved);
    GetActionManager()->Clear();
    mm->Reset();
}

TEST_F(Warehouse, DescriptorAnswers)
{
    Tavrin::GoogleWarehouseDesc* d = Tavrin::getGoogleWarehouseDesc();
    EXPECT_EQ(d, Tavrin::getGoogleWarehouseDesc());
    EXPECT_EQ(d->IsPublic(), 1);
    EXPECT_EQ(std::u16string(d->ClassName()), u"GoogleWarehouse");
    EXPECT_EQ(std::u16string(d->Category()), u"Import");
    EXPECT_EQ(d->SuperClassID(), GUP_CLASS_ID);
    EXPECT_TRUE(d->ClassID() == Class_ID(0x23C83F50, 0x6BC428F4));
    EXPECT_EQ(d->NumActionTables(), 1);
    auto* t = static_cast<ActionTable*>(d->GetActionTable(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetId(), 0x7FF73CB5);
    EXPECT_EQ(t->GetContextId(), 0x7FF73CB5);
    EXPECT_EQ(t->GetName(), MSTR(u"Vedizo Vuzodeduz"));
    ASSERT_EQ(t->Count(), 1);
    MSTR text;
    (*t)[0]->GetMenuText(text);
    EXPECT_EQ(text, MSTR(u"Vedizo Vuzodeduz"));
    (*t)[0]->GetCategoryText(text);
    EXPECT_EQ(text, MSTR(u"Vedizo Vuzodeduz"));
    EXPECT_FALSE((*t)[0]->IsChecked());
    delete t;
    GetActionManager()->Clear();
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

    EXPECT_EQ(slurp(temp_ / "Red_Chair.zip"), slurp(archive));
    EXPECT_EQ(slurp(temp_ / "models" / "model.dae"), "<COLLADA/>");
    EXPECT_EQ(slurp(temp_ / "images" / "tex0.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(temp_ / "doc.kml"));
    const auto& imports = GetCOREInterface()->ImportRequests();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].name, w(temp_.string() + "/models\\model.dae"));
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
    EXPECT_EQ(WinStandIn::messageBoxes()[1].text,
              u"The model could not be downloaded to " + w(temp_.string() + "/Red_Chair.zip") + u".");
    // The stale archive is neither replaced by a failed download nor unpacked.
    EXPECT_FALSE(fs::exists(temp_ / "models"));

    server.serve(startPath(), {200, "text/html", "<a href='" + escaping + "'>Evil</a>"});
    writeZip((root_ / "evil.zip").string(), {{"models/model.dae", "<evil/>"}});
    server.serve("/dl?rtyp=zs&fn=..%2F..%2Fx/../../../evil&ctyp=k", {200, "application/zip", slurp(root_ / "evil.zip")});
    runAction({"link:Evil"});
    // The archive lands in the temporary folder under a plain name.
    EXPECT_TRUE(fs::exists(temp_ / "evil.zip"));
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
        std::u16string message;
    };
    writeZip((root_ / "images.zip").string(), {{"images/a.jpg", "x"}, {"doc.kml", "<kml/>"}});
    const std::u16string archive = w(temp_.string() + "/Red_Chair.zip");
    const Case cases[] = {
        {"not a zip", "<html><body>Sorry</body></html>", u"The downloaded file " + archive + u" is not a model archive: "},
        {"no document", slurp(root_ / "images.zip"), u"The model archive " + archive + u" holds no COLLADA document."},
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
        ASSERT_EQ(WinStandIn::messageBoxes().size(), 1u);
        EXPECT_TRUE(WinStandIn::messageBoxes()[0].text.starts_with(c.message))
            << WinStandIn::narrow(WinStandIn::messageBoxes()[0].text);
    }
}

TEST_F(Warehouse, ServiceHostIsASetting)
{
    EXPECT_EQ(Tavrin::warehouseServiceHost(), Tavrin::kDefaultWarehouseHost);
    useService("127.0.0.1:8080");
    EXPECT_EQ(Tavrin::warehouseServiceHost(), u"127.0.0.1:8080");
    useService("evil.example/path");
    EXPECT_EQ(Tavrin::warehouseServiceHost(), Tavrin::kDefaultWarehouseHost);
    EXPECT_EQ(Tavrin::warehouseStartPage(u"h"), u"http://h/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US");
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
    auto run = [&](const std::string& args) {
        std::string cmd = "TMPDIR='" + temp_.string() + "' '" SHELL_PROGRAM "' --module '" PLUGIN_MODULE
                          "' --plugcfg '" + (root_ / "plugcfg").string() + "' " + args + " >'" +
                          (root_ / "out").string() + "' 2>'" + (root_ / "err").string() + "'";
        return std::system(cmd.c_str());
    };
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
    EXPECT_TRUE(fs::exists(temp_ / "Red_Chair.zip"));
    EXPECT_EQ(slurp(temp_ / "models" / "model.dae"), slurp(root_ / "model.dae"));
    EXPECT_EQ(slurp(temp_ / "images" / "tex0.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(temp_ / "doc.kml"));
    EXPECT_NE(slurp(root_ / "err").find("[host] importing " + temp_.string() + "/models\\model.dae"),
              std::string::npos)
        << slurp(root_ / "err");
    // The model is in the scene.
    const std::string dump = slurp(root_ / "scene.json");
    EXPECT_NE(dump.find("\"name\": \"Box001\""), std::string::npos) << dump;
}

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

    EXPECT_EQ(slurp(temp_ / "models" / "model.dae"), "<COLLADA/>");
    EXPECT_EQ(slurp(temp_ / "images" / "tex0.jpg"), "jpeg");
    const auto& imports = GetCOREInterface()->ImportRequests();
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].name, w(temp_.string() + "/models\\model.dae"));
    for (const auto& entry : fs::directory_iterator(root_))
        EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();
}

}  // namespace

