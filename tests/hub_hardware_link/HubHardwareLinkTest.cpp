// Hub processors hold the process-wide device manager through the link's provider: they share
// one manager and thread, and the last one to go deletes it.

#include "hub/hardware/link/Drak_HidManagerLink.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "platform/SimulatedHidBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Returns the holder behind the hub's hardware link. It gives null when the hub has no link or the
// link is not a Drak_HidManagerLink, since the dynamic_cast fails for any other link type.
Drak_HidManager::Holder* holderOf (Drak_PluginInstance& hub)
{
    auto* link = dynamic_cast<Drak_HidManagerLink*> (hub.getHardwareLink());
    return link != nullptr ? &link->getHolder() : nullptr;
}

TEST (HubHardwareLink, InstancesShareTheDeviceManagerAndTheLastOneDeletesIt)
{
    // Both tests need the simulated backend and no manager left over from an earlier test;
    // otherwise the reference counts checked below would not start from zero.
    ASSERT_NE (juce::qv::platform::SimulatedHidBackend::useForProcess(), nullptr);
    ASSERT_FALSE (Drak_HidManager::hasInstance());

    Drak_HidManagerLink::install();
    auto first = std::make_unique<Drak_PluginInstance>();
    auto second = std::make_unique<Drak_PluginInstance>();
    // The provider is cleared only after both hubs are built, so each hub got its link from it;
    // the count of 2 below shows the hubs keep their references after that.
    Drak_HardwareLink::setProvider (nullptr);

    auto* holder = holderOf (*first);
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holderOf (*second), holder);
    EXPECT_EQ (holder->referenceCount, 2u);
    ASSERT_NE (holder->manager, nullptr);
    EXPECT_TRUE (holder->manager->isDeviceThreadRunning());

    // Dropping the first hub only lowers the count from 2 to 1, and the manager and its device
    // thread stay alive.
    first.reset();
    EXPECT_TRUE (Drak_HidManager::hasInstance());
    EXPECT_EQ (holder->referenceCount, 1u);
    EXPECT_TRUE (holder->manager->isDeviceThreadRunning());

    // This is the last release, so it deletes the manager. The holder pointer is not read after
    // this point.
    second.reset();
    EXPECT_FALSE (Drak_HidManager::hasInstance());
}

TEST (HubHardwareLink, ReferencesTakenAndDroppedOnSeveralThreadsNeverMeetADeletedManager)
{
    ASSERT_NE (juce::qv::platform::SimulatedHidBackend::useForProcess(), nullptr);
    ASSERT_FALSE (Drak_HidManager::hasInstance());

    // Each thread's last release deletes the manager while the other may be taking a reference.
    constexpr int passes = 300;
    // Counts the passes that found no holder, or a holder without a manager, which means a
    // reference was taken while the other thread was deleting.
    std::atomic<int> missing { 0 };
    const auto takeAndDrop = [&missing]
    {
        for (int i = 0; i < passes; ++i)
        {
            auto* holder = Drak_HidManager::acquireReference();

            if (holder == nullptr || holder->manager == nullptr)
            {
                ++missing;
                continue;
            }

            Drak_HidManager::releaseReference (*holder);
        }
    };

    // The same loop runs here and on a second thread so that acquires and releases interleave. The
    // join comes before the checks.
    std::thread other (takeAndDrop);
    takeAndDrop();
    other.join();

    EXPECT_EQ (missing.load(), 0);
    // Every acquire was paired with a release, so after both loops no manager may remain.
    EXPECT_FALSE (Drak_HidManager::hasInstance());
}
} // namespace
