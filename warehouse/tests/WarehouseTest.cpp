#include "warehouse/GoogleWarehouse.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/tests/TestServer.h"
#include "warehouse/tests/ZipWriter.h"

#include "base/StringUtils.h"
#include "host/sdk/Scene.h"
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "host/win/Ole.h"
#include "host/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
    // Texture subfolders are made, so the document's references resolve.
    EXPECT_EQ(slurp(temp_ / "images" / "sub" / "deep.jpg"), "x");
    EXPECT_EQ(u.getEntryReports(), std::vector<std::string>{"images/../../escaped.jpg: refused, it is no safe file name"});
    // Nothing above the folder.
    for (const auto& e : fs::directory_iterator(root_))
        EXPECT_TRUE(e.path() == temp_ || e.path().filename() == "plugcfg") << e.path();
}

TEST_F(Warehouse, ArchivesWithoutAWholeDocumentGiveNone)
{
    // Each unpacking writes into a new folder of its own.
    auto folderFor = [&](const char* name) {
        fs::create_directories(temp_ / name);
        return (temp_ / name).string() + "/";
    };
    KmzUnpacker none;
    writeZip((root_ / "a.zip").string(), {{"images/a.jpg", "x"}});
    EXPECT_TRUE(none.unpackKmz((root_ / "a.zip").string(), folderFor("a")));
    EXPECT_EQ(none.getModelPath(), "");

    // A declared size beyond the stored data: the entry cannot be read
    // whole, and no cut-short document is offered.
    KmzUnpacker cut;
    writeZip((root_ / "b.zip").string(), {{"models/model.dae", "<COLLADA/>", 1u << 20}});
    EXPECT_TRUE(cut.unpackKmz((root_ / "b.zip").string(), folderFor("b")));
    EXPECT_EQ(cut.getModelPath(), "");
    EXPECT_EQ(cut.getLastError(), "models/model.dae: its data in the archive is damaged");
    EXPECT_FALSE(fs::exists(temp_ / "b" / "models" / "model.dae"));

    KmzUnpacker missing;
    EXPECT_FALSE(missing.unpackKmz((root_ / "nothing.zip").string(), folderFor("n")));
    EXPECT_FALSE(missing.getLastError().empty());
    EXPECT_FALSE(missing.wasOpened());

    // The later of two documents wins.
    KmzUnpacker both;
    writeZip((root_ / "c.zip").string(), {{"models/model.dae", "1"}, {"models/warehouse_model.dae", "2"}});
    const std::string c = folderFor("c");
    EXPECT_TRUE(both.unpackKmz((root_ / "c.zip").string(), c));
    EXPECT_EQ(both.getModelPath(), c + "models\\warehouse_model.dae");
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

TEST_F(Warehouse, ServiceHostIsASetting)
{
    EXPECT_EQ(Tavrin::warehouseSettings().host, Tavrin::kDefaultWarehouseHost);
    useService("127.0.0.1:8080");
    EXPECT_EQ(Tavrin::warehouseSettings().host, u"127.0.0.1:8080");
    useService("evil.example/path");
    EXPECT_EQ(Tavrin::warehouseSettings().host, Tavrin::kDefaultWarehouseHost);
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
    EXPECT_NE(slurp(root_ / "err").find("[host] importing " + temp_.string() + "/vellanor-"), std::string::npos)
        << slurp(root_ / "err");
    EXPECT_NE(slurp(root_ / "err").find("\\models\\model.dae"), std::string::npos) << slurp(root_ / "err");
    // Nothing of the download is left behind.
    EXPECT_TRUE(leftovers().empty());
    // The model is in the scene.
    const std::string dump = slurp(root_ / "scene.json");
    EXPECT_NE(dump.find("\"name\": \"Box001\""), std::string::npos) << dump;

    // A textured model as a common modelling tool writes it, its texture
    // under images/: imported with its texture, and nothing left behind.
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
    EXPECT_TRUE(leftovers().empty());
}

}  // namespace

namespace {

std::string zeros(std::size_t megabytes)
{
    return std::string(megabytes << 20, '\0');
}

// A model archive holding a document and one texture.
std::string goodArchive(const std::string& document = "<COLLADA/>")
{
    return zipBytes({{"models/model.dae", document, 0, true}, {"images/Maple.jpg", "maple", 0, true}});
}

// Bombs: archives a few KB long whose files would fill the disk. Their
// declared sizes are refused before anything is written; a file that holds
// more than its declared size is stopped while it is written.
TEST_F(Warehouse, UnpackingIsBounded)
{
    const UnpackLimits limits{6u << 20, 5u << 20, 100};
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        bool unpacked;
        std::string error;
        std::vector<std::string> reports;
    };
    std::vector<ZipEntry> bomb{{"models/model.dae", "<COLLADA/>"}};
    for (const char* name : {"images/a.jpg", "images/b.jpg", "images/c.jpg", "images/d.jpg"})
        bomb.push_back({name, zeros(4), 0, true});
    const Case cases[] = {
        {"four files of 4 MB", bomb, false,
         "its files would take more than the limit of 6 MB for one archive (unpackLimitMB)", {}},
        {"one file of 8 MB", {{"models/model.dae", "<COLLADA/>"}, {"images/big.jpg", zeros(8), 0, true}}, false,
         "its file images/big.jpg would take 8388608 bytes, more than the limit of 5 MB for one file (entryLimitMB)",
         {}},
        {"a texture larger than it says",
         {{"images/liar.jpg", zeros(4), 1024, true}, {"models/model.dae", "<COLLADA/>"}},
         true,
         "",
         {"images/liar.jpg: it holds more than the 1024 bytes the archive says"}},
        {"a document larger than it says", {{"models/model.dae", zeros(4), 1024, true}}, true,
         "models/model.dae: it holds more than the 1024 bytes the archive says",
         {"models/model.dae: it holds more than the 1024 bytes the archive says"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = temp_ / std::to_string(n++);
        fs::create_directories(folder);
        writeZip((root_ / "bomb.zip").string(), c.entries);
        EXPECT_LT(fs::file_size(root_ / "bomb.zip"), 100000u);
        KmzUnpacker u(limits);
        EXPECT_EQ(u.unpackKmz((root_ / "bomb.zip").string(), folder.string() + "/"), c.unpacked);
        EXPECT_EQ(u.getLastError(), c.error);
        EXPECT_EQ(u.getEntryReports(), c.reports);
        // Nothing of a refused or cut file stays.
        std::uintmax_t written = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                written += e.file_size();
        EXPECT_LE(written, 100u);
    }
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

// A server that goes silent after its headers, or after half the body.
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
        runAction({"link:1"});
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
// menu it never gave), and closed through its message loop, not destroyed
// while the browser control is still inside its call to the window.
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
}

// The user closes the window while the archive comes: the download stops,
// quietly.
TEST_F(Warehouse, ClosingTheWindowCancelsTheDownload)
{
    TestServer server;
    useService(server.authority());
    TestServer::Answer stalled{200, "application/zip", "PK\3\4 half"};
    stalled.announce = "100000";
    stalled.stallMs = 8000;
    serveModel(server, stalled);
    runAction({"link:1", "close"});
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

    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(goodArchive()));
    runAction({"link:1"});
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

// Entries are read by their place in the directory: an archive whose names
// repeat is refused, as its entries would be mistaken for one another.
TEST_F(Warehouse, ArchivesWithRepeatedNamesAreRefused)
{
    struct Case {
        std::vector<ZipEntry> entries;
        std::string error;
    };
    const Case cases[] = {
        {{{"models/model.dae", "<first/>"}, {"models/model.dae", "<second and longer/>"}},
         "it holds the entry models/model.dae more than once"},
        {{{"models/model.dae", "<COLLADA/>"}, {"images/a.jpg", "one"}, {"images/a.jpg", "two", 0, true}},
         "it holds the entry images/a.jpg more than once"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path folder = temp_ / std::to_string(n++);
        fs::create_directories(folder);
        writeZip((root_ / "twice.zip").string(), c.entries);
        KmzUnpacker u;
        EXPECT_FALSE(u.unpackKmz((root_ / "twice.zip").string(), folder.string() + "/"));
        EXPECT_TRUE(u.wasOpened());
        EXPECT_EQ(u.getLastError(), c.error);
        EXPECT_EQ(u.getModelPath(), "");
        EXPECT_TRUE(fs::is_empty(folder));
    }
    // Entries of different names are each read as listed, stored or
    // deflated alike.
    writeZip((root_ / "mixed.zip").string(), {{"images/b.jpg", "bbbb", 0, true},
                                              {"images/a.jpg", "a"},
                                              {"models/model.dae", "<COLLADA version='1.4.1'/>", 0, true}});
    fs::create_directories(temp_ / "mixed");
    KmzUnpacker u;
    EXPECT_TRUE(u.unpackKmz((root_ / "mixed.zip").string(), (temp_ / "mixed").string() + "/"));
    EXPECT_EQ(slurp(temp_ / "mixed" / "images" / "b.jpg"), "bbbb");
    EXPECT_EQ(slurp(temp_ / "mixed" / "images" / "a.jpg"), "a");
    EXPECT_EQ(slurp(temp_ / "mixed" / "models" / "model.dae"), "<COLLADA version='1.4.1'/>");
    EXPECT_TRUE(u.getEntryReports().empty());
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
                              "Some files of the model archive DL\\Red_Chair.zip were not unpacked:\n"
                              "images/Maple.jpg: its checksum does not match the archive's (the data is damaged)"});
    // A damaged document is not imported.
    WinStandIn::clearMessageBoxes();
    serveModel(server, zipAnswer(zipBytes({{"models/model.dae", "<COLLADX/>", 0, false, crcOf("<COLLADA/>")}})));
    runAction({"link:1"});
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(messages(),
              std::vector<std::string>{
                  "The model archive DL\\Red_Chair.zip holds no COLLADA document. models/model.dae: its checksum "
                  "does not match the archive's (the data is damaged)\n"
                  "models/model.dae: its checksum does not match the archive's (the data is damaged)"});
    EXPECT_TRUE(leftovers().empty());
}

// Archives in the zip64 format (as written for more than 65,535 entries)
// are refused, and so is one of more entries than the limit.
TEST_F(Warehouse, LargeArchivesAreRefused)
{
    const std::vector<ZipEntry> five{{"models/model.dae", "<COLLADA/>"},
                                     {"images/1.jpg", "1"},
                                     {"images/2.jpg", "2"},
                                     {"images/3.jpg", "3"},
                                     {"images/4.jpg", "4"}};
    struct Case {
        const char* what;
        bool zip64;
        std::uint32_t count;
        std::string error;
    };
    const Case cases[] = {
        {"zip64", true, 100, "it is in the zip64 format (for very large archives), which is not supported"},
        {"too many entries", false, 4, "it holds more than 4 entries (entryCountLimit)"},
        {"as many as allowed", false, 5, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = temp_ / std::to_string(n++);
        fs::create_directories(folder);
        writeZip((root_ / "big.zip").string(), five, c.zip64);
        KmzUnpacker u(UnpackLimits{1u << 20, 1u << 20, c.count});
        EXPECT_EQ(u.unpackKmz((root_ / "big.zip").string(), folder.string() + "/"), c.error.empty());
        EXPECT_EQ(u.getLastError(), c.error);
        EXPECT_EQ(fs::is_empty(folder), !c.error.empty());
    }
    // From the library, with the limit from the settings file.
    TestServer server;
    useService(server.authority(), {"entryCountLimit=4"});
    serveModel(server, zipAnswer(zipBytes(five)));
    runAction({"link:1"});
    EXPECT_TRUE(GetCOREInterface()->ImportRequests().empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"The model archive DL\\Red_Chair.zip could not be unpacked: it "
                                                   "holds more than 4 entries (entryCountLimit)."});
}

// Names Windows would not take or a terminal would obey are refused and
// reported readably; folder entries are no failure; the report names each
// real cause, and comes even when the model imports.
TEST_F(Warehouse, EntryNamesAreCheckedAndReported)
{
    TestServer server;
    useService(server.authority());
    serveModel(server, zipAnswer(zipBytes({{"images/", ""},
                                           {"images/sub/", ""},
                                           {"images/a\x1b[31m.jpg", "x"},
                                           {"images/b?.jpg", "x"},
                                           {"images/c<d>|\".jpg", "x"},
                                           {"images/sub/Maple.jpg", "maple"},
                                           {"images/file", "x"},
                                           {"images/file/inside.jpg", "x"},
                                           {"models/model.dae", "<COLLADA/>"}})));
    runAction({"link:1"});
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].files.at("images/sub/Maple.jpg"), "maple");
    EXPECT_EQ(seen_[0].files.size(), 4u);  // the archive, the document, Maple.jpg and file
    EXPECT_EQ(messages(), std::vector<std::string>{"Some files of the model archive DL\\Red_Chair.zip were not "
                                                   "unpacked:\n"
                                                   "images/a\\x1B[31m.jpg: refused, it is no safe file name\n"
                                                   "images/b?.jpg: refused, it is no safe file name\n"
                                                   "images/c<d>|\".jpg: refused, it is no safe file name\n"
                                                   "images/file/inside.jpg: its folder images\\file could not be "
                                                   "made"});
    for (const char* bad : {"images/a\x1b.jpg", "images/\x7f", "images/a\tb", "images/a<b", "images/a>b",
                            "images/a\"b", "images/a|b", "images/a?b", "images/a*b"})
        EXPECT_FALSE(isSafeEntryName(bad)) << printableEntryName(bad);
    EXPECT_EQ(printableEntryName("a\x1b[2J\nb"), "a\\x1B[2J\\x0Ab");
}

TEST_F(Warehouse, LimitsAreSettings)
{
    const Tavrin::WarehouseLimits defaults;
    Tavrin::WarehouseLimits l = Tavrin::warehouseSettings().limits;
    EXPECT_EQ(l.downloadBytes, defaults.downloadBytes);
    EXPECT_EQ(l.stallSeconds, 60u);
    EXPECT_EQ(l.stallBytes, 1024u);
    EXPECT_EQ(l.downloadSeconds, 600u);
    useService("h", {"downloadLimitMB=2000", "unpackLimitMB=3000", "entryLimitMB=700", "entryCountLimit=20000",
                     "stallSeconds=5", "stallBytes=10", "downloadSeconds=7200"});
    l = Tavrin::warehouseSettings().limits;
    EXPECT_EQ(l.downloadBytes, std::uint64_t(2000) << 20);
    EXPECT_EQ(l.unpackBytes, std::uint64_t(3000) << 20);
    EXPECT_EQ(l.entryBytes, std::uint64_t(700) << 20);
    EXPECT_EQ(l.entryCount, 20000u);
    EXPECT_EQ(l.stallSeconds, 5u);
    EXPECT_EQ(l.stallBytes, 10u);
    EXPECT_EQ(l.downloadSeconds, 7200u);
    // Bad values keep the defaults; the download's progress counts in 32 bits.
    useService("h", {"downloadLimitMB=5000", "unpackLimitMB=0", "entryLimitMB=-1", "entryCountLimit=lots",
                     "stallSeconds=", "stallBytes=4294967296", "downloadSeconds=0"});
    l = Tavrin::warehouseSettings().limits;
    EXPECT_EQ(l.downloadBytes, defaults.downloadBytes);
    EXPECT_EQ(l.unpackBytes, defaults.unpackBytes);
    EXPECT_EQ(l.entryBytes, defaults.entryBytes);
    EXPECT_EQ(l.entryCount, defaults.entryCount);
    EXPECT_EQ(l.stallSeconds, defaults.stallSeconds);
    EXPECT_EQ(l.stallBytes, defaults.stallBytes);
    EXPECT_EQ(l.downloadSeconds, defaults.downloadSeconds);
}

// The file as an editor saves it: a byte-order mark, blanks around keys and
// values. A value that cannot be taken is named in the log with the default.
TEST_F(Warehouse, SettingsAreReadAsPeopleWriteThem)
{
    auto write = [&](const std::string& text) {
        std::ofstream(root_ / "plugcfg" / "VellanorWarehouse.ini", std::ios::binary) << text;
        GetCOREInterface()->Log()->Clear();
    };
    write("\xEF\xBB\xBF[VellanorWarehouse]\r\n host = 127.0.0.1:8080 \r\ndownloadLimitMB = 1\r\n"
          "stallSeconds=5 \r\n\tstallBytes\t= 2048\r\n downloadSeconds=30\r\n");
    Tavrin::WarehouseSettings s = Tavrin::warehouseSettings();
    EXPECT_EQ(s.host, u"127.0.0.1:8080");
    EXPECT_EQ(s.limits.downloadBytes, std::uint64_t(1) << 20);
    EXPECT_EQ(s.limits.stallSeconds, 5u);
    EXPECT_EQ(s.limits.stallBytes, 2048u);
    EXPECT_EQ(s.limits.downloadSeconds, 30u);
    EXPECT_TRUE(GetCOREInterface()->Log()->Entries().empty());

    const Tavrin::WarehouseSettings defaults;
    const struct {
        const char* line;
        const char* logged;
    } rows[] = {
        {"downloadLimitMB = -1", "The setting downloadLimitMB \"-1\" in VellanorWarehouse.ini is not a whole number "
                                 "from 1 to 4095: the default 512 is used."},
        {"downloadLimitMB=abc", "The setting downloadLimitMB \"abc\" in VellanorWarehouse.ini is not a whole number "
                                "from 1 to 4095: the default 512 is used."},
        {"downloadLimitMB=99999999999", "The setting downloadLimitMB \"99999999999\" in VellanorWarehouse.ini is not "
                                        "a whole number from 1 to 4095: the default 512 is used."},
        {"downloadLimitMB=1 MB", "The setting downloadLimitMB \"1 MB\" in VellanorWarehouse.ini is not a whole "
                                 "number from 1 to 4095: the default 512 is used."},
        {"stallSeconds=", "The setting stallSeconds \"\" in VellanorWarehouse.ini is not a whole number from 1 to "
                          "86400: the default 60 is used."},
        {"entryCountLimit=1e4", "The setting entryCountLimit \"1e4\" in VellanorWarehouse.ini is not a whole number "
                                "from 1 to 4294967295: the default 10000 is used."},
        {"host=lib.example/x\x1b[2J", "The setting host \"lib.example/x\\x1B[2J\" in VellanorWarehouse.ini is not "
                                      "a host name with an optional port: the default 3dwarehouse.sketchup.com is "
                                      "used."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        // A good value earlier in the file does not survive a bad one.
        write("[VellanorWarehouse]\r\nhost=127.0.0.1:1\r\ndownloadLimitMB=2\r\nstallSeconds=2\r\n"
              "entryCountLimit=2\r\n" + std::string(r.line) + "\r\n");
        s = Tavrin::warehouseSettings();
        const std::string key = std::string(r.line).substr(0, std::string(r.line).find_first_of(" ="));
        EXPECT_EQ(s.host == defaults.host, key == "host");
        EXPECT_EQ(s.limits.downloadBytes == defaults.limits.downloadBytes, key == "downloadLimitMB");
        EXPECT_EQ(s.limits.stallSeconds == defaults.limits.stallSeconds, key == "stallSeconds");
        EXPECT_EQ(s.limits.entryCount == defaults.limits.entryCount, key == "entryCountLimit");
        const auto& log = GetCOREInterface()->Log()->Entries();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, SYSLOG_WARN);
        EXPECT_EQ(log[0].title, u"Vedizo Vuzodeduz");
        EXPECT_EQ(WinStandIn::narrow(log[0].text), r.logged);
    }
}

}  // namespace

namespace {

// Archives cut or altered at their structures: refused or reported, never
// read out of bounds.
TEST_F(Warehouse, DamagedArchivesAreRefusedOrReported)
{
    const std::string good = zipBytes({{"models/model.dae", "<COLLADA/>", 0, true}, {"images/a.jpg", "aaaa"}});
    const std::size_t end = good.size() - 22;           // the end record
    const std::size_t central = good.find("PK\1\2");   // the first directory entry
    auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
        std::string s = good;
        for (int i = 0; i < bytes; ++i)
            s[at + std::size_t(i)] = char((value >> (8 * i)) & 0xff);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool unpacked;
        std::string error;
    };
    const std::string damagedDirectory = "its directory is damaged";
    const std::string damagedDocument = "models/model.dae: its data in the archive is damaged";
    const Case cases[] = {
        // zziplib finds the directory where it lies.
        {"directory beyond the end", patched(end + 16, 0x7FFFFFF0u, 4), true, ""},
        {"directory size beyond the end", patched(end + 12, 0x7FFFFFF0u, 4), false, damagedDirectory},
        {"name longer than the archive", patched(central + 28, 0xFFF0u, 2), false, damagedDirectory},
        {"entry data beyond the end", patched(central + 42, 0x7FFFFFF0u, 4), true, damagedDocument},
        {"compressed size beyond the end", patched(central + 20, 0x7FFFFFF0u, 4), true, damagedDocument},
        {"unknown method", patched(central + 10, 99, 2), true,
         "models/model.dae: it is compressed by method 99, which is not supported"},
        {"cut in the middle", good.substr(0, good.size() / 2) + good.substr(end), false, damagedDirectory},
        {"cut at the end", good.substr(0, good.size() - 10), false, "it is not a zip archive"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = temp_ / std::to_string(n++);
        fs::create_directories(folder);
        std::ofstream((root_ / "damaged.zip"), std::ios::binary) << c.bytes;
        KmzUnpacker u;
        EXPECT_EQ(u.unpackKmz((root_ / "damaged.zip").string(), folder.string() + "/"), c.unpacked);
        EXPECT_EQ(u.getLastError(), c.error);
        // The document is never offered damaged.
        if (!u.getModelPath().empty()) {
            EXPECT_EQ(slurp(folder / "models" / "model.dae"), "<COLLADA/>");
        }
        EXPECT_EQ(u.getModelPath().empty(), !c.error.empty());
    }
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

