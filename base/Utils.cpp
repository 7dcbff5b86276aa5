#include "base/Utils.h"

#include "base/ConstantInit.h"
#include "host/win/FileSystemMap.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvane {

ORVANE_STRING_CONSTINIT const std::string Utils::EMPTY_STRING;

namespace {

// Upper bound on the two names together; longer pairs are refused outright.
constexpr std::size_t kMaxCopyNamesLength = 4086;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle openRegular(const std::string& path)
{
    return FileHandle(Utils::openRegularFile(WinStandIn::toLocalPath(path)));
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

Utils::FileKind Utils::fileKind(const std::string& path)
{
    return localFileKind(WinStandIn::toLocalPath(path));
}

Utils::FileKind Utils::localFileKind(const std::string& localPath)
{
    struct stat info {};
    if (localPath.empty() || ::stat(localPath.c_str(), &info) != 0)
        return FileKind::MISSING;
    return S_ISREG(info.st_mode) ? FileKind::REGULAR : FileKind::OTHER;
}

std::FILE* Utils::openRegularFile(const std::string& localPath, bool write)
{
    const FileKind kind = localFileKind(localPath);
    if (kind == FileKind::OTHER || (kind == FileKind::MISSING && !write))
        return nullptr;
    // Non-blocking, should a pipe take the file's place after the look above; the
    // open file is then checked itself.
    const int flags = (write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(localPath.c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, write ? "wb" : "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

bool Utils::fileExists(const std::string& path)
{
    return openRegular(path) != nullptr;
}

bool Utils::sameContents(const std::string& first, const std::string& second)
{
    FileHandle a = openRegular(first);
    FileHandle b = openRegular(second);
    if (!a || !b)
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

    FileHandle in(openRegularFile(localSource));
    if (!in)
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
