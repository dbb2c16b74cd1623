// The hub's process-wide device manager with simulated units: identification from the first
// status report, the device list, connecting and disconnecting a listener, unplugging while a
// unit streams, and the list listeners.

#include "HidLinkTestSupport.h"
#include "hub/hardware/link/Drak_HidManager.h"

#include <future>

namespace
{
using juce::HidDevice;
using namespace qvtest;
using Item = Drak_HidManager::DeviceListItem;

// Each test runs against the simulated backend obtained for the process and holds one reference to
// the manager's holder. TearDown unplugs every unit, gives the reference back and then expects no
// instance to remain, so a test that leaves a reference behind fails there.
class DrakHidManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = SimulatedHidBackend::useForProcess();
        ASSERT_NE (backend, nullptr);
        holder = Drak_HidManager::getInstance();
        ASSERT_NE (holder, nullptr);
        // The fixture takes its reference by hand; releaseReference in TearDown is the matching
        // step, and hasInstance must be false after it.
        ++holder->referenceCount;
    }

    void TearDown() override
    {
        // The backend outlives each test, so units are removed here or the next test would start
        // with devices already listed.
        backend->unplugAll();
        if (holder != nullptr)
            Drak_HidManager::releaseReference (*holder);
        EXPECT_FALSE (Drak_HidManager::hasInstance());
    }

    Drak_HidManager& manager() { return *holder->manager; }
    std::vector<Item> list() { return manager().getDeviceList(); }

    std::shared_ptr<SimulatedHidUnit> plug (std::uint32_t id)
    {
        auto unit = std::make_shared<SimulatedHidUnit> (id);
        backend->plug (unit);
        return unit;
    }

    // Pumps until the entry at index matches id, status and listener together. An index past the
    // end counts as no match rather than an error, so this also waits for the entry to appear. It
    // returns whatever pumpUntil returns when it gives up.
    bool listedAs (std::size_t index, const Item& expected)
    {
        return pumpUntil (
            [&]
            {
                const auto items = list();
                return index < items.size() && items[index].connectionId == expected.connectionId
                       && items[index].status == expected.status
                       && items[index].listener == expected.listener;
            });
    }

    /** Plugs a unit and lets the manager read its identifier. */
    std::shared_ptr<SimulatedHidUnit> plugIdentified (std::uint32_t id, std::size_t index = 0)
    {
        auto unit = plug (id);
        // Identification opens the unit first; the status poll is only sent once it is open,
        // because a poll sent earlier would have no one reading it.
        EXPECT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));
        EXPECT_TRUE (unit->sendStatusPoll());
        // Once read, the identifier becomes the connection id and the unit closes again: free,
        // with no listener. The cast to int64 keeps 0xffffffff positive.
        EXPECT_TRUE (listedAs (index, { (std::int64_t) id, Drak_HidManager::statusFree, nullptr }));
        return unit;
    }

    std::shared_ptr<SimulatedHidBackend> backend;
    Drak_HidManager::Holder* holder = nullptr;
    RecordingListener listener;
};

TEST_F (DrakHidManagerTest, TwoUnitsAreIdentifiedOneAfterTheOther)
{
    EXPECT_TRUE (list().empty());
    HidDevice::Listener* const self = &manager();

    auto first = plug (0x11223344u);
    // A connection id of -1 marks a unit whose identifier is not read yet; while it is being
    // identified the manager itself is the listener.
    ASSERT_TRUE (listedAs (0, { -1, Drak_HidManager::statusOpen, self }));
    ASSERT_TRUE (first->isOpen());

    // The second unit arrives while the first is being identified: it waits, closed.
    auto second = plug (0xffffffffu);
    ASSERT_TRUE (listedAs (1, { -1, Drak_HidManager::statusFree, nullptr }));
    // Zero open attempts shows the second unit was not even tried while the first was open.
    EXPECT_EQ (second->getOpenAttempts(), 0);

    ASSERT_TRUE (first->sendStatusPoll());
    // Reading the first unit's poll moves identification on: the second unit is opened and the
    // first is closed, free with its id.
    ASSERT_TRUE (listedAs (1, { -1, Drak_HidManager::statusOpen, self }));
    ASSERT_TRUE (listedAs (0, { 0x11223344, Drak_HidManager::statusFree, nullptr }));
    EXPECT_FALSE (first->isOpen());

    ASSERT_TRUE (second->sendStatusPoll());
    // All ones reads as 4294967295, not -1, so this identifier is never confused with the unread
    // mark.
    ASSERT_TRUE (listedAs (1, { 4294967295ll, Drak_HidManager::statusFree, nullptr }));

    // Identification never answers the poll.
    EXPECT_EQ (first->getNumOutputReports() + second->getNumOutputReports(), 0u);
    // One opening each: identification closed the unit without opening it again.
    EXPECT_EQ (first->getOpenCount(), 1);
    EXPECT_EQ (second->getOpenCount(), 1);
}

TEST_F (DrakHidManagerTest, IdentifierZeroCountsAsRead)
{
    // Were 0 taken as "unread", the next arrival would restart identification on this unit too and
    // its open count would reach 2.
    auto zero = plugIdentified (0u);

    // A later arrival starts identification again; the unit with identifier 0 is not taken.
    auto other = plugIdentified (5u, 1);
    EXPECT_EQ (zero->getOpenCount(), 1);

    // Connection id 0 is accepted by connectListener like any other identifier.
    ASSERT_TRUE (manager().connectListener (0, &listener));
    ASSERT_TRUE (listedAs (0, { 0, Drak_HidManager::statusOpen, &listener }));
}

TEST_F (DrakHidManagerTest, AUnitStaysOpenForIdentificationUntilAStatusReportComes)
{
    auto unit = plug (42u);
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));

    // None of these three reports is accepted as the status report, including the 13-byte one, so
    // the unit must stay open for identification.
    for (const auto& report : { makeReport ({ 112 }), makeReport ({ 193 }), makeReport ({ 192 }, 13) })
        ASSERT_TRUE (unit->sendReport (report));

    // Waiting for the queue to drain ensures the manager has handled all three before the state is
    // checked.
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->getNumPendingReports() == 0; }));
    EXPECT_TRUE (unit->isOpen());
    EXPECT_TRUE (listedAs (0, { -1, Drak_HidManager::statusOpen, &manager() }));

    ASSERT_TRUE (unit->sendStatusPoll());
    EXPECT_TRUE (listedAs (0, { 42, Drak_HidManager::statusFree, nullptr }));
}

TEST_F (DrakHidManagerTest, TheListShowsEachStateOfAUnit)
{
    auto unit = std::make_shared<SimulatedHidUnit> (9u);
    // 1000 refusals keep openings failing long enough to observe the busy state; refuseOpens (0)
    // lets the next attempt succeed.
    unit->refuseOpens (1000);
    backend->plug (unit);
    HidDevice::Listener* const self = &manager();

    // Waiting to be opened for identification, then open for it, then closing and free.
    ASSERT_TRUE (listedAs (0, { -1, Drak_HidManager::statusBusy, self }));
    unit->refuseOpens (0);
    ASSERT_TRUE (listedAs (0, { -1, Drak_HidManager::statusOpen, self }));
    ASSERT_TRUE (unit->sendStatusPoll());
    ASSERT_TRUE (listedAs (0, { 9, Drak_HidManager::statusFree, nullptr }));

    // Connected: being opened, then open; disconnected: free at once.
    unit->refuseOpens (1000);
    // connectListener succeeds at once although the unit cannot open yet: the entry is busy with
    // the listener already recorded.
    ASSERT_TRUE (manager().connectListener (9, &listener));
    EXPECT_EQ (list().at (0).status, Drak_HidManager::statusBusy);
    EXPECT_EQ (list().at (0).listener, &listener);
    unit->refuseOpens (0);
    ASSERT_TRUE (listedAs (0, { 9, Drak_HidManager::statusOpen, &listener }));

    manager().disconnectListener (&listener);
    ASSERT_TRUE (listedAs (0, { 9, Drak_HidManager::statusFree, nullptr }));
}

TEST_F (DrakHidManagerTest, ConnectOnlyAnIdentifiedClosedUnit)
{
    auto unit = plugIdentified (7u);

    // One unit stuck in its identification opening, and one waiting closed behind it.
    auto stuck = std::make_shared<SimulatedHidUnit> (3u);
    stuck->refuseOpens (1000);
    backend->plug (stuck);
    // Stuck in its identification opening: busy, with the manager as listener.
    ASSERT_TRUE (listedAs (1, { -1, Drak_HidManager::statusBusy, &manager() }));
    auto waiting = plug (4u);
    ASSERT_TRUE (listedAs (2, { -1, Drak_HidManager::statusFree, nullptr }));

    RecordingListener other;
    // Rejected in turn: an id no unit has, the unread mark -1, and a null listener.
    EXPECT_FALSE (manager().connectListener (8, &listener));
    EXPECT_FALSE (manager().connectListener (-1, &listener));
    EXPECT_FALSE (manager().connectListener (7, nullptr));
    EXPECT_EQ (list().at (0).listener, nullptr);
    EXPECT_EQ (list().at (2).listener, nullptr);
    // Failed connects touch no unit: the waiting one is still never tried.
    EXPECT_EQ (waiting->getOpenAttempts(), 0);

    ASSERT_TRUE (manager().connectListener (7, &listener));
    // A unit takes one listener; a second connect to the same id fails.
    EXPECT_FALSE (manager().connectListener (7, &other));

    // Detaching a listener that is attached nowhere calls nothing.
    manager().disconnectListener (&other);
    EXPECT_TRUE (other.getStates().empty());
    manager().disconnectListener (&listener);
}

TEST_F (DrakHidManagerTest, AConnectedListenerTalksToItsUnitUntilItIsDisconnected)
{
    auto unit = plugIdentified (7u);
    auto answer = makeReport ({ 0xc1, 0x02, 0x03 });
    // Setting the last byte lets the check below see that the whole 64-byte answer went out, not a
    // shortened one.
    answer[63] = 0x3f;
    listener.respond = replyWith (answer);

    ASSERT_TRUE (manager().connectListener (7, &listener));
    ASSERT_TRUE (pumpUntil ([this] { return listener.getStates().size() == 1; }));
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { true }));

    SimulatedHidUnit::Settings settings { 4, 9, 127, 0x80 };
    unit->setSettings (settings);
    ASSERT_TRUE (unit->sendStatusPoll());
    // The answer leaves as an output report, so waiting for it also waits for the listener's call
    // to end.
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->getNumOutputReports() == 1; }));

    EXPECT_EQ (listener.getReports().at (0), SimulatedHidUnit::makeStatusPoll (7u, settings));
    EXPECT_EQ (listener.getReports().at (0)[9], 0x07);
    EXPECT_EQ (unit->getOutputReports().at (0), answer);
    // Reports are handled on a thread other than the test thread.
    EXPECT_NE (listener.getThreads().at (0), std::this_thread::get_id());

    manager().disconnectListener (&listener);
    // No pumping happens before this check, so disconnectListener must have told the listener
    // false before returning.
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { true, false }));
    ASSERT_TRUE (pumpUntil ([&unit] { return ! unit->isOpen(); }));
    // A closed unit cannot send, and the listener still saw only the one report.
    EXPECT_FALSE (unit->sendStatusPoll());
    EXPECT_EQ (listener.getNumReports(), 1u);

    // Free again, for this listener or another.
    ASSERT_TRUE (manager().connectListener (7, &listener));
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));
    // Three openings: identification, the first connection, and this one.
    EXPECT_EQ (unit->getOpenCount(), 3);
    manager().disconnectListener (&listener);
}

TEST_F (DrakHidManagerTest, DisconnectingBeforeTheUnitOpenedLeavesItFree)
{
    auto unit = plugIdentified (7u);
    unit->refuseOpens (1000);

    // The unit refuses to open, so the disconnect comes before any opening and the listener is
    // only ever told false.
    ASSERT_TRUE (manager().connectListener (7, &listener));
    manager().disconnectListener (&listener);

    // Not left waiting to open for nobody: it is free at once and connects again.
    EXPECT_EQ (list().at (0).status, Drak_HidManager::statusFree);
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { false }));

    RecordingListener other;
    unit->refuseOpens (0);
    ASSERT_TRUE (manager().connectListener (7, &other));
    ASSERT_TRUE (pumpUntil ([&other] { return other.getStates().size() == 1; }));
    // The earlier listener hears nothing of the new connection.
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { false }));
    manager().disconnectListener (&other);
}

TEST_F (DrakHidManagerTest, DisconnectReturnsOnlyAfterTheReportInProgressEnds)
{
    auto unit = plugIdentified (7u);
    BlockingListener blocking;
    ASSERT_TRUE (manager().connectListener (7, &blocking));
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));
    ASSERT_TRUE (unit->sendStatusPoll());
    ASSERT_TRUE (blocking.waitUntilEntered());

    // Disconnecting runs on another thread because it is expected to block while the listener's
    // call is in progress.
    auto detached =
        std::async (std::launch::async, [this, &blocking] { manager().disconnectListener (&blocking); });
    // Still running after 200 ms shows it waits for the call rather than returning at once.
    EXPECT_EQ (detached.wait_for (std::chrono::milliseconds (200)), std::future_status::timeout);
    EXPECT_FALSE (blocking.finished);

    blocking.release();
    // It returns only after release, and by then the listener's call has ended.
    detached.get();
    EXPECT_TRUE (blocking.finished);
    EXPECT_EQ (blocking.getStates(), (std::vector<bool> { true, false }));
}

TEST_F (DrakHidManagerTest, UnplugWhileStreamingDetachesAndDropsTheUnit)
{
    auto unit = plugIdentified (7u);
    listener.respond = replyWith (makeReport ({ 0xc1 }));
    ASSERT_TRUE (manager().connectListener (7, &listener));
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));

    // Polling every 1 ms keeps reports flowing while the unit is unplugged.
    unit->setAutoPollIntervalMs (1);
    ASSERT_TRUE (pumpUntil ([&unit] { return unit->getNumOutputReports() >= 5; }));

    backend->unplug (unit);
    ASSERT_TRUE (pumpUntil ([this] { return list().empty(); }));
    // Unplugging removes the entry and tells the listener false exactly once.
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { true, false }));

    // Detaching after the unit went away finds no entry and tells nothing twice.
    manager().disconnectListener (&listener);
    EXPECT_EQ (listener.getStates(), (std::vector<bool> { true, false }));

    // Plugged in again it is a new device: identified again (it polls by itself), then free.
    backend->plug (unit);
    ASSERT_TRUE (listedAs (0, { 7, Drak_HidManager::statusFree, nullptr }));
    ASSERT_TRUE (manager().connectListener (7, &listener));
    // A third state, true after the earlier true and false, shows this listener was connected
    // again.
    ASSERT_TRUE (pumpUntil ([this] { return listener.getStates().size() == 3; }));
    manager().disconnectListener (&listener);
}

TEST_F (DrakHidManagerTest, ConnectingAndDisconnectingWhileTheUnitStreamsKeepsEachListenerInStep)
{
    auto unit = plugIdentified (7u);
    unit->setAutoPollIntervalMs (1);
    listener.respond = replyWith (makeReport ({ 0xc1 }));

    constexpr int rounds = 20;
    std::vector<bool> expectedStates;

    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_TRUE (manager().connectListener (7, &listener)) << round;
        const auto seen = listener.getNumReports();
        // Two more reports after each connect show the unit streams to this listener in this
        // round.
        ASSERT_TRUE (pumpUntil ([&] { return listener.getNumReports() >= seen + 2; })) << round;

        manager().disconnectListener (&listener);
        // Counted right after disconnectListener returns; the later check proves no report arrived
        // after that point.
        const auto afterDisconnect = listener.getNumReports();
        ASSERT_TRUE (pumpUntil ([&] { return list().at (0).status == Drak_HidManager::statusFree; }))
            << round;

        // Nothing reaches it once disconnectListener has returned, however fast the unit polls.
        EXPECT_EQ (listener.getNumReports(), afterDisconnect) << round;
        // Each round must add exactly one true followed by one false.
        expectedStates.insert (expectedStates.end(), { true, false });
        ASSERT_EQ (listener.getStates(), expectedStates) << round;
    }

    // One opening for identification plus one per round.
    EXPECT_EQ (unit->getOpenCount(), rounds + 1);
}

struct CountingListListener : Drak_HidManager::ConnectionListListener
{
    void connectionListChanged() override
    {
        ++calls;
        // onCall lets a test act from inside the notification.
        if (onCall)
            onCall();
    }

    int calls = 0;
    std::function<void()> onCall;
};

TEST_F (DrakHidManagerTest, ListListenersHearOfChangesUntilTheyLeave)
{
    CountingListListener first, second;
    manager().addConnectionListListener (&first);
    manager().addConnectionListListener (&second);
    // first is added twice; the later check that second.calls equals first.calls shows it is
    // called once per change, not twice.
    manager().addConnectionListListener (&first);

    auto unit = plugIdentified (7u);
    ASSERT_TRUE (pumpUntil ([&] { return first.calls > 0 && second.calls == first.calls; }));

    // One that leaves from inside another's call is not called in that round.
    first.onCall = [&] { manager().removeConnectionListListener (&second); };
    const int secondBefore = second.calls;
    const int firstBefore = first.calls;
    ASSERT_TRUE (manager().connectListener (7, &listener));
    ASSERT_TRUE (pumpUntil ([&] { return first.calls > firstBefore; }));
    // second was removed by first's callback before its turn came, so its count never moved.
    EXPECT_EQ (second.calls, secondBefore);

    manager().removeConnectionListListener (&first);
    const int firstAfter = first.calls;
    manager().disconnectListener (&listener);
    // Lets any pending message run before checking that first, once removed, was not called.
    pumpPending();
    EXPECT_EQ (first.calls, firstAfter);
}
} // namespace
