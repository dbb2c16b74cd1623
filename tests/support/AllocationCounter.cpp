#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingOnThisThread = false;
thread_local long allocationsOnThisThread = 0;

void* allocate (std::size_t size)
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingOnThisThread)
        ++allocationsOnThisThread;
    auto a = (std::size_t) alignment;
    if (a < sizeof (void*))
        a = sizeof (void*);
    void* p = nullptr;
    if (posix_memalign (&p, a, size == 0 ? a : size) == 0)
        return p;
    throw std::bad_alloc();
}

template <typename Allocate>
void* allocateOrNull (Allocate&& allocateOrThrow) noexcept
{
    try
    {
        return allocateOrThrow();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

namespace qvtest
{
void startCountingAllocations() noexcept
{
    allocationsOnThisThread = 0;
    countingOnThisThread = true;
}

void stopCountingAllocations() noexcept { countingOnThisThread = false; }

long countedAllocations() noexcept { return allocationsOnThisThread; }
} // namespace qvtest

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([size] { return allocate (size); });
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([size] { return allocate (size); });
}
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([size, a] { return allocateAligned (size, a); });
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull ([size, a] { return allocateAligned (size, a); });
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
