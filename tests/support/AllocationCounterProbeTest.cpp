// Linked into every executable that counts allocations, together with the counter itself: the
// counter must see an allocation, or the zero counts of the real-time tests would prove nothing.

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

TEST (AllocationCounter, SeesAnAllocationOnTheCallingThread)
{
    const long n = qvtest::allocationsDuring (
        []
        {
            auto* v = new std::vector<int> (100);
            delete v;
        });
    EXPECT_GE (n, 2);
}
