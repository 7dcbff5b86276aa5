// Pictures a document names that are not there to read: each bitmap is still made, under the
// name the document gives, and each such picture is one warning in the host's log, for a
// document the user opens and for a download's alike; a picture a download's import refused for
// lying outside its folder is warned of once, as refused.
#include <gtest/gtest.h>

#include "hostlink/DownloadImport.h"
#include "importer/ColladaImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Materials.h"
#include "host/sdk/Scene.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ImportTest {
namespace {

namespace fs = std::filesystem;

// A textured triangle node per picture, as a modelling tool writes it: image, surface and sampler.
std::string document(const std::vector<std::string>& pictures)
{
    std::string images, effects, materials, nodes;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string n = std::to_string(i);
        images += "<image id=\"img" + n + "\" name=\"img" + n + "\"><init_from>" + pictures[i] + "</init_from></image>\n";
        effects += "<effect id=\"fx" + n + "\"><profile_COMMON><newparam sid=\"surface\"><surface type=\"2D\">"
                   "<init_from>img" + n + "</init_from></surface></newparam><newparam sid=\"sampler\"><sampler2D>"
                   "<source>surface</source></sampler2D></newparam><technique sid=\"common\"><lambert><diffuse>"
                   "<texture texture=\"sampler\" texcoord=\"UVMap\"/></diffuse></lambert></technique>"
                   "</profile_COMMON></effect>\n";
        materials += "<material id=\"mat" + n + "\" name=\"mat" + n + "\"><instance_effect url=\"#fx" + n +
                     "\"/></material>\n";
        nodes += "<node id=\"N" + n + "\" name=\"N" + n + "\"><instance_geometry url=\"#tri\"><bind_material>"
                 "<technique_common><instance_material symbol=\"m\" target=\"#mat" + n + "\"/></technique_common>"
                 "</bind_material></instance_geometry></node>\n";
    }
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><contributor><authoring_tool>Google SketchUp 8.0.4811</authoring_tool></contributor>
<created>2011-03-02T10:00:00Z</created><modified>2011-03-02T10:00:00Z</modified>
<unit meter="0.0254" name="inch"/><up_axis>Z_UP</up_axis></asset>
<library_images>
)" + images + "</library_images>\n<library_effects>\n" + effects +
           "</library_effects>\n<library_materials>\n" + materials + R"(</library_materials>
<library_geometries><geometry id="tri" name="tri"><mesh>
<source id="tri-p"><float_array id="tri-pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common>
<accessor source="#tri-pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
<param name="Z" type="float"/></accessor></technique_common></source>
<source id="tri-t"><float_array id="tri-ta" count="6">0 0 1 0 0 1</float_array><technique_common>
<accessor source="#tri-ta" count="3" stride="2"><param name="S" type="float"/><param name="T" type="float"/>
</accessor></technique_common></source>
<vertices id="tri-v"><input semantic="POSITION" source="#tri-p"/></vertices>
<triangles count="1" material="m"><input semantic="VERTEX" source="#tri-v" offset="0"/>
<input semantic="TEXCOORD" source="#tri-t" offset="1" set="0"/><p>0 0 1 1 2 2</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene" name="scene">
)" + nodes + R"(</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test: CTest runs the tests of this file at once.
        folder = fs::path(VELLANOR_BINARY_DIR) / "importer-picture-files" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder / "download/models");
        fs::create_directories(folder / "download/images");
        std::ofstream(folder / "download/images/Maple.jpg") << "JFIF maple";
        CurrentScene().clear();
    }
    void TearDown() override { CurrentScene().clear(); }

    // Imports the document, written at `at` below the test's folder (the model's document by
    // default), into a fresh scene; the import's warnings.
    std::vector<std::u16string> import(const std::string& text, const char* at = "download/models/model.dae")
    {
        CurrentScene().clear();
        GetCOREInterface()->Log()->Clear();
        const fs::path path = folder / at;
        std::ofstream(path, std::ios::binary) << text;
        StandIn::SceneImpInterface importInterface;
        Tavrin::ColladaImporter importer;
        const std::string name = path.string();
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(importer.DoImport(wide.c_str(), &importInterface, GetCOREInterface(), 1), 1);
        std::vector<std::u16string> warnings;
        for (const LogSys::Entry& entry : GetCOREInterface()->Log()->Entries())
            if (entry.type == DWORD(SYSLOG_WARN))
                warnings.push_back(entry.text);
        return warnings;
    }
    // The file the diffuse bitmap of the node's material names; empty without one.
    static std::u16string bitmapOf(const std::u16string& node)
    {
        INode* n = CurrentScene().findNode(node);
        auto* material = n ? dynamic_cast<StdMat2*>(n->GetMtl()) : nullptr;
        auto* bitmap = material ? dynamic_cast<BitmapTex*>(material->GetSubTexmap(ID_DI)) : nullptr;
        return bitmap ? std::u16string(bitmap->GetMapName()) : std::u16string();
    }
    // The lines as one text, for a failure's message.
    static std::string joined(const std::vector<std::u16string>& lines)
    {
        std::string all;
        for (const std::u16string& line : lines)
            all += std::string(line.begin(), line.end()) + "\n";
        return all;
    }
    static std::size_t mentioning(const std::vector<std::u16string>& lines, const std::u16string& word)
    {
        return std::size_t(std::count_if(lines.begin(), lines.end(),
                                         [&](const std::u16string& line) { return line.find(word) != line.npos; }));
    }
    fs::path folder;
};

TEST_F(PictureFiles, APictureThatIsNotThereIsNamedOnce)
{
    // Maple is unpacked; the archive lacked Oak, which two images name; the last lies elsewhere.
    const std::string elsewhere = "file://" + (folder / "elsewhere/Pine.jpg").string();
    const std::string text = document({"../images/Maple.jpg", "../images/Oak.jpg", "../images/Oak.jpg", elsewhere});
    for (const bool download : {false, true}) {
        SCOPED_TRACE(download ? "a download" : "a document the user opens");
        std::vector<std::u16string> warnings;
        std::size_t refused = 0;
        if (download) {
            Tavrin::DownloadImport confined((folder / "download").string());
            warnings = import(text);
            refused = Tavrin::refusedReferences();
        } else {
            warnings = import(text);
        }
        const std::string log = joined(warnings);
        ASSERT_EQ(warnings.size(), 2u) << log;
        EXPECT_EQ(mentioning(warnings, u"Maple.jpg"), 0u) << log;
        EXPECT_EQ(mentioning(warnings, u"Oak.jpg, which does not exist"), 1u) << log;
        EXPECT_EQ(mentioning(warnings, u"Pine.jpg"), 1u) << log;
        EXPECT_EQ(mentioning(warnings, download ? u"outside the downloaded model's folder" : u"which does not exist"),
                  download ? 1u : 2u)
            << log;
        EXPECT_EQ(refused, download ? 1u : 0u);
        // The bitmaps keep the names the document gives, there or not.
        EXPECT_NE(bitmapOf(u"N0").find(u"Maple.jpg"), std::u16string::npos);
        EXPECT_NE(bitmapOf(u"N1").find(u"Oak.jpg"), std::u16string::npos);
        EXPECT_NE(bitmapOf(u"N2").find(u"Oak.jpg"), std::u16string::npos);
        EXPECT_EQ(bitmapOf(u"N3").empty(), download);
    }
}

// A file URI with a relative path where its server would stand, as some tools write one, names
// the picture relative to its document; one that names a server stays a share.
TEST_F(PictureFiles, AFileUriWithAPathForItsServerIsReadRelativeToTheDocument)
{
    std::ofstream(folder / "download/models/Birch.jpg") << "JFIF birch";
    struct Case {
        const char* reference;
        std::u16string bitmap;
        bool there;
    };
    const Case cases[] = {
        {"file://..\\images\\Maple.jpg", u"/images/Maple.jpg", true},
        {"file://../images/Maple.jpg", u"/images/Maple.jpg", true},
        {"file://.\\Birch.jpg", u"/models/Birch.jpg", true},
        {"file://./Birch.jpg", u"/models/Birch.jpg", true},
        {"file://server/share/Oak.jpg", u"\\\\server\\share\\Oak.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::vector<std::u16string> warnings = import(document({c.reference}));
        const std::string log = joined(warnings);
        const std::u16string bitmap = bitmapOf(u"N0");
        std::string name(bitmap.begin(), bitmap.end());
        std::replace(name.begin(), name.end(), '\\', '/');
        if (c.there) {
            EXPECT_TRUE(warnings.empty()) << log;
            EXPECT_TRUE(fs::exists(name)) << name;
            EXPECT_NE(name.find(std::string(c.bitmap.begin(), c.bitmap.end())), std::string::npos) << name;
        } else {
            EXPECT_EQ(bitmap, c.bitmap) << name;
            EXPECT_EQ(mentioning(warnings, u"which does not exist"), 1u) << log;
        }
    }
}

// Picture paths as tools write them name the file Windows would open from the document's
// folder: drive and share paths with either slash, their long forms, a path on a drive without
// its root, a path rooted on the document's drive, paths relative to the document with either
// slash, and file: with a relative path; each is taken as the name it is ("#" and "%" too). A
// reference that names no file is named as written, and makes no bitmap.
TEST_F(PictureFiles, PicturePathsAsToolsWriteThemNameTheFileWindowsWouldOpen)
{
    struct Case {
        const char* reference;
        // The bitmap's file exactly, or (`relative`) the end of the name of a file that is there.
        std::u16string bitmap;
        bool relative;
        std::u16string warning;
    };
    const std::u16string missing = u", which does not exist";
    const Case cases[] = {
        {"C:\\tex\\a.png", u"C:\\tex\\a.png", false, missing},
        {"C:/tex/a.png", u"C:\\tex\\a.png", false, missing},
        {"c:\\tex\\old\\..\\.\\a.png", u"c:\\tex\\a.png", false, missing},
        {"C:\\..\\tex\\a.png", u"C:\\tex\\a.png", false, missing},
        {"Q:tex\\a.png", u"Q:\\tex\\a.png", false, missing},
        {"C:\\tex\\a#1%41.png", u"C:\\tex\\a#1%41.png", false, missing},
        {"\\\\server\\share\\a.png", u"\\\\server\\share\\a.png", false, missing},
        {"\\\\server\\share\\..\\a.png", u"\\\\server\\share\\a.png", false, missing},
        {"\\\\?\\UNC\\server\\share\\a.png", u"\\\\server\\share\\a.png", false, missing},
        {"\\\\?\\C:\\tex\\a.png", u"C:\\tex\\a.png", false, missing},
        {"file:C:\\tex\\a.png", u"C:\\tex\\a.png", false, missing},
        {"..\\images\\Maple.jpg", u"/download/images/Maple.jpg", true, u""},
        {"file:..\\images\\Maple.jpg", u"/download/images/Maple.jpg", true, u""},
        {"file:../images/Maple.jpg", u"/download/images/Maple.jpg", true, u""},
        {"..\\..\\download\\images\\.\\Maple.jpg", u"/download/images/Maple.jpg", true, u""},
        {"http://example.com/a.png", u"", false,
         u"Image \"img0\" names \"http://example.com/a.png\", which names no file: no bitmap is made for it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::vector<std::u16string> warnings = import(document({c.reference}));
        const std::string log = joined(warnings);
        const std::u16string bitmap = bitmapOf(u"N0");
        std::string name(bitmap.begin(), bitmap.end());
        if (c.relative) {
            std::replace(name.begin(), name.end(), '\\', '/');
            EXPECT_TRUE(warnings.empty()) << log;
            EXPECT_TRUE(fs::exists(name)) << name;
            EXPECT_TRUE(name.ends_with(std::string(c.bitmap.begin(), c.bitmap.end()))) << name;
            EXPECT_EQ(name.find(".."), std::string::npos) << name;
        } else {
            EXPECT_EQ(bitmap, c.bitmap) << name;
            ASSERT_EQ(warnings.size(), 1u) << log;
            EXPECT_NE(warnings[0].find(c.warning), std::u16string::npos) << log;
            if (!c.bitmap.empty()) {
                EXPECT_NE(warnings[0].find(u"names the picture " + c.bitmap + missing), std::u16string::npos) << log;
            }
        }
    }
    // A path rooted on the document's drive (or, on the stand-in, its root): the picture below it.
    for (const char* rooted : {"\\..\\tex\\a.png", "/tex/a.png", "\\tex\\\\a.png"}) {
        SCOPED_TRACE(rooted);
        const std::vector<std::u16string> warnings = import(document({rooted}));
        const std::u16string bitmap = bitmapOf(u"N0");
        EXPECT_TRUE(bitmap.ends_with(u"\\tex\\a.png")) << std::string(bitmap.begin(), bitmap.end());
        EXPECT_EQ(bitmap.find(u".."), std::u16string::npos);
        EXPECT_EQ(bitmap.find(u"\\\\"), std::u16string::npos);
        EXPECT_EQ(std::string(bitmap.begin(), bitmap.end()).find("download"), std::string::npos);
        EXPECT_EQ(warnings.size(), 1u);
    }
}

// Picture paths in Windows' long forms, in a file URI without a server or naming this machine,
// name the file Windows reads them as, by the name rules every road asks; a path those rules
// refuse (a volume's or another namespace's name, the device namespace) is that picture left
// out, told by its name: never another file, never the document itself.
TEST_F(PictureFiles, LongFormAndNamespacePathsNameTheirFileOrAreLeftOutByName)
{
    struct Case {
        const char* reference;
        std::u16string bitmap;  // empty: left out
    };
    const std::u16string share = u"\\\\server\\share\\maps\\Maple.jpg";
    const std::u16string drive = u"C:\\maps\\Maple.jpg";
    const Case cases[] = {
        {"\\\\?\\unc\\server\\share\\maps\\Maple.jpg", share},
        {"//?/C:/maps/Maple.jpg", drive},
        {"//?/UNC/server/share/maps/Maple.jpg", share},
        {"file:////?/C:/maps/Maple.jpg", drive},
        {"file:////?/UNC/server/share/maps/Maple.jpg", share},
        {"file:////%3F/C:/maps/Maple.jpg", drive},
        {"file://localhost/C:/maps/Maple.jpg", drive},
        {"file://LocalHost/C:/maps/Maple.jpg", drive},
        {"\\\\?\\GLOBALROOT\\Device\\maps\\Maple.jpg", u""},
        {"\\\\?\\Volume{a2b3c4d5-0000-0000-0000-000000000000}\\maps\\Maple.jpg", u""},
        {"//?/GLOBALROOT/Device/maps/Maple.jpg", u""},
        {"file:////?/GLOBALROOT/Device/maps/Maple.jpg", u""},
        {"file:////%3F/GLOBALROOT/Device/maps/Maple.jpg", u""},
        {"\\\\.\\pipe\\x", u""},
        {"//./pipe/x", u""},
        {"file:////./pipe/x", u""},
        {"\\??\\C:\\maps\\Maple.jpg", u""},
        {"\\??\\UNC\\server\\share\\maps\\Maple.jpg", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::vector<std::u16string> warnings = import(document({c.reference}));
        const std::string log = joined(warnings);
        const std::u16string bitmap = bitmapOf(u"N0");
        EXPECT_EQ(warnings.size(), 1u) << log;
        if (warnings.size() != 1)
            continue;
        if (!c.bitmap.empty()) {
            EXPECT_EQ(bitmap, c.bitmap) << std::string(bitmap.begin(), bitmap.end());
            EXPECT_NE(warnings[0].find(u"names the picture " + c.bitmap + u", which does not exist"), std::u16string::npos)
                << log;
        } else {
            const std::string written = c.reference;
            EXPECT_TRUE(bitmap.empty()) << std::string(bitmap.begin(), bitmap.end());
            EXPECT_NE(warnings[0].find(u"Image \"img0\" names \"" + std::u16string(written.begin(), written.end()) +
                                       u"\", which is refused"),
                      std::u16string::npos)
                << log;
            EXPECT_NE(warnings[0].find(u"no bitmap is made for it"), std::u16string::npos) << log;
        }
    }
}

// A document's name that ends in a separator names no file, as Windows makes none of it: the
// import refuses it by name and reads nothing, neither the document nor what it refers to.
TEST_F(PictureFiles, ADocumentNameEndingInASeparatorIsRefusedByName)
{
    const fs::path path = folder / "download/models/model.dae";
    std::ofstream(path, std::ios::binary) << document({"../images/Maple.jpg"});
    for (const char* end : {"\\", "/"}) {
        SCOPED_TRACE(end);
        CurrentScene().clear();
        GetCOREInterface()->Log()->Clear();
        const std::string name = path.string() + end;
        const std::u16string wide(name.begin(), name.end());
        StandIn::SceneImpInterface importInterface;
        Tavrin::ColladaImporter importer;
        EXPECT_EQ(importer.DoImport(wide.c_str(), &importInterface, GetCOREInterface(), 1), 0);
        EXPECT_EQ(CurrentScene().findNode(u"N0"), nullptr);
        std::vector<std::u16string> lines;
        for (const LogSys::Entry& entry : GetCOREInterface()->Log()->Entries())
            lines.push_back(entry.text);
        ASSERT_EQ(lines.size(), 1u) << joined(lines);
        EXPECT_EQ(lines[0], u"Could not import " + wide +
                                u": the name is refused: it ends in a separator, and Windows makes no file of such "
                                u"a name")
            << joined(lines);
    }
}

// Paths as tools write them for a document in a folder "Collada" beside a folder "tex": a blank
// in a picture's name, written as it is, escaped, relative, with blanks around it or in a
// whole path, names that picture; so does a path rooted on the document's drive that names
// no file there while the same path below the document's folder names one.
TEST_F(PictureFiles, PathsWithBlanksAndRootedRelativePathsNameTheirPicture)
{
    fs::create_directories(folder / "Collada");
    fs::create_directories(folder / "tex");
    const fs::path blank = folder / "Collada" / "my tex.png";
    const fs::path twoBlanks = folder / "Collada" / "my  tex.png";
    const fs::path below = folder / "tex" / "a.png";
    for (const fs::path& picture : {blank, twoBlanks, below})
        std::ofstream(picture) << "PNG";
    std::string absolute = blank.string();
    std::string fileUri = absolute;
    std::replace(fileUri.begin(), fileUri.end(), '\\', '/');
    fileUri = (fileUri.starts_with("/") ? "file://" : "file:///") + fileUri.replace(fileUri.rfind(' '), 1, "%20");
    struct Case {
        std::string reference;
        fs::path picture;
    };
    const Case cases[] = {
        {"my tex.png", blank},
        {"./my tex.png", blank},
        {".\\my tex.png", blank},
        {"\n   my tex.png  \t", blank},
        {"my  tex.png", twoBlanks},
        {absolute, blank},
        {"my%20tex.png", blank},
        {fileUri, blank},
        {"\\..\\tex\\a.png", below},
        {"/../tex/a.png", below},
        // Relative paths as before.
        {"../tex/a.png", below},
        {"..\\tex\\a.png", below},
        {"file:..\\tex\\a.png", below},
        {"file://../tex/a.png", below},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const std::vector<std::u16string> warnings = import(document({c.reference, "my tex.png"}), "Collada/doc.dae");
        EXPECT_TRUE(warnings.empty()) << joined(warnings);
        for (const std::u16string node : {u"N0", u"N1"}) {
            const std::u16string bitmap = bitmapOf(node);
            std::string name(bitmap.begin(), bitmap.end());
            std::replace(name.begin(), name.end(), '\\', '/');
            EXPECT_TRUE(fs::exists(name) && fs::equivalent(name, node == u"N0" ? c.picture : blank)) << name;
        }
    }
    // A name cut at its blank is no other picture's.
    const std::vector<std::u16string> warnings = import(document({"my tex.png b.png"}), "Collada/doc.dae");
    ASSERT_EQ(warnings.size(), 1u) << joined(warnings);
    EXPECT_NE(warnings[0].find(u"my tex.png b.png, which does not exist"), std::u16string::npos) << joined(warnings);
}

}  // namespace
}  // namespace ImportTest
