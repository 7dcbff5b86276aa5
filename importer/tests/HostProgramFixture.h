// Tests that run the stand-in host program with the module, each in a folder
// of its own beside the build.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ImportTest {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HostProgramTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (!fs::exists(VELLANOR_HOST_PROGRAM))
            GTEST_SKIP() << "the stand-in host program is not built";
        // One folder per test: ctest runs them side by side.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = fs::path(VELLANOR_BINARY_DIR) / "importer-roundtrip" / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    int host(const std::string& arguments, const std::string& environment = std::string())
    {
        const std::string command = "cd '" + folder.string() + "' && " + environment + "'" VELLANOR_HOST_PROGRAM
                                    "' --module '" + std::string(VELLANOR_PLUGIN_MODULE) + "' " + arguments +
                                    " >> host.log 2>&1";
        return std::system(command.c_str());
    }
    // Exports an example scene to scene.dae and imports it into an empty scene of the
    // same settings, dumped to imported.json; false (with a failure) when either fails.
    // The files the scene names on drive C come from a copy of examples/drive-c, so
    // the export finds its textures and copies them next to the document.
    bool exportAndImport(const std::string& example)
    {
        const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / "examples" / (example + ".json");
        fs::copy(fs::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", folder / "drive", fs::copy_options::recursive);
        if (host("export '" + source.string() + "' scene.dae --silent",
                 "VELLANOR_DRIVE_ROOT='" + (folder / "drive").string() + "' ") != 0) {
            ADD_FAILURE() << readFile(folder / "host.log");
            return false;
        }
        // An empty scene with the original's settings (its unit above all).
        nlohmann::json original = nlohmann::json::parse(readFile(source));
        nlohmann::json empty = {{"format", original["format"]}, {"version", original["version"]}};
        if (original.contains("scene"))
            empty["scene"] = original["scene"];
        std::ofstream(folder / "empty.json") << empty.dump();
        if (host("import scene.dae --scene empty.json --dump imported.json") != 0) {
            ADD_FAILURE() << readFile(folder / "host.log");
            return false;
        }
        return true;
    }
    // Imports with these arguments (the document first) into an empty scene of the unit
    // given and returns the dumped scene, its object lists present even when empty; the
    // host must succeed.
    nlohmann::json importIntoEmptyScene(const std::string& arguments, const std::string& unit = "meters")
    {
        std::ofstream(folder / "empty.json")
            << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": ")" + unit +
                   R"(", "scale": 1}}})";
        EXPECT_EQ(host("import " + arguments + " --scene empty.json --dump imported.json"), 0)
            << readFile(folder / "host.log");
        const std::string text = readFile(folder / "imported.json");
        nlohmann::json scene = text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text);
        for (const char* key : {"nodes", "objects", "materials", "textures"})
            if (!scene.contains(key))
                scene[key] = nlohmann::json::array();
        return scene;
    }
    std::string log() const { return readFile(folder / "host.log"); }
    // The import's warnings in the host's log, one line each.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> lines;
        std::istringstream in(log());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("[log warning] COLLADA import: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    fs::path folder;
};

}  // namespace ImportTest
