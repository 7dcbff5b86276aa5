#include "base/testing/AllocationFaults.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace Testing {
namespace {

thread_local std::uint64_t count = 0;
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

}  // namespace Testing

void* operator new(std::size_t size)
{
    Testing::allocating();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
