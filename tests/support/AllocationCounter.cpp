#include "AllocationCounter.h"

#include <cstdlib>

namespace
{
thread_local std::size_t allocations = 0;
thread_local int activeCounters = 0;
} // namespace

AllocationCounter::AllocationCounter() : start (allocations) { ++activeCounters; }
AllocationCounter::~AllocationCounter() { --activeCounters; }

std::size_t AllocationCounter::count() const noexcept { return allocations - start; }

void AllocationCounter::recordAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocations;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARNWICK_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARNWICK_SANITIZER_ALLOCATOR 1
#endif
#endif

#if TARNWICK_SANITIZER_ALLOCATOR
// Under AddressSanitizer and ThreadSanitizer the allocator is the sanitizer's own: it tells us of
// each allocation through its hook instead of our replacing malloc.
#include <sanitizer/allocator_interface.h>

namespace
{
void onAllocation (const volatile void*, std::size_t) { AllocationCounter::recordAllocation(); }

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, nullptr);
} // namespace
#elif defined(_WIN32)
// Windows' C runtime lives in a DLL whose malloc cannot be replaced from here: the allocations
// counted are those of operator new (the framework's own heap blocks are not seen).
#include <new>

namespace
{
void* allocate (std::size_t size)
{
    AllocationCounter::recordAllocation();

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    AllocationCounter::recordAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    AllocationCounter::recordAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#else
// The C library's own entry points, which the replacements below forward to. Replacing the
// allocation functions of the C library catches both operator new, which calls malloc, and the
// framework's heap blocks, which call malloc directly.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        AllocationCounter::recordAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        AllocationCounter::recordAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        AllocationCounter::recordAllocation();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        AllocationCounter::recordAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        AllocationCounter::recordAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12;
    }
}
#endif
