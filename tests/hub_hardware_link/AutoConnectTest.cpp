// A hub finds, attaches and streams to a simulated unit by itself, through its own timer and the
// process-wide device manager: the chosen unit, a single free unit, several units, unplugging and
// plugging again, a state load while streaming, and the recall of the unit's first message.

#include "HidLinkTestSupport.h"
#include "QvSimulatedUnits.h"
#include "hub/hardware/link/Drak_HidManagerLink.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

namespace
{
using namespace qvtest;
namespace ParamId = Drak_ParamId;

constexpr int autoConnectTimer = Drak_PluginInstance::autoConnectTimerId;

class AutoConnectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = SimulatedHidBackend::useForProcess();
        ASSERT_NE (backend, nullptr);
        hub = makeHubWithHardwareLink();
        link = dynamic_cast<Drak_HidManagerLink*> (hub->getHardwareLink());
        ASSERT_NE (link, nullptr);
    }

    void TearDown() override
    {
        hub.reset();
        backend->unplugAll();
        EXPECT_FALSE (Drak_HidManager::hasInstance());
    }

    Drak_ParamsManager& params() { return hub->getDrakParamsManager(); }
    juce::var get (int id) { return params().getNonAutomatableValue (id); }
    void set (int id, const juce::var& value) { params().setNonAutomatableValue (nullptr, id, value); }
    bool connected() { return (bool) get (ParamId::isConnected); }
    void tick() { hub->timerCallback (autoConnectTimer); }

    std::shared_ptr<SimulatedHidUnit> plugIdentified (std::uint32_t id)
    {
        return plugIdentifiedUnit (*backend, *link->getHolder().manager, id);
    }

    /** Sends the report and returns what the hub answered to it (empty: nothing). A report that
        gets no answer follows it, so once both are read the answer has been written. */
    static Report exchange (SimulatedHidUnit& unit, const Report& report)
    {
        const auto before = unit.getNumOutputReports();
        EXPECT_TRUE (unit.sendReport (report));
        EXPECT_TRUE (unit.sendReport (makeReport ({ 1 })));

        // No message pump here: a state load in progress must not finish meanwhile.
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (unit.getNumPendingReports() > 0 && juce::Time::getMillisecondCounter() < end)
            std::this_thread::yield();

        const auto sent = unit.getOutputReports();
        EXPECT_LE (sent.size(), before + 1);
        return sent.size() > before ? sent.back() : Report {};
    }

    static int poll (SimulatedHidUnit& unit)
    {
        const auto answer =
            exchange (unit, SimulatedHidUnit::makeStatusPoll (unit.getConnectionId(), unit.getSettings()));
        return answer.empty() ? -1 : answer[0];
    }

    /** Attaches the one plugged unit and lets it take the hub's settings and configuration. */
    void attachAndStream (SimulatedHidUnit& unit)
    {
        tick();
        ASSERT_TRUE (pumpUntil ([this] { return connected(); }));
        set (ParamId::screenMeterType.left, 1);
        set (ParamId::screenMeterType.right, 3);
        set (ParamId::preparedToPlay, true);

        ASSERT_EQ (poll (unit), 192); // the settings reply, which the unit takes
        for (int i = 0; i < QvtlHidBridge::numConfigurationGroups; ++i)
            ASSERT_NE (poll (unit), -1);
        ASSERT_EQ (poll (unit), -1);
        ASSERT_TRUE (link->getBridge()->getBridge().isConfigurationSent());
    }

    std::shared_ptr<SimulatedHidBackend> backend;
    std::unique_ptr<Drak_PluginInstance> hub;
    Drak_HidManagerLink* link = nullptr;
};

TEST_F (AutoConnectTest, APluggedUnitIsAttachedByItselfAndItsIdentifierKept)
{
    // Nothing chosen: the first processor's timer takes the single free unit.
    EXPECT_EQ ((juce::int64) get (ParamId::connectedDeviceSn), 0);
    auto unit = plugIdentified (0x0a0b0c0du);

    ASSERT_TRUE (pumpUntil ([this] { return connected(); }, 10000));
    EXPECT_EQ ((juce::int64) get (ParamId::connectedDeviceSn), 0x0a0b0c0d);
    EXPECT_NE (link->getBridge(), nullptr);
    EXPECT_EQ (link->getPendingBridge(), nullptr);
    EXPECT_FALSE (hub->isTimerRunning (autoConnectTimer));
    EXPECT_TRUE (unit->isOpen());

    // The handshake, byte for byte: the wanted settings, then data once the hub plays.
    set (ParamId::screenMeterType.left, 3);
    set (ParamId::screenMeterType.right, 9);
    set (ParamId::screenBrightness, 100);
    auto reply = exchange (*unit, SimulatedHidUnit::makeStatusPoll (0x0a0b0c0du, {}));
    EXPECT_EQ (reply, makeReport ({ 192, 3, 9, 127, 0 }));
    EXPECT_EQ (unit->getSettings(), (SimulatedHidUnit::Settings { 3, 9, 127, 0 }));
    EXPECT_EQ (poll (*unit), -1);

    set (ParamId::preparedToPlay, true);
    EXPECT_EQ (poll (*unit), 197);
}

TEST_F (AutoConnectTest, WithConnectingOffNoBridgeIsBuilt)
{
    set (ParamId::shouldBeConnected, false);
    auto unit = plugIdentified (7u);

    for (int i = 0; i < 3; ++i)
        tick();

    EXPECT_EQ (link->getPendingBridge(), nullptr);
    EXPECT_EQ (link->getBridge(), nullptr);
    EXPECT_EQ (unit->getOpenCount(), 1); // its identification only
    EXPECT_TRUE (hub->isTimerRunning (autoConnectTimer));
}

TEST_F (AutoConnectTest, AChosenUnitThatIsAbsentIsLookedForWithOneBridgeBuiltOnce)
{
    set (ParamId::connectedDeviceSn, (juce::int64) 999);
    auto other = plugIdentified (5u);

    tick();
    auto* const pending = link->getPendingBridge();
    ASSERT_NE (pending, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        tick();
        EXPECT_EQ (link->getPendingBridge(), pending);
        EXPECT_TRUE (hub->isTimerRunning (autoConnectTimer));
    }

    EXPECT_EQ (link->getBridge(), nullptr);
    EXPECT_EQ (other->getOpenCount(), 1);

    // Plugged at last, it is found by its identifier.
    auto chosen = plugIdentified (999u);
    tick();
    EXPECT_EQ (link->getBridge(), pending);
    EXPECT_TRUE (pumpUntil ([this] { return connected(); }));
    EXPECT_TRUE (chosen->isOpen());
}

TEST_F (AutoConnectTest, TwoFreeUnitsAskTheUserOnEveryTick)
{
    auto first = plugIdentified (1u);
    auto second = plugIdentified (2u);

    for (int i = 1; i <= 3; ++i)
    {
        const auto queued = hub->getNumQueuedCommands();
        tick();
        EXPECT_EQ (hub->getNumQueuedCommands(), queued + 1);
        EXPECT_TRUE (hub->isTimerRunning (autoConnectTimer));
    }

    pumpPending();
    EXPECT_TRUE (hub->hasPendingCommand()); // "showDeviceSelector", kept for the editor
    EXPECT_EQ (link->getBridge(), nullptr);
    EXPECT_EQ ((juce::int64) get (ParamId::connectedDeviceSn), 0);
}

TEST_F (AutoConnectTest, AnUnpluggedUnitIsFoundAgainWhenPluggedBack)
{
    auto unit = plugIdentified (0x55u);
    attachAndStream (*unit);
    auto* const first = link->getBridge();

    backend->unplug (unit);
    ASSERT_TRUE (pumpUntil ([this] { return ! connected(); }));
    EXPECT_TRUE (hub->isTimerRunning (autoConnectTimer));

    backend->plug (unit);
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));
    ASSERT_TRUE (unit->sendStatusPoll()); // identification
    ASSERT_TRUE (pumpUntil (
        [this, first]
        {
            tick();
            return link->getBridge() != first;
        }));
    EXPECT_EQ (link->getPendingBridge(), nullptr);
    ASSERT_TRUE (pumpUntil ([this] { return connected(); }));
    EXPECT_FALSE (hub->isTimerRunning (autoConnectTimer));

    // The new bridge starts with the whole configuration.
    EXPECT_EQ (poll (*unit), 197);
}

TEST_F (AutoConnectTest, AStateLoadWhileStreamingPausesDataThenSendsTheWholeConfiguration)
{
    auto unit = plugIdentified (0x66u);
    attachAndStream (*unit);

    juce::MemoryBlock state;
    hub->getStateInformation (state);
    hub->setStateInformation (state.getData(), (int) state.getSize());

    // The loaded values reach their parameters later on the message thread: until then, and
    // however often the unit asks, no data report.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (poll (*unit), -1);

    auto& bridge = link->getBridge()->getBridge();
    ASSERT_TRUE (pumpUntil ([&bridge] { return ! bridge.areReportsPaused(); }));

    for (const auto id : { 197, 198, 199, 200, 212, 213, 203, 204, 201, 202 })
        EXPECT_EQ (poll (*unit), id);
    EXPECT_EQ (poll (*unit), -1);
}

TEST_F (AutoConnectTest, ABridgeBuiltWhileBatchesAreOpenStaysPausedUntilTheLastOneEnds)
{
    // Two nested batches, as a host's state load inside a snapshot's application opens them.
    params().onHardwareBatchBegin();
    params().onHardwareBatchBegin();

    tick();
    auto* const pending = link->getPendingBridge();
    ASSERT_NE (pending, nullptr);
    EXPECT_TRUE (pending->getBridge().areReportsPaused());

    params().onHardwareBatchEnd();
    EXPECT_TRUE (pending->getBridge().areReportsPaused());

    params().onHardwareBatchEnd();
    EXPECT_FALSE (pending->getBridge().areReportsPaused());

    // An end without a batch leaves the next batch counting from zero.
    params().onHardwareBatchEnd();
    params().onHardwareBatchBegin();
    EXPECT_TRUE (pending->getBridge().areReportsPaused());
    params().onHardwareBatchEnd();
    EXPECT_FALSE (pending->getBridge().areReportsPaused());
}

TEST_F (AutoConnectTest, RecallingHardwareSettingsSendsTheUnitItsFirstMessageBack)
{
    auto unit = plugIdentified (0x77u);
    attachAndStream (*unit);

    std::vector<std::uint8_t> firstPayload (SimulatedHidUnit::messagePayloadBytes);
    for (size_t i = 0; i < firstPayload.size(); ++i)
        firstPayload[i] = (std::uint8_t) (i + 1);

    const auto sendMessageAndWait = [&unit] (const std::vector<std::uint8_t>& payload)
    {
        ASSERT_TRUE (unit->sendMessage (payload));
        ASSERT_TRUE (unit->sendReport (makeReport ({ 1 })));
        ASSERT_TRUE (pumpUntil ([&unit] { return unit->getNumPendingReports() == 0; }));
    };

    sendMessageAndWait (firstPayload);
    hub->postCommand (std::make_unique<juce::QvCommand> (juce::QvCommandIds::revertHardwareSettings));
    pumpPending();

    sendMessageAndWait (std::vector<std::uint8_t> (SimulatedHidUnit::messagePayloadBytes, 0xee));
    unit->clearOutputReports();
    sendMessageAndWait (std::vector<std::uint8_t> (SimulatedHidUnit::messagePayloadBytes, 0xdd));

    const auto sent = unit->getOutputReports();
    ASSERT_EQ (sent.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
    {
        auto expected = makeReport ({ (std::uint8_t) (112 + k), 0 });
        std::copy_n (firstPayload.begin() + (long) (k * 62), 62, expected.begin() + 2);
        EXPECT_EQ (sent[k], expected) << k;
    }
}
} // namespace
