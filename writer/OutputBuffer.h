// The 4 MiB block that gathers the document before it reaches the sink.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "writer/NumberFormat.h"
#include "writer/OutputSink.h"

namespace Wendric {

// Gathers bytes and numbers and hands them to a sink in few, large writes:
// when the block cannot take the next bytes, for blocks too large for it, and
// at destruction. The sink is not owned.
class OutputBuffer {
public:
    // Size of the block.
    static constexpr size_t CAPACITY = 4194304;
    // Byte blocks at least this long bypass the block.
    static constexpr size_t DIRECT_WRITE_THRESHOLD = CAPACITY;

    // Buffer over `sink`, which must outlive it.
    explicit OutputBuffer(OutputSink& sink);
    // Writes what is left and flushes the sink (not when that last write failed).
    virtual ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Appends `count` bytes; a block that fits is never split across two sink writes.
    bool copyToBuffer(const char* data, size_t count) {
        if (count <= freeSpace() && count < DIRECT_WRITE_THRESHOLD) {
            std::memcpy(mPosition, data, count);
            mPosition += count;
            return true;
        }
        return copyLarge(data, count);
    }
    // Appends one character.
    bool copyToBuffer(char character) {
        if (mPosition == mEnd && !flushBuffer()) return false;
        *mPosition++ = character;
        return true;
    }
    // Appends a double by the document's number rules.
    bool appendDouble(double value) {
        if (!reserve(NUMBER_BUFFER_SIZE)) return false;
        mPosition += formatDouble(value, mPosition);
        return true;
    }
    // Appends a float by the document's number rules.
    bool appendFloat(float value) {
        if (!reserve(NUMBER_BUFFER_SIZE)) return false;
        mPosition += formatFloat(value, mPosition);
        return true;
    }
    // Appends the decimal digits of an unsigned value.
    bool appendUnsigned(uint32_t value) {
        if (!reserve(11)) return false;
        mPosition += writeUnsignedDigits(value, mPosition);
        return true;
    }
    // Appends a signed value ("-" before the digits of a negative one).
    bool appendInt(int32_t value) {
        if (!reserve(12)) return false;
        if (value < 0) {
            *mPosition++ = '-';
            // The magnitude of the most negative value only fits an unsigned.
            mPosition += writeUnsignedDigits(0u - static_cast<uint32_t>(value), mPosition);
        } else {
            mPosition += writeIntDigits(value, mPosition);
        }
        return true;
    }
    // Appends "1" or "0".
    bool appendBool(bool value) {
        if (!reserve(1)) return false;
        *mPosition++ = value ? '1' : '0';
        return true;
    }

    // Hands the gathered bytes to the sink, then flushes the sink; true when both succeeded.
    bool flush();

    // Bytes gathered and not yet handed to the sink.
    size_t used() const { return static_cast<size_t>(mPosition - mBlock.get()); }
    // Room left in the block.
    size_t freeSpace() const { return static_cast<size_t>(mEnd - mPosition); }

private:
    bool copyLarge(const char* data, size_t count);
    bool flushBuffer();
    bool reserve(size_t bytes) {
        if (freeSpace() >= bytes) return true;
        if (used() != 0) flushBuffer();
        return freeSpace() >= bytes;
    }

    std::unique_ptr<char[]> mBlock;
    char* mPosition;
    char* mEnd;
    OutputSink& mSink;
};

}  // namespace Wendric
