/*
 * Empties the block into the sink, gathered bytes first, so that a large block written directly
 * still lands after everything appended before it.
 */
#include "writer/OutputBuffer.h"

namespace Wendric {

OutputBuffer::OutputBuffer(OutputSink& sink)
    : mBlock(new char[CAPACITY]), mPosition(mBlock.get()), mEnd(mBlock.get() + CAPACITY), mSink(sink) {}

OutputBuffer::~OutputBuffer() {
    if (used() != 0) {
        const bool written = mSink.write(mBlock.get(), used());
        mPosition = mBlock.get();
        if (!written) return;
    }
    mSink.flush();
}

bool OutputBuffer::flushBuffer() {
    if (used() == 0) return true;
    const bool written = mSink.write(mBlock.get(), used());
    // The bytes are dropped whatever the result; the sink remembers the failure.
    mPosition = mBlock.get();
    return written;
}

bool OutputBuffer::copyLarge(const char* data, size_t count) {
    if (count < DIRECT_WRITE_THRESHOLD) {
        // A failed flush returns before the copy, so the new bytes are not kept.
        if (used() != 0 && !flushBuffer()) return false;
        std::memcpy(mPosition, data, count);
        mPosition += count;
        return true;
    }
    if (used() != 0 && !flushBuffer()) return false;
    return mSink.write(data, count);
}

bool OutputBuffer::flush() {
    const bool written = flushBuffer();
    // The sink's flush stands first so that it runs even when handing over the gathered bytes
    // failed.
    return mSink.flush() && written;
}

}  // namespace Wendric
