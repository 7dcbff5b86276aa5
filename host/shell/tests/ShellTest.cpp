#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#include "host/shell/PluginModule.h"
#include "host/win/DialogScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One folder per test process, removed when the process ends.
struct WorkDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("standin-host-test-" + std::to_string(::getpid()));
    WorkDir() { std::filesystem::create_directories(path); }
    ~WorkDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& workDir()
{
    static const WorkDir dir;
    return dir.path;
}

// Runs the host program with the arguments (already quoted).
Outcome run(const std::string& args, const std::string& program = SHELL_PROGRAM)
{
    auto dir = workDir();
    std::string cmd = "cd / && env -u VELLANOR_PLUGIN '" + program + "' " + args + " >'" + (dir / "out").string() +
                      "' 2>'" + (dir / "err").string() + "'";
    int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    return r;
}

std::string example(const char* name)
{
    return std::string("'") + VELLANOR_SOURCE_DIR + "/examples/" + name + "'";
}

const std::string plugin = std::string("--module '") + TEST_PLUGIN + "'";

}  // namespace

TEST(HostShell, ListsTheClassesOfAModule)
{
    Outcome r = run(plugin + " list");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("description: Test module"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("version: 0x42682C00"), std::string::npos);
    EXPECT_NE(r.out.find("can auto-defer: no"), std::string::npos);
    EXPECT_NE(r.out.find("0: scene exporter \"TestExporter\" class id (0x00001234, 0x00005678)"), std::string::npos);
    EXPECT_NE(r.out.find("1: scene importer \"TestImporter\""), std::string::npos);
}

TEST(HostShell, ReportsModulesItCannotUse)
{
    Outcome broken = run(std::string("--module '") + BROKEN_PLUGIN + "' list");
    EXPECT_EQ(broken.status, 2);
    EXPECT_NE(broken.err.find("not a plug-in module: the entry points LibNumberClasses, LibClassDesc, LibVersion, "
                              "CanAutoDefer are missing"),
              std::string::npos)
        << broken.err;
    Outcome missing = run("--module /nonexistent/plugin.so list");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("/nonexistent/plugin.so: cannot load the module"), std::string::npos) << missing.err;

    // A program away from its plug-in folder says where it looked.
    auto lone = workDir() / "lone" / "bin";
    std::filesystem::create_directories(lone);
    std::filesystem::copy_file(SHELL_PROGRAM, lone / "standin-host",
                               std::filesystem::copy_options::overwrite_existing);
    Outcome none = run("list", (lone / "standin-host").string());
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no plug-in module: looked for " + (lone.parent_path().parent_path() /
                                                                 "plugin" / "vellanor_plugin.so")
                                                                    .lexically_normal()
                                                                    .string()),
              std::string::npos)
        << none.err;

    // In the process: the same checks through the loader class.
    EXPECT_THROW(StandIn::PluginModule m(BROKEN_PLUGIN), StandIn::ModuleError);
    StandIn::PluginModule m(TEST_PLUGIN);
    ASSERT_NE(m.findClass(SCENE_EXPORT_CLASS_ID), nullptr);
    EXPECT_EQ(m.findClass(GUP_CLASS_ID), nullptr);
}

#ifdef HAVE_VELLANOR_PLUGIN
// Without --module the program loads the module from the build's plug-in
// folder, from any working directory.
TEST(HostShell, FindsTheModuleInItsPluginFolder)
{
    Outcome r = run("list");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Version: 1.4.1"), std::string::npos) << r.out;
}

// The module's export with XRefs through the program, as a user runs it: an XRef
// target that cannot take its document (read-only, a pipe, a folder) ends the
// export with exit status 1 and the cause told, and leaves every document as it
// was, with no picture copy, part file or XRef document beside them.
TEST(HostShell, AnExportWhoseXRefTargetCannotTakeItsDocumentFailsReplacingNothing)
{
    namespace fs = std::filesystem;
    const fs::path drive = workDir() / "drive";
    const fs::path out = drive / "out";
    fs::create_directories(drive / "maps");
    fs::create_directories(drive / "plugcfg");
    std::ofstream(drive / "plugcfg/Vellanor.ini") << "xrefs=1\r\n";
    for (const char* picture : {"wood.jpg", "bricks.png"})
        fs::copy_file(fs::path(VELLANOR_SOURCE_DIR) / "examples/drive-c/maps" / picture, drive / "maps" / picture,
                      fs::copy_options::overwrite_existing);
    const fs::path scene = workDir() / "yard.json";
    std::ofstream(scene) << R"({"format": "vellanor-host-scene", "version": 1,
  "textures": [{"id": "wood", "type": "bitmap", "file": "C:\\maps\\wood.jpg", "mapChannel": 1},
               {"id": "bricks", "type": "bitmap", "file": "C:\\maps\\bricks.png", "mapChannel": 1}],
  "materials": [{"id": "woodMat", "type": "standard", "name": "Wood", "maps": {"diffuse": {"map": "wood"}}},
                {"id": "brickMat", "type": "standard", "name": "Bricks", "maps": {"diffuse": {"map": "bricks"}}}],
  "objects": [{"id": "box", "type": "primitive", "class": "box", "parameters": {"length": 2, "width": 1, "height": 1}}],
  "nodes": [{"name": "Fence", "object": "box", "material": "woodMat"}],
  "xrefScenes": [{"file": "C:\\scenes\\house.max", "nodes": [{"name": "Wall", "object": "box", "material": "brickMat"}]},
                 {"file": "C:\\scenes\\shed.max", "nodes": [{"name": "Roof", "object": "box"}]}]})";
    const std::string notAFile = "\" for writing: it is not a regular file (a folder, a pipe or a device).";
    struct Row {
        const char* what;
        const char* target;  // the XRef document that cannot take its document
        const char* how;
        std::string told;
    } rows[] = {
        {"read-only", "house.dae", "chmod a-w", "Could not write file \"C:\\out\\house.dae\". errno_t = 13 (Permission denied)"},
        {"a pipe", "shed.dae", "rm -f {} && mkfifo", "Could not open file \"C:\\out\\shed.dae" + notAFile},
        {"a folder", "shed.dae", "rm -f {} && mkdir", "Could not open file \"C:\\out\\shed.dae" + notAFile},
    };
    ::setenv("VELLANOR_DRIVE_ROOT", drive.c_str(), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(out);
        fs::create_directories(out);
        for (const char* name : {"main.dae", "house.dae", "shed.dae"})
            std::ofstream(out / name) << "<old " << name << "/>";
        std::string how = row.how;
        const std::string target = "'" + (out / row.target).string() + "'";
        if (const std::size_t at = how.find("{}"); at != std::string::npos)
            how.replace(at, 2, target);
        ASSERT_EQ(std::system((how + " " + target).c_str()), 0);
        Outcome r = run("export '" + scene.string() + "' 'C:\\out\\main.dae' --silent --plugcfg 'C:\\plugcfg\\'");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("[log error] Vellanor: " + row.told), std::string::npos) << r.err;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(out))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"house.dae", "main.dae", "shed.dae"}));
        for (const char* name : {"main.dae", "house.dae", "shed.dae"})
            if (fs::is_regular_file(out / name)) {
                EXPECT_EQ(slurp(out / name), std::string("<old ") + name + "/>") << name;
            }
        fs::permissions(out / "house.dae", fs::perms::owner_write, fs::perm_options::add);
    }
    ::unsetenv("VELLANOR_DRIVE_ROOT");
}
#endif

// As the host: the classes, each descriptor, then the description, the
// version and the deferral question, after the DLL entry.
TEST(HostShell, AsksTheEntryPointsInTheHostsOrder)
{
    StandIn::PluginModule m(TEST_PLUGIN);
    void* handle = dlopen(TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto calls = reinterpret_cast<const MCHAR* (*)()>(dlsym(handle, "TestPluginEntryCalls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(WinStandIn::narrow(calls()), "attach classes desc0 desc1 description version defer ");
    dlclose(handle);
}

TEST(HostShell, ExportsWithTheScriptedDialog)
{
    auto out = workDir() / "nodes.txt";
    struct Case {
        std::string options;
        std::string expected;
    };
    const Case cases[] = {
        {"", "seconds per tick 0.000208333\nRoot at 0 0 0\n  Arm at 0 0 5\n    Hand at 5 0 5\n"},
        {"--dialog uncheck:Transforms", "seconds per tick 0.000208333\nRoot\n  Arm\n    Hand\n"},
        {"--dialog uncheck:1002 --dialog ok", "seconds per tick 0.000208333\nRoot\n  Arm\n    Hand\n"},
        {"--silent --dialog uncheck:1002", "seconds per tick 0.000208333\nRoot at 0 0 0\n  Arm at 0 0 5\n    Hand at 5 0 5\n"},
        {"--selected --silent", "seconds per tick 0.000208333\nRoot at 0 0 0\n"},
        {"--selected --silent --plugcfg 'C:\\cfg'", "seconds per tick 0.000208333\nconfig C:\\cfg\nRoot at 0 0 0\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(out);
        Outcome r = run(plugin + " export " + example("hierarchy.json") + " '" + out.string() + "' " + c.options);
        EXPECT_EQ(r.status, 0) << c.options << "\n" << r.err;
        EXPECT_EQ(slurp(out), c.expected) << c.options;
        EXPECT_NE(r.err.find("[progress] Listing nodes..."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("[progress] done"), std::string::npos);
    }
    // Cancel: the exporter writes nothing.
    std::filesystem::remove(out);
    Outcome cancelled = run(plugin + " export " + example("hierarchy.json") + " '" + out.string() + "' --dialog cancel");
    EXPECT_EQ(cancelled.status, 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(cancelled.err.find("[dialog] 101 closed with 0"), std::string::npos) << cancelled.err;
}

TEST(HostShell, FailuresTheModuleReportsGiveAnExitStatus)
{
    // A message box (the output cannot be opened) is a failure.
    Outcome box = run(plugin + " export " + example("box.json") + " /nonexistent/dir/out.txt --silent");
    EXPECT_EQ(box.status, 1);
    EXPECT_NE(box.err.find("[message box] Node list: Could not open the output file."), std::string::npos) << box.err;
    // A warning in the log, or in a box, beside a successful export is shown but is no failure.
    auto empty = workDir() / "empty.json";
    std::ofstream(empty) << R"({"format": "vellanor-host-scene", "version": 1})";
    Outcome warn = run(plugin + " export '" + empty.string() + "' '" + (workDir() / "e.txt").string() + "' --silent");
    EXPECT_EQ(warn.status, 0);
    EXPECT_NE(warn.err.find("[log warning] Node list: the scene has 0 nodes"), std::string::npos) << warn.err;
    Outcome told = run(plugin + " export '" + empty.string() + "' '" + (workDir() / "e.txt").string() + "'");
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_NE(told.err.find("[message box] Node list: The scene has no nodes."), std::string::npos) << told.err;
    // An error in the log and a failed import.
    Outcome import = run(plugin + " import /nonexistent/in.txt");
    EXPECT_EQ(import.status, 1);
    EXPECT_NE(import.err.find("[log error] Node list: cannot open /nonexistent/in.txt"), std::string::npos)
        << import.err;
}

TEST(HostShell, BadCommandLinesAndScenesAreRefused)
{
    auto bad = workDir() / "bad.json";
    std::ofstream(bad) << R"({"format": "vellanor-host-scene", "version": 1, "nodes": [{"name": 1}]})";
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {plugin + " export '" + bad.string() + "' out.txt", "bad.json: /nodes/0/name: expected a string, found a number"},
        {plugin + " export only-one.json", "export needs SCENE.json and OUT.dae"},
        {plugin + " frobnicate", "unknown command \"frobnicate\""},
        {plugin + " export a b --dialog press:1", "unknown action \"press\""},
        {"--bogus", "unknown option --bogus"},
        {"", "no command given"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: standin-host"), std::string::npos);
}

TEST(HostShell, ImportsAndDumpsTheScene)
{
    auto in = workDir() / "in.txt";
    std::ofstream(in) << "anything\n";
    auto dumped = workDir() / "after.json";
    Outcome r = run(plugin + " import '" + in.string() + "' --scene " + example("box.json") + " --dump '" +
                dumped.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    Scene scene;
    loadSceneFile(dumped.string(), scene);
    EXPECT_NE(scene.findNode(u"Box001"), nullptr);
    EXPECT_NE(scene.findNode(u"Imported"), nullptr);

    // dump writes the canonical form.
    Outcome d = run("dump " + example("morph.json"));
    EXPECT_EQ(d.status, 0);
    Scene morph;
    loadSceneFile(std::string(VELLANOR_SOURCE_DIR) + "/examples/morph.json", morph);
    EXPECT_EQ(d.out, dumpScene(morph));
}
