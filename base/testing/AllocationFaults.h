// Allocations that fail on purpose, for tests of what running out of memory
// (or any exception at any place) does. A test executable that uses this
// links base/testing/AllocationFaults.cpp, which replaces the global
// operator new and delete. Faults and counts belong to the calling thread.
#pragma once

#include <cstdint>

namespace Testing {

enum class AllocationFault {
    BAD_ALLOC,
    // A std::runtime_error, standing for any exception thrown at that place.
    RUNTIME_ERROR,
};

// The `n`-th allocation of this thread from now (1: the next) throws; the
// ones after it succeed again.
void failAllocation(std::uint64_t n, AllocationFault fault = AllocationFault::BAD_ALLOC);
// Every allocation of this thread from the `n`-th on throws std::bad_alloc,
// until the faults are cleared.
void failAllocationsFrom(std::uint64_t n);
void clearAllocationFaults();
// Whether a fault was thrown since the last call of one of the above.
bool allocationFaultThrown();
// Allocations of this thread so far.
std::uint64_t allocationCount();
// Blocks this thread has allocated and not freed, less those it freed of other threads':
// what a piece of work left behind is the change across it.
std::int64_t liveAllocations();

}  // namespace Testing
