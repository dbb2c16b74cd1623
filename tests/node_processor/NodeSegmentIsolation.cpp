// A prepared node attaches to any hub segment under the real name, and a state load then gives it
// an identity. The processor tests here look for no hub: every node of this executable uses a
// segment name of its own that no hub creates.

#include "node/link/QvSharedMemorySegment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
struct NodeSegmentIsolation : ::testing::Environment
{
    void SetUp() override
    {
        juce::QvSharedMemorySegment::setSegmentNameOverride ("/com.quorvane.test.nohub."
                                                             + juce::String (getpid()));
    }

    void TearDown() override { juce::QvSharedMemorySegment::setSegmentNameOverride ({}); }
};

[[maybe_unused]] auto* const isolation = ::testing::AddGlobalTestEnvironment (new NodeSegmentIsolation);
} // namespace
