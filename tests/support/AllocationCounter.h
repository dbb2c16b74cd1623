#pragma once

// Counts the heap allocations a thread makes, to prove that a real-time path allocates nothing.
// The counting allocation functions live in AllocationCounter.cpp, which replaces the global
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
} // namespace qvtest
