/*
 * Replaces the global operator new and delete so tests can count allocations on one thread and
 * find allocations still live at the end of a span. startCountingAllocations zeroes this thread's
 * count, and each successful new on the thread raises it until counting stops. Tracking records
 * pointers allocated on the tracking thread in a fixed lock-free table. A delete from any thread
 * clears its entry, and stopKeepingTrack returns what remains plus allocations that did not fit.
 * Every new form goes through counted, and every delete form goes through release.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// These are thread_local, so allocations made on other threads never touch this count.
thread_local bool countingOnThisThread = false;
thread_local long allocationsOnThisThread = 0;

// The allocations being kept track of: a fixed table, so that remembering allocates nothing. A
// free from any thread clears its slot while tracking is on.
constexpr int maxTracked = 8192;
std::atomic<void*> tracked[maxTracked];
std::atomic<bool> trackingAny { false };
std::atomic<long> untracked { 0 };
thread_local bool trackingOnThisThread = false;

void remember (void* p) noexcept
{
    // The scan claims the first empty slot by compare-exchange, so two threads never take the same
    // slot. Once all 8192 slots are full, an allocation is only counted in untracked.
    for (auto& slot : tracked)
    {
        void* empty = nullptr;
        if (slot.compare_exchange_strong (empty, p))
            return;
    }
    ++untracked;
}

void forget (void* p) noexcept
{
    // With tracking off, deletes skip the 8192-slot scan. A pointer never recorded is simply left
    // alone.
    if (p == nullptr || ! trackingAny.load())
        return;
    for (auto& slot : tracked)
    {
        void* expected = p;
        if (slot.compare_exchange_strong (expected, nullptr))
            return;
    }
}

void* counted (void* p)
{
    // A failed malloc becomes bad_alloc, as a throwing operator new must, and only successful
    // allocations are counted.
    if (p == nullptr)
        throw std::bad_alloc();
    if (countingOnThisThread)
        ++allocationsOnThisThread;
    if (trackingOnThisThread)
        remember (p);
    return p;
}

// A zero-byte request asks malloc for 1 byte, because malloc(0) may return null and counted would
// treat that as failure.
void* allocate (std::size_t size) { return counted (std::malloc (size == 0 ? 1 : size)); }

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    auto a = (std::size_t) alignment;
    // posix_memalign rejects alignments below sizeof(void*), and a zero size is raised to one
    // alignment unit.
    if (a < sizeof (void*))
        a = sizeof (void*);
    void* p = nullptr;
    if (posix_memalign (&p, a, size == 0 ? a : size) != 0)
        p = nullptr;
    return counted (p);
}

void release (void* p) noexcept
{
    forget (p);
    std::free (p);
}

// The nothrow forms reuse the throwing path and turn any exception into a null return.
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

void startKeepingTrack() noexcept
{
    // Entries left over from an earlier span are cleared before tracking starts, so they are not
    // counted.
    for (auto& slot : tracked)
        slot.store (nullptr);
    untracked = 0;
    trackingAny = true;
    trackingOnThisThread = true;
}

long stopKeepingTrack() noexcept
{
    trackingOnThisThread = false;
    trackingAny = false;
    // The result is the overflow count plus the slots still filled. For example, three live
    // pointers and two that did not fit give 5.
    long kept = untracked.load();
    for (auto& slot : tracked)
        if (slot.load() != nullptr)
            ++kept;
    return kept;
}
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
// Every form calls free, since each new above gets its memory from malloc or posix_memalign, both
// of which free releases.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
