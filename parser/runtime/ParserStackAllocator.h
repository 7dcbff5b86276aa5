// Last-in-first-out block allocator behind the schema parser's attribute and
// validation stacks: a few large frames instead of one heap allocation per block.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

// One frame of the allocator.
struct ParserStackFrame {
    // Bytes in use from the start of the frame (blocks, padding and trailers).
    uint64_t used = 0;
    // Size of the frame's memory.
    uint64_t capacity = 0;
    // Null while the frame is not open.
    std::unique_ptr<unsigned char[]> memory;
};

// Blocks are pushed, grown at the top and popped in stack order. Each block is
// followed by an 8-byte trailer holding its size. Block starts are 8-byte aligned,
// so any record or value array can be placed in a block.
class ParserStackAllocator {
public:
    // At most this many frames; each new frame doubles the capacity of the one below.
    static constexpr uint64_t FRAME_COUNT = 12;
    // Capacity of frame 0 in normal use (1 MiB).
    static constexpr uint64_t DEFAULT_FIRST_FRAME_CAPACITY = 1u << 20;
    // Alignment of every block start.
    static constexpr uint64_t BLOCK_ALIGNMENT = 8;

    // Opens frame 0; the capacity is a seam for tests that need to reach the limit.
    explicit ParserStackAllocator(uint64_t firstFrameCapacity = DEFAULT_FIRST_FRAME_CAPACITY);
    ~ParserStackAllocator();
    ParserStackAllocator(const ParserStackAllocator&) = delete;
    ParserStackAllocator& operator=(const ParserStackAllocator&) = delete;

    // A new top block of n bytes (not cleared), or null when frame 11 cannot hold it
    // or memory for a new frame cannot be obtained.
    void* allocate(uint64_t n) {
        // Most blocks fit in the current frame: placed here, every other case out of line.
        ParserStackFrame& frame = mFrames[mCurrentFrame];
        if (n <= frame.capacity && frame.used + padded(n) + TRAILER <= frame.capacity) {
            unsigned char* block = frame.memory.get() + frame.used;
            writeTrailer(block + padded(n), n);
            frame.used += padded(n) + TRAILER;
            return block;
        }
        return allocateInNewFrame(n);
    }
    // Pops the top block; requires one.
    void deallocate() {
        ParserStackFrame& frame = mFrames[mCurrentFrame];
        if (frame.used == 0) {
            return;
        }
        frame.used -= padded(readTrailer(frame.memory.get() + frame.used - TRAILER)) + TRAILER;
        if (frame.used == 0 && mCurrentFrame > 0) {
            closeEmptyFrames();
        }
    }
    // Enlarges the top block by n bytes, keeping its content; it may move to a new
    // frame, so callers re-base their pointers on the answer. Null at the limit,
    // the block then unchanged. Requires a block.
    void* growTop(uint64_t n);
    // Start of the top block, or null when the current frame holds none.
    void* top() const {
        const ParserStackFrame& frame = mFrames[mCurrentFrame];
        if (frame.used == 0) {
            return nullptr;
        }
        unsigned char* memory = frame.memory.get();
        return memory + frame.used - TRAILER - padded(readTrailer(memory + frame.used - TRAILER));
    }
    // Size of the top block as it was asked for; 0 when there is none.
    uint64_t topSize() const;

    // Index of the frame holding the top block (0 to 11).
    uint64_t currentFrame() const { return mCurrentFrame; }
    // Read access to one frame, for inspection.
    const ParserStackFrame& frame(uint64_t index) const { return mFrames[index]; }

private:
    // Every block is followed by its size.
    static constexpr uint64_t TRAILER = 8;

    static constexpr uint64_t padded(uint64_t n) { return (n + (BLOCK_ALIGNMENT - 1)) & ~(BLOCK_ALIGNMENT - 1); }
    static uint64_t readTrailer(const unsigned char* at) {
        uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static void writeTrailer(unsigned char* at, uint64_t value) { std::memcpy(at, &value, sizeof value); }

    bool openFrameAbove();
    // allocate when the block does not fit in the current frame.
    void* allocateInNewFrame(uint64_t n);
    // Gives back the empty frames above frame 0 down to the one holding the top block.
    void closeEmptyFrames();

    uint64_t mCurrentFrame = 0;
    std::array<ParserStackFrame, FRAME_COUNT> mFrames;
};
