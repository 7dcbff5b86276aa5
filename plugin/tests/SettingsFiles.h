// The module's two settings files, the export options and the model
// library's settings: what each reads, and that a file that is there but
// cannot be read, or options that cannot be saved, are told once in the
// host's log and never silently lost.
#pragma once

#include "base/testing/TestFolder.h"
#include "exporter/ExportOptions.h"
#include "warehouse/WarehouseSettings.h"

#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace PluginTest {

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentScene().clear();
        CurrentScene().pluginConfigDir = folder_.wide("plugcfg\\");
        GetCOREInterface()->Log()->Clear();
    }
    void TearDown() override { CurrentScene().clear(); }

    struct Row {
        const char* what;
        std::function<void()> setUp;
        std::function<std::string()> read;
        std::string value;
        std::vector<std::u16string> told;
    };
    // Each row in a settings folder made anew: what it reads and what the host's log was told.
    void check(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            std::filesystem::remove_all(folder_.folder() / "plugcfg");
            std::filesystem::create_directories(folder_.folder() / "plugcfg");
            CurrentScene().pluginConfigDir = folder_.wide("plugcfg\\");
            row.setUp();
            GetCOREInterface()->Log()->Clear();
            EXPECT_EQ(row.read(), row.value);
            std::vector<std::u16string> told;
            for (const auto& entry : GetCOREInterface()->Log()->Entries())
                told.push_back(entry.text);
            EXPECT_EQ(told, row.told);
        }
    }

    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }

    // The options an export would start from, as text.
    static std::string loadedOptions()
    {
        Tavrin::ExportOptions options(GetCOREInterface());
        options.loadIni();
        return "animEnd " + std::to_string(options.animationEnd()) + ", normals " +
               std::to_string(options.exportNormals());
    }

    // Options chosen with OK, saved; what a later export reads of them.
    static std::string savedOptions()
    {
        Tavrin::ExportOptions options(GetCOREInterface());
        options.setAnimationEnd(77);
        options.saveIni();
        return loadedOptions();
    }

    // The options a later export reads after a save, and the files beside them.
    std::string optionsAfterASave() const
    {
        const std::string saved = savedOptions();
        return saved + " in " + plugcfgFiles();
    }
    // The same over an options file that is read-only, made writable again after.
    std::string optionsAfterASaveOverAReadOnlyFile() const
    {
        namespace fs = std::filesystem;
        const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        fs::permissions(options(), writable, fs::perm_options::remove);
        Tavrin::ExportOptions chosen(GetCOREInterface());
        chosen.setAnimationEnd(77);
        chosen.saveIni();
        fs::permissions(options(), fs::perms::owner_write, fs::perm_options::add);
        return loadedOptions() + " in " + plugcfgFiles();
    }
    // The names in the settings folder, sorted.
    std::string plugcfgFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.folder() / "plugcfg"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : "|") + name;
        return text;
    }

    static std::string librarySettings()
    {
        const Tavrin::WarehouseSettings s = Tavrin::warehouseSettings();
        return std::string(s.host.begin(), s.host.end()) + ", stall " + std::to_string(s.limits.stallSeconds);
    }

    std::filesystem::path options() const { return folder_.folder() / "plugcfg" / "Vellanor.ini"; }
    std::filesystem::path library() const { return folder_.folder() / "plugcfg" / "VellanorWarehouse.ini"; }

    const std::string defaultOptions = "animEnd 2147483647, normals 1";
    const std::string defaultLibrary = "3dwarehouse.sketchup.com, stall 60";
    // One folder per test: ctest runs them side by side.
    VellanorTesting::TestFolder folder_{std::filesystem::path(VELLANOR_BINARY_DIR) / "settings-sandbox" /
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace PluginTest
