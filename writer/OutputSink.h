// Where the output buffer empties itself: the sink interface and the file sink.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <unordered_map>

namespace Wendric {

// Receiver of the buffered document bytes.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Writes `count` bytes; true when all of them were written.
    virtual bool write(const char* data, size_t count) = 0;
    // Pushes written bytes on to the device; true on success.
    virtual bool flush() = 0;
    // Remembers the current write position under a new mark id.
    virtual void startMark() = 0;
    // The id of the last mark started (0 before the first).
    virtual uint32_t lastMarkId() const = 0;
    // Seeks to a mark (id 0: the end of the output); the mark is forgotten unless `keep`.
    virtual bool jumpToMark(uint32_t markId, bool keep) = 0;
    // Error code of opening the output, 0 when it opened.
    virtual int32_t getError() const = 0;
    // Error code of the first write or flush that failed after a successful open, 0 when none did.
    virtual int32_t getWriteError() const = 0;
};

// Sink over a C stdio file opened "wb" with a 64 KiB stdio buffer of its own.
class FileOutputSink : public OutputSink {
public:
    // Size of the stdio buffer under the file.
    static constexpr size_t STDIO_BUFFER_SIZE = 65536;

    // Creates or truncates the file at once; a failure is kept for getError.
    explicit FileOutputSink(const char* path);
    ~FileOutputSink() override;
    FileOutputSink(const FileOutputSink&) = delete;
    FileOutputSink& operator=(const FileOutputSink&) = delete;

    bool write(const char* data, size_t count) override;
    bool flush() override;
    void startMark() override;
    uint32_t lastMarkId() const override { return mMarkCounter; }
    bool jumpToMark(uint32_t markId, bool keep) override;
    int32_t getError() const override { return mError; }
    int32_t getWriteError() const override { return mWriteError; }

private:
    void noteWriteFailure(int errorNumber);

    std::unique_ptr<char[]> mStdioBuffer;
    FILE* mFile = nullptr;
    int32_t mError = 0;
    uint32_t mMarkCounter = 0;
    std::unordered_map<uint32_t, int64_t> mMarks;
    int32_t mWriteError = 0;
};

}  // namespace Wendric
