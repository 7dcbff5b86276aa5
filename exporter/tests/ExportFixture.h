// A stand-in scene, a sandbox for the drive letters, a fixed clock and a
// fixed author, so that every export of a test is byte-exact.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "exporter/ExportOptionsDialog.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "writer/Asset.h"
#include "writer/Pelto.h"

namespace ExportTest {

// 7 March 2014, 9:05:02 UTC.
inline std::time_t fixedClock()
{
    return 1394183102;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The golden document of a test, from exporter/tests/data.
inline std::string golden(const std::string& name)
{
    return readFile(std::filesystem::path(VELLANOR_SOURCE_DIR) / "exporter/tests/data" / name);
}

// xmllint's verdict on a document against the published 1.4.1 schema.
inline bool validatesAgainstSchema(const std::filesystem::path& document, std::string& output)
{
    std::filesystem::path log = document.string() + ".xmllint";
    std::string command = "xmllint --noout --schema '" + std::string(VELLANOR_SCHEMA_DIR) +
                          "/collada-1.4.1.xsd' '" + document.string() + "' > '" + log.string() + "' 2>&1";
    int status = std::system(command.c_str());
    output = readFile(log);
    return status == 0;
}

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Tavrin::initializeExporterConstants();
        Tavrin::registerExportOptionsDialog(nullptr);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mSandbox = std::filesystem::path(VELLANOR_BINARY_DIR) / "exporter-sandbox" /
                   (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(mSandbox);
        std::filesystem::create_directories(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "plugcfg");
        mSavedDriveRoot = WinStandIn::driveRoot();
        WinStandIn::setDriveRoot(mSandbox.string());
        WinStandIn::clearMessageBoxes();
        WinStandIn::setPrintMessageBoxes(false);
        GetCOREInterface()->Log()->Clear();

        mScene = std::make_unique<Scene>();
        mScene->pluginConfigDir = u"C:\\plugcfg\\";
        mScene->unitType = UNITS_INCHES;
        mScene->unitScale = 1.0f;
        mPreviousScene = &GetCOREInterface()->GetScene();
        GetCOREInterface()->SetScene(*mScene);

        setenv("TZ", "UTC", 1);
        tzset();
        setenv("USERNAME", "tester", 1);
        Wendric::Asset::setClock(&fixedClock);
    }

    void TearDown() override
    {
        Wendric::Asset::setClock(nullptr);
        GetCOREInterface()->SetScene(*mPreviousScene);
        mScene.reset();
        WinStandIn::setDriveRoot(mSavedDriveRoot);
        WinStandIn::setPrintMessageBoxes(true);
    }

    // The writer's texts, for the tests that write documents.
    static void initWriter() { Wendric::initWriterConstants(); }

    Interface* core() { return GetCOREInterface(); }
    Scene& scene() { return *mScene; }
    // The sandbox file behind a native path on drive C.
    std::filesystem::path local(const std::string& nativePath) { return WinStandIn::toLocalPath(nativePath); }

    std::filesystem::path mSandbox;
    std::unique_ptr<Scene> mScene;

private:
    Scene* mPreviousScene = nullptr;
    std::string mSavedDriveRoot;
};

}  // namespace ExportTest
