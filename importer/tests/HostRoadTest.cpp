// The export and import roads as a user meets them through the stand-in host
// program: names in any script, the options file, and pictures copied from
// several documents into one folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "importer/tests/HostProgramFixture.h"

namespace {

using ImportTest::readFile;
namespace fs = std::filesystem;

class HostRoad : public ImportTest::HostProgramTest {
protected:
    // xmllint's verdict on a document against the published 1.4.1 schema.
    bool schemaValid(const fs::path& document)
    {
        // The paths stand in single quotes so that the shell passes spaces and letters of any
        // script on unchanged. --nonet keeps xmllint from fetching anything over the network, so
        // the verdict rests on local files.
        const std::string command = "xmllint --noout --nonet --schema '" + std::string(VELLANOR_SOURCE_DIR) +
                                    "/schemas/collada/collada-1.4.1.xsd' '" + document.string() + "' > '" +
                                    (folder / "xmllint.log").string() + "' 2>&1";
        // Anything but status 0 counts as invalid, so a run in which xmllint could not start or
        // could not load the schema fails as well.
        const bool valid = std::system(command.c_str()) == 0;
        // The log is put into the failure here because the callers just see a bool and could not
        // tell what xmllint objected to.
        if (!valid)
            ADD_FAILURE() << readFile(folder / "xmllint.log");
        return valid;
    }

    // Every node name of a scene dump, children included.
    static void nodeNames(const nlohmann::json& nodes, std::set<std::string>& names)
    {
        // Recursion ends at a node whose "children" is an empty array. The JSON is const, and
        // operator[] on a const object requires the key to exist, so a dump has to give every node
        // both "name" and "children".
        for (const auto& node : nodes) {
            // The set merges equal names, so a later count of 1 proves that a name is present, not
            // that just one node bears it.
            names.insert(node["name"].get<std::string>());
            nodeNames(node["children"], names);
        }
    }
};

// Follows names through both directions: the export has to write them into ids and name attributes
// unchanged where XML allows it, and the import into an empty scene has to bring the same names
// back.
TEST_F(HostRoad, NamesInAnyScriptComeBackFromTheDocument)
{
    // Accented Latin, Greek and CJK names of nodes, materials and a camera.
    const std::string scene = R"({"format": "vellanor-host-scene", "version": 1,
      "materials": [
        {"id": "latin", "type": "standard", "name": "Crème_brûlée", "diffuse": [0.8, 0.7, 0.5]},
        {"id": "greek", "type": "standard", "name": "Ωμέγα", "diffuse": [0.1, 0.2, 0.9]},
        {"id": "cjk", "type": "standard", "name": "抹茶", "diffuse": [0.3, 0.7, 0.2]},
        {"id": "spaced", "type": "standard", "name": "Crème brûlée", "diffuse": [0.5, 0.5, 0.5]}],
      "objects": [
        {"id": "ball", "type": "primitive", "class": "sphere", "parameters": {"radius": 4, "segments": 8}},
        {"id": "box", "type": "primitive", "class": "box", "parameters": {"length": 2, "width": 2, "height": 2}},
        {"id": "lens", "type": "camera", "kind": "free", "fov": 0.785398, "near": 1, "far": 500}],
      "nodes": [
        {"name": "Café", "object": "ball", "material": "latin"},
        {"name": "Ωmega", "object": "box", "material": "greek", "transform": {"type": "prs", "position": [10, 0, 0]}},
        {"name": "猫咪", "object": "ball", "material": "cjk", "transform": {"type": "prs", "position": [20, 0, 0]}},
        {"name": "Kämera", "object": "lens", "transform": {"type": "prs", "position": [0, -50, 10]}},
        {"name": "Spaced", "object": "box", "material": "spaced", "transform": {"type": "prs", "position": [30, 0, 0]}}]
    })";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the host opens the file.
    std::ofstream(folder / "names.json") << scene;
    ASSERT_EQ(host("export names.json names.dae --silent"), 0) << readFile(folder / "host.log");
    EXPECT_TRUE(schemaValid(folder / "names.dae"));

    const std::string document = readFile(folder / "names.dae");
    // Ids are built from the names, not from the scene file's own ids such as "latin". The space
    // in "Crème brûlée" becomes "_", which gives the name another material already has; the id
    // therefore gets "_1" before its "-material" suffix, while the name attribute goes without the
    // number.
    for (const char* written : {"<node id=\"node-Café\" name=\"Café\"", "<node id=\"node-Ωmega\" name=\"Ωmega\"",
                                "<node id=\"node-猫咪\" name=\"猫咪\"", "<camera id=\"Kämera-camera\" name=\"Kämera\"",
                                "<material id=\"Ωμέγα-material\" name=\"Ωμέγα\"",
                                // Only what an XML name cannot hold becomes "_".
                                "<material id=\"Crème_brûlée_1-material\" name=\"Crème_brûlée\""})
        EXPECT_NE(document.find(written), std::string::npos) << written;

    std::ofstream(folder / "empty.json") << R"({"format": "vellanor-host-scene", "version": 1})";
    ASSERT_EQ(host("import names.dae --scene empty.json --dump imported.json"), 0) << readFile(folder / "host.log");
    const nlohmann::json imported = nlohmann::json::parse(readFile(folder / "imported.json"));
    std::set<std::string> nodes;
    nodeNames(imported["nodes"], nodes);
    for (const char* name : {"Café", "Ωmega", "猫咪", "Kämera", "Spaced"})
        EXPECT_EQ(nodes.count(name), 1u) << name;
    std::set<std::string> materials;
    for (const auto& material : imported["materials"])
        materials.insert(material["name"].get<std::string>());
    // Four materials were exported but three names are looked for, because the spaced one was
    // written under the same name as "Crème_brûlée".
    for (const char* name : {"Crème_brûlée", "Ωμέγα", "抹茶"})
        EXPECT_EQ(materials.count(name), 1u) << name;
}

// Covers both directions of the options file: a run with the dialog has to create it in the given
// folder, and a later silent run has to obey what stands in it.
TEST_F(HostRoad, AcceptedDialogWritesTheOptionsFileInsideTheFolder)
{
    const fs::path example = fs::path(VELLANOR_SOURCE_DIR) / "examples/box.json";
    // As hosts give it: no closing separator; the folder's name in any script.
    for (const char* name : {"plugcfg", "Настройки"}) {
        const fs::path plugcfg = folder / name;
        fs::create_directories(plugcfg);
        ASSERT_EQ(host("export '" + example.string() + "' box.dae --plugcfg '" + plugcfg.string() +
                       "' --dialog check:1003"),
                  0)
            << readFile(folder / "host.log");
        EXPECT_NE(readFile(plugcfg / "Vellanor.ini").find("bakeMatrices=1\r\n"), std::string::npos) << name;
        // The host runs in this folder, so a file here would mean that the --plugcfg folder had
        // been passed over in favour of the working one.
        EXPECT_FALSE(fs::exists(folder / "Vellanor.ini"));
        // And read again from there.
        std::ofstream(plugcfg / "Vellanor.ini", std::ios::binary) << "[Vellanor]\r\nnormals=0\r\n";
        // The file was just replaced by one that holds nothing but normals=0, and --silent leaves
        // out the dialog, so the missing normals source below shows that the setting came from the
        // file.
        ASSERT_EQ(host("export '" + example.string() + "' again.dae --silent --plugcfg '" + plugcfg.string() + "'"),
                  0)
            << readFile(folder / "host.log");
        EXPECT_EQ(readFile(folder / "again.dae").find("<source id=\"geom-Box001-normals\""), std::string::npos)
            << name;
    }
}

// Exports three scenes one after another into the same folder. Their pictures share file names, so
// by the second export "images" already holds a wood.jpg from the first; a document that took such
// a file for its own would refer to the wrong picture.
TEST_F(HostRoad, DocumentsInOneFolderReferToCopiesOfTheirOwnPictures)
{
    fs::copy(fs::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", folder / "drive", fs::copy_options::recursive);
    // A shell assignment placed before the command sets the variable for that one run; the
    // trailing space separates it from the command.
    const std::string drive = "VELLANOR_DRIVE_ROOT='" + (folder / "drive").string() + "' ";
    // The pictures each example's textures name, on drive C.
    const std::map<std::string, std::vector<std::string>> pictures = {
        {"materials", {"maps/wood.jpg"}},
        {"same-file-names", {"maps/a/wood.jpg", "maps/b/wood.jpg"}},
        {"directx-material", {"shaders/textures/glow.png", "maps/a/wood.png", "maps/b/wood.png"}},
    };
    for (const char* example : {"materials", "same-file-names", "directx-material"}) {
        SCOPED_TRACE(example);
        const fs::path scene = fs::path(VELLANOR_SOURCE_DIR) / "examples" / (std::string(example) + ".json");
        const std::string document = std::string(example) + ".dae";
        ASSERT_EQ(host("export '" + scene.string() + "' " + document + " --silent", drive), 0)
            << readFile(folder / "host.log");
        // The documents lie beside each other, so their copies share one image folder.
        const std::string text = readFile(folder / document);
        const std::regex image("<image id=\"[^\"]+\"[^>]*>\\s*<init_from>file://([^<]+)</init_from>");
        std::vector<std::string> copied;
        // The iterator keeps pointers into the text and to the regex, so both have to be named
        // variables that outlive the loop.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), image); it != std::sregex_iterator(); ++it) {
            const fs::path copy = (*it)[1].str();
            EXPECT_EQ(copy.parent_path(), folder / "images");
            copied.push_back(readFile(copy));
        }
        std::vector<std::string> own;
        for (const std::string& picture : pictures.at(example))
            own.push_back(readFile(folder / "drive" / picture));
        // Neither the order of the images in the document nor the copies' file names are fixed by
        // this test, so the contents are compared as sorted lists. The lists must also be equally
        // long: a picture missing or referred to twice fails.
        std::sort(copied.begin(), copied.end());
        std::sort(own.begin(), own.end());
        EXPECT_TRUE(copied == own) << "the copies hold other pictures than the scene's own";
    }
}

// Takes file names of several scripts through export, import, a changed working folder, a missing
// file and a malformed argument.
TEST_F(HostRoad, AFileNameInAnyScriptOpensThatFile)
{
    const fs::path examples = fs::path(VELLANOR_SOURCE_DIR) / "examples";
    ASSERT_EQ(host("export '" + (examples / "box.json").string() + "' Ящик.dae --silent"), 0)
        << readFile(folder / "host.log");
    const std::string box = readFile(folder / "Ящик.dae");
    EXPECT_NE(box.find("name=\"Box001\""), std::string::npos) << box;
    // A second name of the same length is another file.
    ASSERT_EQ(host("export '" + (examples / "hierarchy.json").string() + "' Рука.dae --silent"), 0)
        << readFile(folder / "host.log");
    EXPECT_EQ(readFile(folder / "Ящик.dae"), box);
    EXPECT_TRUE(fs::exists(folder / "Рука.dae"));
    // Into a folder named in CJK characters.
    fs::create_directories(folder / "写真");
    ASSERT_EQ(host("export '" + (examples / "box.json").string() + "' 写真/box.dae --silent"), 0)
        << readFile(folder / "host.log");
    EXPECT_TRUE(fs::exists(folder / "写真/box.dae"));
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();

    std::ofstream(folder / "empty.json") << R"({"format": "vellanor-host-scene", "version": 1})";
    ASSERT_EQ(host("import Ящик.dae --scene empty.json --dump imported.json"), 0) << readFile(folder / "host.log");
    std::set<std::string> nodes;
    // The parsed JSON is a temporary that lives until the call returns, which is long enough
    // because nodeNames copies the names into the set.
    nodeNames(nlohmann::json::parse(readFile(folder / "imported.json"))["nodes"], nodes);
    EXPECT_EQ(nodes.count("Box001"), 1u);

    // A relative name inside a working folder named in CJK characters.
    ASSERT_EQ(host("import box.dae --scene ../empty.json --dump ../inner.json", "cd 写真 && "), 0)
        << readFile(folder / "写真/host.log");
    std::set<std::string> inner;
    // The host ran inside 写真, so "../inner.json" lies in the test's folder, while that run's log
    // is in 写真.
    nodeNames(nlohmann::json::parse(readFile(folder / "inner.json"))["nodes"], inner);
    EXPECT_EQ(inner.count("Box001"), 1u);

    // A name that is not there is not taken for one that is.
    fs::copy_file(folder / "Ящик.dae", folder / "????.dae");
    EXPECT_NE(host("import Нет.dae --scene empty.json --dump missing.json"), 0);
    EXPECT_NE(readFile(folder / "host.log").find("Could not import Нет.dae: "), std::string::npos)
        << readFile(folder / "host.log");
    std::set<std::string> none;
    // The dump is expected even though the import failed: parse throws on an empty text, so the
    // host must still write a scene, and one without nodes.
    nodeNames(nlohmann::json::parse(readFile(folder / "missing.json"))["nodes"], none);
    EXPECT_TRUE(none.empty());

    // A name on disk in UTF-8 is found (in the code page it read as other bytes).
    fs::copy_file(folder / "Ящик.dae", folder / "café.dae");
    ASSERT_EQ(host("import café.dae --scene empty.json --dump café.json"), 0) << readFile(folder / "host.log");
    std::set<std::string> found;
    nodeNames(nlohmann::json::parse(readFile(folder / "café.json"))["nodes"], found);
    EXPECT_EQ(found.count("Box001"), 1u);

    // A command-line name that is no UTF-8 would be widened into another name: refused.
    EXPECT_EQ(exitStatus(host("export '" + (examples / "box.json").string() + "' 'caf\xE9.dae' --silent")), 2);
    // The byte E9 is "é" in Latin-1 but an incomplete sequence in UTF-8. Neither the raw name nor
    // the one with the replacement character U+FFFD may appear on disk.
    EXPECT_FALSE(fs::exists(folder / "caf\xE9.dae"));
    EXPECT_FALSE(fs::exists(folder / "caf\uFFFD.dae"));
}

TEST_F(HostRoad, TexturesUnderFoldersOfAnyScriptAreCopiedWithTheirOwnPicturesAndComeBack)
{
    // One file name in folders named in Cyrillic and in CJK characters, and a
    // UTF-8 name with an accent; each holds a picture of its own.
    const std::map<std::string, std::string> pictures = {
        {"textures/Текстуры/wood.png", "cyrillic picture"},
        {"maps/写真/wood.png", "cjk picture"},
        {"maps/café.png", "accented picture"},
    };
    for (const auto& [file, picture] : pictures) {
        // An output stream creates no folders, so they have to exist first. The "pictures" are
        // short distinct texts, which is enough to tell by content which file was copied.
        fs::create_directories((folder / "drive" / file).parent_path());
        std::ofstream(folder / "drive" / file, std::ios::binary) << picture;
    }
    // In a raw string the doubled backslashes stay doubled, and the JSON parser then reads each
    // pair as one, giving paths such as C:\maps\café.png.
    const std::string scene = R"({"format": "vellanor-host-scene", "version": 1,
      "textures": [
        {"id": "cyrillic", "type": "bitmap", "file": "C:\\textures\\Текстуры\\wood.png"},
        {"id": "cjk", "type": "bitmap", "file": "C:\\maps\\写真\\wood.png"},
        {"id": "accented", "type": "bitmap", "file": "C:\\maps\\café.png"}],
      "materials": [
        {"id": "a", "type": "standard", "name": "A", "maps": {"diffuse": {"map": "cyrillic"}}},
        {"id": "b", "type": "standard", "name": "B", "maps": {"diffuse": {"map": "cjk"}}},
        {"id": "c", "type": "standard", "name": "C", "maps": {"diffuse": {"map": "accented"}}}],
      "objects": [{"id": "ball", "type": "primitive", "class": "sphere", "parameters": {"radius": 4, "segments": 8}}],
      "nodes": [
        {"name": "A", "object": "ball", "material": "a"},
        {"name": "B", "object": "ball", "material": "b", "transform": {"type": "prs", "position": [10, 0, 0]}},
        {"name": "C", "object": "ball", "material": "c", "transform": {"type": "prs", "position": [20, 0, 0]}}]
    })";
    std::ofstream(folder / "textures.json") << scene;
    // The document itself lies in a folder named in Cyrillic, its copies beside it.
    fs::create_directories(folder / "Сцена");
    const std::string drive = "VELLANOR_DRIVE_ROOT='" + (folder / "drive").string() + "' ";
    ASSERT_EQ(host("export textures.json Сцена/scene.dae --silent", drive), 0) << readFile(folder / "host.log");
    // A status of 0 is not taken as proof that the textures were found, so the log is searched for
    // a complaint about them too.
    EXPECT_EQ(readFile(folder / "host.log").find("doesn't exist"), std::string::npos) << readFile(folder / "host.log");
    EXPECT_TRUE(schemaValid(folder / "Сцена/scene.dae"));

    // The copies are referred to by UTF-8 percent-encoded URIs.
    const std::string text = readFile(folder / "Сцена/scene.dae");
    const std::regex image("<init_from>file://([^<]+)</init_from>");
    std::vector<std::string> copied;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), image); it != std::sregex_iterator(); ++it) {
        const std::string uri = (*it)[1].str();
        // These are the UTF-8 bytes of "Сцена", two for each letter: "С" is D0 A1, "ц" is D1 86.
        EXPECT_NE(uri.find("/%D0%A1%D1%86%D0%B5%D0%BD%D0%B0/images/"), std::string::npos) << uri;
        EXPECT_EQ(uri.find_first_of("?\x80\xFF"), std::string::npos) << uri;
        std::string path;
        for (std::size_t i = 0; i < uri.size(); ++i) {
            // Undoes the percent-encoding byte by byte: "%D0" becomes the single byte 0xD0, and
            // "%D0%A1" together the letter "С". The bound makes sure that two digits follow the
            // sign.
            if (uri[i] == '%' && i + 2 < uri.size()) {
                path += char(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
                // Skips the two digits; the loop's own increment passes the percent sign.
                i += 2;
            } else {
                path += uri[i];
            }
        }
        EXPECT_EQ(fs::path(path).parent_path(), folder / "Сцена/images");
        copied.push_back(readFile(path));
    }
    std::vector<std::string> own;
    for (const auto& entry : pictures)
        own.push_back(entry.second);
    std::sort(copied.begin(), copied.end());
    // The sorted list is used again below for the pictures found after the import.
    std::sort(own.begin(), own.end());
    EXPECT_TRUE(copied == own) << "the copies hold other pictures than the scene's own";

    // Imported back, each texture names a file that holds its picture.
    std::ofstream(folder / "empty.json") << R"({"format": "vellanor-host-scene", "version": 1})";
    ASSERT_EQ(host("import Сцена/scene.dae --scene empty.json --dump imported.json"), 0)
        << readFile(folder / "host.log");
    const nlohmann::json imported = nlohmann::json::parse(readFile(folder / "imported.json"));
    std::vector<std::string> back;
    for (const auto& texture : imported["textures"]) {
        // value() yields an empty string for a texture without a "file" key, where operator[] on
        // this const JSON would need the key to be there.
        std::string file = texture.value("file", std::string());
        // The scene may name files with Windows separators, which have to become slashes before
        // the test can open them on this platform.
        std::replace(file.begin(), file.end(), '\\', '/');
        back.push_back(readFile(file));
    }
    std::sort(back.begin(), back.end());
    EXPECT_TRUE(back == own) << imported.dump(1);
}

}  // namespace
