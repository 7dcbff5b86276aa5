#include "base/testing/AllocationFaults.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace Testing {
namespace {

thread_local std::uint64_t count = 0;
thread_local std::int64_t live = 0;
// The allocation that throws (0: none), and whether every one from it does.
thread_local std::uint64_t failAt = 0;
thread_local bool failFromThere = false;
thread_local AllocationFault kind = AllocationFault::BAD_ALLOC;
thread_local bool thrown = false;

void allocating()
{
    ++count;
    if (failAt == 0 || count < failAt)
        return;
    thrown = true;
    if (!failFromThere)
        failAt = 0;
    if (kind == AllocationFault::RUNTIME_ERROR)
        throw std::runtime_error("failed on purpose");
    throw std::bad_alloc();
}

void liveAllocation()
{
    ++live;
}

void released()
{
    --live;
}

}  // namespace

void failAllocation(std::uint64_t n, AllocationFault fault)
{
    failAt = n == 0 ? 0 : count + n;
    failFromThere = false;
    kind = fault;
    thrown = false;
}

void failAllocationsFrom(std::uint64_t n)
{
    failAt = n == 0 ? 0 : count + n;
    failFromThere = true;
    kind = AllocationFault::BAD_ALLOC;
    thrown = false;
}

void clearAllocationFaults()
{
    failAt = 0;
    failFromThere = false;
    thrown = false;
}

bool allocationFaultThrown()
{
    return thrown;
}

std::uint64_t allocationCount()
{
    return count;
}

std::int64_t liveAllocations()
{
    return live;
}

}  // namespace Testing

// Every form, so that what one form allocates another form frees.
namespace {

void* allocate(std::size_t size, std::size_t alignment)
{
    Testing::allocating();
    if (size == 0)
        size = 1;
#ifdef _WIN32
    // Windows' C runtime has no aligned_alloc, and what _aligned_malloc gives only
    // _aligned_free takes back: every form allocates so.
    void* p = _aligned_malloc(size, std::max(alignment, alignof(std::max_align_t)));
#else
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
#endif
    if (!p)
        throw std::bad_alloc();
    Testing::liveAllocation();
    return p;
}

void release(void* p) noexcept
{
    if (p != nullptr)
        Testing::released();
#ifdef _WIN32
    _aligned_free(p);
#else
    std::free(p);
#endif
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size)
{
    return allocate(size, alignof(std::max_align_t));
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, std::size_t(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocate(size, std::size_t(alignment));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, alignof(std::max_align_t));
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, std::size_t(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, std::size_t(alignment));
}

void operator delete(void* p) noexcept
{
    release(p);
}

void operator delete[](void* p) noexcept
{
    release(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}

void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}

void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}

void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}

void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
