#include "node/QvSharedMemorySegment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// The processors these tests build connect on a state load. A hub running elsewhere on the machine
// (another test, a host) would otherwise lend them a slot, a new identity and a numbered label.
struct OwnSegmentName : ::testing::Environment
{
    void SetUp() override
    {
        juce::QvSharedMemorySegment::setSegmentNameOverride ("/com.quorvane.test.node."
                                                             + juce::String (getpid()));
    }

    void TearDown() override { juce::QvSharedMemorySegment::setSegmentNameOverride ({}); }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment (new OwnSegmentName);
} // namespace
