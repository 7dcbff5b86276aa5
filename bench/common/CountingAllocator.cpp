/*
 * Replaces the global operator new and delete to keep a live total and its peak, both atomic so
 * that threads can update them without a lock. A block's size travels in a header in front of it,
 * so every delete here can share one release.
 */
#include "bench/common/CountingAllocator.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

// Each block carries its size in front of what it hands out.
constexpr std::size_t HEADER = 16;

void* allocate(std::size_t size)
{
    void* block = std::malloc(size + HEADER);
    if (block == nullptr)
        return nullptr;
    *static_cast<std::size_t*>(block) = size;
    // fetch_add returns the total before this block, so the size is added once more: 100 live and
    // a request for 40 give 140.
    const int64_t live = gLive.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    int64_t peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange loads the current peak into `peak`, so the loop ends once this total is
    // stored or another thread's is at least as high.
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return static_cast<unsigned char*>(block) + HEADER;
}

void release(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    void* block = static_cast<unsigned char*>(pointer) - HEADER;
    gLive.fetch_sub(int64_t(*static_cast<std::size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}

void* allocateOrThrow(std::size_t size)
{
    void* pointer = allocate(size);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

}  // namespace

namespace Bench {

int64_t liveBytes() { return gLive.load(); }
int64_t peakBytes() { return gPeak.load(); }

int64_t resetPeak()
{
    const int64_t live = gLive.load();
    gPeak = live;
    return live;
}

}  // namespace Bench

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
// The nothrow forms hand the null of a failed malloc to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
