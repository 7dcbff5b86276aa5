#include "exporter/EffectExporter.h"
#include "exporter/EffectTextureExporter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "exporter/COLLADAExporter.h"
#include "exporter/MaterialExporter.h"
#include "exporter/VisualSceneExporter.h"
#include "exporter/tests/EffectsFixture.h"
#include "host/sdk/Node.h"
#include "host/sdk/SceneFile.h"
#ifndef _WIN32
#include "host/win/FileSystemMap.h"
#endif

namespace {

using ExportTest::readFile;
using ExportTest::writeFile;


using ExportTest::attribute;
using ExportTest::collect;
using ExportTest::Effects;
using ExportTest::text;
using ExportTest::texts;


// ------------------------------------------------------------ example documents

TEST_F(Effects, ExampleDocuments)
{
    struct Row {
        const char* example;
        const char* golden;
        const char* ini;
    };
    const Row rows[] = {
        {"standard-material.json", "standard-material.dae", "copyImages=1\r\n"},
        {"multi-material.json", "multi-material.dae", ""},
        {"mix-map.json", "mix-map.dae", "copyImages=0\r\nrelativePaths=1\r\n"},
        {"same-file-names.json", "same-file-names.dae", "copyImages=1\r\nrelativePaths=1\r\n"},
        {"directx-material.json", "directx-material.dae", "copyImages=1\r\nrelativePaths=1\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.example);
        loadExample(row.example);
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out");
        testing::internal::CaptureStdout();
        std::string document = exportScene(row.ini);
        testing::internal::GetCapturedStdout();
        // VELLANOR_UPDATE_GOLDENS=1 writes the documents back as the new goldens.
        if (std::getenv("VELLANOR_UPDATE_GOLDENS"))
            writeFile(std::filesystem::path(VELLANOR_SOURCE_DIR) / "exporter/tests/data" / row.golden, document);
        EXPECT_EQ(document, golden(row.golden));
        std::string output;
        EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out/scene.dae", output)) << output;
    }
}

// With copying on, a document has every image it names inside its image
// folder, and nothing lands outside it, whatever the bitmap names say.
TEST_F(Effects, CopiesStayInTheImageFolder)
{
    loadExample("standard-material.json");
    std::vector<std::string> hostile = {native("maps\\%5C..%5C..%5Cevil.png"), native("maps\\..\\evil2.png"),
                                        native("maps\\..%2F..%2Fevil3.png")};
    for (const std::string& file : hostile) {
        auto* bitmap = scene().create<BitmapTex>();
        bitmap->SetMapName(Orvane::StringUtils::utf8ToWide(file).c_str());
        auto* material = scene().create<StdMat2>();
        material->SetName(u"Hostile");
        material->SetSubTexmap(ID_DI, bitmap);
        INode* node =
            scene().createNode(u"Hostile" + Orvane::StringUtils::utf8ToWide(file.substr(native("maps\\").size(), 2)));
        node->SetObjectRef(CreateNewTriObject());
        node->SetMtl(material);
        const std::filesystem::path picture = local(file);
        std::filesystem::create_directories(picture.parent_path());
        writeFile(picture, "hostile");
    }
    // A texture exported twice and a folder that exists already.
    std::filesystem::create_directories(mSandbox / "out/sub/images");

    for (bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative" : "absolute");
        std::filesystem::remove_all(mSandbox / "out/sub");
        std::filesystem::create_directories(mSandbox / "out/sub");
        std::set<std::filesystem::path> before;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mSandbox))
            before.insert(entry.path());
        std::string document =
            exportScene(std::string("copyImages=1\r\nrelativePaths=") + (relative ? "1" : "0") + "\r\n",
                        wide("out\\sub\\scene.dae"));
        std::filesystem::path folder = mSandbox / "out/sub";
        std::set<std::string> named;
        for (const std::string& reference : texts(document, "image")) {
            Orvane::URI resolved(Orvane::URI(Orvane::URI::nativePathToUri(native("out\\sub\\scene.dae"))), reference);
            if (relative) {
                EXPECT_EQ(reference.rfind("./images/", 0), 0u) << reference;
            }
            std::filesystem::path copy = local(resolved.toNativePath());
            EXPECT_TRUE(std::filesystem::is_regular_file(copy)) << reference;
            EXPECT_EQ(std::filesystem::weakly_canonical(copy).parent_path(),
                      std::filesystem::weakly_canonical(folder / "images"))
                << reference;
            named.insert(std::filesystem::weakly_canonical(copy).string());
        }
        // Eleven enabled maps and the three hostile names.
        EXPECT_EQ(named.size(), 14u);
        // Nothing new outside the image folder but the document itself.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mSandbox)) {
            if (before.count(entry.path()) || entry.path() == folder / "images" ||
                entry.path().parent_path() == mSandbox / "plugcfg")
                continue;
            if (entry.path().parent_path() == folder / "images") {
                EXPECT_TRUE(named.count(std::filesystem::weakly_canonical(entry.path()).string())) << entry.path();
                continue;
            }
            EXPECT_TRUE(entry.path() == folder / "scene.dae")
                << entry.path();
        }
    }
}

// Without copying, nothing is copied and the images name their sources.
TEST_F(Effects, WithoutCopiesImagesNameTheirSources)
{
    loadExample("same-file-names.json");
    std::string document = exportScene("copyImages=0\r\n");
    EXPECT_FALSE(std::filesystem::exists(mSandbox / "out/images"));
    EXPECT_EQ(texts(document, "image"),
              (std::vector<std::string>{inFolder("file:///C:/maps/a/wood.jpg"), inFolder("file:///C:/maps/b/wood.jpg")}));
}

// Documents exported one after the other into one folder each refer to
// copies that hold their own pictures, on the standard and on the
// hardware-shader road: a copy in place is taken only when it holds the same
// bytes, else the next free name.
TEST_F(Effects, DocumentsInOneFolderReferToCopiesOfTheirOwnPictures)
{
    struct Image {
        std::string id;
        std::string copy;
        std::string source;
    };
    struct Row {
        const char* example;
        std::u16string document;
        std::vector<Image> images;
    };
    const std::vector<Row> rows = {
        {"materials.json", wide("out\\first.dae"), {{"wood_jpg", "images/0_wood.jpg", "maps/wood.jpg"}}},
        {"same-file-names.json",
         wide("out\\second.dae"),
         {{"wood_jpg", "images/1_wood.jpg", "maps/a/wood.jpg"}, {"wood_jpg_1", "images/2_wood.jpg", "maps/b/wood.jpg"}}},
        // The first scene again finds its own copy in place.
        {"materials.json", wide("out\\again.dae"), {{"wood_jpg", "images/0_wood.jpg", "maps/wood.jpg"}}},
        {"directx-material.json",
         wide("out\\shader.dae"),
         {{"glow", "images/0_glow.png", "shaders/textures/glow.png"},
          {"wood", "images/2_wood.png", "maps/a/wood.png"},
          {"wood_1", "images/3_wood.png", "maps/b/wood.png"}}},
    };
    // What an earlier document left under the name the shader's first wood texture would take.
    std::filesystem::create_directories(mSandbox / "out/images");
    writeFile(mSandbox / "out/images/1_wood.png", "another picture");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.example);
        loadExample(row.example);
        testing::internal::CaptureStdout();
        std::string document = exportScene("copyImages=1\r\nrelativePaths=1\r\n", row.document);
        testing::internal::GetCapturedStdout();
        // The shader's parameter of a type no document has is the only entry.
        for (const auto& e : core()->Log()->Entries())
            EXPECT_EQ(Orvane::StringUtils::wideToUtf8(e.title), "Parameter export problem")
                << Orvane::StringUtils::wideToUtf8(e.text);
        for (const Image& image : row.images) {
            SCOPED_TRACE(image.id);
            std::smatch match;
            const std::regex element("<image id=\"" + image.id + "\"[^>]*>\\s*<init_from>\\./([^<]*)</init_from>");
            ASSERT_TRUE(std::regex_search(document, match, element)) << document;
            EXPECT_EQ(match[1].str(), image.copy);
            EXPECT_EQ(readFile(mSandbox / "out" / match[1].str()), readFile(mSandbox / image.source));
        }
    }
    EXPECT_EQ(readFile(mSandbox / "out/images/1_wood.png"), "another picture");
}

// A picture that cannot be copied, its source missing above all, is reported
// on every road, and the document refers to the source itself, never to a
// copy that was not made. A missing source is a warning (the document is
// whole, and refers to where the picture belongs); a failed copy an error.
TEST_F(Effects, PictureThatCannotBeCopiedIsReportedAndItsSourceReferredTo)
{
    struct Row {
        const char* ini;
        bool sourceMissing;
        std::string uri;
        DWORD type;
        std::string log;
    };
    const Row rows[] = {
        {"copyImages=1\r\n", true, uri("maps\\wood.jpg"), SYSLOG_WARN,
         "Image export problem: The source texture file doesn't exist! Filename = " + native("maps\\wood.jpg")},
        {"copyImages=1\r\nrelativePaths=1\r\n", true, "../maps/wood.jpg", SYSLOG_WARN,
         "Image export problem: The source texture file doesn't exist! Filename = " + native("maps\\wood.jpg")},
        // The image folder cannot be made: a file of its name is in the way.
        {"copyImages=1\r\nrelativePaths=1\r\n", false, "../maps/wood.jpg", SYSLOG_ERROR,
         "Image export problem: Could not successful create directory and copy file: " + native("maps\\wood.jpg") +
             "\nCould not copy file " + native("maps\\wood.jpg") + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.log);
        loadExample("materials.json");
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out");
        if (row.sourceMissing)
            std::filesystem::remove(mSandbox / "maps/wood.jpg");
        else
            writeFile(mSandbox / "out/images", "in the way");
        std::string document = exportScene(row.ini);
        EXPECT_EQ(texts(document, "image"), std::vector<std::string>{row.uri});
        std::vector<std::string> log;
        for (const auto& e : core()->Log()->Entries()) {
            log.push_back(Orvane::StringUtils::wideToUtf8(e.title) + ": " + Orvane::StringUtils::wideToUtf8(e.text));
            EXPECT_EQ(e.type, row.type);
        }
        EXPECT_EQ(log, std::vector<std::string>{row.log});
        EXPECT_FALSE(std::filesystem::is_directory(mSandbox / "out/images"));
    }
}

// An export that fails leaves none of the copies it made, nor the image
// folder it made; the pictures that were there before it stay, those it
// would have taken as its own copies among them.
TEST_F(Effects, FailedExportLeavesNoCopyOfItsOwn)
{
    auto listing = [this] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mSandbox / "out"))
            files[std::filesystem::relative(entry.path(), mSandbox / "out").string()] =
                entry.is_regular_file() ? std::to_string(std::hash<std::string>()(readFile(entry.path())))
                                        : "(folder)";
        return files;
    };
    auto failedExport = [this] {
        core()->Log()->Clear();
        EXPECT_EQ(mExporter.DoExport(wide("out\\scene.dae").c_str(), nullptr, core(), TRUE, 0), 0);
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_ERROR);
        // Why, as Windows tells it.
        EXPECT_EQ(Orvane::StringUtils::wideToUtf8(core()->Log()->Entries()[0].text).rfind(
                      "Could not write file \"" + native("out\\scene.dae") + "\". errno_t = ", 0),
                  0u)
            << Orvane::StringUtils::wideToUtf8(core()->Log()->Entries()[0].text);
    };
    const auto writable = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                          std::filesystem::perms::others_write;
    const std::filesystem::path target = mSandbox / "out/scene.dae";
    for (const char* example : {"materials.json", "standard-material.json"}) {
        SCOPED_TRACE(example);
        loadExample(example);
        writeFile(mSandbox / "plugcfg/Vellanor.ini", "copyImages=1\r\n");
        // The target is a read-only file: the document cannot take its place.
        if (std::filesystem::exists(target))
            std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out");
        writeFile(target, "<old/>");
        std::filesystem::permissions(target, writable, std::filesystem::perm_options::remove);
        failedExport();
        EXPECT_EQ(listing(), (std::map<std::string, std::string>{
                                 {"scene.dae", std::to_string(std::hash<std::string>()("<old/>"))}}));

        // Copies of an earlier export, half of them gone since, and a file of the user's.
        exportScene("copyImages=1\r\n", wide("out\\earlier.dae"));
        std::filesystem::remove(mSandbox / "out/earlier.dae");
        bool drop = false;
        for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out/images"))
            if ((drop = !drop))
                std::filesystem::remove(entry.path());
        writeFile(mSandbox / "out/images/notes.txt", "the user's");
        const std::map<std::string, std::string> before = listing();
        failedExport();
        EXPECT_EQ(listing(), before);
    }
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// A texture named by a folder is refused by name, and a folder in place of a copy
// makes the copy take the next number.
TEST_F(Effects, TextureThatIsAFolderIsRefusedByName)
{
    loadExample("materials.json");
    std::filesystem::remove(mSandbox / "maps/wood.jpg");
    std::filesystem::create_directories(mSandbox / "maps/wood.jpg");
    std::string document = exportScene("copyImages=1\r\n");
    EXPECT_EQ(texts(document, "image"), std::vector<std::string>{uri("maps\\wood.jpg")});
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_WARN);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"The source texture file is not a regular file! Filename = " + wide("maps\\wood.jpg"));
    EXPECT_FALSE(std::filesystem::exists(mSandbox / "out/images"));

    std::filesystem::remove(mSandbox / "maps/wood.jpg");
    writeFile(mSandbox / "maps/wood.jpg", "a picture");
    std::filesystem::create_directories(mSandbox / "out/images/0_wood.jpg");
    document = exportScene("copyImages=1\r\n");
    EXPECT_EQ(texts(document, "image"), std::vector<std::string>{uri("out\\images\\1_wood.jpg")});
    EXPECT_EQ(readFile(mSandbox / "out/images/1_wood.jpg"), "a picture");
    EXPECT_TRUE(core()->Log()->Entries().empty());
}

// Texture files under folders named in any script: found, copied with their
// own pictures, and referred to by UTF-8 percent-encoded URIs; a name with no
// lossless form is refused by name and its texture left out.
TEST_F(Effects, TextureNamesInAnyScript)
{
    struct Texture {
        std::u16string name;
        const char* local;
        const char* picture;
    };
    const Texture textures[] = {
        {wide("textures\\Текстуры\\wood.png"), "textures/Текстуры/wood.png", "cyrillic"},
        {wide("maps\\写真\\wood.png"), "maps/写真/wood.png", "cjk"},
        {wide("maps\\caf\u00E9.png"), "maps/café.png", "accented"},
        {std::u16string(wide("maps\\x")) + char16_t(0xD800) + u".png", nullptr, nullptr},
    };
    // What the lossy name would have become, lying in wait.
    std::filesystem::create_directories(mSandbox / "maps");
    writeFile(at("maps/x\uFFFD.png"), "another picture");
    writeFile(mSandbox / "maps/x?.png", "another picture");
    int n = 0;
    for (const Texture& t : textures) {
        if (t.local) {
            std::filesystem::create_directories((at(t.local)).parent_path());
            writeFile(at(t.local), t.picture);
        }
        auto* bitmap = scene().create<BitmapTex>();
        bitmap->SetMapName(t.name.c_str());
        auto* material = scene().create<StdMat2>();
        material->SetName(u"M" + Orvane::StringUtils::utf8ToWide(std::to_string(n)));
        material->SetSubTexmap(ID_DI, bitmap);
        INode* node = scene().createNode(u"N" + Orvane::StringUtils::utf8ToWide(std::to_string(n++)));
        node->SetObjectRef(CreateNewTriObject());
        node->SetMtl(material);
    }
    const std::string lossyLog = "Image export problem: The file name \"" + native("maps\\x") +
                                 "\uFFFD.png\" cannot be converted without loss: it holds a lone surrogate.\n";

    std::string document = exportScene("copyImages=0\r\n");
    EXPECT_EQ(texts(document, "image"),
              (std::vector<std::string>{inFolder("file:///C:/maps/%E5%86%99%E7%9C%9F/wood.png"), inFolder("file:///C:/maps/caf%C3%A9.png"),
                                        inFolder("file:///C:/textures/%D0%A2%D0%B5%D0%BA%D1%81%D1%82%D1%83%D1%80%D1%8B/wood.png")}));
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(Orvane::StringUtils::wideToUtf8(core()->Log()->Entries()[0].title) + ": " +
                  Orvane::StringUtils::wideToUtf8(core()->Log()->Entries()[0].text),
              lossyLog);

    std::filesystem::create_directories(at("out/Сцена"));
    document = exportScene("copyImages=1\r\nrelativePaths=1\r\n", wide("out\\Сцена\\scene.dae"));
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    std::vector<std::string> copied;
    for (const std::string& reference : texts(document, "image")) {
        EXPECT_EQ(reference.rfind("./images/", 0), 0u) << reference;
        Orvane::URI resolved(Orvane::URI(Orvane::URI::nativePathToUri(native("out\\Сцена\\scene.dae"))), reference);
        copied.push_back(readFile(local(resolved.toNativePath())));
    }
    EXPECT_EQ(copied, (std::vector<std::string>{"cjk", "accented", "cyrillic"}));
}

// ------------------------------------------------------------ ids, names and URIs

TEST_F(Effects, ColorEffectIdsAndTexcoordSets)
{
    struct Row {
        COLORREF color;
        const char* id;
    };
    const Row rows[] = {{RGB(88, 143, 225), "ColorEffectR88G143B225"},
                        {RGB(0, 0, 0), "ColorEffectR0G0B0"},
                        {RGB(255, 7, 16), "ColorEffectR255G7B16"},
                        {0xff000000u | RGB(1, 2, 3), "ColorEffectR1G2B3"}};
    for (const Row& row : rows)
        EXPECT_EQ(Tavrin::EffectExporter::getColorEffectId(row.color), row.id);
    EXPECT_EQ(Tavrin::MaterialExporter::getMaterialId("Red_Brick"), "Red_Brick-material");
    for (int channel : {0, 1, 2, 99})
        EXPECT_EQ(Tavrin::EffectExporter::getTexcoordSetName(channel), "CHANNEL" + std::to_string(channel));
}

// Image ids, copy names and image URIs of bitmap files, in the order they are met.
TEST_F(Effects, ImageIdsCopyNamesAndRelativeUris)
{
    struct Row {
        std::string file;
        const char* ini;
        std::string document;
        const char* id;
        std::string uri;
    };
    // From the document's folder up to the root of the URI paths.
    std::string upToTheRoot;
    for (char c : Orvane::URI::nativePathToUri(native("out\\scene.dae")).substr(1))
        if (c == '/')
            upToTheRoot += "../";
    const Row rows[] = {
        // Files of one name in different folders; the same file again.
        {native("maps\\a\\wood.jpg"), "copyImages=1\r\n", native("out\\scene.dae"), "wood_jpg",
         inFolder("file:///C:/out/images/0_wood.jpg")},
        {native("maps\\b\\wood.jpg"), "copyImages=1\r\n", native("out\\scene.dae"), "wood_jpg_1",
         inFolder("file:///C:/out/images/1_wood.jpg")},
        {native("maps\\a\\wood.jpg"), "copyImages=1\r\n", native("out\\scene.dae"), "wood_jpg",
         inFolder("file:///C:/out/images/0_wood.jpg")},
        // Relative forms: next to the document, another folder, another drive, a share.
        {native("maps\\a\\wood.jpg"), "copyImages=1\r\nrelativePaths=1\r\n", native("out\\scene.dae"), "wood_jpg",
         "./images/0_wood.jpg"},
        {native("maps\\a\\wood.jpg"), "copyImages=0\r\nrelativePaths=1\r\n", native("out\\deep\\scene.dae"), "wood_jpg",
         "../../maps/a/wood.jpg"},
        {"D:\\Maps\\Stone Wall.PNG", "copyImages=0\r\nrelativePaths=1\r\n", native("out\\scene.dae"),
         "Stone_Wall_PNG", upToTheRoot + "D:/Maps/Stone%20Wall.PNG"},
        {"\\\\server\\share\\tile.png", "copyImages=0\r\nrelativePaths=1\r\n", native("out\\scene.dae"), "tile_png",
         "file://server/share/tile.png"},
        {native("maps\\a\\wood.jpg"), "copyImages=0\r\n", native("out\\scene.dae"), "wood_jpg", inFolder("file:///C:/maps/a/wood.jpg")},
    };
    std::filesystem::create_directories(mSandbox / "out/deep");
    // The files copied are there to be copied.
    ExportTest::copyTree(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", mSandbox);
    std::unique_ptr<Tavrin::ExportSession> s;
    std::unique_ptr<Tavrin::EffectExporter> effects;
    std::string lastKey;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string key = row.ini + row.document;
        if (key != lastKey) {
            writeFile(mSandbox / "plugcfg/Vellanor.ini", row.ini);
            effects.reset();
            s = session(row.document);
            s->getOptions().loadIni();
            effects = std::make_unique<Tavrin::EffectExporter>(s->getWriter(), s->getNodeTree(), *s);
            lastKey = key;
        }
        BitmapInfo info(Orvane::StringUtils::utf8ToWide(row.file).c_str());
        std::string fileName;
        EXPECT_EQ(effects->writeBitmapTexture(info, fileName), row.id);
        EXPECT_EQ(fileName, row.file);
        auto found = effects->getImages().end();
        for (auto it = effects->getImages().begin(); it != effects->getImages().end(); ++it)
            if (it->second.imageId == row.id)
                found = it;
        ASSERT_NE(found, effects->getImages().end());
        EXPECT_EQ(found->second.imageUri.getURIString(), row.uri);
    }
    // A bitmap without a name, or named "none", has no image.
    for (const char16_t* name : {u"", u"none"}) {
        BitmapInfo info(name);
        std::string fileName = "kept";
        EXPECT_EQ(effects->writeBitmapTexture(info, fileName), "");
        EXPECT_EQ(fileName, "kept");
    }
}

// A bitmap named by a relative path, as tools that keep textures beside the
// scene write it: the path is taken in the scene's folder (or, for a scene
// never saved, in the current folder), so its first folder never becomes the
// URI's host.
TEST_F(Effects, RelativeTexturePathIsTakenWhereTheSceneLies)
{
    std::filesystem::create_directories(mSandbox / "scenes/docs");
    writeFile(mSandbox / "scenes/docs/duckCM.tga", "duck");
    std::filesystem::create_directories(mSandbox / "work/docs");
    writeFile(mSandbox / "work/docs/duckCM.tga", "duck in the current folder");
    char remembered[4096] = {};
    ASSERT_GT(GetCurrentDirectoryA(sizeof remembered, remembered), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(native("work").c_str()));
    // The current folder as Windows names it.
    const std::string current = Orvane::URI::nativePathToUri(native("work"));
    struct Row {
        std::u16string sceneFile;
        const char* ini;
        std::string uri;
        const char* copied;
    };
    const Row rows[] = {
        {wide("scenes\\duck.max"), "", inFolder("file:///C:/scenes/docs/duckCM.tga"), nullptr},
        {wide("scenes\\duck.max"), "relativePaths=1\r\n", "../scenes/docs/duckCM.tga", nullptr},
        {wide("scenes\\duck.max"), "copyImages=1\r\n", inFolder("file:///C:/out/images/0_duckCM.tga"), "duck"},
        {u"", "", "file://" + current + "/docs/duckCM.tga", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uri);
        std::filesystem::remove_all(mSandbox / "out/images");
        scene().filePath = row.sceneFile;
        writeFile(mSandbox / "plugcfg/Vellanor.ini", std::string("copyImages=0\r\n") + row.ini);
        auto s = session();
        s->getOptions().loadIni();
        Tavrin::EffectExporter effects(s->getWriter(), s->getNodeTree(), *s);
        BitmapInfo info(u"docs\\duckCM.tga");
        std::string fileName;
        effects.writeBitmapTexture(info, fileName);
        ASSERT_EQ(effects.getImages().size(), 1u);
        const Orvane::URI& uri = effects.getImages().begin()->second.imageUri;
        EXPECT_EQ(uri.getURIString(), row.uri);
        EXPECT_EQ(uri.getAuthority(), "");
        if (row.copied) {
            EXPECT_EQ(readFile(mSandbox / "out/images/0_duckCM.tga"), row.copied);
        }
    }
    EXPECT_TRUE(core()->Log()->Entries().empty());
    EXPECT_TRUE(SetCurrentDirectoryA(remembered));
}

// A document named without its folder lands in the current folder, and the
// URIs made against it (the copies next to it above all) name that place.
TEST_F(Effects, RelativeDocumentNameIsTakenInTheCurrentFolder)
{
    loadExample("same-file-names.json");
    char remembered[4096] = {};
    ASSERT_GT(GetCurrentDirectoryA(sizeof remembered, remembered), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(native("out").c_str()));
    // The current folder as Windows names it.
    const std::string folder = Orvane::URI::nativePathToUri(native("out"));
    struct Row {
        const char* ini;
        std::string uri;
    };
    const Row rows[] = {
        {"copyImages=1\r\nrelativePaths=1\r\n", "./images/0_wood.jpg"},
        {"copyImages=1\r\n", "file://" + folder + "/images/0_wood.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ini);
        writeFile(mSandbox / "plugcfg/Vellanor.ini", row.ini);
        auto s = session("scene.dae");
        s->getOptions().loadIni();
        EXPECT_EQ(s->getOutputUri().getURIString(), "file://" + folder + "/scene.dae");
        EXPECT_EQ(s->getOutputPath(), native("out\\scene.dae"));
        Tavrin::EffectExporter effects(s->getWriter(), s->getNodeTree(), *s);
        BitmapInfo info(wide("maps\\a\\wood.jpg").c_str());
        std::string fileName;
        const std::string id = effects.writeBitmapTexture(info, fileName);
        ASSERT_EQ(effects.getImages().size(), 1u);
        EXPECT_EQ(effects.getImages().begin()->second.imageId, id);
        EXPECT_EQ(effects.getImages().begin()->second.imageUri.getURIString(), row.uri);
        // The copy stays as long as the session that may write its document.
        EXPECT_TRUE(std::filesystem::is_regular_file(mSandbox / "out/images/0_wood.jpg"));
    }
    EXPECT_TRUE(SetCurrentDirectoryA(remembered));
}

TEST_F(Effects, CopyPathsStayInTheFolder)
{
    auto s = session(native("out\\scene.dae"));
    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {{"wood.jpg", native("out\\images\\0_wood.jpg")},
                        {"%5C..%5Cx.jpg", native("out\\images\\1_%5C..%5Cx.jpg")},
                        {"..", ""},
                        {".", ""},
                        {"a\\..\\..\\b.jpg", ""},
                        {"a/b.jpg", ""},
                        {"C:x.jpg", ""},
                        {"", ""},
                        {"last.png", native("out\\images\\2_last.png")}};
    int counter = 0;
    for (const Row& row : rows)
        EXPECT_EQ(Tavrin::imageCopyPath(*s, counter, row.name), row.path) << row.name;

    // A copy in place is kept as it is; one missing folder level is created, two are not; a
    // folder that is there is used. The process's current folder, which every relative name
    // of the host and of other plug-ins depends on, is never changed on the way.
    const std::filesystem::path currentFolder = std::filesystem::current_path();
#ifndef _WIN32
    // The stand-in counts the changes, one undone at once among them.
    const unsigned long folderChanges = WinStandIn::currentFolderChanges();
#endif
    using Tavrin::ImageFileCopy;
    writeFile(mSandbox / "source.png", "new");
    std::filesystem::create_directories(mSandbox / "out/images");
    writeFile(mSandbox / "out/images/0_wood.jpg", "old");
    EXPECT_EQ(Tavrin::copyImageFile(native("source.png"), native("out\\images\\0_wood.jpg")), ImageFileCopy::TAKEN);
    EXPECT_EQ(readFile(mSandbox / "out/images/0_wood.jpg"), "old");
    EXPECT_EQ(Tavrin::copyImageFile(native("source.png"), native("out\\images\\1_wood.jpg")), ImageFileCopy::COPIED);
    EXPECT_EQ(readFile(mSandbox / "out/images/1_wood.jpg"), "new");
    EXPECT_EQ(Tavrin::copyImageFile(native("source.png"), native("out\\fresh\\0_a.png")), ImageFileCopy::COPIED);
    EXPECT_EQ(readFile(mSandbox / "out/fresh/0_a.png"), "new");
    EXPECT_EQ(Tavrin::copyImageFile(native("source.png"), native("out\\two\\levels\\0_a.png")), ImageFileCopy::FAILED);
    EXPECT_FALSE(std::filesystem::exists(mSandbox / "out/two"));
    EXPECT_EQ(Tavrin::copyImageFile(native("missing.png"), native("out\\images\\2_missing.png")), ImageFileCopy::FAILED);
    EXPECT_EQ(std::filesystem::current_path(), currentFolder);
#ifndef _WIN32
    EXPECT_EQ(WinStandIn::currentFolderChanges(), folderChanges);
#endif
    // Nothing half-made is left beside the copies.
    for (const char* folder : {"out/images", "out/fresh"})
        for (const auto& entry : std::filesystem::directory_iterator(mSandbox / folder))
            EXPECT_EQ(entry.path().string().find(".vellanor-part"), std::string::npos) << entry.path();
}

// A picture whose copy's name (its number, "_" and its own) the image folder takes is
// copied, however little room that leaves the copy's part file; one whose copy's name is
// longer is refused for its length before anything is made, and the document refers to
// the picture itself.
TEST_F(Effects, PictureNamesUpToTheLimitAreCopiedAndLongerOnesRefusedForTheirLength)
{
    const struct {
        std::string name;
        bool copied;
    } pictures[] = {
        {std::string(248, 'p') + ".jpg", true},  // its copy's name is 254 bytes
        {std::string(249, 'q') + ".jpg", true},
        {"\u00E9\u00E9\u00E9" + std::string(242, 'r') + ".jpg", true},
        {std::string(250, 't') + ".jpg", false},
    };
    std::filesystem::create_directories(mSandbox / "maps");
    std::vector<std::string> copies;
    std::string refused;
    for (const auto& picture : pictures) {
        writeFile(at("maps/" + picture.name), "picture " + picture.name.substr(0, 8));
        auto* bitmap = scene().create<BitmapTex>();
        bitmap->SetMapName(wide("maps\\" + picture.name).c_str());
        auto* material = scene().create<StdMat2>();
        material->SetName(u"M" + Orvane::StringUtils::utf8ToWide(std::to_string(copies.size())));
        material->SetSubTexmap(ID_DI, bitmap);
        INode* node = scene().createNode(u"N" + Orvane::StringUtils::utf8ToWide(picture.name.substr(0, 4)));
        node->SetObjectRef(CreateNewTriObject());
        node->SetMtl(material);
        if (picture.copied)
            copies.push_back(picture.name);
        else
            refused = picture.name;
    }
    const std::string document = exportScene("copyImages=1\r\n");
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not copy file " + wide("maps\\" + refused) + u": the name of its copy is too long.\n");
    // Each copy holds its own picture, under its number and its own name.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out/images")) {
        const std::string name = Orvane::StringUtils::wideToUtf8(entry.path().filename().u16string());
        const std::string own = name.substr(name.find('_') + 1);
        EXPECT_EQ(readFile(entry.path()), "picture " + own.substr(0, 8)) << name;
        found.push_back(own);
    }
    std::sort(found.begin(), found.end());
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(found, copies);
    const std::vector<std::string> images = texts(document, "image");
    EXPECT_NE(std::find(images.begin(), images.end(), uri("maps\\" + refused)), images.end());
}

// What an export stopped before it moved its files into place left (the document's
// and the pictures' part files, a copy's name shortened among them) goes with the next
// export into their folders once nothing wrote them for a minute; a part file written
// lately, one a running export holds, a copy in place and a file that is no copy's part
// stay.
TEST_F(Effects, PartFilesOfAStoppedExportGoWithTheNextExportIntoTheirFolders)
{
    loadExample("materials.json");
    std::filesystem::create_directories(mSandbox / "out/images");
    const auto aMinuteAgo = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(61);
    const auto put = [&](const std::filesystem::path& file, bool old) {
        writeFile(file, "<part>");
        if (old)
            std::filesystem::last_write_time(file, aMinuteAgo);
    };
    const std::string longCopy = native("out\\images\\5_" + std::string(250, 'h') + ".jpg");
    for (const std::filesystem::path& left :
         {mSandbox / "out/scene.dae.vellanor-part", mSandbox / "out/images/7_huge.jpg.vellanor-part",
          mSandbox / "out/images/3_a.png.2.vellanor-part", local(Tavrin::ExportSession::temporaryPath(longCopy, 4))})
        put(left, true);
    put(mSandbox / "out/images/4_fresh.jpg.vellanor-part", false);
    put(mSandbox / "out/images/6_held.jpg.vellanor-part", true);
    put(mSandbox / "out/images/8_kept.jpg", true);
    put(mSandbox / "out/images/notes.vellanor-part", true);
    put(mSandbox / "out/images/9.vellanor-part", true);
    {
        // Held as a running export holds its part file: open, its removal not shared.
        Orvane::Files::File held = Orvane::Files::openForWriting(native("out\\images\\6_held.jpg.vellanor-part"),
                                                                 Orvane::Files::Create::REPLACE);
        ASSERT_TRUE(held);
        exportScene("copyImages=1\r\n");
    }
    EXPECT_TRUE(core()->Log()->Entries().empty());
    std::vector<std::string> images;
    for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out/images"))
        images.push_back(entry.path().filename().string());
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"0_wood.jpg", "4_fresh.jpg.vellanor-part", "6_held.jpg.vellanor-part",
                                                "8_kept.jpg", "9.vellanor-part", "notes.vellanor-part"}));
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out"))
        beside.push_back(entry.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"images", "scene.dae"}));
}

// A picture named as a part file (x.png.vellanor-part, in any case) was copied under
// a name the next export's clean-up takes for a stopped export's part file, and went
// with the next export into that folder a minute later: the first document's picture
// was gone. Its copy's name ends otherwise; every other copy keeps its name.
TEST_F(Effects, PicturesNamedAsPartFilesKeepTheirCopiesPastTheNextExport)
{
    const std::string pictures[] = {"x.png.vellanor-part", "y.jpg.2.VELLANOR-PART", "z.vellanor-part.png"};
    std::filesystem::create_directories(mSandbox / "maps");
    for (const std::string& picture : pictures) {
        writeFile(mSandbox / "maps" / picture, "picture " + picture);
        auto* bitmap = scene().create<BitmapTex>();
        bitmap->SetMapName(wide("maps\\" + picture).c_str());
        auto* material = scene().create<StdMat2>();
        material->SetName(Orvane::StringUtils::utf8ToWide("M" + picture.substr(0, 1)));
        material->SetSubTexmap(ID_DI, bitmap);
        INode* node = scene().createNode(Orvane::StringUtils::utf8ToWide("N" + picture.substr(0, 1)));
        node->SetObjectRef(CreateNewTriObject());
        node->SetMtl(material);
    }
    const std::string first = exportScene("copyImages=1\r\n", wide("out\\first.dae"));
    EXPECT_TRUE(core()->Log()->Entries().empty());
    const std::vector<std::string> images = texts(first, "image");
    const std::vector<std::string> copies{"0_x.png.vellanor-part_", "1_y.jpg.2.VELLANOR-PART_",
                                          "2_z.vellanor-part.png"};
    for (const std::string& copy : copies)
        EXPECT_NE(std::find(images.begin(), images.end(), uri("out\\images\\" + copy)), images.end()) << copy;
    const auto aMinuteAgo = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(61);
    for (const std::string& copy : copies)
        std::filesystem::last_write_time(mSandbox / "out/images" / copy, aMinuteAgo);

    // Another scene, into the same folder.
    scene().clear();
    loadExample("materials.json");
    exportScene("copyImages=1\r\n");
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out/images"))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"0_wood.jpg", "0_x.png.vellanor-part_", "1_y.jpg.2.VELLANOR-PART_",
                                               "2_z.vellanor-part.png"}));
    for (std::size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(readFile(mSandbox / "out/images" / copies[i]), "picture " + pictures[i]);
}

// Exports copying one picture to one name at once, trial after trial: one makes the copy,
// every other takes it, and no partial copy is left beside it. Looking at another's partial
// copy must not keep it from being moved into place.
TEST_F(Effects, CopiesToOneNameAtOnceAreSharedWhole)
{
    using Tavrin::ImageFileCopy;
    writeFile(mSandbox / "source.png", std::string(4096, 'p'));
    constexpr int COPIES = 8;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out/images");
        // A spin rather than std::latch: under Wine the Windows build's latch lost a wake-up
        // here and hung one copy now and then.
        std::atomic<int> arrived{0};
        std::vector<ImageFileCopy> results(COPIES, ImageFileCopy::FAILED);
        std::vector<std::thread> copies;
        for (int i = 0; i < COPIES; ++i)
            copies.emplace_back([&, i] {
                arrived.fetch_add(1);
                while (arrived.load() < COPIES)
                    std::this_thread::yield();
                results[std::size_t(i)] = Tavrin::copyImageFile(native("source.png"), native("out\\images\\0_a.png"));
            });
        for (std::thread& copy : copies)
            copy.join();
        EXPECT_EQ(std::count(results.begin(), results.end(), ImageFileCopy::COPIED), 1);
        EXPECT_EQ(std::count(results.begin(), results.end(), ImageFileCopy::TAKEN), COPIES - 1);
        EXPECT_EQ(readFile(mSandbox / "out/images/0_a.png"), std::string(4096, 'p'));
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out/images"))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"0_a.png"});
        if (HasFailure())
            break;
    }
}

#ifndef _WIN32
// A copy another export has just moved into place is held by that move a moment longer, and a
// reading open is refused meanwhile (as on Windows): an export that finds it there waits to
// read it, and takes it when it holds the same picture, rather than copying it under the next
// number.
TEST_F(Effects, ACopyStillHeldByItsMoveIsTakenNotCopiedAgain)
{
    writeFile(mSandbox / "source.png", std::string(4096, 'p'));
    std::filesystem::create_directories(mSandbox / "out/images");
    auto first = session(native("out\\scene.dae"));
    auto second = session(native("out\\scene.dae"));
    std::thread other;
    std::string otherTarget;
    Tavrin::ImageCopyResult otherResult = Tavrin::ImageCopyResult::COPY_FAILED;
    int otherCounter = 0;
    std::atomic<bool> once{false};
    WinStandIn::setRenameHook([&] {
        if (once.exchange(true))
            return;
        other = std::thread([&] {
            otherResult = Tavrin::placeImageCopy(*second, otherCounter, native("source.png"), "a.png", otherTarget);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    int counter = 0;
    std::string target;
    const Tavrin::ImageCopyResult result = Tavrin::placeImageCopy(*first, counter, native("source.png"), "a.png", target);
    ASSERT_TRUE(other.joinable());
    other.join();
    WinStandIn::setRenameHook(nullptr);
    EXPECT_EQ(result, Tavrin::ImageCopyResult::PLACED);
    EXPECT_EQ(otherResult, Tavrin::ImageCopyResult::PLACED);
    EXPECT_EQ(target, native("out\\images\\0_a.png"));
    EXPECT_EQ(otherTarget, target);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(mSandbox / "out/images"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"0_a.png"});
}
#endif

// ------------------------------------------------------------ channels and colours

TEST_F(Effects, TextureChannelsOfSlots)
{
    EXPECT_EQ(Tavrin::EffectExporter::getTextureChannelByName("SPECULAR-LEVEL"), Tavrin::EffectExporter::SPECULAR_LEVEL);
    EXPECT_EQ(Tavrin::EffectExporter::getTextureChannelByName("TRANSPARENT"), Tavrin::EffectExporter::TRANSPARENT);
    EXPECT_EQ(Tavrin::EffectExporter::getTextureChannelByName("transparent"), Tavrin::EffectExporter::NO_CHANNEL);

    auto* standard = scene().create<StdMat2>();
    // The standard slots: glossiness and specular level change places in the slot order.
    const int standardChannels[NTEXMAPS] = {0, 2, 9, 10, 8, 4, 11, 5, 1, 6, 7, 3};
    for (int slot = 0; slot < NTEXMAPS; ++slot)
        EXPECT_EQ(Tavrin::EffectExporter::getTextureChannel(standard, slot), standardChannels[slot]) << slot;
    EXPECT_EQ(Tavrin::EffectExporter::getTextureChannel(standard, NTEXMAPS), Tavrin::EffectExporter::NO_CHANNEL);

    // A shader outside the standard list: slot names decide first.
    auto* other = scene().create<StdMat2>();
    other->SwitchShader(Class_ID(0x12345678, 0));
    struct Row {
        const char16_t* name;
        int channel;
    };
    const Row rows[] = {{u"Base", Tavrin::EffectExporter::DIFFUSE},  {u"base", Tavrin::EffectExporter::DIFFUSE},
                        {u"Gloss", Tavrin::EffectExporter::SPECULAR}, {u"Bump", Tavrin::EffectExporter::BUMP},
                        {u"Specular-Level", Tavrin::EffectExporter::SPECULAR_LEVEL},
                        {u"Trans parent", Tavrin::EffectExporter::TRANSPARENT},
                        // No match: the standard-id search of the slot (slot 5: self-illumination).
                        {u"Base Color", Tavrin::EffectExporter::GLOW},   {u"", Tavrin::EffectExporter::GLOW}};
    for (const Row& row : rows) {
        other->slotNames[5] = row.name;
        EXPECT_EQ(Tavrin::EffectExporter::getTextureChannel(other, 5), row.channel)
            << Orvane::StringUtils::wideToUtf8(row.name);
    }
}

TEST_F(Effects, ColourConversionAndBlending)
{
    Wendric::Color c = Tavrin::EffectExporter::toColor(Color(0.5f, 0.25f, 1.0f), 0.5);
    EXPECT_EQ(c.red, 0.25);
    EXPECT_EQ(c.green, 0.125);
    EXPECT_EQ(c.blue, 0.5);
    EXPECT_EQ(c.alpha, 0.5);

    struct Row {
        double factor;
        double red;
    };
    const Row rows[] = {{0.0, 0.2}, {0.25, 0.4}, {1.0, 1.0}};
    for (const Row& row : rows) {
        Wendric::ColorOrTexture out;
        Tavrin::EffectExporter::blendColor(Wendric::ColorOrTexture(Wendric::Color(0.2, 0.0, 0.0, 0.7)),
                                           Color(1.0f, 1.0f, 0.0f), row.factor, out);
        ASSERT_TRUE(out.isColor());
        EXPECT_DOUBLE_EQ(out.getColor().red, row.red) << row.factor;
        EXPECT_DOUBLE_EQ(out.getColor().green, row.factor);
        EXPECT_EQ(out.getColor().alpha, 0.7);
    }
    // A texture or nothing stays as it is.
    Wendric::ColorOrTexture texture(Wendric::Texture("wood_jpg"));
    Wendric::ColorOrTexture out;
    Tavrin::EffectExporter::blendColor(Wendric::ColorOrTexture(), Color(1.0f, 1.0f, 1.0f), 1.0, out);
    EXPECT_FALSE(out.isColor());
}

// ------------------------------------------------------------ material walk

// Layer weights, shading models, opaque modes, XRef materials and the
// parameter-block dump, read from one exported document.
TEST_F(Effects, MaterialWalkCases)
{
    auto place = [&](const char16_t* name, Mtl* material) {
        INode* node = scene().createNode(name);
        node->SetObjectRef(CreateNewTriObject());
        node->SetMtl(material);
        return node;
    };
    auto standard = [&](const char16_t* name, Class_ID shader, Color diffuse) {
        auto* m = scene().create<StdMat2>();
        m->SetName(name);
        if (shader != BLINNShaderClassID)
            m->SwitchShader(shader);
        m->SetDiffuse(diffuse, 0);
        return m;
    };
    // Shading models.
    place(u"N1", standard(u"ONB", ONBShaderClassID, Color(1, 1, 1)));
    place(u"N2", standard(u"PhongOne", PHONGShaderClassID, Color(1, 1, 1)));
    place(u"N3", standard(u"Foreign Shader", Class_ID(0x1234, 0), Color(1, 1, 1)));
    // A layered material: layer 0 on at 50 %, layer 1 off, layer 2 on at 100 %.
    auto* layered = scene().create<Mtl>(LAYERED_MTL_CLASS_ID);
    layered->SetName(u"Layers");
    layered->subMtls = {standard(u"L0", BLINNShaderClassID, Color(1, 0, 0)),
                        standard(u"L1", BLINNShaderClassID, Color(0, 1, 0)),
                        standard(u"L2", BLINNShaderClassID, Color(0, 0, 1))};
    auto* block = scene().create<IParamBlock2>(BlockID(0));
    block->AddParam(2, TYPE_INT, u"on");
    block->AddParam(3, TYPE_FLOAT, u"amount");
    ParamSlot& on = *block->Slot(2);
    ParamSlot& amount = *block->Slot(3);
    for (float v : {1.0f, 0.0f, 1.0f}) {
        CtrlValue value;
        value.f = v;
        on.values.push_back(value);
        on.controllers.push_back(nullptr);
    }
    for (float v : {50.0f, 100.0f, 100.0f}) {
        CtrlValue value;
        value.f = v;
        amount.values.push_back(value);
        amount.controllers.push_back(nullptr);
    }
    layered->blocks.push_back(block);
    place(u"N4", layered);
    // The layer merged into the effect of the layered material is bound to it later.
    place(u"N5", layered->subMtls[2]);
    // An opacity map that is a bitmap whose mono output is not its alpha.
    auto* opacity = scene().create<BitmapTex>();
    opacity->SetMapName(wide("maps\\opacity.png").c_str());
    StdMat2* withOpacity = standard(u"Opacity", BLINNShaderClassID, Color(1, 1, 1));
    withOpacity->SetSubTexmap(ID_OP, opacity);
    place(u"N6", withOpacity);
    // An XRef material and a hardware shader.
    auto* xref = scene().create<XRefMaterial>();
    xref->source = standard(u"XRefSource", BLINNShaderClassID, Color(1, 1, 1));
    place(u"N7", xref);
    auto* dx = scene().create<DxMaterial>();
    dx->SetName(u"Shader");
    dx->effectFile = wide("fx\\a.fx");
    auto* dxBlock = scene().create<IParamBlock2>(BlockID(0));
    dxBlock->AddParam(0, TYPE_FLOAT, u"gloss").values.emplace_back();
    dxBlock->Slot(0)->controllers.push_back(nullptr);
    dx->blocks.push_back(dxBlock);
    place(u"N8", dx);
    place(u"N9", dx);

    for (bool xrefs : {false, true}) {
        SCOPED_TRACE(xrefs ? "xrefs" : "no xrefs");
        testing::internal::CaptureStdout();
        std::string document = exportScene(std::string("copyImages=0\r\nxrefs=") + (xrefs ? "1" : "0") + "\r\n");
        std::string dump = testing::internal::GetCapturedStdout();
        // Printed once per hardware-shader effect, not for the node that reuses it.
        EXPECT_EQ(dump, "Param block = 0;\n\tParam name = gloss; Type = 0;\n");

        xmlDoc* doc = xmlReadMemory(document.data(), int(document.size()), "doc.dae", nullptr, 0);
        ASSERT_NE(doc, nullptr);
        std::vector<xmlNode*> effects;
        collect(xmlDocGetRootElement(doc), "effect", effects);
        std::map<std::string, std::string> shading;
        std::map<std::string, std::string> diffuse;
        std::map<std::string, std::string> opaque;
        for (xmlNode* effect : effects) {
            std::string id = attribute(effect, "id");
            for (const char* model : {"blinn", "phong", "lambert", "constant"}) {
                std::vector<xmlNode*> found;
                collect(effect, model, found);
                if (!found.empty())
                    shading[id] = model;
            }
            std::vector<xmlNode*> found;
            collect(effect, "diffuse", found);
            if (!found.empty())
                diffuse[id] = text(found[0]);
            found.clear();
            collect(effect, "transparent", found);
            if (!found.empty())
                opaque[id] = attribute(found[0], "opaque");
        }
        xmlFreeDoc(doc);
        EXPECT_EQ(shading["ONB"], "blinn");
        EXPECT_EQ(shading["PhongOne"], "phong");
        EXPECT_EQ(shading["Foreign_Shader"], "phong");
        EXPECT_EQ(opaque["Opacity"], "RGB_ZERO");
        EXPECT_EQ(opaque["ONB"], "A_ONE");
        // Layer 0 fills the profile at half weight and moves towards its own
        // colour by half; layer 1 (off) leaves it; layer 2 moves it to blue.
        EXPECT_NE(diffuse["Layers"].find("0 0 1 0.5"), std::string::npos) << diffuse["Layers"];
        EXPECT_EQ(diffuse.count("L0") + diffuse.count("L1") + diffuse.count("L2"), 0u);
        EXPECT_EQ(diffuse.count("XRefSource"), xrefs ? 1u : 0u);
        EXPECT_EQ(shading.count("Shader"), 0u);
        EXPECT_NE(document.find("<effect id=\"Shader\">\n      <profile_CG>\n        <include sid=\"a\" url=\"" +
                                Orvane::URI::nativePathToUri(native("fx\\a.fx")) + "\"/>"),
                  std::string::npos);
    }
}

// A material keeps the effect it was first written under: merged into a
// layered material later, it does not move its earlier nodes to that effect;
// merged first, a later node of its own reuses the layered effect.
TEST_F(Effects, MaterialsKeepTheirFirstEffect)
{
    loadExample("multi-material.json");
    auto s = session();
    Tavrin::MaterialExporter materials(s->getWriter(), *s);
    Tavrin::EffectExporter effects(s->getWriter(), s->getNodeTree(), *s);
    effects.setMaterialList(&materials.getMaterials());
    effects.writeLibrary(*s->getNodeTree().getRoot());
    std::multiset<std::pair<std::string, std::string>> byName;
    for (const auto& [material, effectId] : effects.getMaterialEffects())
        byName.insert({Orvane::StringUtils::wideToUtf8(material->GetName().data()), effectId});
    // The second material named Trim only ever went into the layered effect.
    EXPECT_EQ(byName, (std::multiset<std::pair<std::string, std::string>>{{"Red Brick", "Red_Brick"},
                                                                          {"Trim", "Trim"},
                                                                          {"Trim", "Layers"},
                                                                          {"Layers", "Layers"},
                                                                          {"Plugin Material", "Plugin_Material"}}));
}

// The layer weights of the table entries, each layer by its own entry.
TEST_F(Effects, LayerWeightsReadEachLayersEntry)
{
    auto* layered = scene().create<Mtl>(LAYERED_MTL_CLASS_ID);
    layered->SetName(u"Layers");
    auto* block = scene().create<IParamBlock2>(BlockID(0));
    block->AddParam(2, TYPE_INT, u"on");
    block->AddParam(3, TYPE_FLOAT, u"amount");
    ParamSlot& on = *block->Slot(2);
    ParamSlot& amount = *block->Slot(3);
    struct Row {
        float on, amount;
        double red;
    };
    // Each layer is a standard material with the diffuse colour (1, 0, 0): its
    // shader colour at weight w, then moved towards its own colour by w.
    const Row rows[] = {{1, 100, 1.0}, {0, 100, 0.0}, {1, 25, 0.25 + 0.75 * 0.25}};
    for (const Row& row : rows) {
        auto* layer = scene().create<StdMat2>();
        layer->SetDiffuse(Color(1, 0, 0), 0);
        layer->SetAmbient(Color(1, 0, 0), 0);
        layered->subMtls.push_back(layer);
        CtrlValue v;
        v.f = row.on;
        on.values.push_back(v);
        on.controllers.push_back(nullptr);
        v.f = row.amount;
        amount.values.push_back(v);
        amount.controllers.push_back(nullptr);
    }
    layered->blocks.push_back(block);
    INode* node = scene().createNode(u"N");
    node->SetObjectRef(CreateNewTriObject());

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Only layer i takes part: the others are empty slots.
        std::vector<Mtl*> all = layered->subMtls;
        for (std::size_t j = 0; j < all.size(); ++j)
            layered->subMtls[j] = j == i ? all[j] : nullptr;
        node->SetMtl(layered);
        std::string document = exportScene("copyImages=0\r\n");
        layered->subMtls = all;
        std::vector<std::string> diffuse = texts(document, "diffuse");
        ASSERT_FALSE(diffuse.empty());
        double red = std::stod(diffuse[0]);
        EXPECT_NEAR(red, rows[i].red, 1e-6) << "layer " << i;
    }
}

// ------------------------------------------------------------ materials library

TEST_F(Effects, SubMaterialById)
{
    auto* multi = scene().create<MultiMtl>();
    auto* a = scene().create<StdMat2>();
    auto* b = scene().create<StdMat2>();
    auto* c = scene().create<StdMat2>();
    multi->SetNumSubMtls(4);
    multi->SetSubMtl(0, a);
    multi->SetSubMtl(1, nullptr);
    multi->SetSubMtl(2, b);
    multi->SetSubMtl(3, c);
    // Material ids 1, 2, 2, 7 for the four slots.
    const int ids[] = {1, 2, 2, 7};
    for (int i = 0; i < 4; ++i)
        multi->blocks[0]->Slot(3)->values[std::size_t(i)].f = float(ids[i]);
    struct Row {
        int id;
        Mtl* expected;
    };
    const Row rows[] = {{1, a}, {2, b}, {7, c}, {3, nullptr}, {0, nullptr}};
    for (const Row& row : rows)
        EXPECT_EQ(Tavrin::MaterialExporter::getSubMaterialById(multi, row.id), row.expected) << row.id;
    EXPECT_EQ(Tavrin::MaterialExporter::getSubMaterialById(a, 1), nullptr);
    // Without the id block the slot of that index answers.
    multi->blocks.clear();
    EXPECT_EQ(Tavrin::MaterialExporter::getSubMaterialById(multi, 2), b);
    EXPECT_EQ(Tavrin::MaterialExporter::getSubMaterialById(multi, 1), nullptr);
}

// ------------------------------------------------------------ animations

TEST_F(Effects, AnimatedValuesAreRegistered)
{
    auto keyed = [&](float from, float to) {
        Control* c = CreateKeyController(LININTERP_FLOAT_CLASS_ID);
        scene().adopt(std::unique_ptr<Animatable>(c));
        IKeyControl* keys = GetKeyControlInterface(c);
        ILinFloatKey key;
        key.time = 0;
        key.val = from;
        keys->AppendKey(&key);
        key.time = 4800;
        key.val = to;
        keys->AppendKey(&key);
        return c;
    };
    auto* material = scene().create<StdMat2>();
    material->SetName(u"Animated");
    IParamBlock2* shaderBlock = material->GetShader()->pblock;
    shaderBlock->SetController(10, 0, keyed(0.1f, 0.9f));
    shaderBlock->SetController(11, 0, keyed(0.1f, 0.2f));
    material->extended->SetController(1, 0, keyed(0.5f, 1.0f));
    auto* dx = scene().create<DxMaterial>();
    dx->SetName(u"Shader");
    dx->effectFile = wide("fx\\a.fx");
    auto* dxBlock = scene().create<IParamBlock2>(BlockID(0));
    dxBlock->AddParam(4, TYPE_FLOAT, u"glow").values.emplace_back();
    dxBlock->Slot(4)->controllers.push_back(keyed(0.0f, 1.0f));
    dx->blocks.push_back(dxBlock);
    for (Mtl* m : std::vector<Mtl*>{material, dx}) {
        INode* node = scene().createNode(m == dx ? u"B" : u"A");
        node->SetObjectRef(CreateNewTriObject());
        node->SetMtl(m);
    }

    std::string document = exportScene("copyImages=0\r\n");
    xmlDoc* doc = xmlReadMemory(document.data(), int(document.size()), "doc.dae", nullptr, 0);
    ASSERT_NE(doc, nullptr);
    std::vector<xmlNode*> channels;
    collect(xmlDocGetRootElement(doc), "channel", channels);
    std::vector<std::string> targets;
    for (xmlNode* channel : channels)
        targets.push_back(attribute(channel, "target"));
    xmlFreeDoc(doc);
    // The shininess is registered on the glossiness (ParamID 10), a
    // percentage, its keys scaled by 100; soften (ParamID 11) drives only its
    // extra parameter; the opacity of the extended block drives nothing.
    EXPECT_EQ(targets, (std::vector<std::string>{"Animated/shininess", "Animated/soften", "Shader/glow(0)"}));
    EXPECT_NE(document.find("<shininess>\n              <float sid=\"shininess\">10</float>"), std::string::npos);
    EXPECT_NE(document.find("id=\"Animated_shininess-output-array\" count=\"2\">10 90<"), std::string::npos);
    EXPECT_NE(document.find("<soften sid=\"soften\">0.1</soften>"), std::string::npos);
    EXPECT_NE(document.find("<newparam sid=\"glow\">\n          <float>0</float>"), std::string::npos);
}

// ------------------------------------------------------------ hardware shaders

TEST_F(Effects, HardwareShaderImagesAndLog)
{
    auto* dx = scene().create<DxMaterial>();
    dx->SetName(u"Shader");
    dx->effectFile = wide("fx\\a.fx");
    auto* block = scene().create<IParamBlock2>(BlockID(0));
    std::u16string longName(300, u'n');
    struct Param {
        ParamID id;
        const char16_t* name;
        std::u16string file;
    };
    const Param params[] = {{0, u"near", u"tex\\wood.png"},          // beside the effect file
                            {1, u"far", wide("other\\wood.png")},  // same base name elsewhere
                            {2, u"again", wide("fx\\tex\\wood.png")},
                            {3, u"missing", wide("nowhere\\gone.png")},
                            {4, longName.c_str(), wide("fx\\tex\\wood.png")},
                            {5, u"empty", u""}};
    for (const Param& p : params)
        block->AddParam(p.id, TYPE_BITMAP, p.name).bitmap.name = p.file;
    block->AddParam(6, TYPE_MATRIX3, u"odd").values.emplace_back();
    dx->blocks.push_back(block);
    INode* node = scene().createNode(u"N");
    node->SetObjectRef(CreateNewTriObject());
    node->SetMtl(dx);
    for (const char* file : {"fx/tex/wood.png", "other/wood.png"}) {
        std::filesystem::create_directories((mSandbox / file).parent_path());
        writeFile(mSandbox / file, file);
    }

    testing::internal::CaptureStdout();
    std::string document = exportScene("copyImages=1\r\nrelativePaths=1\r\n");
    testing::internal::GetCapturedStdout();
    // One image per source file, each with an id of its own, all in library_images.
    EXPECT_EQ(texts(document, "init_from"),
              (std::vector<std::string>{"wood", "wood_1", "wood", "gone", "wood", "", "./images/0_wood.png",
                                        "../nowhere/gone.png", "./images/1_wood.png"}));
    EXPECT_NE(document.find("<newparam sid=\"" + std::string(300, 'n') + "Sampler\">"), std::string::npos);
    EXPECT_EQ(readFile(mSandbox / "out/images/0_wood.png"), "fx/tex/wood.png");
    EXPECT_EQ(readFile(mSandbox / "out/images/1_wood.png"), "other/wood.png");
    std::vector<std::string> log;
    for (const auto& entry : core()->Log()->Entries())
        log.push_back(Orvane::StringUtils::wideToUtf8(entry.title) + ": " + Orvane::StringUtils::wideToUtf8(entry.text));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Image export problem: The source texture file doesn't exist! Filename = " +
                           native("nowhere\\gone.png"),
                       "Parameter export problem: Unsupported parameter type (20) for parameter odd\n"}));
}

// A texture on a share has no relative form: reported on every use, written absolute.
TEST_F(Effects, HardwareShaderTextureWithoutRelativeForm)
{
    auto* dx = scene().create<DxMaterial>();
    dx->SetName(u"Shader");
    dx->effectFile = wide("fx\\a.fx");
    auto* block = scene().create<IParamBlock2>(BlockID(0));
    block->AddParam(0, TYPE_BITMAP, u"first").bitmap.name = u"\\\\server\\share\\t.png";
    block->AddParam(1, TYPE_BITMAP, u"second").bitmap.name = u"\\\\server\\share\\t.png";
    dx->blocks.push_back(block);
    INode* node = scene().createNode(u"N");
    node->SetObjectRef(CreateNewTriObject());
    node->SetMtl(dx);
    testing::internal::CaptureStdout();
    std::string document = exportScene("copyImages=0\r\nrelativePaths=1\r\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(texts(document, "init_from"), (std::vector<std::string>{"t", "t", "file://server/share/t.png"}));
    const std::string entry = "Error: Not able to generate a relative path from file://server/share/t.png to " +
                              uri("out\\scene.dae") + ". An absolute path will be written! \n";
    std::vector<std::string> log;
    for (const auto& e : core()->Log()->Entries())
        log.push_back(Orvane::StringUtils::wideToUtf8(e.title) + ": " + Orvane::StringUtils::wideToUtf8(e.text));
    EXPECT_EQ(log, (std::vector<std::string>{entry, entry}));
}

// ------------------------------------------------------------ material bindings

TEST_F(Effects, BindingsFollowTheOrderTheMaterialsAreMet)
{
    // One multi-material over four materials, in several orders: the bindings
    // follow the sub-material order, never the order the materials sit in memory
    // or the order of the primitives.
    const std::vector<std::vector<std::string>> orders = {
        {"A", "B", "C", "D"}, {"D", "C", "B", "A"}, {"C", "A", "D", "B"}};
    for (const auto& order : orders) {
        std::string subMaterials;
        for (std::size_t i = 0; i < order.size(); ++i)
            subMaterials += std::string(i ? ", " : "") + R"({"material": ")" + order[i] + R"(", "materialId": )" +
                            std::to_string(i) + "}";
        loadSceneText(R"({"format": "vellanor-host-scene", "version": 1, "materials": [
              {"id": "A", "type": "standard", "name": "A"}, {"id": "B", "type": "standard", "name": "B"},
              {"id": "C", "type": "standard", "name": "C"}, {"id": "D", "type": "standard", "name": "D"},
              {"id": "multi", "type": "multi", "subMaterials": [)" + subMaterials + R"(]}],
            "objects": [{"id": "quad", "type": "mesh", "mesh": {
              "vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
              "faces": [[0, 1, 2], [0, 2, 3], [0, 1, 2], [0, 2, 3]], "materialIds": [3, 2, 1, 0]}}],
            "nodes": [{"name": "Quad", "object": "quad", "material": "multi"}]})",
                      "case.json", scene());
        scene().pluginConfigDir = wide("plugcfg\\");
        std::string document = exportScene("");
        std::regex binding("<instance_material symbol=\"([^\"]+)\"");
        std::vector<std::string> symbols;
        for (auto it = std::sregex_iterator(document.begin(), document.end(), binding); it != std::sregex_iterator();
             ++it)
            symbols.push_back((*it)[1].str());
        EXPECT_EQ(symbols, order);
    }
}

TEST_F(Effects, BindMaterialRecords)
{
    auto* bitmap = scene().create<BitmapTex>();
    bitmap->SetMapName(wide("maps\\a.png").c_str());
    bitmap->SetMapChannel(3);
    auto* textured = scene().create<StdMat2>();
    textured->SetName(u"Textured");
    textured->SetSubTexmap(ID_DI, bitmap);
    textured->SetSubTexmap(ID_BU, bitmap);
    textured->EnableMap(ID_BU, FALSE);
    auto* plain = scene().create<Mtl>(Class_ID(0x999, 0));
    plain->SetName(u"Plain");
    auto* multi = scene().create<MultiMtl>();
    multi->SetNumSubMtls(2);
    multi->SetSubMtl(0, textured);
    multi->SetSubMtl(1, plain);
    INode* withMaterial = scene().createNode(u"WithMaterial");
    withMaterial->SetObjectRef(CreateNewTriObject());
    withMaterial->SetMtl(multi);
    INode* bare = scene().createNode(u"Bare");
    bare->SetObjectRef(CreateNewTriObject());
    bare->SetWireColor(RGB(1, 2, 3));

    auto s = session();
    Tavrin::MaterialExporter materials(s->getWriter(), *s);
    Tavrin::EffectExporter effects(s->getWriter(), s->getNodeTree(), *s);
    effects.setMaterialList(&materials.getMaterials());
    effects.writeLibrary(*s->getNodeTree().getRoot());
    Tavrin::ExportNode* node = s->getNodeTree().findExportNode(withMaterial);
    for (auto& [material, symbol] : node->getMaterialSymbols())
        symbol.used = true;

    Wendric::StreamWriter writer(native("out\\bind.xml"));
    writer.startDocument();
    Tavrin::VisualSceneExporter visual(writer, s->getNodeTree(), "MaxScene", *s, &effects.getMaterialEffects());
    for (INode* host : {withMaterial, bare}) {
        Wendric::InstanceGeometry instance(writer, Orvane::URI("", "geom"));
        visual.writeBindMaterial(instance.getBindMaterial().getInstanceMaterialList(),
                                 *s->getNodeTree().findExportNode(host));
        instance.add();
    }
    writer.endDocument();
    writer.finish();
    std::string written = readFile(mSandbox / "out/bind.xml");
    EXPECT_NE(written.find("<instance_material symbol=\"Textured\" target=\"#Textured-material\">\n"
                           "          <bind_vertex_input semantic=\"CHANNEL3\" input_semantic=\"TEXCOORD\" "
                           "input_set=\"2\"/>\n"
                           "        </instance_material>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<instance_material symbol=\"Plain\" target=\"#Plain-material\"/>"), std::string::npos)
        << written;
    EXPECT_NE(written.find("<instance_material symbol=\"ColorMaterial\" target=\"#ColorEffectR1G2B3-material\"/>"),
              std::string::npos)
        << written;
}

}  // namespace
