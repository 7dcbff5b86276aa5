#include "base/Utils.h"

#include "base/ConstantInit.h"
#include "host/win/FileSystemMap.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace Orvane {

ORVANE_STRING_CONSTINIT const std::string Utils::EMPTY_STRING;

namespace {

// Upper bound on the two names together; longer pairs are refused outright.
constexpr std::size_t kMaxCopyNamesLength = 4086;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Windows cannot open a folder as a file; keep that answer here too.
bool isDirectory(std::FILE* file)
{
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool Utils::isInsideFolder(const std::string& path, const std::string& folder)
{
    std::filesystem::path inside = std::filesystem::path(WinStandIn::toLocalPath(folder)).lexically_normal();
    const std::filesystem::path candidate = std::filesystem::path(WinStandIn::toLocalPath(path)).lexically_normal();
    if (inside.empty() || !inside.has_root_directory())
        return false;
    if (!inside.has_filename())
        inside = inside.parent_path();
    auto c = candidate.begin();
    for (const std::filesystem::path& part : inside) {
        if (c == candidate.end() || *c != part)
            return false;
        ++c;
    }
    return true;
}

bool Utils::fileExists(const std::string& path)
{
    const std::string local = WinStandIn::toLocalPath(path);
    FileHandle file(std::fopen(local.c_str(), "r"));
    return file && !isDirectory(file.get());
}

bool Utils::sameContents(const std::string& first, const std::string& second)
{
    FileHandle a(std::fopen(WinStandIn::toLocalPath(first).c_str(), "rb"));
    FileHandle b(std::fopen(WinStandIn::toLocalPath(second).c_str(), "rb"));
    if (!a || !b || isDirectory(a.get()) || isDirectory(b.get()))
        return false;
    char bufferA[16 * 1024];
    char bufferB[16 * 1024];
    for (;;) {
        const std::size_t gotA = std::fread(bufferA, 1, sizeof bufferA, a.get());
        const std::size_t gotB = std::fread(bufferB, 1, sizeof bufferB, b.get());
        if (gotA != gotB || std::memcmp(bufferA, bufferB, gotA) != 0)
            return false;
        if (gotA < sizeof bufferA)
            return !std::ferror(a.get()) && !std::ferror(b.get());
    }
}

bool Utils::copyFile(const std::string& source, const std::string& destination)
{
    if (source.size() + destination.size() > kMaxCopyNamesLength)
        return false;

    const std::string localSource = WinStandIn::toLocalPath(source);
    const std::string localDestination = WinStandIn::toLocalPath(destination);

    FileHandle in(std::fopen(localSource.c_str(), "rb"));
    if (!in || isDirectory(in.get()))
        return false;
    // "x": never replace an existing file (the source itself included).
    FileHandle out(std::fopen(localDestination.c_str(), "wbx"));
    if (!out)
        return false;

    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
        if (got > 0 && std::fwrite(buffer, 1, got, out.get()) != got) {
            ok = false;
            break;
        }
        if (got < sizeof buffer) {
            ok = !std::ferror(in.get());
            break;
        }
    }
    if (std::fclose(out.release()) != 0)
        ok = false;
    // A partial copy is worse than none: the caller retries when the file is missing.
    if (!ok)
        std::remove(localDestination.c_str());
    return ok;
}

}  // namespace Orvane
