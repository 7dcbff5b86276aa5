// The main job: the stand-in host program loads the module and exports a scene, each
// test in a folder of its own beside the build.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/ChildProcess.h"
#include "loader/DiscardingWriter.h"
#include "loader/DocumentLoader.h"

namespace PluginTest {

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(VELLANOR_HOST_PROGRAM)) {
            // The full run builds it: missing there, it is a fault.
            if (std::getenv("VELLANOR_FULL_RUN"))
                FAIL() << "the stand-in host program is not built";
            GTEST_SKIP() << "the stand-in host program is not built";
        }
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::filesystem::path(VELLANOR_BINARY_DIR) / "plugin-sandbox" / info->name();
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }

    // A file or folder as the host program is given it: Windows' own name there.
    static std::string native(const std::filesystem::path& path)
    {
#ifdef _WIN32
        const std::u8string name = std::filesystem::absolute(path).make_preferred().u8string();
        return std::string(name.begin(), name.end());
#else
        return path.string();
#endif
    }

    // A folder as the host program is given it, with a separator after it.
    static std::string nativeFolder(const std::filesystem::path& path)
    {
#ifdef _WIN32
        return native(path) + "\\";
#else
        return native(path) + "/";
#endif
    }

    // Starts the host program on the module with these arguments in the test's folder, its
    // output into `log` there. `drive`, when given, holds the files the scene names on
    // drive C: the stand-in's drive root here; on Windows the scene names it (`sceneOn`).
    std::unique_ptr<VellanorTesting::ChildProcess> start(const std::vector<std::string>& arguments,
                                                         const std::string& log = "host.log",
                                                         const std::filesystem::path& drive = {})
    {
        std::vector<std::string> all{"--module", native(VELLANOR_PLUGIN_MODULE)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        VellanorTesting::ChildProcess::Environment environment;
#ifndef _WIN32
        if (!drive.empty())
            environment.emplace_back("VELLANOR_DRIVE_ROOT", drive.string());
#endif
        return std::make_unique<VellanorTesting::ChildProcess>(VELLANOR_HOST_PROGRAM, all, mFolder, mFolder / log,
                                                               environment);
    }
    int run(const std::vector<std::string>& arguments, const std::filesystem::path& drive = {})
    {
        return start(arguments, "host.log", drive)->wait();
    }

    // The scene file to give the host for `scene`, whose files on drive C are in `drive`:
    // the scene itself on the stand-in; on Windows, where drive C is the machine's own, a
    // copy in the test's folder that names `drive` instead.
    std::string sceneOn(const std::filesystem::path& scene, const std::filesystem::path& drive)
    {
#ifdef _WIN32
        std::string text = readFile(scene);
        std::string folder;
        for (char c : native(drive))
            folder += c == '\\' ? std::string("\\\\") : std::string(1, c);
        const std::string driveC = "\"C:\\\\";
        for (std::size_t at = text.find(driveC); at != std::string::npos; at = text.find(driveC, at + 1))
            text.replace(at, driveC.size(), "\"" + folder + "\\\\");
        const std::filesystem::path copy = mFolder / (scene.stem().string() + ".on-drive.json");
        std::ofstream(copy, std::ios::binary) << text;
        return native(copy);
#else
        (void)drive;
        return scene.string();
#endif
    }

    static std::string readFile(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string read(const std::string& name) { return readFile(mFolder / name); }

    // Whether a document of the test's folder is valid against the 1.4.1 schema, with what
    // was reported if not: xmllint's verdict here. On Windows, where this machine's
    // xmllint cannot be run, the module's loader reads it through its validating parser,
    // which is stricter than the schema where examples/known-load-reports.txt lists a
    // report for `example`: those are allowed.
    bool valid(const std::string& document, std::string& reports, const std::string& example = "")
    {
#ifdef _WIN32
        std::vector<std::string> known;
        std::ifstream list(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/known-load-reports.txt");
        for (std::string line; std::getline(list, line);)
            if (!example.empty() && line.rfind(example + ": ", 0) == 0)
                known.push_back(line.substr(example.size() + 2));
        struct Reports : Morrask::IErrorHandler {
            const std::vector<std::string>* known = nullptr;
            std::string text;
            bool handleError(const Morrask::IError* error) override
            {
                const std::string message = error->getFullErrorMessage();
                for (const std::string& start : *known)
                    if (message.rfind(start, 0) == 0)
                        return false;
                text += message + "\n";
                return false;
            }
        } errors;
        errors.known = &known;
        Morrask::DiscardingWriter writer;
        Morrask::DocumentLoader loader(&errors);
        const bool loaded = loader.loadDocument(native(mFolder / document), &writer);
        reports = errors.text;
        return loaded && reports.empty();
#else
        (void)example;
        const std::filesystem::path log = mFolder / "xmllint.log";
        const std::string command = "xmllint --noout --schema '" + std::string(VELLANOR_SCHEMA_DIR) +
                                    "/collada-1.4.1.xsd' '" + (mFolder / document).string() + "' > '" + log.string() +
                                    "' 2>&1";
        const bool passed = std::system(command.c_str()) == 0;
        reports = readFile(log);
        return passed;
#endif
    }

    std::filesystem::path mFolder;
};

}  // namespace PluginTest
