// A setting written on another thread (the loudness bridge sets "LUFS SHOW LRA" on the device
// thread) reaches the registry on the message thread, while that thread changes the screen's meter
// type; a hand-off still pending when the registry goes does nothing.

#include "NodeRegistryTestSupport.h"

#include <atomic>
#include <thread>

using namespace regtest;

namespace
{
constexpr int slot = 6;
constexpr juce::uint32 nodeId = 0x606;
const int showLra = ParamId::lufsShowLra.left;

class CrossThreadSettings : public RegistryFixture
{
protected:
    void SetUp() override
    {
        build (
            [this] (int id)
            {
                if (id != showLra)
                    return;
                ++deliveries;
                if (! juce::MessageManager::existsAndIsCurrentThread())
                    ++offMessageThread;
            });
        nodeAt (slot, nodeId);
        showLeft (ScreenType::loudnessVariant0);
        bindSlot (ParamId::lufsSlotA.left, nodeId);
        deliveries = 0;
    }

    void showLeft (ScreenType type) { params.set (ParamId::screenMeterType.left, toInt (type)); }

    bool requestShowsLra()
    {
        Shm_RequestData request {};
        EXPECT_TRUE (registry->getReader().tryGetRequest (slot, request));
        return (request.config[38] & 0x20) != 0;
    }

    std::atomic<int> deliveries { 0 };
    std::atomic<int> offMessageThread { 0 };
};

TEST_F (CrossThreadSettings, SetsFromTheDeviceThreadAreAppliedOnTheMessageThreadNewestLast)
{
    constexpr int sets = 400;
    std::atomic<int> switches { 0 };
    std::atomic<bool> done { false };

    // Each set waits for a screen change, so the two threads overlap throughout.
    std::thread device (
        [&]
        {
            for (int i = 0; i < sets; ++i)
            {
                while (switches.load() < i)
                    std::this_thread::yield();
                params.set (showLra, i % 2 != 0);
            }
            done = true;
        });

    for (bool loudness = false; ! done.load(); loudness = ! loudness)
    {
        showLeft (loudness ? ScreenType::loudnessVariant0 : ScreenType::kMeter);
        ++switches;
    }
    device.join();
    showLeft (ScreenType::loudnessVariant0);

    ASSERT_TRUE (qvtest::pumpUntil ([&] { return deliveries.load() >= sets; }));
    EXPECT_EQ (offMessageThread.load(), 0);
    EXPECT_TRUE (requestShowsLra()); // the last set, odd, was true

    // the message thread's own sets stay synchronous
    params.set (showLra, false);
    EXPECT_FALSE (requestShowsLra());
    EXPECT_EQ (deliveries.load(), sets + 1);
}

TEST_F (CrossThreadSettings, AHandOffPendingWhenTheRegistryGoesIsDropped)
{
    std::thread device ([&] { params.set (showLra, true); });
    device.join();

    registry.reset();
    qvtest::pumpPending();

    EXPECT_EQ (deliveries.load(), 0);
}
} // namespace
