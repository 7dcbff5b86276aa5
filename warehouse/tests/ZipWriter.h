// Writes small zip archives (stored entries) for the unpacking tests,
// including names and sizes no honest archiver would write.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    std::string data;
    // Declared sizes; the real ones when 0.
    std::uint32_t declaredSize = 0;
};

inline void writeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    std::string out;
    std::string central;
    auto u16 = [](std::string& s, std::uint16_t v) {
        s.push_back(char(v & 0xff));
        s.push_back(char(v >> 8));
    };
    auto u32 = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(char((v >> (8 * i)) & 0xff));
    };
    for (const ZipEntry& e : entries) {
        std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        std::uint32_t size = e.declaredSize ? e.declaredSize : std::uint32_t(e.data.size());
        std::uint32_t offset = std::uint32_t(out.size());
        u32(out, 0x04034b50);
        u16(out, 10);
        u16(out, 0);
        u16(out, 0);  // stored
        u16(out, 0);
        u16(out, 0);
        u32(out, crc);
        u32(out, size);
        u32(out, size);
        u16(out, std::uint16_t(e.name.size()));
        u16(out, 0);
        out += e.name;
        out += e.data;

        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 10);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, crc);
        u32(central, size);
        u32(central, size);
        u16(central, std::uint16_t(e.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += e.name;
    }
    std::uint32_t centralOffset = std::uint32_t(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, std::uint16_t(entries.size()));
    u16(out, std::uint16_t(entries.size()));
    u32(out, std::uint32_t(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    std::ofstream(path, std::ios::binary) << out;
}
