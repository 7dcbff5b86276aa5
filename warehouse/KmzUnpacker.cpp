#include "warehouse/KmzUnpacker.h"

#include "base/StringUtils.h"
#include "host/win/FileSystemMap.h"
#include "host/win/WinUser.h"

#include <zzip/zzip.h>

#include <cstdio>
#include <filesystem>

namespace {

const char* const kDocumentEntries[] = {"models/model.dae", "models/warehouse_model.dae"};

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

}  // namespace

bool isSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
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

std::string extractZipEntry(zzip_dir* archive, const zzip_dirent& entry, const std::string& folder,
                            std::string& error)
{
    const std::string name = entry.d_name;
    ZZIP_FILE* in = zzip_file_open(archive, name.c_str(), 0);
    if (!in) {
        error = zzip_strerror_of(archive);
        return {};
    }
    std::string relative = name;
    Orvane::StringUtils::replaceAll(relative, "/", "\\");
    const std::string path = folder + relative;
    const std::string local = WinStandIn::toLocalPath(path);
    std::FILE* out = std::fopen(local.c_str(), "wb");
    if (!out) {
        error = "Could not open output file" + name;
        std::perror(name.c_str());
        zzip_file_close(in);
        return {};
    }
    bool whole = true;
    long long written = 0;
    char buffer[16];
    for (;;) {
        zzip_ssize_t n = zzip_file_read(in, buffer, sizeof buffer);
        if (n < 0) {
            std::perror(name.c_str());
            error = "Could not read archive entry " + name;
            whole = false;
            break;
        }
        if (n == 0)
            break;
        if (std::fwrite(buffer, 1, std::size_t(n), out) != std::size_t(n)) {
            error = "Could not write output file " + name;
            whole = false;
            break;
        }
        written += n;
    }
    // The archive's own size of the entry tells a whole copy from a cut one.
    if (whole && written != static_cast<long long>(entry.st_size)) {
        error = "Archive entry " + name + " is shorter or longer than the archive says";
        whole = false;
    }
    whole = std::fclose(out) == 0 && whole;
    zzip_file_close(in);
    if (!whole) {
        // A cut-short file must not pass for the archive's content.
        std::error_code ignored;
        std::filesystem::remove(local, ignored);
        return {};
    }
    return path;
}

bool KmzUnpacker::unpackKmz(const std::string& archive, const std::string& folder)
{
    zzip_error_t code = ZZIP_NO_ERROR;
    ZZIP_DIR* dir = zzip_dir_open(WinStandIn::toLocalPath(archive).c_str(), &code);
    if (!dir) {
        lastError = zzip_strerror(code);
        return false;
    }
    ZZIP_DIRENT entry;
    while (zzip_dir_read(dir, &entry)) {
        const std::string name = entry.d_name;
        if (isDocumentEntry(name)) {
            CreateDirectoryA((folder + "models").c_str(), nullptr);
            modelPath = extractZipEntry(dir, entry, folder, lastError);
        } else if (isImageEntry(name)) {
            if (!isSafeEntryName(name)) {
                lastError = "Refused archive entry " + name;
                continue;
            }
            CreateDirectoryA((folder + "images").c_str(), nullptr);
            extractZipEntry(dir, entry, folder, lastError);
        }
    }
    zzip_dir_close(dir);
    return true;
}
