// The module's two settings files, the export options and the model
// library's settings: what each reads, and that a file that is there but
// cannot be read, or options that cannot be saved, are told once in the
// host's log and never silently lost.
#include "exporter/ExportOptions.h"
#include "warehouse/WarehouseSettings.h"

#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"
#include "host/win/FileSystemMap.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::path(VELLANOR_BINARY_DIR) / "settings-sandbox";
        fs::remove_all(root_);
        fs::create_directories(root_ / "plugcfg");
        savedDriveRoot_ = WinStandIn::driveRoot();
        WinStandIn::setDriveRoot(root_.string());
        CurrentScene().clear();
        CurrentScene().pluginConfigDir = u"C:\\plugcfg\\";
        GetCOREInterface()->Log()->Clear();
    }
    void TearDown() override
    {
        CurrentScene().clear();
        WinStandIn::setDriveRoot(savedDriveRoot_);
    }

    fs::path root_;
    std::string savedDriveRoot_;
};

void write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// The options an export would start from, as text.
std::string loadedOptions()
{
    Tavrin::ExportOptions options(GetCOREInterface());
    options.loadIni();
    return "animEnd " + std::to_string(options.animationEnd()) + ", normals " +
           std::to_string(options.exportNormals());
}

// Options chosen with OK, saved; what a later export reads of them.
std::string savedOptions()
{
    Tavrin::ExportOptions options(GetCOREInterface());
    options.setAnimationEnd(77);
    options.saveIni();
    return loadedOptions();
}

// The same save, with no file of this process able to grow past a few bytes.
std::string savedOptionsOnAFullDisk()
{
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    Tavrin::ExportOptions options(GetCOREInterface());
    options.setAnimationEnd(77);
    options.saveIni();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return "saved";
}

std::string librarySettings()
{
    const Tavrin::WarehouseSettings s = Tavrin::warehouseSettings();
    return std::string(s.host.begin(), s.host.end()) + ", stall " + std::to_string(s.limits.stallSeconds);
}

TEST_F(SettingsFiles, WhatEachFileReadsAndWhatItTells)
{
    const fs::path options = root_ / "plugcfg" / "Vellanor.ini";
    const fs::path library = root_ / "plugcfg" / "VellanorWarehouse.ini";
    const std::string defaultOptions = "animEnd 2147483647, normals 1";
    const std::string defaultLibrary = "3dwarehouse.sketchup.com, stall 60";
    struct Row {
        const char* what;
        std::function<void()> setUp;
        std::function<std::string()> read;
        std::string value;
        std::vector<std::u16string> told;
    };
    const Row rows[] = {
        {"options: no file", [] {}, loadedOptions, defaultOptions, {}},
        {"options: the last of a repeated key", [&] { write(options, "animEnd=5\r\nanimEnd=7\r\nnormals=0\r\n"); },
         loadedOptions, "animEnd 7, normals 0", {}},
        {"options: a loop of links",
         [&] {
             fs::create_symlink(options.string() + ".other", options);
             fs::create_symlink(options, options.string() + ".other");
         },
         loadedOptions, defaultOptions,
         {u"The options file C:\\plugcfg\\Vellanor.ini could not be read (Permission denied): the default options are "
          u"used."}},
        {"options: a name Windows refuses", [] { CurrentScene().pluginConfigDir = u"C:\\plugcfg\\a|b\\"; },
         loadedOptions, defaultOptions,
         {u"The options file C:\\plugcfg\\a|b\\Vellanor.ini could not be read (Invalid argument): the default "
          u"options are used."}},
        {"options: a device's name", [] { CurrentScene().pluginConfigDir = u"C:\\plugcfg\\CON\\"; },
         loadedOptions, defaultOptions,
         {u"The options file C:\\plugcfg\\CON\\Vellanor.ini is not a regular file: the default options are "
          u"used."}},
        {"options: a read error", [&] { fs::create_symlink("/proc/self/mem", options); }, loadedOptions,
         defaultOptions,
         {u"The options file C:\\plugcfg\\Vellanor.ini could not be read (Input/output error): the default options "
          u"are used."}},
        {"options: saved whole", [] {}, savedOptions, "animEnd 77, normals 1", {}},
        {"options: saved into a folder that is not there", [] { CurrentScene().pluginConfigDir = u"C:\\gone\\"; },
         savedOptions, defaultOptions,
         {u"The options could not be saved to C:\\gone\\Vellanor.ini (No such file or directory): the next export "
          u"starts from the options saved before."}},
        {"options: saved on a full disk", [] {}, savedOptionsOnAFullDisk, "saved",
         {u"The options could not be saved to C:\\plugcfg\\Vellanor.ini (File too large): the next export starts "
          u"from the options saved before."}},
        {"library: the first of a repeated key",
         [&] { write(library, "[VellanorWarehouse]\r\nhost=first:81\r\nHOST=second:82\r\nstallSeconds=5\r\n"); },
         librarySettings, "first:81, stall 5", {}},
        {"library: a loop of links",
         [&] {
             fs::create_symlink(library.string() + ".other", library);
             fs::create_symlink(library, library.string() + ".other");
         },
         librarySettings, defaultLibrary,
         {u"The settings file C:\\plugcfg\\VellanorWarehouse.ini could not be read (Permission denied): the default "
          u"settings are used."}},
        {"library: a read error", [&] { fs::create_symlink("/proc/self/mem", library); }, librarySettings,
         defaultLibrary,
         {u"The settings file C:\\plugcfg\\VellanorWarehouse.ini could not be read (Input/output error): the "
          u"default settings are used."}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(root_ / "plugcfg");
        fs::create_directories(root_ / "plugcfg");
        CurrentScene().pluginConfigDir = u"C:\\plugcfg\\";
        row.setUp();
        GetCOREInterface()->Log()->Clear();
        EXPECT_EQ(row.read(), row.value);
        std::vector<std::u16string> told;
        for (const auto& entry : GetCOREInterface()->Log()->Entries())
            told.push_back(entry.text);
        EXPECT_EQ(told, row.told);
    }
}

}  // namespace
