// Small helpers the utility's test files share.
#pragma once

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/WindowsApi.h"
#include "base/testing/TestFolder.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"
#include "warehouse/tests/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace WarehouseTesting {

inline std::string slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::u16string w(const std::string& s)
{
    return Orvane::StringUtils::utf8ToWide(s);
}

inline std::string narrow(const std::u16string& s)
{
    return Orvane::StringUtils::wideToUtf8(s);
}

// A file as the module reads it: by its native name, through the file calls
// (which find it under any case of its name, as Windows does). Empty when it
// cannot be read.
inline std::string readNative(const std::string& native)
{
    std::string bytes;
    if (const Orvane::Files::File in = Orvane::Files::openForReading(native)) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
            bytes.append(buffer, n);
    }
    return bytes;
}

inline std::string zeros(std::size_t megabytes)
{
    return std::string(megabytes << 20, '\0');
}

inline std::uint32_t crcOf(const std::string& t)
{
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(t.data()), uInt(t.size())));
}

// A model archive holding a document and one texture.
inline std::string goodArchive(const std::string& document = "<COLLADA/>")
{
    return zipBytes({{"models/model.dae", document, 0, true}, {"images/Maple.jpg", "maple", 0, true}});
}

// Each test has a folder of its own, named natively on the stand-in and on
// Windows alike, with the host's plug-in configuration folder inside it.
class WarehouseFiles : public ::testing::Test {
protected:
    WarehouseFiles() : files_(ownFolder()) {}
    ~WarehouseFiles() override
    {
        std::error_code e;
        std::filesystem::remove_all(files_.folder(), e);
    }
    void SetUp() override
    {
        CurrentScene().clear();
        std::filesystem::create_directories(at("plugcfg"));
        CurrentScene().pluginConfigDir = files_.wide("plugcfg");
        GetCOREInterface()->Log()->Clear();
    }
    void TearDown() override { CurrentScene().clear(); }

    // The file of this machine behind a name inside the folder ("out\\a.dae").
    std::filesystem::path at(std::string_view relative) const { return files_.local(files_.native(relative)); }
    // A new folder inside the folder, as the module is given one: its native
    // name, ending with its separator.
    std::string newFolder(const std::string& name) const
    {
        std::filesystem::create_directories(at(name));
        return files_.native(name + "\\");
    }
    // An archive written inside the folder: its native name.
    std::string archive(const std::string& name, const std::vector<ZipEntry>& entries, bool zip64 = false) const
    {
        writeZip(at(name), entries, zip64);
        return files_.native(name);
    }
    // The settings file: the service's host and further "key=value" lines.
    void useService(const std::string& authority, const std::vector<std::string>& settings = {}) const
    {
        std::ofstream out(at(settingsName()), std::ios::binary);
        out << "[VellanorWarehouse]\r\nhost=" << authority << "\r\n";
        for (const std::string& line : settings)
            out << line << "\r\n";
    }
    static std::string settingsName() { return "plugcfg\\VellanorWarehouse.ini"; }

    VellanorTesting::TestFolder files_;

private:
    static std::filesystem::path ownFolder()
    {
#ifdef _WIN32
        const unsigned long process = GetCurrentProcessId();
#else
        const unsigned long process = (unsigned long)getpid();
#endif
        return std::filesystem::temp_directory_path() /
               ("warehouse-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(process));
    }
};

}  // namespace WarehouseTesting
