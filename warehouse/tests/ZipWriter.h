// Writes small zip archives (stored or deflated entries) for the unpacking
// tests, including names, sizes and checksums no honest archiver would write.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;
    // Plain content even for a deflated entry: zipBytes compresses it, and takes the CRC from
    // these bytes rather than the packed ones.
    std::string data;
    // Declared size of the content; the real one when 0.
    std::uint32_t declaredSize = 0;
    bool deflate = false;
    // Declared CRC-32; the real one when absent.
    std::optional<std::uint32_t> crc = std::nullopt;
    // General purpose flags (bit 11: the name is UTF-8).
    std::uint16_t flags = 0;
};

// Raw deflate of `data`, as zip entries hold it.
inline std::string deflateRaw(const std::string& data)
{
    z_stream z{};
    // Negative window bits give a bare deflate stream without the zlib header and checksum, which
    // a zip entry does not carry.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst case for this input, so the single Z_FINISH call has room for the
    // whole stream; total_out then trims the buffer to what was written.
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// `zip64`: the end records of the zip64 format, as archivers write them for
// more than 65,535 entries.
inline std::string zipBytes(const std::vector<ZipEntry>& entries, bool zip64 = false)
{
    // `out` grows into the archive while `central` collects one directory record per entry, since
    // the format places the directory after the entries.
    std::string out;
    std::string central;
    // The low byte goes first whatever the host order, so 0x1234 becomes 34 12.
    auto u16 = [](std::string& s, std::uint16_t v) {
        s.push_back(char(v & 0xff));
        s.push_back(char(v >> 8));
    };
    auto u32 = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u64 = [&](std::string& s, std::uint64_t v) {
        u32(s, std::uint32_t(v));
        u32(s, std::uint32_t(v >> 32));
    };
    for (const ZipEntry& e : entries) {
        std::uint32_t crc = e.crc ? *e.crc
                                  : std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                        uInt(e.data.size())));
        std::uint32_t size = e.declaredSize ? e.declaredSize : std::uint32_t(e.data.size());
        const std::string packed = e.deflate ? deflateRaw(e.data) : e.data;
        // A stored entry repeats the declared size here: 5 bytes declared as 100 say 100 in both
        // size fields, with 5 bytes following. A deflated entry keeps its true packed length, so
        // only the unpacked size can be false.
        std::uint32_t packedSize = e.deflate ? std::uint32_t(packed.size()) : size;
        std::uint16_t method = e.deflate ? 8 : 0;
        // Taken before the local header is written, so the directory record points at the header's
        // first byte.
        std::uint32_t offset = std::uint32_t(out.size());
        u32(out, 0x04034b50);
        u16(out, 20);
        u16(out, e.flags);
        u16(out, method);
        u16(out, 0);
        u16(out, 0);
        u32(out, crc);
        u32(out, packedSize);
        u32(out, size);
        u16(out, std::uint16_t(e.name.size()));
        u16(out, 0);
        out += e.name;
        out += packed;

        u32(central, 0x02014b50);
        u16(central, 20);
        u16(central, 20);
        u16(central, e.flags);
        u16(central, method);
        u16(central, 0);
        u16(central, 0);
        u32(central, crc);
        u32(central, packedSize);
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
    if (zip64) {
        std::uint64_t recordOffset = out.size();
        u32(out, 0x06064b50);
        // Counts the bytes of this record after this field: two versions (4), two disk numbers (8)
        // and four 64-bit values (32).
        u64(out, 44);
        u16(out, 45);
        u16(out, 45);
        u32(out, 0);
        u32(out, 0);
        u64(out, entries.size());
        u64(out, entries.size());
        u64(out, central.size());
        u64(out, centralOffset);
        u32(out, 0x07064b50);
        u32(out, 0);
        u64(out, recordOffset);
        u32(out, 1);
    }
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    // 0xFFFF sends readers to the zip64 record for the real count. Without zip64 the count has to
    // fit 16 bits, as 65,536 would wrap to 0.
    u16(out, zip64 ? 0xFFFF : std::uint16_t(entries.size()));
    u16(out, zip64 ? 0xFFFF : std::uint16_t(entries.size()));
    u32(out, std::uint32_t(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

inline void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, bool zip64 = false)
{
    // Binary mode keeps Windows from expanding 0x0A bytes; the temporary stream is closed at the
    // end of the statement.
    std::ofstream(path, std::ios::binary) << zipBytes(entries, zip64);
}
