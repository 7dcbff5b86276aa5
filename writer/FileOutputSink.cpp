#include "writer/OutputSink.h"

#include <cerrno>
#include <cstdio>

#include "base/FileSystem.h"

namespace Wendric {
namespace {

// Marks hold 64-bit offsets on both builds: Windows' C runtime has its own
// 64-bit calls (its long and MinGW's off_t are 32 bits), and long is 64 bits
// on this machine.
int64_t tellOffset(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    static_assert(sizeof(long) == sizeof(int64_t), "file offsets past 2 GiB need a 64-bit long here");
    return std::ftell(file);
#endif
}

bool seekOffset(std::FILE* file, int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, offset, origin) == 0;
#else
    return std::fseek(file, static_cast<long>(offset), origin) == 0;
#endif
}

}  // namespace

FileOutputSink::FileOutputSink(const char* path) : mStdioBuffer(new char[STDIO_BUFFER_SIZE]) {
    errno = 0;
    // Only a regular file is written: a pipe or a device is refused, never waited for.
    mFile = Orvane::Files::openForWriting(path != nullptr ? path : "").release();
    if (mFile == nullptr) {
        mError = errno != 0 ? errno : EIO;
        return;
    }
    if (std::setvbuf(mFile, mStdioBuffer.get(), _IOFBF, STDIO_BUFFER_SIZE) != 0) mError = 1;
}

FileOutputSink::~FileOutputSink() {
    if (mFile != nullptr) std::fclose(mFile);
}

void FileOutputSink::noteWriteFailure(int errorNumber) {
    // Only the first failure is kept: it is the one that explains a short file.
    if (mWriteError == 0) mWriteError = errorNumber != 0 ? errorNumber : EIO;
}

bool FileOutputSink::write(const char* data, size_t count) {
    if (mFile == nullptr) return false;
    errno = 0;
    const bool written = std::fwrite(data, 1, count, mFile) == count;
    if (!written) noteWriteFailure(errno);
    return written;
}

bool FileOutputSink::flush() {
    if (mFile == nullptr) return false;
    errno = 0;
    const bool flushed = std::fflush(mFile) == 0;
    if (!flushed) noteWriteFailure(errno);
    return flushed;
}

void FileOutputSink::startMark() {
    const int64_t position = mFile != nullptr ? tellOffset(mFile) : -1;
    ++mMarkCounter;
    mMarks[mMarkCounter] = position;
}

bool FileOutputSink::jumpToMark(uint32_t markId, bool keep) {
    if (mFile == nullptr) return false;
    if (markId == 0) return seekOffset(mFile, 0, SEEK_END);
    const auto found = mMarks.find(markId);
    if (found == mMarks.end()) return false;
    const int64_t position = found->second;
    if (!keep) mMarks.erase(found);
    return seekOffset(mFile, position, SEEK_SET);
}

}  // namespace Wendric
