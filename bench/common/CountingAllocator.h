// The memory a benchmark program takes from the allocator, counted by replacing the global
// operator new and delete (bench/common/CountingAllocator.cpp, linked into the program).
#pragma once

#include <cstdint>

namespace Bench {

// Bytes handed out and not yet given back.
int64_t liveBytes();
// The most that was live since the last resetPeak().
int64_t peakBytes();
// Starts a new peak from what is live now, which it returns.
int64_t resetPeak();

}  // namespace Bench
