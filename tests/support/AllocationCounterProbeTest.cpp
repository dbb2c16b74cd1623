// Linked into every executable that counts allocations, together with the counter itself: the
// counter must see an allocation, or the zero counts of the real-time tests would prove nothing.

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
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

TEST (AllocationCounter, KeepsTrackOfWhatIsStillAliveWhateverThreadFreesIt)
{
    std::unique_ptr<int> kept;
    std::vector<int>* freedElsewhere = nullptr;

    const long n = qvtest::allocationsKeptBy (
        [&]
        {
            kept = std::make_unique<int> (1);
            delete new int (2);
            freedElsewhere = new std::vector<int> (10);
            std::thread ([&] { delete freedElsewhere; }).join();
        });

    EXPECT_EQ (n, 1);
}
