// The parser stack allocator: layout, frames, growth and the frame limit.
#include "parser/runtime/ParserStackAllocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint64_t MiB = 1u << 20;

unsigned char* bytes(void* p) {
    return static_cast<unsigned char*>(p);
}

// An empty block still takes 8 bytes for its size trailer, so it has an address of its own and a
// null top means no block at all.
TEST(ParserStackAllocator, EmptyBlocksAndTop) {
    ParserStackAllocator stack;
    EXPECT_EQ(stack.top(), nullptr);
    void* block = stack.allocate(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(stack.top(), block);
    EXPECT_EQ(stack.frame(0).used, 8u);
    stack.deallocate();
    EXPECT_EQ(stack.frame(0).used, 0u);
    EXPECT_EQ(stack.top(), nullptr);
}

// 3 bytes are padded to 8 and followed by 8 more, so b starts at 16. topSize gives the requested 5
// or 3, not the padded 8.
TEST(ParserStackAllocator, BlocksArePackedOnEightByteBoundaries) {
    ParserStackAllocator stack;
    void* a = stack.allocate(3);
    void* b = stack.allocate(8);
    void* c = stack.allocate(5);
    unsigned char* base = stack.frame(0).memory.get();
    // Each block is its content padded to 8 bytes, then its 8-byte size trailer.
    EXPECT_EQ(bytes(a) - base, 0);
    EXPECT_EQ(bytes(b) - base, 16);
    EXPECT_EQ(bytes(c) - base, 32);
    EXPECT_EQ(stack.frame(0).used, 48u);
    EXPECT_EQ(stack.top(), c);
    EXPECT_EQ(stack.topSize(), 5u);
    stack.deallocate();
    EXPECT_EQ(stack.top(), b);
    stack.deallocate();
    EXPECT_EQ(stack.top(), a);
    EXPECT_EQ(stack.topSize(), 3u);
}

TEST(ParserStackAllocator, LargeBlocksOpenDoublingFrames) {
    ParserStackAllocator stack;
    // One MiB plus the 8-byte trailer is just too much for frame 0, which stays unused.
    void* big = stack.allocate(MiB);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(stack.currentFrame(), 1u);
    EXPECT_EQ(stack.frame(1).capacity, 2 * MiB);
    EXPECT_EQ(stack.frame(0).used, 0u);
    stack.deallocate();
    EXPECT_EQ(stack.currentFrame(), 0u);
    EXPECT_EQ(stack.frame(1).memory, nullptr);
    EXPECT_EQ(stack.top(), nullptr);

    // Frames 1 and 2 hold 2 and 4 MiB, too little for 5. They are allocated on the way to frame 3
    // all the same, and releasing the one block must free all three.
    void* five = stack.allocate(5 * MiB);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(stack.currentFrame(), 3u);
    EXPECT_EQ(stack.frame(3).capacity, 8 * MiB);
    EXPECT_NE(stack.frame(1).memory, nullptr);
    EXPECT_NE(stack.frame(2).memory, nullptr);
    stack.deallocate();
    EXPECT_EQ(stack.currentFrame(), 0u);
    for (uint64_t k = 1; k < ParserStackAllocator::FRAME_COUNT; ++k) {
        EXPECT_EQ(stack.frame(k).memory, nullptr);
    }
}

TEST(ParserStackAllocator, GrowTopInPlaceAndByMoving) {
    ParserStackAllocator stack(64);
    auto* keep = bytes(stack.allocate(8));
    std::memcpy(keep, "KEEPKEEP", 8);
    // The 10 bytes are padded to 16, so growing by 6 only uses up padding.
    auto* block = bytes(stack.allocate(10));
    std::memcpy(block, "0123456789", 10);
    // In place: 16 + 8 + 16 + 8 = 48 of 64 bytes; growing by 6 still fits.
    auto* same = bytes(stack.growTop(6));
    EXPECT_EQ(same, block);
    EXPECT_EQ(stack.topSize(), 16u);
    std::memcpy(same + 10, "abcdef", 6);
    // Now the block fills its frame: it moves up with its content.
    auto* moved = bytes(stack.growTop(100));
    // The argument is the number of bytes to add: 16 + 100 = 116.
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_GE(stack.currentFrame(), 1u);
    EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);
    EXPECT_EQ(stack.topSize(), 116u);
    // One release must uncover keep, so the move may not leave the old copy of the block behind in
    // frame 0.
    stack.deallocate();
    EXPECT_EQ(stack.currentFrame(), 0u);
    EXPECT_EQ(stack.top(), keep);
    EXPECT_EQ(std::memcmp(stack.top(), "KEEPKEEP", 8), 0);
}

TEST(ParserStackAllocator, TwelveFramesAtMost) {
    // With a 64-byte first frame, frame 11 holds 128 KiB.
    ParserStackAllocator stack(64);
    void* keep = stack.allocate(16);
    ASSERT_NE(keep, nullptr);
    // Frame 9 holds 32 KiB and frame 10 holds 64 KiB, so 40 KiB lands in frame 10.
    EXPECT_NE(stack.allocate(40 * 1024), nullptr);
    EXPECT_EQ(stack.currentFrame(), 10u);
    EXPECT_EQ(stack.allocate(200 * 1024), nullptr);
    // The failed call gave back what it opened; the top is still reachable.
    EXPECT_EQ(stack.currentFrame(), 10u);
    EXPECT_EQ(stack.topSize(), 40u * 1024);
    void* last = stack.allocate(100 * 1024);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(stack.currentFrame(), 11u);
    EXPECT_EQ(stack.frame(11).capacity, 64u << 11);
    // Frame 11 already has just over 100 of its 128 KiB in use, and there is no frame 12 to open.
    EXPECT_EQ(stack.allocate(64 * 1024), nullptr);
    EXPECT_EQ(stack.top(), last);
    // On failure the old block stays valid and on top, so it still has to be released.
    EXPECT_EQ(stack.growTop(64 * 1024), nullptr);
    EXPECT_EQ(stack.top(), last);
    stack.deallocate();
    stack.deallocate();
    EXPECT_EQ(stack.top(), keep);
    EXPECT_EQ(stack.currentFrame(), 0u);
}

} // namespace
