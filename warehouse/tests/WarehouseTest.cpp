/*
 * Follows a model from the link on its page to the files on disk: links are rewritten or refused,
 * archives made for the purpose are unpacked into new folders, and settings files of many shapes
 * are read back. Tables pair an input with its result, the wording of an error included, so a
 * reworded message fails here too. The tests on WarehouseFiles take their folders and archives
 * from that fixture, then compare the unpacker's answers with what lies on the disk. The host's
 * menus, action tables and log outlive a single test, so a test that counts what they hold clears
 * them first.
 */
#include "warehouse/GoogleWarehouse.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/tests/WarehouseTesting.h"
#include "warehouse/tests/ZipWriter.h"

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/WindowsApi.h"
#include "host/sdk/Actions.h"
#include "host/sdk/Interface.h"
#include "hostlink/testing/ToldRecord.h"

#ifndef _WIN32
#include "base/testing/NamedPipe.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace WarehouseTesting;

namespace {

// The value of rtyp becomes zs and whatever stands between it and fn is dropped:
// "rtyp=s7&x=1&fn=A++B" turns into "rtyp=zs&fn=A++B". The file name is the last part of fn, each
// plus made an underscore, with ".zip" added, so A++B gives A__B.zip. The address itself keeps fn
// as the page wrote it.
TEST(WarehouseLinks, ModelLinksAreRewrittenForTheArchive)
{
    // There are two ways to fail. With a problem text, the link was understood but its name is no
    // file's; with an empty one, the link is not of the form that can be rewritten. Callers tell
    // the two apart by the text alone, as ok is false for both.
    struct Row {
        const char* link;
        bool ok;
        const char* url;
        const char* file;
        const char* problem;
    } rows[] = {
        {"skp:getKmz@http://lib.example/dl?mid=7&rtyp=k2&fn=Red+Chair&ctyp=k2", true,
         "http://lib.example/dl?mid=7&rtyp=zs&fn=Red+Chair&ctyp=k2", "Red_Chair.zip", ""},
        {"skp:getSkp@http://lib.example/dl?rtyp=s7&x=1&fn=A++B", true, "http://lib.example/dl?rtyp=zs&fn=A++B",
         "A__B.zip", ""},
        // The page names a file, never a folder.
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=..\\..\\evil&ctyp=k", true,
         "http://lib.example/dl?rtyp=zs&fn=..\\..\\evil&ctyp=k", "evil.zip", ""},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=a/b/../c&ctyp=k", true,
         "http://lib.example/dl?rtyp=zs&fn=a/b/../c&ctyp=k", "c.zip", ""},
        // A name Windows cannot hold is the download's to replace, a colon as the other characters.
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=C:x&ctyp=k", true, "http://lib.example/dl?rtyp=zs&fn=C:x&ctyp=k",
         "C:x.zip", ""},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=Table:+Oak&ctyp=k", true,
         "http://lib.example/dl?rtyp=zs&fn=Table:+Oak&ctyp=k", "Table:_Oak.zip", ""},
        // A name of no file is refused with its cause.
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=..&ctyp=k", false, "", "",
         "The model page names its archive .., which is a folder, not a file: the model is not downloaded."},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=x/..&ctyp=k", false, "", "",
         "The model page names its archive x/.., which is a folder, not a file: the model is not downloaded."},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=x+y/&ctyp=k", false, "", "",
         "The model page names its archive x_y/, which is a folder, not a file: the model is not downloaded."},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=&ctyp=k", false, "", "",
         "The model page names no file for its archive: the model is not downloaded."},
        // Links the rewriting cannot apply to.
        {"skp:getKmz@http://lib.example/dl?fn=x", false, "", "", ""},
        {"skp:getKmz@http://lib.example/dl?rtyp=k", false, "", "", ""},
        {"skp:getKmz@ftp://lib.example/dl?rtyp=k&fn=x", false, "", "", ""},
    };
    for (const Row& r : rows) {
        // Each row starts from the link text alone, so rows can be added or reordered freely.
        ModelLink l = rewriteModelLink(w(r.link));
        EXPECT_EQ(l.ok, r.ok) << r.link;
        // The problem is compared for every row, so a good link must leave it empty and a link of
        // the wrong form must not gain a text.
        EXPECT_EQ(narrow(l.problem), r.problem) << r.link;
        // For a refused link the other fields are left unchecked: the empty url and file in those
        // rows only fill the table.
        if (r.ok) {
            EXPECT_EQ(narrow(l.downloadUrl), r.url) << r.link;
            EXPECT_EQ(narrow(l.fileName), r.file) << r.link;
            // The authority is the host the link names, without the scheme or path; the browser's
            // test below relies on the host being told apart from the rest of the address.
            EXPECT_EQ(narrow(l.authority), "lib.example") << r.link;
        }
    }
}

// Three outcomes are told apart: an address that is left alone (S_FALSE, no text, no box), a link
// that is swallowed with the general message, and a link of the library's own whose name is no
// file's, which is swallowed with the cause.
TEST_F(WarehouseFiles, OnlyModelLinksOfTheLibraryAreTranslated)
{
    // The browser is not handed to translateWarehouseUrl below; what is set on it here is the host
    // the rows call the library's and the folder checked at the end.
    WarehouseBrowser browser;
    browser.serviceHost = u"lib.example";
    browser.downloadPath = files_.wide("out\\");
    const char* const unsupported = "This operation is not supported!";
    struct Row {
        const char* url;
        HRESULT result;
        bool blank;
        // Null means that no message box may appear.
        const char* message;
    } rows[] = {
        {"http://lib.example/page", S_FALSE, false, nullptr},
        {"skp", S_FALSE, false, nullptr},
        {"skp:open@x", S_OK, true, unsupported},
        {"skp:getKmz", S_OK, true, unsupported},  // too short for a model link
        // Another host is not followed, nor a link it cannot rewrite.
        {"skp:getKmz@http://evil.example/dl?rtyp=k&fn=x&ctyp=k", S_OK, true, unsupported},
        {"skp:getKmz@http://lib.example@evil.example/dl?rtyp=k&fn=x", S_OK, true, unsupported},
        {"skp:getKmz@http://lib.example/dl?fn=x", S_OK, true, unsupported},
        {"skp:getKmz@http://evil.example/dl?rtyp=k&fn=&ctyp=k", S_OK, true, unsupported},
        // The library's link to no file: nothing is downloaded, and the user is told why.
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=x/..&ctyp=k", S_OK, true,
         "The model page names its archive x/.., which is a folder, not a file: the model is not downloaded."},
        {"skp:getKmz@http://lib.example/dl?rtyp=k&fn=&ctyp=k", S_OK, true,
         "The model page names no file for its archive: the model is not downloaded."},
    };
    for (const Row& r : rows) {
        // A new record for each row, so that the count of boxes below is this row's alone.
        VellanorTesting::ToldRecord told;
        std::u16string url = w(r.url);
        // The pointer starts as a value that is not null, so a row that expects null passes only
        // if the function has set it so itself.
        OLECHAR* out = reinterpret_cast<OLECHAR*>(1);
        EXPECT_EQ(translateWarehouseUrl(0, Orvane::Win::winText(url.data()), &out), r.result) << r.url;
        // This has to end the test on a mismatch: on a row without a replacement an untouched
        // pointer of 1 would otherwise be read as text and freed just below.
        ASSERT_EQ(out != nullptr, r.blank) << r.url;
        if (out) {
            // The replacement is one blank, not an empty text.
            EXPECT_EQ(std::u16string(Orvane::Win::moduleText(out)), u" ");
            // The text comes from the COM task allocator and belongs to the caller, who must free
            // it with the matching call.
            CoTaskMemFree(out);
        }
        // An assertion that ends the test, since the first box is read next and must exist.
        ASSERT_EQ(told.boxes().size(), r.message ? 1u : 0u) << r.url;
        if (r.message) {
            EXPECT_EQ(narrow(told.boxes()[0].text), r.message);
            EXPECT_EQ(told.boxes()[0].caption, u"Error");
        }
    }
    // No row here leads to a download, so the folder must be as it was set, its trailing backslash
    // included.
    EXPECT_EQ(browser.downloadPath, files_.wide("out\\"));
}

// The replacing must go on behind what it has just put in: "aa" with each a made "aa" gives
// "aaaa", where a search that began again at the inserted text would not end. An empty text to
// find leaves the input alone for the same reason.
TEST(WarehouseArchive, ReplaceAllAndEntryNames)
{
    struct Row {
        std::string text, find, by, result;
    } rows[] = {{"a/b/c", "/", "\\", "a\\b\\c"}, {"aa", "a", "aa", "aaaa"}, {"", "/", "\\", ""}, {"abc", "", "x", "abc"}};
    // A copy of the row, because replaceAll changes its first argument in place.
    for (Row r : rows) {
        Orvane::StringUtils::replaceAll(r.text, r.find, r.by);
        EXPECT_EQ(r.text, r.result);
    }
    // Near misses that must stay allowed: a device name is matched as a whole, so console, com10
    // and nul_x pass. Two dots are harmful only as a whole part, so ..x.png passes as well. Of the
    // raised digits only one to three make a device, and only singly, so a raised four or two
    // raised ones are plain names.
    for (const char* ok : {"images/a.jpg", "images/sub/b.png", "images/..x.png", "images/console.jpg", "images/com10.jpg",
                           "images/lpt00.png", "images/nul_x.jpg", "images/auxiliary", "images/a.b.jpg", "images/caf\u00E9.jpg",
                           "images/./a.jpg", "images/com\u00B9\u00B9.jpg", "images/com\u2074.jpg", "images/conin.jpg",
                           "images/conin$x", "images/a$.jpg"})
        EXPECT_TRUE(isSafeEntryName(ok)) << ok;
    // A part is judged by what stands before its first dot, with trailing blanks taken off: that
    // is why "nul .jpg" and "CON.tar.gz" are devices. Folders are judged like files, as
    // "images/con/a.jpg" shows. A failure prints the name through printableEntryName, since one of
    // them holds a byte that is no UTF-8.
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
TEST_F(WarehouseFiles, UnpacksTheDocumentAndPicturesOnly)
{
    // The fourteen entries split into ten that are written, two that are skipped (doc.kml and
    // readme.txt), one that is refused and one folder entry. The fixture's function is named with
    // its class because the variable of the same name hides it here.
    const std::string archive = WarehouseFiles::archive("m.zip", {{"models/model.dae", "<COLLADA/>"},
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
    const std::string folder = newFolder("out");
    const fs::path out = at("out");
    // The test ends here on failure, since the checks below read files that would not exist.
    ASSERT_TRUE(u.unpackKmz(archive, folder));
    // The model's path is the folder with the entry's name added, its slashes made backslashes;
    // the folder's text therefore has to end in a separator already.
    EXPECT_EQ(u.getModelPath(), folder + "models\\model.dae");
    EXPECT_EQ(slurp(out / "models" / "model.dae"), "<COLLADA/>");
    EXPECT_EQ(slurp(out / "images" / "tex0.jpg"), "jpegdata");
    // An entry without data still makes a file, so its being there is checked as well as its size.
    EXPECT_TRUE(fs::exists(out / "images" / "empty.png"));
    EXPECT_EQ(fs::file_size(out / "images" / "empty.png"), 0u);
    // This one has no picture's extension and is kept because it lies in images.
    EXPECT_EQ(slurp(out / "images" / "notes"), "kept as ever");
    // The folder imagesX is not images: its file is kept for the .jpg, so a comparison by the
    // beginning of the name would be too wide.
    EXPECT_EQ(slurp(out / "imagesX" / "a.jpg"), "x");
    // Images\ is images\ on Windows: one folder, named as it was made first.
    EXPECT_EQ(slurp(out / "images" / "b.JPG"), "b");
    // The first level is read without going deeper. Its exact set shows that Images made no second
    // folder beside images, and that no file was put beside the folders but top.dds.
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(out))
        top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"images", "imagesX", "models", "textures", "top.dds"}));
    EXPECT_EQ(slurp(out / "textures" / "wood.tga"), "tga");
    EXPECT_EQ(slurp(out / "models" / "bark.Jpeg"), "bark");
    EXPECT_EQ(slurp(out / "top.dds"), "dds");
    EXPECT_FALSE(fs::exists(out / "doc.kml"));
    EXPECT_FALSE(fs::exists(out / "textures" / "readme.txt"));
    // Where the entry with two steps upwards would have landed, had it been followed from the
    // folder out.
    EXPECT_FALSE(fs::exists(files_.folder() / "escaped.jpg"));
    // Texture subfolders are made, so the document's references resolve.
    EXPECT_EQ(slurp(out / "images" / "sub" / "deep.jpg"), "x");
    // Refused entries are reported by name, skipped ones are merely counted: the kml and the text
    // file do not appear in this list.
    EXPECT_EQ(u.getEntryReports(), std::vector<std::string>{"images/../../escaped.jpg: refused, it is no safe file name"});
    // The kml and the text; the folder entry is no entry of its own.
    EXPECT_EQ(u.getSkippedCount(), 2u);
    // The extension decides in any case of letters, wherever the entry lies.
    for (const char* picture : {"a.jpg", "a.JPEG", "b.png", "c.tga", "d.bmp", "e.tif", "f.TIFF", "g.dds", "h.gif"})
        EXPECT_TRUE(isPictureEntry(std::string("x/") + picture)) << picture;
    // The extension must end the name's last part: "a.jpg.txt" ends in another, "jpg" has no dot,
    // and "a.jpg/" and "a.jpg/b" have the extension on a folder.
    for (const char* other : {"a.jpg.txt", "jpg", "a.jpg/", "a.kml", "a.dae", "a.jpgx", "a.jpg/b"})
        EXPECT_FALSE(isPictureEntry(other)) << other;
    // Nothing above the folder.
    for (const auto& e : fs::directory_iterator(files_.folder()))
        EXPECT_TRUE(e.path().filename() == "out" || e.path().filename() == "m.zip" ||
                    e.path().filename() == "plugcfg")
            << e.path();
}

// The result of unpackKmz says whether the archive could be worked through, not whether it held a
// model. Callers have to look at getModelPath as well, which is empty when no document came out
// whole.
TEST_F(WarehouseFiles, ArchivesWithoutAWholeDocumentGiveNone)
{
    // Each unpacking writes into a new folder of its own.
    auto folderFor = [&](const std::string& name) { return newFolder(name); };
    KmzUnpacker none;
    // No document at all is no error: the call succeeds and only the path is empty.
    EXPECT_TRUE(none.unpackKmz(archive("a.zip", {{"images/a.jpg", "x"}}), folderFor("a")));
    EXPECT_EQ(none.getModelPath(), "");

    // A declared size beyond the stored data: the entry cannot be read
    // whole, and no cut-short document is offered.
    KmzUnpacker cut;
    // The third value of an entry is the size it declares: 1,048,576 bytes here against the 10
    // that are stored.
    EXPECT_TRUE(cut.unpackKmz(archive("b.zip", {{"models/model.dae", "<COLLADA/>", 1u << 20}}), folderFor("b")));
    EXPECT_EQ(cut.getModelPath(), "");
    EXPECT_EQ(cut.getLastError(), "models/model.dae: its data in the archive is damaged");
    // The unpacking must also take away what it began to write; a leftover file could be mistaken
    // for a document.
    EXPECT_FALSE(fs::exists(at("b\\models\\model.dae")));

    KmzUnpacker missing;
    EXPECT_FALSE(missing.unpackKmz(files_.native("nothing.zip"), folderFor("n")));
    EXPECT_FALSE(missing.getLastError().empty());
    // This tells a file that could not be opened from an archive that was opened and then refused,
    // for which wasOpened is true.
    EXPECT_FALSE(missing.wasOpened());

    // Of two documents, models/model.dae is the model, wherever it lies in
    // the archive; the other is not written. One that cannot be unpacked
    // does not hide the other.
    struct Case {
        // The entries are in the order of the archive; reports are the documents tried and failed,
        // error is the text for the case that none is left.
        const char* what;
        std::vector<ZipEntry> entries;
        std::string model;
        std::vector<std::string> reports;
        std::string error;
    };
    // A damaged document is one whose data is X while its checksum is that of another text. When
    // models/model.dae is whole, the damage in the other goes unreported, because the other is not
    // needed. When the first fails, the second is taken and the failure stays a report; only when
    // both fail does it become the error, the two causes joined by a semicolon.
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
    // The archive is written anew under one name, but each case gets a folder of its own (c0 to
    // c3), so documents of an earlier case cannot be counted.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KmzUnpacker both;
        const std::string name = "c" + std::to_string(n++);
        const std::string folder = folderFor(name);
        EXPECT_TRUE(both.unpackKmz(archive("c.zip", c.entries), folder));
        EXPECT_EQ(both.getModelEntry(), c.model);
        // The entry keeps the archive's slashes while the path has backslashes, so the expected
        // text is converted before it is joined to the folder.
        std::string expected = c.model;
        Orvane::StringUtils::replaceAll(expected, "/", "\\");
        EXPECT_EQ(both.getModelPath(), c.model.empty() ? "" : folder + expected);
        // The list is in the order of preference, not of the archive: the first case stores
        // warehouse_model.dae first and still gives models/model.dae at the front. Both are listed
        // even when one or both are damaged.
        EXPECT_EQ(both.getDocumentEntries(), (std::vector<std::string>{"models/model.dae", "models/warehouse_model.dae"}));
        EXPECT_EQ(both.getEntryReports(), c.reports);
        EXPECT_EQ(both.getLastError(), c.error);
        // Only the model's document is written.
        std::size_t documents = 0;
        // Searched at every depth, so that a document written to an unexpected place is found too.
        for (const auto& e : fs::recursive_directory_iterator(at(name)))
            documents += e.path().extension() == ".dae";
        EXPECT_EQ(documents, c.model.empty() ? 0u : 1u);
    }
}

// Start has to be repeatable: two items left from before and two plug-in objects started one after
// the other must end in a single item with its action attached.
TEST_F(WarehouseFiles, StartPutsOneMenuItem)
{
    IMenuManager* mm = GetMenuManager();
    // The menus and the action tables are shared by the whole program, so what other tests left
    // there is cleared before anything is counted.
    mm->Reset();
    GetActionManager()->Clear();
    // The table has to be registered before Start runs, as the item made there is expected to
    // carry an action from it.
    GetActionManager()->AddTable(static_cast<ActionTable*>(Tavrin::getGoogleWarehouseDesc()->GetActionTable(0)));
    IMenu* file = mm->GetMainMenuBar()->GetItem(0)->GetSubMenu();
    // Counted before the leftovers are added. The later check for one more than this therefore
    // proves that both leftovers were removed and one item was put in.
    const int before = file->NumItems();
    // Two items left over from earlier runs of the host.
    for (int i = 0; i < 2; ++i) {
        // The leftovers have the title but no action, so the check of the action below also shows
        // that the item found is a new one.
        IMenuItem* old = GetIMenuItem();
        old->SetTitle(u"Vedizo Vuzodeduz");
        file->AddItem(old, 3);
    }
    // Both objects exist before either is started, so the second Start meets the item of the
    // first.
    auto* first = static_cast<GUP*>(Tavrin::getGoogleWarehouseDesc()->Create(0));
    auto* second = static_cast<GUP*>(Tavrin::getGoogleWarehouseDesc()->Create(0));
    EXPECT_EQ(first->Start(), GUPRESULT_KEEP);
    EXPECT_EQ(second->Start(), GUPRESULT_KEEP);
    int count = 0;
    for (int i = 0; i < file->NumItems(); ++i)
        if (file->GetItem(i)->GetTitle() == MSTR(u"Vedizo Vuzodeduz")) {
            // Found by title, as the position is checked separately below.
            ++count;
            // The action is used in the next lines, so a missing one has to end the test.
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
    // The callback is reached through the table, so each of the two has to be there before the
    // next step.
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetCallback(), nullptr);
    // False means that the command was not handled here.
    EXPECT_FALSE(t->GetCallback()->ExecuteAction(0));
    first->DeleteThis();
    second->DeleteThis();

    // No sub-menu to put it in.
    IMenu* saved = mm->GetMainMenuBar()->GetItem(0)->GetSubMenu();
    // The first menu loses its sub-menu for the time of one Start, which must then answer 3
    // instead of GUPRESULT_KEEP and not touch the missing menu.
    mm->GetMainMenuBar()->GetItem(0)->SetSubMenu(nullptr);
    auto* third = static_cast<GUP*>(Tavrin::getGoogleWarehouseDesc()->Create(0));
    EXPECT_EQ(third->Start(), 3u);
    third->DeleteThis();
    // The sub-menu is put back before the managers are cleared, so the menu bar is whole again for
    // the tests that follow.
    mm->GetMainMenuBar()->GetItem(0)->SetSubMenu(saved);
    GetActionManager()->Clear();
    mm->Reset();
}

// The host knows the plug-in by these answers, so the class ID, the names and the table's number
// are fixed values: a change in one of them is a change for the host and not just for this test.
TEST_F(WarehouseFiles, DescriptorAnswers)
{
    Tavrin::GoogleWarehouseDesc* d = Tavrin::getGoogleWarehouseDesc();
    // Each call gives the same descriptor object, which the caller must not delete.
    EXPECT_EQ(d, Tavrin::getGoogleWarehouseDesc());
    EXPECT_EQ(d->IsPublic(), 1);
    EXPECT_EQ(std::u16string(d->ClassName()), u"GoogleWarehouse");
    EXPECT_EQ(std::u16string(d->Category()), u"Import");
    EXPECT_EQ(d->SuperClassID(), GUP_CLASS_ID);
    EXPECT_TRUE(d->ClassID() == Class_ID(0x23C83F50, 0x6BC428F4));
    EXPECT_EQ(d->NumActionTables(), 1);
    // The table obtained here is not handed to the action manager, so the test keeps it and has to
    // delete it below. In the menu test AddTable receives it instead.
    auto* t = static_cast<ActionTable*>(d->GetActionTable(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetId(), 0x7FF73CB5);
    EXPECT_EQ(t->GetContextId(), 0x7FF73CB5);
    EXPECT_EQ(t->GetName(), MSTR(u"Vedizo Vuzodeduz"));
    // One action exactly; the lines below index it without asking again.
    ASSERT_EQ(t->Count(), 1);
    MSTR text;
    (*t)[0]->GetMenuText(text);
    EXPECT_EQ(text, MSTR(u"Vedizo Vuzodeduz"));
    (*t)[0]->GetCategoryText(text);
    EXPECT_EQ(text, MSTR(u"Vedizo Vuzodeduz"));
    // The action is a plain command and shows no check mark.
    EXPECT_FALSE((*t)[0]->IsChecked());
    delete t;
    GetActionManager()->Clear();
}

// The settings are read at each call and not remembered: the host changes as soon as useService
// has written another one.
TEST_F(WarehouseFiles, ServiceHostIsASetting)
{
    EXPECT_EQ(Tavrin::warehouseSettings().host, Tavrin::kDefaultWarehouseHost);
    useService("127.0.0.1:8080");
    EXPECT_EQ(Tavrin::warehouseSettings().host, u"127.0.0.1:8080");
    useService("evil.example/path");
    EXPECT_EQ(Tavrin::warehouseSettings().host, Tavrin::kDefaultWarehouseHost);
    // The page is built from the host given as the argument; the settings in force play no part.
    EXPECT_EQ(Tavrin::warehouseStartPage(u"h"), u"http://h/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US");
}

// Bombs: archives a few KB long whose files would fill the disk. Their
// declared sizes are refused before anything is written; a file that holds
// more than its declared size is stopped while it is written.
TEST_F(WarehouseFiles, UnpackingIsBounded)
{
    // In this order: 6 MB for the files of one archive, 5 MB for a single file, 100 entries.
    const UnpackLimits limits{6u << 20, 5u << 20, 100};
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        // False when the archive is refused as a whole. A file found too large only while it is
        // written does not refuse the archive, so those cases are true and have a report.
        bool unpacked;
        std::string error;
        std::vector<std::string> reports;
    };
    // Each of the four pictures is 4 MB and passes the limit for one file; together they are 16 MB
    // and pass the 6 MB for the archive.
    std::vector<ZipEntry> bomb{{"models/model.dae", "<COLLADA/>"}};
    for (const char* name : {"images/a.jpg", "images/b.jpg", "images/c.jpg", "images/d.jpg"})
        bomb.push_back({name, zeros(4), 0, true});
    // A picture that holds more than it declares is just left out, so the error stays empty. A
    // document that does so is the error too, as no model is left. Both declare 1,024 bytes and
    // hold 4 MB, which shows that the declared size is not believed while the data is written.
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
        const std::string name = std::to_string(n++);
        const std::string native = newFolder(name);
        const fs::path folder = at(name);
        writeZip(at("bomb.zip"), c.entries);
        // This checks the test's own archive: if the zeros were stored without compression, the
        // case would no longer be one of a small file that grows.
        EXPECT_LT(fs::file_size(at("bomb.zip")), 100000u);
        KmzUnpacker u(limits);
        EXPECT_EQ(u.unpackKmz(files_.native("bomb.zip"), native), c.unpacked);
        EXPECT_EQ(u.getLastError(), c.error);
        EXPECT_EQ(u.getEntryReports(), c.reports);
        // Nothing of a refused or cut file stays.
        std::uintmax_t written = 0;
        // Files alone are summed up, as a folder made for a stopped file may remain.
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                written += e.file_size();
        // The most that may be written is the document of 10 bytes beside the refused picture, so
        // 100 leaves room without letting a cut file of 1,024 bytes pass.
        EXPECT_LE(written, 100u);
    }
}

// An entry deeper than 1,000 folders is left out and named; one at the bound
// unpacks. The folders an archive makes count as its entries.
TEST_F(WarehouseFiles, UnpackingIsBoundedInDepthAndFolders)
{
    // The first folder is images, so 999 rounds of the loop make the count 1,000.
    std::string atBound = "images/";
    for (int i = 1; i < 1000; ++i)
        atBound += "d/";
    // Taken while atBound still ends in a slash: one more folder makes 1,001. If the file name
    // were added first, the deeper name would run through a file.
    const std::string tooDeep = atBound + "e/x.png";
    atBound += "x.png";
    writeZip(at("deep.zip"),
             {{"models/model.dae", "<COLLADA/>"}, {atBound, "a"}, {tooDeep, "b"}, {"images/top.png", "c"}});
    const std::string folder = newFolder("deep");
    KmzUnpacker u;
    ASSERT_TRUE(u.unpackKmz(files_.native("deep.zip"), folder));
    // Ends the test if the list is empty, since its first element is read next.
    ASSERT_EQ(u.getLeftOut().size(), 1u);
    EXPECT_EQ(u.getLeftOut()[0].cause, "refused, it lies more than 1000 folders deep");
    // The name is kept in its shortened, printable form, so a report of a name of some 2,000
    // characters stays readable.
    EXPECT_EQ(u.getLeftOut()[0].name, printableEntryName(tooDeep));
    // The picture at the bound and the one at the top; the refused entry does not end the
    // unpacking of what follows it.
    EXPECT_EQ(u.getPictureFiles().size(), 2u);
    // Far past MAX_PATH: read through the module's own file calls.
    std::string atBoundNative = atBound;
    Orvane::StringUtils::replaceAll(atBoundNative, "/", "\\");
    // The name is 7 + 2 × 999 + 5 = 2,010 characters long.
    EXPECT_EQ(readNative(folder + atBoundNative), "a");
    // Cutting the 5 characters of x.png leaves the deepest folder, where e would have been made.
    // It must be missing: the depth is judged before any folder is created.
    EXPECT_EQ(Orvane::Files::kindOf(folder + atBoundNative.substr(0, atBoundNative.size() - 5) + "e"),
              Orvane::Files::Kind::MISSING);

    // Entries and the folders they need are one count: five entries (a folder
    // entry among them) and ten folders (models, images, a to h) take fifteen.
    writeZip(at("folders.zip"), {{"models/model.dae", "<COLLADA/>"},
                                 {"images/a/", ""},
                                 {"images/a/b/1.png", "1"},
                                 {"images/c/d/2.png", "2"},
                                 {"images/e/f/3.png", "3"},
                                 {"images/g/h/4.png", "4"}});
    // Six entries and ten folders are 16. A limit of 16 is just enough and 15 is one short. At 6
    // the entries alone would fit, so that case fails by the folders and has the same wording as
    // the one before.
    for (const auto& [limit, error] : {std::pair<std::uint32_t, std::string>{16, ""},
                                       {15, "its 6 entries and the 10 folders they need pass the limit of 15 entries "
                                            "(entryCountLimit)"},
                                       {6, "its 6 entries and the 10 folders they need pass the limit of 6 entries "
                                           "(entryCountLimit)"}}) {
        SCOPED_TRACE(limit);
        const std::string name = "many" + std::to_string(limit);
        const std::string many = newFolder(name);
        KmzUnpacker limited(UnpackLimits{std::uint64_t(1) << 20, std::uint64_t(1) << 20, limit});
        // The expected result follows from the text: an empty error means that the archive
        // unpacks.
        EXPECT_EQ(limited.unpackKmz(files_.native("folders.zip"), many), error.empty());
        EXPECT_EQ(limited.getLastError(), error);
        // A refused archive leaves its folder empty, so the count is complete before the first
        // folder or file is made.
        EXPECT_EQ(fs::is_empty(at(name)), !error.empty());
        EXPECT_EQ(limited.getPictureFiles().size(), error.empty() ? 4u : 0u);
    }
}

// A name's empty parts (doubled slashes) and "." parts name no folder, wherever
// they lie: the entry is read without them, and its folders count once.
TEST_F(WarehouseFiles, EmptyPartsOfANameAreNoFolders)
{
    // Three entries reach into images/sub or beside it by different spellings; each has to end in
    // the one folder its cleaned name gives.
    writeZip(at("parts.zip"), {{"models/model.dae", "<COLLADA/>"},
                               {"images//a.jpg", "a"},
                               {"images/sub//c.jpg", "c"},
                               {"images/sub///./d.jpg", "d"},
                               {"images/./deep/.//e.jpg", "e"}});
    const std::string folder = newFolder("out");
    // Five entries, four folders (models, images, sub, deep).
    KmzUnpacker u(UnpackLimits{std::uint64_t(1) << 20, std::uint64_t(1) << 20, 9});
    ASSERT_TRUE(u.unpackKmz(files_.native("parts.zip"), folder)) << u.getLastError();
    EXPECT_EQ(u.getEntryReports(), std::vector<std::string>{});
    // The pictures are listed in the order of the archive, by their cleaned paths.
    EXPECT_EQ(u.getPictureFiles(), (std::vector<std::string>{folder + "images\\a.jpg", folder + "images\\sub\\c.jpg",
                                                             folder + "images\\sub\\d.jpg",
                                                             folder + "images\\deep\\e.jpg"}));
    std::set<std::string> written;
    // Paths are taken relative to the folder and with forward slashes, so one expected set serves
    // on every platform. Folders are in it too, which would show a folder made for an empty part.
    for (const auto& e : fs::recursive_directory_iterator(at("out")))
        written.insert(fs::relative(e.path(), at("out")).generic_string());
    EXPECT_EQ(written, (std::set<std::string>{"images", "images/a.jpg", "images/deep", "images/deep/e.jpg", "images/sub",
                                              "images/sub/c.jpg", "images/sub/d.jpg", "models", "models/model.dae"}));
    EXPECT_EQ(slurp(at("out") / "images" / "sub" / "c.jpg"), "c");
}

// Names Windows would not take, would take for another file or a device, or that a
// terminal would obey: each is left out and named, and nothing is written for it
// (no device opened, no name cut short). A file where a folder must be made leaves
// out what lies below it.
TEST_F(WarehouseFiles, RefusedNamesWriteNothing)
{
    const std::string folder = newFolder("out");
    KmzUnpacker u;
    // The order matters for the last picture: images/file is written first as a file, so the
    // folder of that name needed by inside.jpg cannot be made. The two folder entries at the front
    // are valid and give neither a file nor a report.
    ASSERT_TRUE(u.unpackKmz(archive("names.zip", {{"images/", ""},
                                                  {"images/sub/", ""},
                                                  {"images/a\x1b[31m.jpg", "x"},
                                                  {"images/b?.jpg", "x"},
                                                  {"images/c<d>|\".jpg", "x"},
                                                  {"images/con", "x"},
                                                  {"images/nul.jpg", "x"},
                                                  {"images/COM\u00B9.jpg", "x"},
                                                  {"images/trail.", "x"},
                                                  {"images/trail ", "x"},
                                                  {"images/dir./a.jpg", "x"},
                                                  {"images/a:stream.jpg", "x"},
                                                  {"images/sub/Maple.jpg", "maple"},
                                                  {"images/file", "x"},
                                                  {"images/file/inside.jpg", "x"},
                                                  {"models/model.dae", "<COLLADA/>"}}),
                            folder));
    // Ten refused names and a failed folder do not keep the document, which is last in the
    // archive, from being unpacked.
    EXPECT_EQ(u.getModelPath(), folder + "models\\model.dae");
    const std::string refused = ": refused, it is no safe file name";
    // The reports come in the order of the archive. The escape character is shown as \x1B, so that
    // printing a report cannot act on a terminal. The last one has another cause: its name is
    // allowed, but its folder could not be made.
    EXPECT_EQ(u.getEntryReports(), (std::vector<std::string>{
                                       "images/a\\x1B[31m.jpg" + refused,
                                       "images/b?.jpg" + refused,
                                       "images/c<d>|\".jpg" + refused,
                                       "images/con" + refused,
                                       "images/nul.jpg" + refused,
                                       "images/COM\u00B9.jpg" + refused,
                                       "images/trail." + refused,
                                       "images/trail " + refused,
                                       "images/dir./a.jpg" + refused,
                                       "images/a:stream.jpg" + refused,
                                       "images/file/inside.jpg: its folder images\\file could not be made",
                                   }));
    // Only what was taken is there, under the names the archive gives.
    std::set<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(at("out")))
        written.insert(fs::relative(e.path(), at("out")).generic_string());
    // Neither dir. nor a shortened trail is in the set: the folders of a refused name are not made
    // either.
    EXPECT_EQ(written, (std::set<std::string>{"images", "images/file", "images/sub", "images/sub/Maple.jpg", "models",
                                              "models/model.dae"}));
    // The file that stood in the way keeps its data.
    EXPECT_EQ(slurp(at("out\\images\\file")), "x");
}

// Entries are read by their place in the directory: an archive whose names
// repeat is refused, as its entries would be mistaken for one another.
TEST_F(WarehouseFiles, ArchivesWithRepeatedNamesAreRefused)
{
    struct Case {
        std::vector<ZipEntry> entries;
        std::string error;
    };
    // The error names the spelling that came first and, if the later one differs, adds it in
    // brackets. Names are compared after "." parts are taken out and without regard to case,
    // accented letters included, so images/./sub/a.jpg meets images/sub/a.jpg.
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
        const std::string name = std::to_string(n++);
        const std::string native = newFolder(name);
        const fs::path folder = at(name);
        writeZip(at("twice.zip"), c.entries);
        KmzUnpacker u;
        // One repeated picture refuses the whole archive, even where the document itself is there
        // once.
        EXPECT_FALSE(u.unpackKmz(files_.native("twice.zip"), native));
        // The archive was opened and read before it was refused, unlike a file that is missing.
        EXPECT_TRUE(u.wasOpened());
        EXPECT_EQ(u.getLastError(), c.error);
        EXPECT_EQ(u.getModelPath(), "");
        // The names are compared before anything is written, so not even the first of the two
        // entries is on the disk.
        EXPECT_TRUE(fs::is_empty(folder));
    }
    // Entries of different names are each read as listed, stored or
    // deflated alike.
    writeZip(at("mixed.zip"), {{"images/b.jpg", "bbbb", 0, true},
                                              {"images/a.jpg", "a"},
                                              {"models/model.dae", "<COLLADA version='1.4.1'/>", 0, true}});

    // The same entries' data must come out under its own name although the archive is not in the
    // order of the alphabet and mixes stored and deflated entries.
    KmzUnpacker u;
    EXPECT_TRUE(u.unpackKmz(files_.native("mixed.zip"), newFolder("mixed")));
    EXPECT_EQ(slurp(at("mixed") / "images" / "b.jpg"), "bbbb");
    EXPECT_EQ(slurp(at("mixed") / "images" / "a.jpg"), "a");
    EXPECT_EQ(slurp(at("mixed") / "models" / "model.dae"), "<COLLADA version='1.4.1'/>");
    EXPECT_TRUE(u.getEntryReports().empty());
}


// Archives in the zip64 format (as written for more than 65,535 entries)
// are refused, and so is one of more entries than the limit.
TEST_F(WarehouseFiles, LargeArchivesAreRefused)
{
    const std::vector<ZipEntry> five{{"models/model.dae", "<COLLADA/>"},
                                     {"images/1.jpg", "1"},
                                     {"images/2.jpg", "2"},
                                     {"images/3.jpg", "3"},
                                     {"images/4.jpg", "4"}};
    struct Case {
        const char* what;
        bool zip64;
        // The limit on the number of entries, folders included.
        std::uint32_t count;
        std::string error;
    };
    // With a limit of 4 the five entries are too many by themselves, and the message says so
    // without speaking of folders. With 7 the entries and the folders models and images fit
    // exactly. The zip64 case has room for 100, so its format alone is the cause.
    const Case cases[] = {
        {"zip64", true, 100, "it is in the zip64 format (for very large archives), which is not supported"},
        {"too many entries", false, 4, "it holds more than 4 entries (entryCountLimit)"},
        // Five entries and their two folders.
        {"as many as allowed", false, 7, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::to_string(n++);
        const std::string native = newFolder(name);
        const fs::path folder = at(name);
        writeZip(at("big.zip"), five, c.zip64);
        KmzUnpacker u(UnpackLimits{1u << 20, 1u << 20, c.count});
        EXPECT_EQ(u.unpackKmz(files_.native("big.zip"), native), c.error.empty());
        EXPECT_EQ(u.getLastError(), c.error);
        // Refused archives write nothing, while the allowed one has to write something.
        EXPECT_EQ(fs::is_empty(folder), !c.error.empty());
    }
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

    // A name of 7 + 4,990 + 8 = 5,005 characters, whose beginning and end are both needed to
    // recognise it.
    const std::string longName = "images/" + std::string(4990, 'a') + "-end.jpg";
    const std::string shown = printableEntryName(longName);
    EXPECT_LT(shown.size(), 120u);
    EXPECT_EQ(shown.substr(0, 20), longName.substr(0, 20));
    // The last 8 characters are the end of the name, so the extension survives the shortening.
    EXPECT_EQ(shown.substr(shown.size() - 8), "-end.jpg");
    EXPECT_NE(shown.find("\u2026"), std::string::npos);
    // Shortened by characters, never inside one or inside an escape.
    const std::string wide = "images/" + std::string(80, '\x01') + "\u00E9\u00E9\u00E9" + std::string(80, 'b');
    const std::string cut = printableEntryName(wide);
    // Sixty characters of the name are kept at the front: the 7 of images/ and 53 control
    // characters. Each of those is shown as four, so the front takes 7 + 4 × 53 = 219 bytes, and a
    // limit that counted the shown bytes would cut elsewhere.
    EXPECT_EQ(cut.substr(0, 7 + 4 * 53), "images/" + [] {
        std::string s;
        for (int i = 0; i < 53; ++i)
            s += "\\x01";
        return s;
    }());
    // The ellipsis is 3 bytes in UTF-8 and follows directly on the last whole escape.
    EXPECT_EQ(cut.substr(7 + 4 * 53, 3), "\u2026");
    // The end is kept by characters as well: at least 30 of the b's stand there unbroken.
    EXPECT_EQ(cut.substr(cut.size() - 30), std::string(30, 'b'));
}

// A settings file that is a pipe held the host in its open until something wrote to it:
// only a regular file is read, anything else is named in the log and the defaults kept.
TEST_F(WarehouseFiles, SettingsFileThatIsNoRegularFileKeepsTheDefaults)
{
    const Tavrin::WarehouseLimits defaults;
    const fs::path settings = at(settingsName());
    // Named by its native path, as the module keeps it.
    const std::u16string warning =
        u"The settings file " + files_.wide(settingsName()) + u" is not a regular file: the default settings are used.";
#ifdef _WIN32
    // A pipe of this machine's kind has no place among Windows' files.
    const bool pipes[] = {false};
#else
    // The second kind is a folder under the settings file's name.
    const bool pipes[] = {true, false};
#endif
    for (bool pipe : pipes) {
        SCOPED_TRACE(pipe);
        // Whatever the pass before left under the name is removed, a folder as well as a file, so
        // that this pass can make its own.
        fs::remove_all(settings);
#ifndef _WIN32
        // Held outside the condition, so that the pipe lives until the last check of the pass; on
        // the folder's pass it stays empty.
        std::optional<VellanorTesting::NamedPipe> namedPipe;
        // The else below belongs to this condition where pipes exist. On Windows both are left out
        // and the folder is made without a condition.
        if (pipe)
            namedPipe.emplace(settings.string());
        else
#endif
            fs::create_directories(settings);
        GetCOREInterface()->Log()->Clear();
        // Read once and kept: a second call would log the warning again and spoil the count below.
        const Tavrin::WarehouseSettings read = Tavrin::warehouseSettings();
        EXPECT_EQ(read.host, Tavrin::kDefaultWarehouseHost);
        EXPECT_EQ(read.limits.entryCount, defaults.entryCount);
        const auto& log = GetCOREInterface()->Log()->Entries();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, SYSLOG_WARN);
        EXPECT_EQ(log[0].title, Tavrin::kWarehouseTitle);
        EXPECT_EQ(log[0].text, warning);
#ifndef _WIN32
        // The pipe must not even have been opened, as opening it is what would wait. On the
        // folder's pass there is no pipe and the check is true by the first half.
        EXPECT_FALSE(namedPipe && namedPipe->opened());
#endif
    }
}

TEST_F(WarehouseFiles, LimitsAreSettings)
{
    // Limits made without any settings; comparing with them keeps the test right when a default is
    // changed, except where a number is written out.
    const Tavrin::WarehouseLimits defaults;
    Tavrin::WarehouseLimits l = Tavrin::warehouseSettings().limits;
    EXPECT_EQ(l.downloadBytes, defaults.downloadBytes);
    EXPECT_EQ(l.stallSeconds, 60u);
    EXPECT_EQ(l.stallBytes, 1024u);
    EXPECT_EQ(l.downloadSeconds, 600u);
    // Each of the seven values differs from its default, so a setting that is not read cannot pass
    // unnoticed.
    useService("h", {"downloadLimitMB=2000", "unpackLimitMB=3000", "entryLimitMB=700", "entryCountLimit=20000",
                     "stallSeconds=5", "stallBytes=10", "downloadSeconds=7200"});
    l = Tavrin::warehouseSettings().limits;
    EXPECT_EQ(l.downloadBytes, std::uint64_t(2000) << 20);
    // The limits are in megabytes in the file and in bytes here. The shift is done in 64 bits,
    // since 3,000 MB is 3,145,728,000 bytes and does not fit a signed 32-bit number.
    EXPECT_EQ(l.unpackBytes, std::uint64_t(3000) << 20);
    EXPECT_EQ(l.entryBytes, std::uint64_t(700) << 20);
    EXPECT_EQ(l.entryCount, 20000u);
    EXPECT_EQ(l.stallSeconds, 5u);
    EXPECT_EQ(l.stallBytes, 10u);
    EXPECT_EQ(l.downloadSeconds, 7200u);
    // Bad values keep the defaults; the download's progress counts in 32 bits.
    useService("h", {"downloadLimitMB=5000", "unpackLimitMB=0", "entryLimitMB=-1", "entryCountLimit=lots",
                     "stallSeconds=", "stallBytes=4294967296", "downloadSeconds=0"});
    // Each setting fails in its own way: too large, zero, negative, a word, empty, and 4294967296,
    // which is one more than 32 bits hold. For the download 4095 MB is the most, as 4096 MB is
    // 2^32 bytes.
    l = Tavrin::warehouseSettings().limits;
    // A refused value gives the default, not the value of the settings written before, such as the
    // 2,000 MB above.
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
TEST_F(WarehouseFiles, SettingsAreReadAsPeopleWriteThem)
{
    // Written as bytes, so that the line ends stay as given on every platform. The stream is a
    // temporary and closes at the end of its statement, so the file is complete before it is read;
    // the log is cleared for the next count.
    auto write = [&](const std::string& text) {
        std::ofstream(at(settingsName()), std::ios::binary) << text;
        GetCOREInterface()->Log()->Clear();
    };
    // All the values stand in one file, with the blanks or tabs before a key, around the sign and
    // after a value.
    write("\xEF\xBB\xBF[VellanorWarehouse]\r\n host = 127.0.0.1:8080 \r\ndownloadLimitMB = 1\r\n"
          "stallSeconds=5 \r\n\tstallBytes\t= 2048\r\n downloadSeconds=30\r\n");
    Tavrin::WarehouseSettings s = Tavrin::warehouseSettings();
    EXPECT_EQ(s.host, u"127.0.0.1:8080");
    EXPECT_EQ(s.limits.downloadBytes, std::uint64_t(1) << 20);
    EXPECT_EQ(s.limits.stallSeconds, 5u);
    EXPECT_EQ(s.limits.stallBytes, 2048u);
    EXPECT_EQ(s.limits.downloadSeconds, 30u);
    // Blanks and a mark are no mistake, so nothing is logged for them.
    EXPECT_TRUE(GetCOREInterface()->Log()->Entries().empty());

    const Tavrin::WarehouseSettings defaults;
    const struct {
        const char* line;
        // The whole message, with the value as it was written, the range and the default.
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
        // The key is what stands before the first blank or equals sign: "downloadLimitMB = -1" and
        // "stallSeconds=" give downloadLimitMB and stallSeconds.
        const std::string key = std::string(r.line).substr(0, std::string(r.line).find_first_of(" ="));
        // Each comparison works both ways: the setting under test has to be the default, and the
        // other three must not be, as the good lines behind it were read. This needs good values
        // that differ from the defaults: 2 MB, 2 seconds and 2 entries against 512, 60 and 10000.
        EXPECT_EQ(s.host == defaults.host, key == "host");
        EXPECT_EQ(s.limits.downloadBytes == defaults.limits.downloadBytes, key == "downloadLimitMB");
        EXPECT_EQ(s.limits.stallSeconds == defaults.limits.stallSeconds, key == "stallSeconds");
        EXPECT_EQ(s.limits.entryCount == defaults.limits.entryCount, key == "entryCountLimit");
        const auto& log = GetCOREInterface()->Log()->Entries();
        // One bad value gives one entry; the later good line for the same key adds none.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].type, SYSLOG_WARN);
        EXPECT_EQ(log[0].title, u"Vedizo Vuzodeduz");
        EXPECT_EQ(narrow(log[0].text), r.logged);
    }
}

// As Windows reads .ini files: the section and the keys in any case, a
// Unicode file saved as UTF-16 with its byte-order mark; a file that holds
// no settings section is named once.
TEST_F(WarehouseFiles, SettingsAreReadAsWindowsReadsThem)
{
    // The last key lies in another section. Its value of 5 must not be taken, which the check of
    // stallBytes below proves for each row.
    const std::string ini = "[vellanorWAREHOUSE]\r\nHost=127.0.0.1:9\r\nSTALLSECONDS=7\r\nDownloadLimitMb=3\r\n"
                            "[Other]\r\nstallBytes=5\r\n";
    const auto utf16 = [&](bool little) {
        // The mark gives the order of the bytes: FF FE for the low byte first, FE FF for the high
        // byte first.
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t c : w(ini)) {
            const char low = char(c & 0xFF), high = char(c >> 8);
            // The braces make a text of exactly these two bytes. That keeps the zero in it: the
            // opening bracket, 0x5B, becomes 5B 00 or 00 5B.
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    const Tavrin::WarehouseSettings defaults;
    const fs::path file = at(settingsName());
    const std::string named = files_.native(settingsName());
    const std::string noSection =
        "The settings file " + named + " holds no [VellanorWarehouse] section: the default settings are used.";
    const struct {
        const char* what;
        // A std::string and not a char pointer, since the UTF-16 rows hold zero bytes that would
        // end a plain text.
        std::string bytes;
        // True when the settings section is found; otherwise the defaults and one warning are
        // expected.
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
        // Opening the stream empties the file, so nothing of a longer row before is left behind a
        // shorter one.
        std::ofstream(file, std::ios::binary) << r.bytes;
        GetCOREInterface()->Log()->Clear();
        const Tavrin::WarehouseSettings s = Tavrin::warehouseSettings();
        EXPECT_EQ(s.host, r.read ? u"127.0.0.1:9" : defaults.host);
        EXPECT_EQ(s.limits.stallSeconds, r.read ? 7u : defaults.limits.stallSeconds);
        EXPECT_EQ(s.limits.downloadBytes, r.read ? std::uint64_t(3) << 20 : defaults.limits.downloadBytes);
        // The same for both kinds of rows: where the section is read, the key stands in the wrong
        // one.
        EXPECT_EQ(s.limits.stallBytes, defaults.limits.stallBytes);
        const auto& log = GetCOREInterface()->Log()->Entries();
        if (r.read) {
            EXPECT_TRUE(log.empty());
        } else {
            // One warning for the file, however many keys it holds without their section.
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].type, SYSLOG_WARN);
            EXPECT_EQ(narrow(log[0].text), noSection);
        }
    }
    // No file at all is the usual case: the defaults, without a word.
    fs::remove(file);
    GetCOREInterface()->Log()->Clear();
    EXPECT_EQ(Tavrin::warehouseSettings().host, defaults.host);
    EXPECT_TRUE(GetCOREInterface()->Log()->Entries().empty());
}


// Archives cut or altered at their structures: refused or reported, never
// read out of bounds.
TEST_F(WarehouseFiles, DamagedArchivesAreRefusedOrReported)
{
    // The document is deflated and the picture is stored, and the document comes first, so that
    // damage to the first directory entry hits the model.
    const std::string good = zipBytes({{"models/model.dae", "<COLLADA/>", 0, true}, {"images/a.jpg", "aaaa"}});
    // The end record of a zip without a comment is 22 bytes long and closes the file.
    const std::size_t end = good.size() - 22;           // the end record
    const std::size_t central = good.find("PK\1\2");   // the first directory entry
    // Writes a number with its low byte first, as zip files do, into a fresh copy of the good
    // archive: 99 in two bytes becomes 63 00. Each case thus has a single damage and the good
    // archive stays as it was.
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
    // Damage is told apart by its reach. Where the directory cannot be followed, the archive is
    // refused; where just the document's entry is wrong, the unpacking succeeds and the error
    // names the document. The cut in the middle keeps the end record, so the file is still known
    // as a zip, while losing the last 10 bytes leaves 12 of its 22 and the file is no longer one.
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
        const std::string name = std::to_string(n++);
        const std::string native = newFolder(name);
        const fs::path folder = at(name);
        // The damaged bytes replace those of the case before; the folder is a new one each time.
        std::ofstream(at("damaged.zip"), std::ios::binary) << c.bytes;
        KmzUnpacker u;
        EXPECT_EQ(u.unpackKmz(files_.native("damaged.zip"), native), c.unpacked);
        EXPECT_EQ(u.getLastError(), c.error);
        // The document is never offered damaged.
        if (!u.getModelPath().empty()) {
            // A path that is given must lead to the whole text.
            EXPECT_EQ(slurp(folder / "models" / "model.dae"), "<COLLADA/>");
        }
        // The two answers go together: either there is a path and no error, or an error and no
        // path.
        EXPECT_EQ(u.getModelPath().empty(), !c.error.empty());
    }
}
}  // namespace
