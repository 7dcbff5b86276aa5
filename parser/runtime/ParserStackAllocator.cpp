/*
 * Serves stack-ordered blocks from frames that double in size, for the cases the inline allocate
 * and deallocate pass on, and grows the top block. The current frame holds the top block; frames
 * below it keep older blocks or stand empty, and frames above it are closed. Since every block
 * ends in its size, the top one is found by reading back from the end of the used bytes.
 */
#include "parser/runtime/ParserStackAllocator.h"

#include <cstring>
#include <new>

namespace {

// Larger requests cannot be served by any frame; refusing them early keeps the
// padding arithmetic from wrapping.
constexpr uint64_t MAX_REQUEST = uint64_t{1} << 62;

// Gives back the frames a failed call opened above `floor`, so the top block from
// before the call stays reachable.
void closeFramesAbove(std::array<ParserStackFrame, ParserStackAllocator::FRAME_COUNT>& frames, uint64_t& current,
                      uint64_t floor) {
    // `used` needs no reset: the failed call opened these frames and they hold nothing yet.
    while (current > floor) {
        frames[current].memory.reset();
        frames[current].capacity = 0;
        --current;
    }
}

} // namespace

ParserStackAllocator::ParserStackAllocator(uint64_t firstFrameCapacity) {
    // At least 64 bytes, rounded up to a multiple of 8: 100 becomes 104.
    const uint64_t capacity = padded(firstFrameCapacity < 64 ? 64 : firstFrameCapacity);
    mFrames[0].capacity = capacity;
    mFrames[0].memory.reset(new unsigned char[capacity]);
}

ParserStackAllocator::~ParserStackAllocator() = default;

bool ParserStackAllocator::openFrameAbove() {
    if (mCurrentFrame + 1 >= FRAME_COUNT) {
        return false;
    }
    const uint64_t capacity = mFrames[mCurrentFrame].capacity * 2;
    // Memory is obtained before any member changes, so a failure leaves the current frame as it
    // was.
    unsigned char* memory = new (std::nothrow) unsigned char[capacity];
    if (memory == nullptr) {
        return false;
    }
    ++mCurrentFrame;
    ParserStackFrame& frame = mFrames[mCurrentFrame];
    frame.used = 0;
    frame.capacity = capacity;
    frame.memory.reset(memory);
    return true;
}

void* ParserStackAllocator::allocateInNewFrame(uint64_t n) {
    if (n > MAX_REQUEST) {
        return nullptr;
    }
    const uint64_t size = padded(n) + TRAILER;
    const uint64_t startFrame = mCurrentFrame;
    // Frames that are too small are passed over: with a first frame of 64 bytes, a request for 200
    // needs 208, so frame 1 (128) stays empty and frame 2 (256) takes the block.
    while (mFrames[mCurrentFrame].used + size > mFrames[mCurrentFrame].capacity) {
        if (!openFrameAbove()) {
            closeFramesAbove(mFrames, mCurrentFrame, startFrame);
            return nullptr;
        }
    }
    ParserStackFrame& frame = mFrames[mCurrentFrame];
    unsigned char* block = frame.memory.get() + frame.used;
    writeTrailer(block + padded(n), n);
    frame.used += size;
    return block;
}

void ParserStackAllocator::closeEmptyFrames() {
    // Passed-over frames are empty too, so one pop may close several; frame 0 stays open.
    while (mFrames[mCurrentFrame].used == 0 && mCurrentFrame > 0) {
        mFrames[mCurrentFrame].memory.reset();
        mFrames[mCurrentFrame].capacity = 0;
        --mCurrentFrame;
    }
}

void* ParserStackAllocator::growTop(uint64_t n) {
    ParserStackFrame& frame = mFrames[mCurrentFrame];
    if (frame.used == 0 || n > MAX_REQUEST) {
        return nullptr;
    }
    unsigned char* memory = frame.memory.get();
    const uint64_t s = readTrailer(memory + frame.used - TRAILER);
    unsigned char* block = memory + frame.used - TRAILER - padded(s);
    const uint64_t blockOffset = static_cast<uint64_t>(block - memory);
    // Growing 5 bytes by 6 turns 8 + 8 bytes into 16 + 8, the trailer moving up behind the new
    // end.
    const uint64_t newSize = padded(s + n) + TRAILER;
    if (blockOffset + newSize <= frame.capacity) {
        frame.used = blockOffset + newSize;
        writeTrailer(block + padded(s + n), s + n);
        return block;
    }
    // The block moves up into a new frame large enough for it.
    const uint64_t startFrame = mCurrentFrame;
    // At least one frame is opened even if the current capacity would do, because older blocks
    // take up the start of this one.
    while (mFrames[mCurrentFrame].capacity < newSize || mCurrentFrame == startFrame) {
        if (!openFrameAbove()) {
            closeFramesAbove(mFrames, mCurrentFrame, startFrame);
            return nullptr;
        }
    }
    ParserStackFrame& target = mFrames[mCurrentFrame];
    if (s > 0) {
        std::memcpy(target.memory.get(), block, s);
    }
    // The old place is given up only now that the move can no longer fail.
    mFrames[startFrame].used = blockOffset;
    target.used = newSize;
    writeTrailer(target.memory.get() + padded(s + n), s + n);
    return target.memory.get();
}

uint64_t ParserStackAllocator::topSize() const {
    const ParserStackFrame& frame = mFrames[mCurrentFrame];
    if (frame.used == 0) {
        return 0;
    }
    return readTrailer(frame.memory.get() + frame.used - TRAILER);
}
