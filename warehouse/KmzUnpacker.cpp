#include "warehouse/KmzUnpacker.h"

#include "base/StringUtils.h"
#include "host/win/FileSystemMap.h"
#include "host/win/WinUser.h"

#include <zlib.h>
#include <zzip/mmapped.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

const char* const kDocumentEntries[] = {"models/model.dae", "models/warehouse_model.dae"};
constexpr std::uint64_t kMB = std::uint64_t(1) << 20;
constexpr std::size_t kChunk = 64 * 1024;

bool isDocumentEntry(const std::string& name)
{
    for (const char* d : kDocumentEntries)
        if (name == d)
            return true;
    return false;
}

bool isImageEntry(const std::string& name)
{
    return name.substr(0, name.find('/')) == "images";
}

// Zip fields are little-endian and unaligned.
std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::string megabytes(std::uint64_t bytes)
{
    return std::to_string(bytes / kMB) + " MB";
}

struct DiskCloser {
    zzip_disk*& disk;
    ~DiskCloser()
    {
        if (disk)
            zzip_disk_close(disk);
        disk = nullptr;
    }
};

}  // namespace

bool isSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::strchr("\\<>:\"|?*", c))
            return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('/', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

std::string printableEntryName(const std::string& name)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool KmzUnpacker::makeFolders(const std::string& folder, const std::string& name, std::string& error)
{
    std::size_t slash = name.find('/');
    while (slash != std::string::npos) {
        std::string relative = name.substr(0, slash);
        Orvane::StringUtils::replaceAll(relative, "/", "\\");
        const std::string path = folder + relative;
        if (!ownFolders_.count(path)) {
            // Only a folder this run made is written into: one that was there
            // already (or a link planted in its place) is not ours.
            if (!CreateDirectoryA(path.c_str(), nullptr)) {
                error = printableEntryName(name) + ": its folder " + printableEntryName(relative) +
                        " could not be made";
                return false;
            }
            ownFolders_.insert(path);
            madeFolders_.push_back(WinStandIn::toLocalPath(path));
        }
        slash = name.find('/', slash + 1);
    }
    return true;
}

void KmzUnpacker::removeWritten()
{
    std::error_code ignored;
    for (auto it = written_.rbegin(); it != written_.rend(); ++it)
        std::filesystem::remove(*it, ignored);
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
        std::filesystem::remove(*it, ignored);
    written_.clear();
    madeFolders_.clear();
    ownFolders_.clear();
}

std::string KmzUnpacker::extractZipEntry(const Entry& entry, const std::string& folder, std::string& error)
{
    const std::string shown = printableEntryName(entry.name);
    const unsigned char* base = disk_->buffer;
    const std::uint64_t size = std::uint64_t(disk_->endbuf - disk_->buffer);
    if (entry.offset > size || size - entry.offset < 30 || le32(base + entry.offset) != 0x04034b50) {
        error = shown + ": its data in the archive is damaged";
        return {};
    }
    const unsigned char* header = base + entry.offset;
    const std::uint64_t dataAt = entry.offset + 30 + le16(header + 26) + le16(header + 28);
    if (dataAt > size || size - dataAt < entry.packedSize || (entry.method == 0 && entry.packedSize != entry.size)) {
        error = shown + ": its data in the archive is damaged";
        return {};
    }
    if (entry.flags & 1) {
        error = shown + ": it is encrypted";
        return {};
    }
    if (entry.method != 0 && entry.method != 8) {
        error = shown + ": it is compressed by method " + std::to_string(entry.method) + ", which is not supported";
        return {};
    }
    if (!makeFolders(folder, entry.name, error))
        return {};
    std::string relative = entry.name;
    Orvane::StringUtils::replaceAll(relative, "/", "\\");
    const std::string path = folder + relative;
    const std::string local = WinStandIn::toLocalPath(path);
    // A new file only: never one that is there, never through a link.
    std::FILE* out = std::fopen(local.c_str(), "wbx");
    if (!out) {
        const char* why = std::strerror(errno);
        error = shown + ": the file could not be created (" + why + ")";
        std::fprintf(stderr, "%s: %s\n", shown.c_str(), why);
        return {};
    }
    written_.push_back(local);

    const unsigned char* data = base + dataAt;
    std::uint64_t produced = 0;
    std::uint32_t crc = std::uint32_t(crc32(0, nullptr, 0));
    std::vector<unsigned char> buffer(kChunk);
    // Takes n bytes of the entry's content; false when they cannot be kept.
    auto take = [&](const unsigned char* bytes, std::size_t n) {
        if (n > entry.size - produced) {
            error = shown + ": it holds more than the " + std::to_string(entry.size) + " bytes the archive says";
            return false;
        }
        if (n > limits_.totalBytes - totalWritten_) {
            error = shown + ": the archive's files pass the limit of " + megabytes(limits_.totalBytes) +
                    " for one archive (unpackLimitMB)";
            overLimit_ = true;
            return false;
        }
        if (std::fwrite(bytes, 1, n, out) != n) {
            error = shown + ": the file could not be written (" + std::strerror(errno) + ")";
            return false;
        }
        crc = std::uint32_t(crc32(crc, bytes, uInt(n)));
        produced += n;
        totalWritten_ += n;
        return true;
    };
    bool whole = true;
    if (entry.method == 0) {
        for (std::uint64_t at = 0; whole && at < entry.packedSize; at += kChunk)
            whole = take(data + at, std::size_t(std::min<std::uint64_t>(kChunk, entry.packedSize - at)));
    } else {
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            error = shown + ": it could not be uncompressed";
            whole = false;
        } else {
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = uInt(entry.packedSize);
            int rc = Z_OK;
            while (whole && rc != Z_STREAM_END) {
                z.next_out = buffer.data();
                z.avail_out = uInt(buffer.size());
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END) {
                    error = shown + ": its data in the archive is damaged";
                    whole = false;
                    break;
                }
                whole = take(buffer.data(), buffer.size() - z.avail_out);
            }
            inflateEnd(&z);
        }
    }
    if (whole && produced != entry.size) {
        error = shown + ": it holds fewer than the " + std::to_string(entry.size) + " bytes the archive says";
        whole = false;
    }
    if (whole && crc != entry.crc) {
        error = shown + ": its checksum does not match the archive's (the data is damaged)";
        whole = false;
    }
    if (std::fclose(out) != 0 && whole) {
        error = shown + ": the file could not be written (" + std::strerror(errno) + ")";
        whole = false;
    }
    if (!whole) {
        // A cut-short or altered file must not pass for the archive's content.
        std::error_code ignored;
        std::filesystem::remove(local, ignored);
        written_.pop_back();
        return {};
    }
    return path;
}

bool KmzUnpacker::readDirectory(std::vector<Entry>& entries)
{
    const unsigned char* base = disk_->buffer;
    const std::size_t size = std::size_t(disk_->endbuf - disk_->buffer);
    // The end record lies in the last 64 KB and 22 bytes (its comment may
    // be up to 64 KB long).
    std::size_t end = size;
    if (size >= 22)
        for (std::size_t at = size - 22 + 1; at-- > 0 && size - at <= 22 + 0xFFFF;)
            if (le32(base + at) == 0x06054b50) {
                end = at;
                break;
            }
    if (end == size) {
        lastError = "it is not a zip archive";
        return false;
    }
    opened_ = true;
    const unsigned char* record = base + end;
    const char* const zip64 = "it is in the zip64 format (for very large archives), which is not supported";
    if ((end >= 20 && le32(record - 20) == 0x07064b50) || le16(record + 8) == 0xFFFF ||
        le16(record + 10) == 0xFFFF || le32(record + 12) == 0xFFFFFFFFu || le32(record + 16) == 0xFFFFFFFFu) {
        lastError = zip64;
        return false;
    }
    for (ZZIP_DISK_ENTRY* e = zzip_disk_findfirst(disk_); e; e = zzip_disk_findnext(disk_, e)) {
        const auto* q = reinterpret_cast<const unsigned char*>(e);
        if (q < base || std::size_t(q - base) + 46 > size ||
            std::size_t(q - base) + 46 + le16(q + 28) > size) {
            lastError = "its directory is damaged";
            return false;
        }
        if (entries.size() >= limits_.entryCount) {
            lastError = "it holds more than " + std::to_string(limits_.entryCount) + " entries (entryCountLimit)";
            return false;
        }
        Entry x;
        x.name.assign(reinterpret_cast<const char*>(q + 46), le16(q + 28));
        x.flags = le16(q + 8);
        x.method = le16(q + 10);
        x.crc = le32(q + 16);
        x.packedSize = le32(q + 20);
        x.size = le32(q + 24);
        x.offset = le32(q + 42);
        if (x.packedSize == 0xFFFFFFFFu || x.size == 0xFFFFFFFFu || x.offset == 0xFFFFFFFFu) {
            lastError = zip64;
            return false;
        }
        entries.push_back(std::move(x));
    }
    // A directory that cannot be read to its end would hide entries.
    if (entries.size() != le16(record + 10)) {
        lastError = "its directory is damaged";
        return false;
    }
    return true;
}

bool KmzUnpacker::unpackKmz(const std::string& archive, const std::string& folder)
{
    lastError.clear();
    modelPath.clear();
    reports_.clear();
    opened_ = false;
    overLimit_ = false;
    totalWritten_ = 0;
    written_.clear();
    madeFolders_.clear();
    ownFolders_.clear();

    const std::string local = WinStandIn::toLocalPath(archive);
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(local, sizeError);
    if (sizeError) {
        lastError = "it cannot be read (" + sizeError.message() + ")";
        return false;
    }
    if (fileSize < 22) {
        lastError = "it is not a zip archive";
        return false;
    }
    std::vector<char> name(local.begin(), local.end());
    name.push_back('\0');
    errno = 0;
    disk_ = zzip_disk_open(name.data());
    DiskCloser closer{disk_};
    if (!disk_) {
        lastError = std::string("it cannot be read (") + std::strerror(errno ? errno : EIO) + ")";
        return false;
    }
    std::vector<Entry> entries;
    if (!readDirectory(entries))
        return false;

    // The whole archive is judged before anything is written.
    std::set<std::string> names;
    std::uint64_t declared = 0;
    std::vector<const Entry*> taken;
    for (const Entry& e : entries) {
        if (!names.insert(e.name).second) {
            lastError = "it holds the entry " + printableEntryName(e.name) + " more than once";
            return false;
        }
        const bool document = isDocumentEntry(e.name);
        if (!document && !isImageEntry(e.name))
            continue;
        // Folder entries ("images/" of every zip -r) make no file.
        if (!document && e.name.back() == '/')
            continue;
        if (!isSafeEntryName(e.name)) {
            reports_.push_back(printableEntryName(e.name) + ": refused, it is no safe file name");
            continue;
        }
        if (e.size > limits_.entryBytes) {
            lastError = "its file " + printableEntryName(e.name) + " would take " + std::to_string(e.size) +
                        " bytes, more than the limit of " + megabytes(limits_.entryBytes) + " for one file (entryLimitMB)";
            return false;
        }
        declared += e.size;
        if (declared > limits_.totalBytes) {
            lastError = "its files would take more than the limit of " + megabytes(limits_.totalBytes) +
                        " for one archive (unpackLimitMB)";
            return false;
        }
        taken.push_back(&e);
    }

    for (const Entry* e : taken) {
        std::string error;
        std::string written = extractZipEntry(*e, folder, error);
        if (overLimit_) {
            removeWritten();
            modelPath.clear();
            reports_.clear();
            lastError = error;
            return false;
        }
        if (written.empty())
            reports_.push_back(error);
        if (isDocumentEntry(e->name)) {
            modelPath = written;
            lastError = written.empty() ? error : std::string();
        }
    }
    return true;
}
