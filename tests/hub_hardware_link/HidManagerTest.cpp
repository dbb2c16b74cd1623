// The generic device layer with its own thread: matching and removal by enumeration, openings
// that fail and are retried, the list-change notification, stopping, and the hidapi backend on a
// machine without a unit.

#include "hub/hardware/link/HidManager.h"
#include "HidLinkTestSupport.h"
#include "platform/HidapiBackend.h"

#include <future>

namespace
{
using juce::HidDevice;
using juce::HidManager;
using namespace qvtest;

class HidManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the thread starts, so no list change can come before the counter is in place.
        manager.onDeviceListChanged = [this] { ++listChanges; };
        manager.startDeviceThread();
    }

    void TearDown() override { manager.stopDeviceThread(); }

    std::shared_ptr<HidDevice> waitForOneDevice()
    {
        EXPECT_TRUE (pumpUntil ([this] { return manager.getDevices().size() == 1; }));
        const auto devices = manager.getDevices();
        // Null when pumping did not end with exactly one device.
        return devices.size() == 1 ? devices[0] : nullptr;
    }

    /** Plugs the unit and asks for it to open for the listener. */
    std::shared_ptr<HidDevice> plugAndRequestOpen (const std::shared_ptr<SimulatedHidUnit>& unit,
                                                   HidDevice::Listener& forListener)
    {
        // The listener is added before the state becomes openRequested, so once the thread opens
        // the unit it has someone to tell.
        backend->plug (unit);
        auto device = waitForOneDevice();

        if (device != nullptr)
        {
            device->addListener (&forListener);
            device->exchangeState (HidDevice::openRequested);
        }

        return device;
    }

    std::shared_ptr<SimulatedHidBackend> backend = std::make_shared<SimulatedHidBackend>();
    HidManager manager { "Test Hid Thread", unitVendorId, unitProductId, 64, backend };
    int listChanges = 0;
    RecordingListener listener;
};

TEST_F (HidManagerTest, MatchesEachDeviceOnceAndRemovesItWhenItGoes)
{
    auto unit = std::make_shared<SimulatedHidUnit> (1u);
    // Listed twice, plus a second unit with another product id: exactly one device record should
    // come of them.
    unit->setListedTwice (true);
    backend->plug (unit);
    backend->plug (
        std::make_shared<SimulatedHidUnit> (2u, unitVendorId, (std::uint16_t) (unitProductId + 1)));

    const auto device = waitForOneDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getState(), HidDevice::closed);
    // Not yet identified, so the connection id is still the unknown value.
    EXPECT_EQ (device->getConnectionId(), HidDevice::unknownConnectionId);
    ASSERT_TRUE (pumpUntil ([this] { return listChanges == 1; }));

    device->addListener (&listener);
    device->exchangeState (HidDevice::openRequested);
    ASSERT_TRUE (pumpUntil ([this] { return listener.getStates().size() == 1; }));
    EXPECT_EQ (device->getState(), HidDevice::open);
    EXPECT_TRUE (unit->isOpen());

    backend->unplug (unit);
    // Two list changes: one for the arrival and one for the removal.
    ASSERT_TRUE (pumpUntil ([this] { return manager.getDevices().empty() && listChanges == 2; }));
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { true, false }));
    // Whoever still holds the record reads a removed device, not a deleted one.
    EXPECT_TRUE (device->isRemoved());
}

TEST_F (HidManagerTest, AUnitThatCannotBeOpenedStaysRequestedAndIsTriedAgain)
{
    auto unit = std::make_shared<SimulatedHidUnit> (1u);
    // Three refusals, so the fourth attempt opens; until then the state stays openRequested and
    // the listener hears nothing.
    unit->refuseOpens (3);
    const auto device = plugAndRequestOpen (unit, listener);
    ASSERT_NE (device, nullptr);

    ASSERT_TRUE (pumpUntil ([&unit] { return unit->getOpenAttempts() >= 2; }));
    EXPECT_EQ (device->getState(), HidDevice::openRequested);
    EXPECT_TRUE (listener.getStates().empty());

    ASSERT_TRUE (pumpUntil ([this] { return listener.getStates().size() == 1; }));
    EXPECT_EQ (unit->getOpenAttempts(), 4);
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { true }));
    EXPECT_EQ (device->getState(), HidDevice::open);
}

TEST_F (HidManagerTest, AUnitWithOtherReportSizesIsNeverOpenedForItsListeners)
{
    auto unit = std::make_shared<SimulatedHidUnit> (1u);
    // 65 by 65 makes every attempt fail on the sizes; the device keeps retrying and opens as soon
    // as the sizes become 64.
    unit->setReportSizes (65, 65);
    const auto device = plugAndRequestOpen (unit, listener);
    ASSERT_NE (device, nullptr);

    ASSERT_TRUE (pumpUntil ([&unit] { return unit->getOpenAttempts() >= 3; }));
    EXPECT_EQ (device->getState(), HidDevice::openRequested);
    EXPECT_TRUE (listener.getStates().empty());
    EXPECT_FALSE (unit->isOpen());

    unit->setReportSizes (64, 64);
    ASSERT_TRUE (pumpUntil ([this] { return listener.getStates().size() == 1; }));
    EXPECT_EQ (device->getState(), HidDevice::open);
}

TEST_F (HidManagerTest, StoppingWaitsForAListenerInProgressAndNeverKillsTheThread)
{
    auto unit = std::make_shared<SimulatedHidUnit> (1u);
    BlockingListener blocking;
    const auto device = plugAndRequestOpen (unit, blocking);
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));
    ASSERT_TRUE (unit->sendStatusPoll());
    ASSERT_TRUE (blocking.waitUntilEntered());

    // Stopping runs on another thread because it is expected to block until the listener's call
    // ends.
    auto stopped = std::async (std::launch::async, [this] { manager.stopDeviceThread(); });

    // Longer than a stop with a time-out would wait before killing the thread.
    EXPECT_EQ (stopped.wait_for (std::chrono::milliseconds (300)), std::future_status::timeout);

    blocking.release();
    stopped.get();

    // The listener's call ran to its end and the loop's own ending told it the unit closed: a
    // killed thread does neither.
    EXPECT_TRUE (blocking.finished);
    EXPECT_EQ (blocking.getStates(), (std::vector<bool> { true, false }));
    EXPECT_FALSE (manager.isDeviceThreadRunning());
}

// Counts the enumerations of the real backend, so the test knows the loop has looked.
struct CountingHidapiBackend : juce::qv::platform::HidapiBackend
{
    std::vector<juce::qv::platform::HidDeviceInfo> enumerate (std::uint16_t vendor,
                                                              std::uint16_t product) override
    {
        auto found = HidapiBackend::enumerate (vendor, product);
        // Counted only after the real enumeration has returned, so a count of 3 means three
        // complete enumerations.
        ++enumerations;
        return found;
    }

    std::atomic<int> enumerations { 0 };
};

TEST (HidManagerOnHidapi, EnumeratesWithoutAUnitAndStopsCleanly)
{
    auto backend = std::make_shared<CountingHidapiBackend>();
    // Needs hidapi usable on this machine and no unit with these ids attached; both are checked
    // first.
    ASSERT_TRUE (backend->isAvailable());
    EXPECT_TRUE (backend->enumerate (unitVendorId, unitProductId).empty());

    HidManager manager ("Test Hid Thread", unitVendorId, unitProductId, 64, backend);
    manager.startDeviceThread();
    // Three enumerations show the loop has run several times and found nothing.
    ASSERT_TRUE (pumpUntil ([&backend] { return backend->enumerations >= 3; }));
    EXPECT_TRUE (manager.getDevices().empty());
    manager.stopDeviceThread();
    EXPECT_FALSE (manager.isDeviceThreadRunning());
}
} // namespace
