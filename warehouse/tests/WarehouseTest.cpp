#include "warehouse/GoogleWarehouse.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/tests/TestServer.h"
#include "warehouse/tests/ZipWriter.h"

#include "base/Exception.h"
#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/testing/NamedPipe.h"
#include "host/sdk/Scene.h"
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "host/win/Ole.h"
#include "host/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <sys/wait.h>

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
    for (const char* ok : {"images/a.jpg", "images/sub/b.png", "images/..x.png", "images/console.jpg", "images/com10.jpg",
                           "images/lpt00.png", "images/nul_x.jpg", "images/auxiliary", "images/a.b.jpg", "images/caf\u00E9.jpg",
                           "images/./a.jpg", "images/com\u00B9\u00B9.jpg", "images/com\u2074.jpg", "images/conin.jpg",
                           "images/conin$x", "images/a$.jpg"})
        EXPECT_TRUE(isSafeEntryName(ok)) << ok;
    for (const char* bad : {"images/../../x", "images/..", "/images/a", "images\\..\\x", "images/C:x", "", "images//../x",
                            // Devices whatever their case and extension, in any part.
                            "images/con", "images/nul.jpg", "images/CON.tar.gz", "images/Aux", "images/prn.png",
                            "images/com1.jpg", "images/COM9", "images/lpt5.tga", "images/nul .jpg", "images/con/a.jpg",
                            "images/COM0", "images/lpt0.png", "images/COM\u00B9.jpg", "images/LPT\u00B2.jpg",
                            "images/lpt\u00B3", "images/com\u00B3.tar.gz", "images/CONIN$", "images/conout$.txt",
                            "images/Conin$ .log", "images/CONOUT$/a.jpg",
                            // Windows drops a trailing dot or blank.
                            "images/trail.", "images/trail ", "images/dir./a.jpg", "images/dir /a.jpg",
                            // No UTF-8: no lossless name.
                            "images/caf\xE9.jpg"})
        EXPECT_FALSE(isSafeEntryName(bad)) << printableEntryName(bad);
}

// Pictures wherever they lie, and all of "images", at their own relative
// paths; nothing else.
TEST_F(Warehouse, UnpacksTheDocumentAndPicturesOnly)
{
    fs::create_directories(temp_);
    const std::string archive = (temp_ / "m.zip").string();
    writeZip(archive, {{"models/model.dae", "<COLLADA/>"},
                       {"images/tex0.jpg", "jpegdata"},
                       {"images/empty.png", ""},
                       {"images/notes", "kept as ever"},
                       {"doc.kml", "<kml/>"},
                       {"imagesX/a.jpg", "x"},
                       {"Images/b.JPG", "b"},
                       {"textures/wood.tga", "tga"},
                       {"models/bark.Jpeg", "bark"},
                       {"top.dds", "dds"},
                       {"textures/readme.txt", "text"},
                       {"textures/", ""},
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
    EXPECT_EQ(slurp(temp_ / "images" / "notes"), "kept as ever");
    EXPECT_EQ(slurp(temp_ / "imagesX" / "a.jpg"), "x");
    // Images\ is images\ on Windows.
    EXPECT_EQ(slurp(temp_ / "images" / "b.JPG"), "b");
    EXPECT_EQ(slurp(temp_ / "textures" / "wood.tga"), "tga");
    EXPECT_EQ(slurp(temp_ / "models" / "bark.Jpeg"), "bark");
    EXPECT_EQ(slurp(temp_ / "top.dds"), "dds");
    EXPECT_FALSE(fs::exists(temp_ / "doc.kml"));
    EXPECT_FALSE(fs::exists(temp_ / "textures" / "readme.txt"));
    EXPECT_FALSE(fs::exists(root_ / "escaped.jpg"));
    // Texture subfolders are made, so the document's references resolve.
    EXPECT_EQ(slurp(temp_ / "images" / "sub" / "deep.jpg"), "x");
    EXPECT_EQ(u.getEntryReports(), std::vector<std::string>{"images/../../escaped.jpg: refused, it is no safe file name"});
    // The kml and the text; the folder entry is no entry of its own.
    EXPECT_EQ(u.getSkippedCount(), 2u);
    for (const char* picture : {"a.jpg", "a.JPEG", "b.png", "c.tga", "d.bmp", "e.tif", "f.TIFF", "g.dds", "h.gif"})
        EXPECT_TRUE(isPictureEntry(std::string("x/") + picture)) << picture;
    for (const char* other : {"a.jpg.txt", "jpg", "a.jpg/", "a.kml", "a.dae", "a.jpgx", "a.jpg/b"})
        EXPECT_FALSE(isPictureEntry(other)) << other;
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

    // Of two documents, models/model.dae is the model, wherever it lies in
    // the archive; the other is not written. One that cannot be unpacked
    // does not hide the other.
    const auto crcOf = [](const std::string& t) {
        return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(t.data()), uInt(t.size())));
    };
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::string model;
        std::vector<std::string> reports;
        std::string error;
    };
    const Case cases[] = {
        {"both whole", {{"models/warehouse_model.dae", "2"}, {"models/model.dae", "1"}}, "models/model.dae", {}, ""},
        {"the second damaged",
         {{"models/model.dae", "1"}, {"models/warehouse_model.dae", "X", 0, false, crcOf("2")}},
         "models/model.dae",
         {},
         ""},
        {"the first damaged",
         {{"models/model.dae", "X", 0, false, crcOf("1")}, {"models/warehouse_model.dae", "2"}},
         "models/warehouse_model.dae",
         {"models/model.dae: its checksum does not match the archive's (the data is damaged)"},
         ""},
        {"both damaged",
         {{"models/model.dae", "X", 0, false, crcOf("1")}, {"models/warehouse_model.dae", "2", 1u << 20}},
         "",
         {"models/model.dae: its checksum does not match the archive's (the data is damaged)",
          "models/warehouse_model.dae: its data in the archive is damaged"},
         "models/model.dae: its checksum does not match the archive's (the data is damaged); "
         "models/warehouse_model.dae: its data in the archive is damaged"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KmzUnpacker both;
        writeZip((root_ / "c.zip").string(), c.entries);
        const std::string folder = folderFor(("c" + std::to_string(n++)).c_str());
        EXPECT_TRUE(both.unpackKmz((root_ / "c.zip").string(), folder));
        EXPECT_EQ(both.getModelEntry(), c.model);
        std::string expected = c.model;
        Orvane::StringUtils::replaceAll(expected, "/", "\\");
        EXPECT_EQ(both.getModelPath(), c.model.empty() ? "" : folder + expected);
        EXPECT_EQ(both.getDocumentEntries(), (std::vector<std::string>{"models/model.dae", "models/warehouse_model.dae"}));
        EXPECT_EQ(both.getEntryReports(), c.reports);
        EXPECT_EQ(both.getLastError(), c.error);
        // Only the model's document is written.
        std::size_t documents = 0;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            documents += e.path().extension() == ".dae";
        EXPECT_EQ(documents, c.model.empty() ? 0u : 1u);
    }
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

std::string zeros(std::size_t megabytes)
{
    return std::string(megabytes << 20, '\0');
}

// A model archive holding a document and one texture.
std::string goodArchive(const std::string& document = "<COLLADA/>")
{
    return zipBytes({{"models/model.dae", document, 0, true}, {"images/Maple.jpg", "maple", 0, true}});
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

// An entry deeper than 1,000 folders is left out and named; one at the bound
// unpacks. The folders an archive makes count as its entries.
TEST_F(Warehouse, UnpackingIsBoundedInDepthAndFolders)
{
    std::string atBound = "images/";
    for (int i = 1; i < 1000; ++i)
        atBound += "d/";
    const std::string tooDeep = atBound + "e/x.png";
    atBound += "x.png";
    writeZip((root_ / "deep.zip").string(),
             {{"models/model.dae", "<COLLADA/>"}, {atBound, "a"}, {tooDeep, "b"}, {"images/top.png", "c"}});
    const fs::path folder = temp_ / "deep";
    fs::create_directories(folder);
    KmzUnpacker u;
    ASSERT_TRUE(u.unpackKmz((root_ / "deep.zip").string(), folder.string() + "/"));
    ASSERT_EQ(u.getLeftOut().size(), 1u);
    EXPECT_EQ(u.getLeftOut()[0].cause, "refused, it lies more than 1000 folders deep");
    EXPECT_EQ(u.getLeftOut()[0].name, printableEntryName(tooDeep));
    EXPECT_EQ(u.getPictureFiles().size(), 2u);
    EXPECT_EQ(slurp(folder / atBound), "a");
    EXPECT_FALSE(fs::exists(folder / (atBound.substr(0, atBound.size() - 5) + "e")));

    // Four entries, but nine folders: past a limit of eight entries.
    writeZip((root_ / "folders.zip").string(), {{"models/model.dae", "<COLLADA/>"},
                                                {"images/a/b/1.png", "1"},
                                                {"images/c/d/2.png", "2"},
                                                {"images/e/f/3.png", "3"},
                                                {"images/g/h/4.png", "4"}});
    const fs::path many = temp_ / "many";
    fs::create_directories(many);
    KmzUnpacker limited(UnpackLimits{std::uint64_t(1) << 20, std::uint64_t(1) << 20, 8});
    EXPECT_FALSE(limited.unpackKmz((root_ / "folders.zip").string(), many.string() + "/"));
    EXPECT_EQ(limited.getLastError(),
              "images/g/h/4.png: the archive's folders pass the limit of 8 entries (entryCountLimit)");
    EXPECT_TRUE(fs::is_empty(many));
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
        // Names Windows takes for one file: one would replace the other.
        {{{"models/model.dae", "<COLLADA/>"}, {"images/Maple.jpg", "one"}, {"images/MAPLE.JPG", "two", 0, true}},
         "it holds the entry images/Maple.jpg more than once (also as images/MAPLE.JPG, which Windows takes for the "
         "same file)"},
        {{{"images/\u00C9t\u00E9.png", "one"}, {"models/model.dae", "<COLLADA/>"}, {"Images/\u00C9T\u00C9.PNG", "two"}},
         "it holds the entry images/\u00C9t\u00E9.png more than once (also as Images/\u00C9T\u00C9.PNG, which Windows "
         "takes for the same file)"},
        {{{"images/sub/a.jpg", "one"}, {"images/./sub/a.jpg", "two"}, {"models/model.dae", "<COLLADA/>"}},
         "it holds the entry images/sub/a.jpg more than once (also as images/./sub/a.jpg, which Windows takes for the "
         "same file)"},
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

// Every character that shows nothing or moves the text is escaped, a byte
// that is no UTF-8 too, and a long name is shortened in its middle.
TEST(WarehouseArchive, NamesAreShownReadablyAndBriefly)
{
    struct Row {
        std::string name, shown;
    } rows[] = {
        {"a\x1b[2J\nb", "a\\x1B[2J\\x0Ab"},
        {"images/\x7f.jpg", "images/\\x7F.jpg"},
        // C1 controls, as UTF-8.
        {"images/a\u0085b\u009B31m.jpg", "images/a\\u0085b\\u009B31m.jpg"},
        // Direction overrides, zero-width and other invisible characters.
        {"images/gpj.\u202Eevil.jpg", "images/gpj.\\u202Eevil.jpg"},
        {"images/a\u200Bb\u2028c\uFEFFd\u00ADe\U000E0041.jpg",
         "images/a\\u200Bb\\u2028c\\uFEFFd\\u00ADe\\U000E0041.jpg"},
        // Bytes that are no UTF-8.
        {"images/caf\xE9.jpg", "images/caf\\xE9.jpg"},
        {"images/\xC2", "images/\\xC2"},
        // Printable text of any script stays as it is.
        {"images/Ящик café 写真 \U0001F600.jpg", "images/Ящик café 写真 \U0001F600.jpg"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(printableEntryName(r.name), r.shown) << r.shown;

    const std::string longName = "images/" + std::string(4990, 'a') + "-end.jpg";
    const std::string shown = printableEntryName(longName);
    EXPECT_LT(shown.size(), 120u);
    EXPECT_EQ(shown.substr(0, 20), longName.substr(0, 20));
    EXPECT_EQ(shown.substr(shown.size() - 8), "-end.jpg");
    EXPECT_NE(shown.find("\u2026"), std::string::npos);
    // Shortened by characters, never inside one or inside an escape.
    const std::string wide = "images/" + std::string(80, '\x01') + "\u00E9\u00E9\u00E9" + std::string(80, 'b');
    const std::string cut = printableEntryName(wide);
    EXPECT_EQ(cut.substr(0, 7 + 4 * 53), "images/" + [] {
        std::string s;
        for (int i = 0; i < 53; ++i)
            s += "\\x01";
        return s;
    }());
    EXPECT_EQ(cut.substr(7 + 4 * 53, 3), "\u2026");
    EXPECT_EQ(cut.substr(cut.size() - 30), std::string(30, 'b'));
}

// A settings file that is a pipe held the host in its open until something wrote to it:
// only a regular file is read, anything else is named in the log and the defaults kept.
TEST_F(Warehouse, SettingsFileThatIsNoRegularFileKeepsTheDefaults)
{
    const Tavrin::WarehouseLimits defaults;
    const std::string settings = (root_ / "plugcfg" / "VellanorWarehouse.ini").string();
    // Named by its native path, as the module keeps it.
    std::string named = settings;
    std::replace(named.begin(), named.end(), '/', '\\');
    const std::u16string warning =
        u"The settings file " + w(named) + u" is not a regular file: the default settings are used.";
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe);
        fs::remove_all(settings);
        std::optional<VellanorTesting::NamedPipe> namedPipe;
        if (pipe)
            namedPipe.emplace(settings);
        else
            fs::create_directories(settings);
        GetCOREInterface()->Log()->Clear();
        const Tavrin::WarehouseSettings read = Tavrin::warehouseSettings();
        EXPECT_EQ(read.host, Tavrin::kDefaultWarehouseHost);
        EXPECT_EQ(read.limits.entryCount, defaults.entryCount);
        const auto& log = GetCOREInterface()->Log()->Entries();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, SYSLOG_WARN);
        EXPECT_EQ(log[0].title, Tavrin::kWarehouseTitle);
        EXPECT_EQ(log[0].text, warning);
        EXPECT_FALSE(namedPipe && namedPipe->opened());
    }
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
        // A bad value is not mended by a good one later in the file: the first counts.
        write("[VellanorWarehouse]\r\n" + std::string(r.line) +
              "\r\nhost=127.0.0.1:1\r\ndownloadLimitMB=2\r\nstallSeconds=2\r\nentryCountLimit=2\r\n");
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

// As Windows reads .ini files: the section and the keys in any case, a
// Unicode file saved as UTF-16 with its byte-order mark; a file that holds
// no settings section is named once.
TEST_F(Warehouse, SettingsAreReadAsWindowsReadsThem)
{
    const std::string ini = "[vellanorWAREHOUSE]\r\nHost=127.0.0.1:9\r\nSTALLSECONDS=7\r\nDownloadLimitMb=3\r\n"
                            "[Other]\r\nstallBytes=5\r\n";
    const auto utf16 = [&](bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t c : w(ini)) {
            const char low = char(c & 0xFF), high = char(c >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    const Tavrin::WarehouseSettings defaults;
    const std::string file = (root_ / "plugcfg" / "VellanorWarehouse.ini").string();
    std::string named = file;
    std::replace(named.begin(), named.end(), '/', '\\');
    const std::string noSection =
        "The settings file " + named + " holds no [VellanorWarehouse] section: the default settings are used.";
    const struct {
        const char* what;
        std::string bytes;
        bool read;
    } rows[] = {
        {"UTF-8", ini, true},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + ini, true},
        {"UTF-16", utf16(true), true},
        {"UTF-16, big-endian", utf16(false), true},
        {"empty", "", false},
        {"another section only", "[Other]\r\nhost=127.0.0.1:9\r\nstallSeconds=7\r\n", false},
        {"no section", "host=127.0.0.1:9\r\nstallSeconds=7\r\n", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::ofstream(file, std::ios::binary) << r.bytes;
        GetCOREInterface()->Log()->Clear();
        const Tavrin::WarehouseSettings s = Tavrin::warehouseSettings();
        EXPECT_EQ(s.host, r.read ? u"127.0.0.1:9" : defaults.host);
        EXPECT_EQ(s.limits.stallSeconds, r.read ? 7u : defaults.limits.stallSeconds);
        EXPECT_EQ(s.limits.downloadBytes, r.read ? std::uint64_t(3) << 20 : defaults.limits.downloadBytes);
        EXPECT_EQ(s.limits.stallBytes, defaults.limits.stallBytes);
        const auto& log = GetCOREInterface()->Log()->Entries();
        if (r.read) {
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].type, SYSLOG_WARN);
            EXPECT_EQ(WinStandIn::narrow(log[0].text), noSection);
        }
    }
    // No file at all is the usual case: the defaults, without a word.
    fs::remove(file);
    GetCOREInterface()->Log()->Clear();
    EXPECT_EQ(Tavrin::warehouseSettings().host, defaults.host);
    EXPECT_TRUE(GetCOREInterface()->Log()->Entries().empty());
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

// A file as the module reads it: by its native name, through the file calls
// (which find it under any case of its name, as Windows does). Empty when it
// cannot be read.
std::string readNative(const std::string& native)
{
    std::string bytes;
    if (const Orvane::Files::File in = Orvane::Files::openForReading(native)) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
            bytes.append(buffer, n);
    }
    return bytes;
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

// Folders of downloads a stopped host left behind go with the next
// download; a folder that keeps only an imported model's pictures stays, and
// so does whatever is not a download folder of ours.
TEST_F(Warehouse, InterruptedDownloadsAreCleanedUp)
{
    fs::create_directories(temp_);
    auto put = [&](const fs::path& file, const std::string& data) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << data;
    };
    put(temp_ / "vellanor-0000000a" / "Red_Chair.zip.download", "PK half");
    put(temp_ / "vellanor-0000000b" / "Red_Chair.zip", "PK whole");
    put(temp_ / "vellanor-0000000c" / "models" / "model.dae", "<COLLADA/>");
    put(temp_ / "vellanor-0000000c" / "images" / "a.jpg", "a");
    put(temp_ / "vellanor-0000000d" / "images" / "a.jpg", "kept picture");
    put(temp_ / "vellanor-0000000d" / "textures" / "B.PNG", "kept picture");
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
                                              "vellanor-00000010", "vellanor-00000011", "vellanor-long-name"}));
    EXPECT_EQ(slurp(temp_ / "vellanor-0000000d" / "textures" / "B.PNG"), "kept picture");
    EXPECT_EQ(slurp(root_ / "elsewhere" / "x.zip.download"), "behind a link");
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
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
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace for a small file system here";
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
    const std::string command = "unshare -m sh -c \"mount -t tmpfs -o size=512k tmpfs '" + temp_.string() + "' && " +
                                hostCommand("pick 'File/Vedizo Vuzodeduz' --browse link:1") + "; echo \\$? >'" +
                                listing + "'; ls -A '" + temp_.string() + "' >>'" + listing + "'\"";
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
            "#n'/></node>\n<node id='Ref3' name='Ref3'><instance_node url='../../../private3.dae#n'/></node>\n");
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
    EXPECT_EQ(warnings, 5u) << err;
    for (const char* named : {"private.dae", "private2.dae", "private3.dae"}) {
        const std::size_t at = err.find("[log warning] COLLADA import: Left out: the document \"");
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_NE(err.find((root_ / named).string() + "\", referred to by \"", at), std::string::npos) << named << "\n" << err;
    }
    EXPECT_NE(err.find("names file://server/share/x.jpg, outside the downloaded model's folder: no bitmap is made for "
                       "it."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("[message box] Vedizo Vuzodeduz: 5 references of the model's document to files outside its "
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
