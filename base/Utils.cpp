/*
 * Wraps the file functions of Files in simple checks, opening, comparing and copying. Failures are
 * reported through return values, and handles close themselves unless released.
 */
#include "base/Utils.h"

#include "base/ConstantInit.h"
#include "base/FileSystem.h"

#include <cstring>

namespace Orvane {

ORVANE_STRING_CONSTINIT const std::string Utils::EMPTY_STRING;

namespace {

// Upper bound on the two names together; longer pairs are refused outright.
constexpr std::size_t kMaxCopyNamesLength = 4086;

}  // namespace

bool Utils::isInsideFolder(const std::string& path, const std::string& folder)
{
    return Files::isInsideFolder(path, folder);
}

Utils::FileKind Utils::fileKind(const std::string& path)
{
    switch (Files::kindOf(path)) {
    case Files::Kind::MISSING:
        return FileKind::MISSING;
    case Files::Kind::REGULAR:
        return FileKind::REGULAR;
    default:
        return FileKind::OTHER;
    }
}

Utils::FileKind Utils::localFileKind(const std::string& path)
{
    return fileKind(path);
}

// Ownership passes to the caller, who has to close the returned stream.
std::FILE* Utils::openRegularFile(const std::string& path, bool write)
{
    Files::File file = write ? Files::openForWriting(path) : Files::openForReading(path);
    return file.release();
}

// Tests whether the file can be opened for reading, so one that exists but cannot be opened counts
// as absent.
bool Utils::fileExists(const std::string& path)
{
    return Files::openForReading(path) != nullptr;
}

bool Utils::sameContents(const std::string& first, const std::string& second)
{
    Files::File a = Files::openForReading(first);
    Files::File b = Files::openForReading(second);
    if (!a || !b)
        return false;
    char bufferA[16 * 1024];
    char bufferB[16 * 1024];
    for (;;) {
        // fread returns less than a full block only at the end or on an error, so differing counts
        // mean unequal files or a failed read. Two files of exactly 16384 bytes need a second
        // round, which reads 0 bytes from both.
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

    // The source is opened first, so a missing one leaves no empty destination behind.
    Files::File in = Files::openForReading(source);
    if (!in)
        return false;
    // Never replace an existing file (the source itself included).
    Files::File out = Files::openForWriting(destination, Files::Create::NEW_ONLY);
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
    // Buffered data may be written only now, so a full disk can first show here. The file is
    // closed before a failed copy is removed, as Windows may refuse to delete an open file.
    if (std::fclose(out.release()) != 0)
        ok = false;
    // A partial copy is worse than none: the caller retries when the file is missing.
    if (!ok)
        Files::removeFile(destination);
    return ok;
}

}  // namespace Orvane
