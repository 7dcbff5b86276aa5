// Names in Windows' long form ("\\?\C:\...", "\\?\UNC\server\share\..."), as programs
// give them for names past 260 characters, through the host program: each is the plain
// name it stands for, and any other long form is refused by name.
#include "plugin/tests/HostProgram.h"

#include "base/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LongNames : public PluginTest::HostProgram {
protected:
    void SetUp() override
    {
        HostProgram::SetUp();
        if (IsSkipped())
            return;
        fs::create_directories(mFolder / "maps");
        fs::copy_file(fs::path(VELLANOR_SOURCE_DIR) / "examples/drive-c/maps/wood.jpg", mFolder / "maps/wood.jpg");
        fs::create_directories(mFolder / "cfg");
        std::ofstream(mFolder / "cfg/Vellanor.ini", std::ios::binary) << "[Vellanor]\r\nxrefs=1\r\ncopyImages=1\r\n";
    }

    // The test's folder as the module names it: drive C on the stand-in, its own name on Windows.
    std::string root() const
    {
#ifdef _WIN32
        return native(mFolder);
#else
        return "C:";
#endif
    }
    std::string plain(const std::string& relative) const { return root() + "\\" + relative; }
    std::string longForm(const std::string& relative) const { return "\\\\?\\" + plain(relative); }

    static std::string jsonText(const std::string& text)
    {
        std::string quoted = "\"";
        for (char c : text)
            quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return quoted + "\"";
    }
    // A scene with a picture and an XRef scene, whose file names are `name` of their
    // relative names; the scene file's own name on this machine.
    std::string scene(const std::string& file, const std::function<std::string(const std::string&)>& name)
    {
        const std::string text =
            "{\"format\": \"vellanor-host-scene\", \"version\": 1,\n"
            " \"scene\": {\"file\": " + jsonText(name("scenes\\main.max")) + "},\n"
            " \"textures\": [{\"id\": \"wood\", \"type\": \"bitmap\", \"file\": " + jsonText(name("maps\\wood.jpg")) + "}],\n"
            " \"materials\": [{\"id\": \"woodMat\", \"type\": \"standard\", \"name\": \"Wood\",\n"
            "                \"maps\": {\"diffuse\": {\"map\": \"wood\"}}}],\n"
            " \"objects\": [{\"id\": \"box\", \"type\": \"primitive\", \"class\": \"box\",\n"
            "              \"parameters\": {\"length\": 10, \"width\": 10, \"height\": 10}}],\n"
            " \"nodes\": [{\"name\": \"Crate\", \"object\": \"box\", \"material\": \"woodMat\"}],\n"
            " \"xrefScenes\": [{\"file\": " + jsonText(name("scenes\\props.max")) + ",\n"
            "                 \"nodes\": [{\"name\": \"Prop\", \"object\": \"box\", \"material\": \"woodMat\"}]}]}\n";
        std::ofstream(mFolder / file, std::ios::binary) << text;
        return native(mFolder / file);
    }

    int host(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> all{"--plugcfg", plain("cfg")};
        all.insert(all.end(), arguments.begin(), arguments.end());
#ifdef _WIN32
        return run(all);
#else
        return run(all, mFolder);
#endif
    }

    // A file or folder below the test's folder by its native name; the module's own file
    // calls reach it past 260 characters too, where this runtime's cannot on Windows.
    std::string nativeBelow(const std::string& relative) const
    {
        std::string name = native(mFolder);
        for (std::size_t at = 0; at < relative.size();) {
            const std::size_t end = std::min(relative.find('/', at), relative.size());
            name += kSeparator + relative.substr(at, end - at);
            at = end + 1;
        }
        return name;
    }
#ifdef _WIN32
    static constexpr const char* kSeparator = "\\";
#else
    static constexpr const char* kSeparator = "/";
#endif
    static void collect(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& files)
    {
        std::vector<Orvane::Files::Entry> entries;
        if (!Orvane::Files::listFolder(folder, entries))
            return;
        for (const Orvane::Files::Entry& entry : entries) {
            const std::string name = folder + kSeparator + entry.name;
            if (entry.folder) {
                collect(name, prefix + entry.name + "/", files);
                continue;
            }
            std::string bytes;
            if (Orvane::Files::File file = Orvane::Files::openForReading(name)) {
                char buffer[4096];
                for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
                    bytes.append(buffer, n);
            }
            files[prefix + entry.name] = withoutTimes(bytes);
        }
    }
    static void removeTree(const std::string& folder)
    {
        std::vector<Orvane::Files::Entry> entries;
        if (!Orvane::Files::listFolder(folder, entries))
            return;
        for (const Orvane::Files::Entry& entry : entries) {
            const std::string name = folder + kSeparator + entry.name;
            if (entry.folder && !entry.link)
                removeTree(name);
            else
                Orvane::Files::removeFile(name);
        }
        Orvane::Files::removeFolder(folder);
    }
    void makeFolders(const std::string& relative) const
    {
        for (std::size_t at = relative.find('/'); ; at = relative.find('/', at + 1)) {
            Orvane::Files::makeFolder(nativeBelow(relative.substr(0, at)));
            if (at == std::string::npos)
                break;
        }
    }

    // Every file below `folder` of the test's folder with its bytes; the times a document
    // was made at are left out.
    std::map<std::string, std::string> filesIn(const std::string& folder) const
    {
        std::map<std::string, std::string> files;
        collect(folder == "." ? native(mFolder) : nativeBelow(folder), "", files);
        return files;
    }
    static std::string withoutTimes(std::string text)
    {
        for (const char* tag : {"created>", "modified>"})
            for (std::size_t at = text.find(std::string("<") + tag); at != std::string::npos;
                 at = text.find(std::string("<") + tag, at + 1)) {
                const std::size_t end = text.find(std::string("</") + tag, at);
                if (end == std::string::npos)
                    break;
                text.replace(at + 1 + std::strlen(tag), end - at - 1 - std::strlen(tag), "TIME");
            }
        return text;
    }

    // The export of `sceneFile` to `target` in `folder`, made anew: what it left in the folder.
    std::map<std::string, std::string> exported(const std::string& sceneFile, const std::string& target,
                                                 const std::string& folder)
    {
        removeTree(nativeBelow("out"));
        makeFolders(folder);
        EXPECT_EQ(host({"export", sceneFile, target, "--silent"}), 0) << read("host.log");
        EXPECT_EQ(read("host.log").find("[log"), std::string::npos) << read("host.log");
        return filesIn(folder);
    }

    // The scene dump of an import of `document`.
    std::string imported(const std::string& document)
    {
        fs::remove(mFolder / "dump.json");
        EXPECT_EQ(host({"import", document, "--dump", native(mFolder / "dump.json")}), 0) << read("host.log");
        return read("dump.json");
    }

    // What the host's log told of a failed job on `name`, the name itself left out.
    std::string toldOf(const std::vector<std::string>& arguments, const std::string& name)
    {
        EXPECT_EQ(host(arguments), 1) << read("host.log");
        std::string log = read("host.log");
        for (std::size_t at = log.find(name); at != std::string::npos; at = log.find(name, at))
            log.replace(at, name.size(), "NAME");
        return log;
    }
};

// A long-form target, or a scene whose file, picture and XRef scene are named in the long
// form, exports what the plain names export, byte for byte: the main document, its XRef
// document and its picture copy; each such document imports to the same scene. So does a
// name past 260 characters, which only the long form gives Windows' calls.
TEST_F(LongNames, ALongFormNameExportsAndImportsAsItsPlainName)
{
    const std::string plainScene = scene("plain.json", [&](const std::string& r) { return plain(r); });
    const std::string longScene = scene("long.json", [&](const std::string& r) { return longForm(r); });
    const std::string deep = "out\\" + std::string(150, 'd') + "\\" + std::string(150, 'e');
    ASSERT_GT(longForm(deep + "\\main.dae").size(), 300u);

    struct Row {
        const char* what;
        std::string scene;
        std::string target;
        std::string folder;  // where the documents go, below the test's folder
        std::string plainTarget;
    };
    const std::vector<Row> rows = {
        {"a long-form target", plainScene, longForm("out\\main.dae"), "out", plain("out\\main.dae")},
        {"a scene named in the long form", longScene, plain("out\\main.dae"), "out", plain("out\\main.dae")},
        {"both in the long form", longScene, longForm("out\\main.dae"), "out", plain("out\\main.dae")},
        {"a long-form target past 260 characters", plainScene, longForm(deep + "\\main.dae"),
         fs::path(deep).generic_string(), plain(deep + "\\main.dae")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string folder = row.folder;
        std::replace(folder.begin(), folder.end(), '\\', '/');
        const std::map<std::string, std::string> expected = exported(plainScene, row.plainTarget, folder);
        ASSERT_EQ(expected.size(), 3u);
        ASSERT_EQ(expected.count("main.dae") + expected.count("props.dae") + expected.count("images/0_wood.jpg"), 3u);
        const std::string plainDump = imported(row.plainTarget);
        ASSERT_NE(plainDump.find("Prop"), std::string::npos) << plainDump;

        const std::map<std::string, std::string> files = exported(row.scene, row.target, folder);
        EXPECT_EQ(files, expected);
        EXPECT_EQ(files.at("main.dae").find("%3F"), std::string::npos) << files.at("main.dae");
        const std::string longTarget = row.target.starts_with("\\\\?\\") ? row.target : "\\\\?\\" + row.target;
        EXPECT_EQ(imported(longTarget), plainDump);
    }
    // Gone through the module's calls: the next run's clean-up could not reach so deep on Windows.
    removeTree(nativeBelow("out"));
}

// A long-form share is the share: the import and the export are answered as the plain
// share's, in either case of "UNC". Any other long form is refused by name, never read as
// a server's ("?") or a device's file: the import and the export fail, and nothing is
// written.
TEST_F(LongNames, ALongFormShareIsTheShareAndOtherLongFormsAreRefused)
{
    const std::string plainScene = scene("plain.json", [&](const std::string& r) { return plain(r); });
    const std::string share = "\\\\server\\share\\out\\main.dae";
    const std::string importOfShare = toldOf({"import", share}, share);
    const std::string exportToShare = toldOf({"export", plainScene, share, "--silent"}, share);
    for (const std::string& name : {std::string("\\\\?\\UNC\\server\\share\\out\\main.dae"),
                                    std::string("\\\\?\\unc\\server\\share\\out\\main.dae")}) {
        SCOPED_TRACE(name);
        // The import names the file it looked for: the plain share's.
        std::string importLog = toldOf({"import", name}, name);
        for (std::size_t at = importLog.find(share); at != std::string::npos; at = importLog.find(share, at))
            importLog.replace(at, share.size(), "NAME");
        EXPECT_EQ(importLog, importOfShare);
        EXPECT_EQ(toldOf({"export", plainScene, name, "--silent"}, name), exportToShare);
    }

    const std::map<std::string, std::string> kept = exported(plainScene, plain("out\\main.dae"), "out");
    ASSERT_EQ(kept.size(), 3u);
    const std::map<std::string, std::string> before = filesIn(".");
    const std::vector<std::string> refused = {
        "\\\\?\\out\\main.dae",
        "\\\\?\\\\out\\main.dae",
        "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\out\\main.dae",
        "\\\\?\\UNC\\server",
        longForm("out\\..\\out\\main.dae"),
        longForm("out\\.\\main.dae"),
        longForm("out/main.dae"),
        longForm("out\\\\main.dae"),
        longForm("out\\main.dae."),
        longForm("out\\main.dae "),
        longForm("out\\nul.dae"),
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        const std::string importLog = toldOf({"import", name}, name);
        EXPECT_NE(importLog.find("NAME: the name is refused: a long-form name"), std::string::npos) << importLog;
        const std::string exportLog = toldOf({"export", plainScene, name, "--silent"}, name);
        EXPECT_NE(exportLog.find("The file name \"NAME\" is refused: a long-form name"), std::string::npos) << exportLog;
        for (const std::string& log : {importLog, exportLog}) {
            EXPECT_EQ(log.find("%3F"), std::string::npos) << log;
            EXPECT_EQ(log.find("not a local file"), std::string::npos) << log;
        }
        std::map<std::string, std::string> after = filesIn(".");
        after.erase("host.log");
        std::map<std::string, std::string> expected = before;
        expected.erase("host.log");
        EXPECT_EQ(after, expected);
    }
    // A name of the device namespace or of the object manager's ("\??\", which Windows reads as
    // the drive's or the share's) is no file name taken here: refused by its name.
    const struct {
        std::string name;
        const char* refusal;
    } namespaced[] = {
        {"\\\\.\\" + plain("out\\main.dae"), "a name in the device namespace"},
        {"\\\\.\\PhysicalDrive7", "a name in the device namespace"},
        {"\\??\\" + plain("out\\main.dae"), "a name in the object manager's namespace"},
        {"\\??\\UNC\\server\\share\\out\\main.dae", "a name in the object manager's namespace"},
    };
    for (const auto& row : namespaced) {
        SCOPED_TRACE(row.name);
        const std::string importLog = toldOf({"import", row.name}, row.name);
        EXPECT_NE(importLog.find(std::string("NAME: the name is refused: ") + row.refusal), std::string::npos)
            << importLog;
        const std::string exportLog = toldOf({"export", plainScene, row.name, "--silent"}, row.name);
        EXPECT_NE(exportLog.find(std::string("The file name \"NAME\" is refused: ") + row.refusal), std::string::npos)
            << exportLog;
        EXPECT_EQ(filesIn("out"), kept);
    }
}

// A scene that names its picture, its XRef scene or itself in a long form that stands
// for no plain name: the picture is left out, told by name; an XRef scene or the scene
// itself so named ends the export before anything is written.
TEST_F(LongNames, ASceneNamingFilesInARefusedLongFormIsToldByName)
{
    struct Row {
        const char* what;
        std::string file;  // the relative name the refused long form stands in for
        int exit;
    };
    const std::vector<Row> rows = {
        {"the picture", "maps\\wood.jpg", 0},
        {"the XRef scene", "scenes\\props.max", 1},
        {"the scene itself", "scenes\\main.max", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string refused = "\\\\?\\" + row.file;
        const std::string sceneFile =
            scene("refused.json", [&](const std::string& r) { return r == row.file ? refused : plain(r); });
        fs::remove_all(mFolder / "out");
        fs::create_directories(mFolder / "out");
        EXPECT_EQ(host({"export", sceneFile, plain("out\\main.dae"), "--silent"}), row.exit) << read("host.log");
        const std::string log = read("host.log");
        EXPECT_NE(log.find("The file name \"" + refused + "\" is refused: a long-form name"), std::string::npos) << log;
        const std::map<std::string, std::string> files = filesIn("out");
        if (row.exit == 0) {
            ASSERT_EQ(files.count("main.dae"), 1u);
            EXPECT_EQ(files.at("main.dae").find("%3F"), std::string::npos) << files.at("main.dae");
            EXPECT_EQ(files.count("images/0_wood.jpg"), 0u);
        } else {
            EXPECT_TRUE(files.empty());
        }
    }
}

}  // namespace
