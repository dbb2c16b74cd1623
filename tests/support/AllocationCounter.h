#pragma once

// Counts the heap allocations a thread makes, to prove that a real-time path allocates nothing,
// and keeps track of which of them stay alive, to prove that a step keeps nothing it made. The
// counting allocation functions live in AllocationCounter.cpp, which replaces the global
// operator new and delete; only an executable that links qv_test_allocation_counter has them
// (never qv_test_main, which every test executable links). Using this header without it fails
// to link rather than counting nothing.

namespace qvtest
{
/** Sets the calling thread's count to 0 and counts its allocations from now on. */
void startCountingAllocations() noexcept;

/** Stops counting on the calling thread; the count stays readable. */
void stopCountingAllocations() noexcept;

/** Allocations of the calling thread since its last startCountingAllocations. */
long countedAllocations() noexcept;

/** Counts the calling thread's allocations while alive. */
struct ScopedAllocationCount
{
    ScopedAllocationCount() noexcept { startCountingAllocations(); }
    ~ScopedAllocationCount() noexcept { stopCountingAllocations(); }
    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};

/** The allocations the calling thread makes inside fn. */
template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    {
        ScopedAllocationCount counting;
        fn();
    }
    return countedAllocations();
}

/** Remembers the allocations the calling thread makes from now on (at most a few thousand; more
    count as kept). One thread at a time. */
void startKeepingTrack() noexcept;

/** Stops remembering and returns how many of the remembered allocations no thread has freed. */
long stopKeepingTrack() noexcept;

/** The allocations the calling thread makes inside fn that are still alive when fn returns: what fn
    made and kept (a cache made anew while everything else goes, for example). */
template <typename Fn>
long allocationsKeptBy (Fn&& fn)
{
    startKeepingTrack();
    fn();
    return stopKeepingTrack();
}
} // namespace qvtest
