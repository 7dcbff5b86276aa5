#include "writer/OutputSink.h"

#include <cerrno>

#include "base/FileSystem.h"

namespace Wendric {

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
    const int64_t position = mFile != nullptr ? static_cast<int64_t>(ftello(mFile)) : -1;
    ++mMarkCounter;
    mMarks[mMarkCounter] = position;
}

bool FileOutputSink::jumpToMark(uint32_t markId, bool keep) {
    if (mFile == nullptr) return false;
    if (markId == 0) return fseeko(mFile, 0, SEEK_END) == 0;
    const auto found = mMarks.find(markId);
    if (found == mMarks.end()) return false;
    const off_t position = static_cast<off_t>(found->second);
    if (!keep) mMarks.erase(found);
    return fseeko(mFile, position, SEEK_SET) == 0;
}

}  // namespace Wendric
