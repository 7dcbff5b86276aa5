/*
 * Checks three array containers for growth, cloning and, above all, who frees which memory. Many
 * tests read a flags word whose lowest bit marks a block the array owns; release and growth act on
 * that bit. Element lifetime is watched from outside: Tracked and Derived write to a log when
 * destroyed, and Counted keeps a static count of live objects. That count is shared by the Array
 * tests, so a test has to bring it back to zero before it ends. Blocks allocated as not owned are
 * freed by the tests themselves.
 */
#include "framework/Arrays.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Daskel::Array;
using Daskel::ArrayPrimitiveType;
using Daskel::PointerArray;

TEST(ArrayPrimitiveTypeTest, DefaultIsEmptyWithFlags3) {
    const ArrayPrimitiveType<int32_t> array;
    EXPECT_EQ(array.getData(), nullptr);
    EXPECT_EQ(array.getCount(), 0u);
    EXPECT_EQ(array.getCapacity(), 0u);
    EXPECT_EQ(array.getFlags(), 3u);
}

// A full array of capacity c grows to c + c / 2 + 1 with integer division: 4 gives 4 + 2 + 1 = 7,
// 7 gives 7 + 3 + 1 = 11, and 11 gives 17. The added 1 is what lets an array of capacity 0 or 1
// grow at all.
TEST(ArrayPrimitiveTypeTest, AppendGrowsByHalfPlusOne) {
    ArrayPrimitiveType<int32_t> array;
    // Capacity after the n-th append: 1, 2, 4, 4, 7, 7, 7, 11, ...
    const std::vector<uint64_t> expected = {1, 2, 4, 4, 7, 7, 7, 11, 11, 11, 11, 17};
    for (size_t i = 0; i < expected.size(); ++i) {
        array.append(static_cast<int32_t>(i * 10));
        EXPECT_EQ(array.getCapacity(), expected[i]) << "after append " << i + 1;
        EXPECT_EQ(array.getCount(), i + 1);
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(array[i], static_cast<int32_t>(i * 10));
    }
}

// The new capacity is the larger of the request and the half-plus-one step. From 10, a request of
// 11 yields 10 + 5 + 1 = 16; from 4, a request of 13 beats the step of 7 and is taken exactly. A
// request at or below the present capacity changes nothing, so reserve never shrinks.
TEST(ArrayPrimitiveTypeTest, ReserveGrowthRule) {
    struct Row {
        uint64_t capacity;
        uint64_t request;
        uint64_t expected;
    };
    const std::vector<Row> rows = {
        {0, 1, 1}, {1, 2, 2}, {4, 5, 7}, {10, 11, 16}, {4, 13, 13}, {8, 3, 8}, {8, 8, 8}, {0, 0, 0},
    };
    for (const Row& row : rows) {
        // A fresh array for each row keeps the starting capacity exact, with nothing left over
        // from the row before.
        ArrayPrimitiveType<double> array;
        array.allocMemory(row.capacity, 1);
        array.reserve(row.request);
        EXPECT_EQ(array.getCapacity(), row.expected) << row.capacity << " -> " << row.request;
    }
}

TEST(ArrayPrimitiveTypeTest, AppendValuesGrowsToTheNeededSizeAtOnce) {
    ArrayPrimitiveType<int32_t> array;
    array.allocMemory(4, 1);
    const int32_t first[] = {1, 2, 3};
    array.appendValues(first, 3);
    ASSERT_EQ(array.getCapacity(), 4u);
    const int32_t more[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // Three values are held and ten arrive, so 13 slots are needed. One growth step from 4 would
    // reach only 7, so the capacity becomes exactly 13 in a single reallocation.
    array.appendValues(more, 10);
    EXPECT_EQ(array.getCapacity(), 13u);
    ASSERT_EQ(array.getCount(), 13u);
    for (int32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(array[i], i + 1);
    }
    // Appending zero values is allowed and leaves the count as it was.
    array.appendValues(more, 0);
    EXPECT_EQ(array.getCount(), 13u);
}

TEST(ArrayPrimitiveTypeTest, AppendOfOwnElementSurvivesGrowth) {
    ArrayPrimitiveType<int64_t> array;
    array.append(42);
    for (int i = 0; i < 20; ++i) {
        // The argument lies in the very block that a growing append replaces, so its value has to
        // be secured before the old block goes. The 20 appends fill the array at capacities 1, 2,
        // 4, 7, 11 and 17, which runs through that case six times.
        array.append(array[0]);
    }
    for (int64_t value : array) {
        EXPECT_EQ(value, 42);
    }
}

TEST(ArrayPrimitiveTypeTest, CloneKeepsCapacityAndCount) {
    ArrayPrimitiveType<float> source;
    source.allocMemory(8, 1);
    const float values[] = {1.5f, 2.5f, 3.5f};
    source.appendValues(values, 3);
    ArrayPrimitiveType<float> copy(0);
    // The argument is the destination, not the source. It takes over the capacity of 8, not just
    // the 3 values in use, in a block of its own.
    source.cloneArray(copy);
    EXPECT_EQ(copy.getCapacity(), 8u);
    ASSERT_EQ(copy.getCount(), 3u);
    EXPECT_NE(copy.getData(), source.getData());
    // The copy was made with flags 0, so a set lowest bit shows that cloning made it the owner of
    // the new block. The mask leaves the other bits unchecked.
    EXPECT_EQ(copy.getFlags() & 1u, 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy[i], values[i]);
    }
    // An empty source gives an empty, blockless copy.
    ArrayPrimitiveType<float> empty;
    ArrayPrimitiveType<float> emptyCopy;
    empty.cloneArray(emptyCopy);
    EXPECT_EQ(emptyCopy.getData(), nullptr);
    EXPECT_EQ(emptyCopy.getCount(), 0u);
}

TEST(ArrayPrimitiveTypeTest, FlagsDecideWhoFreesTheBlock) {
    int32_t* kept = nullptr;
    {
        ArrayPrimitiveType<int32_t> borrowed(0);
        // The second argument is the ownership flag: 0 leaves the block to the caller, 1 makes the
        // array free it.
        borrowed.allocMemory(4, 0);
        kept = borrowed.getData();
        kept[0] = 7;
        EXPECT_EQ(borrowed.getFlags(), 0u);
        borrowed.releaseMemory();
        // Not owned: release leaves the block and the fields.
        EXPECT_EQ(borrowed.getData(), kept);
        EXPECT_EQ(borrowed.getCapacity(), 4u);
    }
    // The block outlived the array that did not own it.
    EXPECT_EQ(kept[0], 7);
    // The test is the owner here, and the block is released with std::free, so the array has to
    // allocate from the malloc family. Memory from new[] would not match this call.
    std::free(kept);

    ArrayPrimitiveType<int32_t> owned(0);
    owned.allocMemory(4, 1);
    EXPECT_EQ(owned.getFlags(), 1u);
    // One element makes the count nonzero, so the check after the release shows that it is really
    // reset.
    owned.append(5);
    owned.releaseMemory();
    EXPECT_EQ(owned.getData(), nullptr);
    EXPECT_EQ(owned.getCount(), 0u);
    EXPECT_EQ(owned.getCapacity(), 0u);
}

TEST(ArrayPrimitiveTypeTest, ArrayStartedWithFlags0OwnsWhatItGrowsItself) {
    // Appending to a flags-0 array makes a block that nobody else could free.
    ArrayPrimitiveType<uint32_t> array(0);
    // Both appends need a new block, taking the capacity from 0 to 1 and then to 2, so the
    // ownership bit has to be set by growth itself.
    array.append(3);
    array.append(4);
    EXPECT_EQ(array.getFlags() & 1u, 1u);
    EXPECT_EQ(array.getCount(), 2u);
}

TEST(ArrayPrimitiveTypeTest, GrowingABorrowedBlockLeavesItToItsOwner) {
    ArrayPrimitiveType<int32_t> array(0);
    array.allocMemory(2, 0);
    int32_t* borrowed = array.getData();
    array.append(1);
    array.append(2);
    // The third append exceeds the two borrowed slots. The array moves its values to a new block,
    // which it owns, and merely drops its pointer to the old one.
    array.append(3);
    // The old block is still allocated, so the new one cannot have the same address.
    EXPECT_NE(array.getData(), borrowed);
    EXPECT_EQ(array.getFlags() & 1u, 1u);
    ASSERT_EQ(array.getCount(), 3u);
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[2], 3);
    // Still valid: the array never freed it.
    EXPECT_EQ(borrowed[1], 2);
    std::free(borrowed);
}

TEST(ArrayPrimitiveTypeTest, AllocMemoryOfZeroAndCountLimits) {
    ArrayPrimitiveType<int32_t> array;
    array.append(1);
    // Allocating zero elements discards the existing element and leaves a null block with zero
    // count and capacity.
    array.allocMemory(0, 1);
    EXPECT_EQ(array.getData(), nullptr);
    EXPECT_EQ(array.getCount(), 0u);
    EXPECT_EQ(array.getCapacity(), 0u);
    array.allocMemory(3, 1);
    array.setCount(3);
    EXPECT_EQ(array.getCount(), 3u);
    // The count may equal the capacity but not exceed it: 3 of 3 is accepted, while 4 throws and
    // would otherwise expose memory past the block.
    EXPECT_THROW(array.setCount(4), std::length_error);
}

// Writes its value to a log on destruction. Copies share the log pointer, so clones report there
// too, and the log has to outlive every instance; the tests declare it before the arrays for that
// reason.
struct Tracked {
    explicit Tracked(int value, std::vector<int>* log) : value(value), log(log) {}
    Tracked(const Tracked& other) = default;
    virtual ~Tracked() { log->push_back(value); }
    int value;
    std::vector<int>* log;
};

struct Derived : Tracked {
    using Tracked::Tracked;
    // Runs before the base destructor, so deleting a Derived of value 2 logs -2 and then 2. A
    // plain Tracked logs only the positive number.
    ~Derived() override { log->push_back(-value); }
};

struct Cloneable {
    explicit Cloneable(int value) : value(value) {}
    virtual ~Cloneable() = default;
    // Adds 100 so that a copy made through clone can be told from one made by the copy
    // constructor, which would keep the value. The caller owns the returned object.
    virtual Cloneable* clone() const { return new Cloneable(value + 100); }
    int value;
};

TEST(PointerArrayTest, DeletesNonNullElementsInOrder) {
    std::vector<int> log;
    {
        PointerArray<Tracked> array;
        array.append(new Tracked(1, &log));
        array.append(nullptr);
        array.append(new Derived(2, &log));
        array.append(new Tracked(3, &log));
        EXPECT_EQ(array.getFlags(), 3u);
    }
    // The derived element is deleted through the virtual destructor.
    EXPECT_EQ(log, (std::vector<int>{1, -2, 2, 3}));
}

TEST(PointerArrayTest, SlotTakenOutIsNotDeleted) {
    std::vector<int> log;
    auto* moved = new Tracked(9, &log);
    {
        PointerArray<Tracked> array;
        array.append(new Tracked(1, &log));
        array.append(moved);
        // Ownership goes with the slot. Overwriting it with null deletes nothing and hands the
        // object back to the test, which has to delete it.
        array[1] = nullptr;
    }
    EXPECT_EQ(log, std::vector<int>{1});
    delete moved;
    EXPECT_EQ(log, (std::vector<int>{1, 9}));
}

TEST(PointerArrayTest, CloneElementsCopiesDeeplyAndKeepsNulls) {
    std::vector<int> log;
    PointerArray<Tracked> copy;
    {
        PointerArray<Tracked> source;
        source.append(new Tracked(1, &log));
        source.append(nullptr);
        source.append(new Tracked(3, &log));
        copy.cloneElements(source);
        ASSERT_EQ(copy.getCount(), 3u);
        EXPECT_NE(copy[0], source[0]);
        EXPECT_EQ(copy[1], nullptr);
    }
    // Only the source's two elements are logged by now. The copy's elements are separate objects
    // and are still alive, which the reads below rely on.
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    EXPECT_EQ(copy[0]->value, 1);
    EXPECT_EQ(copy[2]->value, 3);
}

TEST(PointerArrayTest, CloneElementsUsesVirtualCloneWhenThere) {
    PointerArray<Cloneable> source;
    source.append(new Cloneable(1));
    PointerArray<Cloneable> copy;
    copy.cloneElements(source);
    ASSERT_EQ(copy.getCount(), 1u);
    // 1 + 100 shows that clone was preferred over the copy constructor.
    EXPECT_EQ(copy[0]->value, 101);
}

TEST(PointerArrayTest, ClearDeletesElementsAndKeepsTheBlock) {
    std::vector<int> log;
    PointerArray<Tracked> array;
    array.append(new Tracked(1, &log));
    array.clear();
    EXPECT_EQ(array.getCount(), 0u);
    // The block stays allocated for reuse although its element has been deleted.
    EXPECT_EQ(array.getCapacity(), 1u);
    EXPECT_EQ(log, std::vector<int>{1});
}

// Both constructors raise the counter and the destructor lowers it. Assignment leaves it alone
// because it creates no object.
struct Counted {
    Counted() { ++alive; }
    Counted(const Counted& other) : value(other.value) { ++alive; }
    Counted& operator=(const Counted& other) = default;
    ~Counted() { --alive; }
    int value = 0;
    static int alive;
};
int Counted::alive = 0;

TEST(ArrayTest, DefaultOwnsNothingAndAllocMakesElements) {
    {
        Array<Counted> array;
        EXPECT_EQ(array.getFlags(), 0u);
        EXPECT_EQ(array.getData(), nullptr);
        array.allocMemory(3);
        EXPECT_EQ(Counted::alive, 3);
        // All 3 elements are constructed at allocation, yet the count stays 0: it tells how many
        // are in use, not how many exist.
        EXPECT_EQ(array.getCount(), 0u);
        EXPECT_EQ(array.getCapacity(), 3u);
        EXPECT_EQ(array.getFlags(), 1u);
        // Allocating again destroys the 3 old elements before or after making 2 new ones, so 2
        // remain alive.
        array.allocMemory(2);
        EXPECT_EQ(Counted::alive, 2);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(ArrayTest, CloneAndRelease) {
    Array<Counted> source;
    source.allocMemory(5);
    // Allocation leaves the count at 0, so it is raised here for the two elements to count as used
    // and be cloned.
    source.setCount(2);
    source[0].value = 10;
    source[1].value = 20;
    Array<Counted> copy;
    source.cloneArray(copy);
    EXPECT_EQ(copy.getCapacity(), 5u);
    ASSERT_EQ(copy.getCount(), 2u);
    EXPECT_EQ(copy[0].value, 10);
    EXPECT_EQ(copy[1].value, 20);
    copy.releaseMemory();
    EXPECT_EQ(copy.getData(), nullptr);
    EXPECT_EQ(copy.getCount(), 0u);
    // The clone built 5 elements of its own, making 10 alive; releasing the copy brings that back
    // to the source's 5.
    EXPECT_EQ(Counted::alive, 5);
    Array<Counted> empty;
    empty.allocMemory(0);
    EXPECT_EQ(empty.getData(), nullptr);
}

}  // namespace
