#pragma once

#include "hub/node_link/Drak_NodesManager.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace qvtest
{
/** Every hub built in the test process opens a segment named after the process instead of the
    real one, so tests that run in parallel never share it; the name is removed at the end. Register
    it once per test binary with ::testing::AddGlobalTestEnvironment. */
class ProcessSegmentEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        name = "/com.quorvane.test.hub." + juce::String (getpid());
        Drak_NodesManager::setSegmentNameOverride (name);
    }

    void TearDown() override
    {
        Drak_NodesManager::setSegmentNameOverride ({});
        shm_unlink (name.toRawUTF8());
    }

    const juce::String& getName() const noexcept { return name; }

private:
    juce::String name;
};
} // namespace qvtest
