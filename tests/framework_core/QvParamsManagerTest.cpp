/*
 * Exercises QvParamsManager's two parameter tables through its public calls: non-automatable
 * values held as var records addressed by the order they were added, and automatable records that
 * wrap host parameters. Each fixture builds a manager, fills it and registers recording listeners.
 * It keeps the returned handles alive because resetting a handle undoes its registration. The
 * tests then set values or open and close gestures, and check which listeners heard what, in which
 * order and with which value. They cover out-of-range indices, reentrant sets, listeners added or
 * removed during delivery, and a second thread copying values while they are replaced.
 */
#include "FrameworkTestListeners.h"
#include "framework/core/QvDawParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace juce;
using qvtest::AutomatableEvent;
using qvtest::PlainHostParameter;
using qvtest::RecordingAutomatableListener;
using qvtest::RecordingValueListener;

namespace
{
using Handle = QvParamsManager::NonAutomatableListenerHandle;
using Handles = std::vector<Handle>;

// Fixture with three non-automatable records of different var kinds (int 0, text and double 2.5)
// at indices 0, 1 and 2, and no automatable records.
struct ParamsManagerTest : ::testing::Test
{
    ParamsManagerTest()
    {
        // The index follows addition order, so this int lands at 0; tests treat 0..2 as valid and
        // 3 as the first index out of range.
        manager.addNonAutomatableParameter (0);
        manager.addNonAutomatableParameter ("text");
        manager.addNonAutomatableParameter (2.5);
    }

    QvParamsManager manager;
};
} // namespace

TEST_F (ParamsManagerTest, RecordsAreIndexedInAdditionOrder)
{
    EXPECT_EQ (manager.getNumNonAutomatableParameters(), 3);
    // Only non-automatable records were added, so the automatable table stays empty.
    EXPECT_EQ (manager.getNumAutomatableParameters(), 0);
    EXPECT_EQ (manager.getNonAutomatableValue (1).toString(), "text");
    EXPECT_DOUBLE_EQ ((double) manager.getNonAutomatableValue (2), 2.5);
}

TEST_F (ParamsManagerTest, OutOfRangeIndexReadsAsIntegerMinusOneAndIsIgnoredEverywhere)
{
    // Both sides of the valid 0..2 range are probed: just past the end, far past it, and below
    // zero.
    for (int index : { 3, 4, 1000, -1, -100 })
    {
        SCOPED_TRACE (index);
        const auto v = manager.getNonAutomatableValue (index);
        // The test requires the int kind as well as the -1 value, so the result for a missing
        // record is never a void var.
        EXPECT_TRUE (v.isInt());
        EXPECT_EQ ((int) v, -1);

        RecordingValueListener listener;
        // With skip-initial set to false, an in-range registration would call the listener at
        // once; here the handle reports no registration and no call happens.
        auto handle = manager.addNonAutomatableParamListener (&listener, index, false);
        EXPECT_FALSE (handle.isRegistered());
        // The set must neither notify anyone nor append a record, which the count check below
        // confirms by staying at three.
        manager.setNonAutomatableValue (nullptr, index, 7);
        // Resetting a handle that never registered must do nothing.
        handle.reset();
        EXPECT_TRUE (listener.calls.empty());
        EXPECT_EQ (manager.getNumNonAutomatableParameters(), 3);
    }
}

TEST_F (ParamsManagerTest, SettingAnEqualValueNotifiesAgain)
{
    RecordingValueListener listener;
    // Passing true skips the initial call, so calls only holds notifications from the two sets
    // below.
    const auto handle = manager.addNonAutomatableParamListener (&listener, 0, true);

    manager.setNonAutomatableValue (nullptr, 0, 5);
    // The manager does not compare the old value with the new one, so this second identical set
    // still notifies.
    manager.setNonAutomatableValue (nullptr, 0, 5);

    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_EQ ((int) listener.calls[1].value, 5);
    EXPECT_EQ (listener.calls[1].index, 0);
}

TEST_F (ParamsManagerTest, ExcludedListenerIsSkippedAndNullExclusionReachesAll)
{
    RecordingValueListener a, b, c;
    Handles handles;
    for (auto* l : { &a, &b, &c })
        handles.push_back (manager.addNonAutomatableParamListener (l, 1, true));

    // The first argument names a listener to leave out of this one notification, so b is
    // registered yet hears nothing.
    manager.setNonAutomatableValue (&b, 1, "first");
    EXPECT_EQ (a.calls.size(), 1u);
    EXPECT_EQ (b.calls.size(), 0u);
    EXPECT_EQ (c.calls.size(), 1u);

    // nullptr leaves no listener out.
    manager.setNonAutomatableValue (nullptr, 1, "second");
    for (auto* l : { &a, &b, &c })
    {
        ASSERT_FALSE (l->calls.empty());
        EXPECT_EQ (l->calls.back().value.toString(), "second");
    }
}

TEST_F (ParamsManagerTest, ListenersAreCalledInRegistrationOrder)
{
    std::vector<int> order;
    RecordingValueListener a, b, c;
    a.hook = [&] (int, const var&) { order.push_back (0); };
    b.hook = [&] (int, const var&) { order.push_back (1); };
    c.hook = [&] (int, const var&) { order.push_back (2); };
    Handles handles;
    // The registration order c, a, b differs from the tag numbering, so the expected {2, 0, 1} can
    // only come from registration order.
    for (auto* l : { &c, &a, &b })
        handles.push_back (manager.addNonAutomatableParamListener (l, 2, true));

    manager.setNonAutomatableValue (nullptr, 2, 1.0);
    EXPECT_EQ (order, (std::vector<int> { 2, 0, 1 }));
}

TEST_F (ParamsManagerTest, InitialCallRules)
{
    // skipFirst and skipSecond are the skip-initial flags of the two registrations; expectedCalls
    // is the number of initial calls they produce together, one for each false flag.
    struct Case
    {
        bool skipFirst;
        bool skipSecond;
        size_t expectedCalls;
    };

    // registering twice never duplicates the listener, but calls it again unless asked not to;
    // it stays registered until both registrations are undone
    for (auto c : { Case { false, false, 2 },
                    Case { false, true, 1 },
                    Case { true, false, 1 },
                    Case { true, true, 0 } })
    {
        SCOPED_TRACE (String (c.skipFirst ? "skip" : "call") + "/" + (c.skipSecond ? "skip" : "call"));
        RecordingValueListener listener;
        // Index 1 holds "text" from the fixture, so each initial call must carry that value.
        auto first = manager.addNonAutomatableParamListener (&listener, 1, c.skipFirst);
        auto second = manager.addNonAutomatableParamListener (&listener, 1, c.skipSecond);
        EXPECT_EQ (listener.calls.size(), c.expectedCalls);
        for (auto& call : listener.calls)
            EXPECT_EQ (call.value.toString(), "text");

        listener.calls.clear();
        // An equal value still notifies, so the count here shows how many times the listener is
        // registered rather than whether the value changed.
        manager.setNonAutomatableValue (nullptr, 1, "text");
        EXPECT_EQ (listener.calls.size(), 1u) << "registered once only";

        // Two handles for one listener act like a count: dropping one keeps the listener
        // registered.
        first.reset();
        manager.setNonAutomatableValue (nullptr, 1, "text");
        EXPECT_EQ (listener.calls.size(), 2u) << "the second registration still holds it";

        second.reset();
        manager.setNonAutomatableValue (nullptr, 1, "text");
        EXPECT_EQ (listener.calls.size(), 2u) << "removed";
    }
}

TEST_F (ParamsManagerTest, RemovingKeepsTheOrderOfTheOthers)
{
    std::vector<int> order;
    RecordingValueListener a, b, c;
    a.hook = [&] (int, const var&) { order.push_back (0); };
    b.hook = [&] (int, const var&) { order.push_back (1); };
    c.hook = [&] (int, const var&) { order.push_back (2); };
    Handles handles;
    for (auto* l : { &a, &b, &c })
        handles.push_back (manager.addNonAutomatableParamListener (l, 0, true));

    // Dropping the middle handle must leave a before c, as they were registered.
    handles[1].reset();
    manager.setNonAutomatableValue (nullptr, 0, 1);
    EXPECT_EQ (order, (std::vector<int> { 0, 2 }));
}

TEST_F (ParamsManagerTest, ReentrantSetMakesLaterListenersSeeTheNewerValue)
{
    RecordingValueListener first, second;
    // The hook re-enters setNonAutomatableValue only for the value 1, so the recursion stops after
    // one nested set of 2.
    first.hook = [&] (int index, const var& v)
    {
        if ((int) v == 1)
            manager.setNonAutomatableValue (nullptr, index, 2);
    };
    const auto firstHandle = manager.addNonAutomatableParamListener (&first, 0, true);
    const auto secondHandle = manager.addNonAutomatableParamListener (&second, 0, true);

    manager.setNonAutomatableValue (nullptr, 0, 1);

    // first hears 1 from the outer set and then 2 from the nested one, in that order.
    ASSERT_EQ (first.calls.size(), 2u);
    EXPECT_EQ ((int) first.calls[0].value, 1);
    EXPECT_EQ ((int) first.calls[1].value, 2);

    // the nested set reaches it first, then the outer loop hands it a fresh copy: 2 both times
    ASSERT_EQ (second.calls.size(), 2u);
    EXPECT_EQ ((int) second.calls[0].value, 2);
    EXPECT_EQ ((int) second.calls[1].value, 2);
    // The stored value ends at the nested set's 2, not the outer set's 1.
    EXPECT_EQ ((int) manager.getNonAutomatableValue (0), 2);
}

TEST_F (ParamsManagerTest, ListenerReceivesACopyNotTheStoredValue)
{
    // The record added here takes index 3, after the fixture's three.
    manager.addNonAutomatableParameter (var (MemoryBlock ("abcd", 4)));
    RecordingValueListener listener;
    listener.hook = [] (int, const var& v)
    {
        // a listener that scribbles on what it was given must not change the parameter
        if (auto* block = v.getBinaryData())
            static_cast<char*> (block->getData())[0] = 'X';
    };
    // Passing false gives an initial call with the "abcd" block, which the hook also scribbles on.
    const auto handle = manager.addNonAutomatableParamListener (&listener, 3, false);
    manager.setNonAutomatableValue (nullptr, 3, var (MemoryBlock ("wxyz", 4)));

    const auto value = manager.getNonAutomatableValue (3);
    auto* stored = value.getBinaryData();
    ASSERT_NE (stored, nullptr);
    // If the listener's copy shared the stored MemoryBlock, the hook's write would show here as a
    // leading X.
    EXPECT_EQ (stored->toString(), "wxyz");
}

//==============================================================================
struct AutomatableParamsTest : ::testing::Test
{
    AutomatableParamsTest()
    {
        // The host parameter becomes automatable record 0; a and b then register on it in that
        // order, and handleA and handleB keep them registered for the whole test.
        manager.addAutomatableParameter (&hostParameter);
        handleA = manager.addAutomatableParamListener (&a, 0);
        handleB = manager.addAutomatableParamListener (&b, 0);
    }

    QvParamsManager manager;
    PlainHostParameter hostParameter;
    RecordingAutomatableListener a, b;
    QvParamsManager::AutomatableListenerHandle handleA, handleB;
};

TEST_F (AutomatableParamsTest, NullParameterIsNotAdded)
{
    // Adding nullptr must not create a record, so the count stays at the fixture's one.
    manager.addAutomatableParameter (nullptr);
    EXPECT_EQ (manager.getNumAutomatableParameters(), 1);
}

TEST_F (AutomatableParamsTest, PlainParameterStartsAtZeroWithNoListenerOfItsOwn)
{
    auto* record = manager.getAutomatableParameter (0);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->parameter, &hostParameter);
    EXPECT_EQ (record->paramId, 0);
    EXPECT_EQ (record->value, 0.0f);
    // The two listeners are the fixture's a and b; a plain host parameter adds no listener of its
    // own.
    EXPECT_EQ (record->listeners.getListeners().size(), 2);
    EXPECT_EQ (manager.getValue (0), 0.0f);
    // getValue on an index with no record returns 0 instead of failing.
    EXPECT_EQ (manager.getValue (1), 0.0f);
    EXPECT_EQ (manager.getAutomatableParameter (1), nullptr);
}

TEST_F (AutomatableParamsTest, DawParameterStartsAtItsPlainValueAndListensFirst)
{
    // A QvDawParameter for index 1 with the given range and 2.5 passed in; the record must start
    // at that same 2.5.
    QvDawParameter gain (&manager, 1, "GAIN", { -10.0, 10.0, 0.5 }, 2.5);
    manager.addAutomatableParameter (&gain);

    auto* record = manager.getAutomatableParameter (1);
    ASSERT_NE (record, nullptr);
    EXPECT_FLOAT_EQ (record->value, 2.5f);
    // The DAW parameter is itself the record's only listener at this point, placed ahead of any
    // later registrations.
    ASSERT_EQ (record->listeners.getListeners().size(), 1);
    EXPECT_EQ (record->listeners.getListeners()[0],
               static_cast<QvParamsManager::AutomatableParamListener*> (&gain));
    // countRegistrations counts only registrations made through handles, which is why the built-in
    // listener gives 0.
    EXPECT_EQ (record->listeners.countRegistrations(), 0) << "the record's own listener is no registration";
}

TEST_F (AutomatableParamsTest, SourceDoesNotHearItsOwnChange)
{
    // Passing a as the source leaves a out, the same way the exclusion argument works for
    // non-automatable values.
    manager.setValue (&a, 0, 0.75f);

    EXPECT_EQ (a.count (AutomatableEvent::value), 0);
    ASSERT_EQ (b.count (AutomatableEvent::value), 1);
    EXPECT_EQ (b.events[0].number, 0.75f);
    EXPECT_EQ (manager.getValue (0), 0.75f);

    // With a nullptr source, both a and b hear the change.
    manager.setValue (nullptr, 0, 0.5f);
    EXPECT_EQ (a.count (AutomatableEvent::value), 1);
    EXPECT_EQ (b.count (AutomatableEvent::value), 2);
}

TEST_F (AutomatableParamsTest, OutOfRangeCallsAreIgnored)
{
    for (int index : { 1, -1 })
    {
        // Index 1 is one past the only record and -1 is below it; none of these calls may notify
        // anyone or touch record 0's gesture depth.
        manager.setValue (nullptr, index, 1.0f);
        manager.beginChangeGesture (nullptr, index);
        manager.endChangeGesture (nullptr, index);
    }
    EXPECT_TRUE (a.events.empty());
    EXPECT_EQ (manager.getAutomatableParameter (0)->gestureDepth, 0);
}

TEST_F (AutomatableParamsTest, NestedGesturesReportOnlyTheOutermostBeginAndEnd)
{
    // gestureDepth counts open begins, and listeners hear a begin only when depth goes from 0 to 1
    // and an end only when it returns to 0. So the inner pair is silent and a sees begin, value,
    // end, with the gesture events carrying 1 for begin and 0 for end.
    manager.beginChangeGesture (nullptr, 0);
    manager.beginChangeGesture (&b, 0);
    manager.setValue (nullptr, 0, 0.3f);
    manager.endChangeGesture (&b, 0);
    manager.endChangeGesture (nullptr, 0);

    ASSERT_EQ (a.events.size(), 3u);
    EXPECT_EQ (a.events[0].kind, AutomatableEvent::gesture);
    EXPECT_EQ (a.events[0].number, 1.0f);
    EXPECT_EQ (a.events[1].kind, AutomatableEvent::value);
    EXPECT_EQ (a.events[2].kind, AutomatableEvent::gesture);
    EXPECT_EQ (a.events[2].number, 0.0f);
    EXPECT_EQ (manager.getAutomatableParameter (0)->gestureDepth, 0);
}

TEST_F (AutomatableParamsTest, GestureSourceDoesNotHearItsOwnGesture)
{
    // The source exclusion applies to gestures too: a hears neither its own begin nor its own end,
    // while b hears both.
    manager.beginChangeGesture (&a, 0);
    manager.endChangeGesture (&a, 0);
    EXPECT_EQ (a.count (AutomatableEvent::gesture), 0);
    EXPECT_EQ (b.count (AutomatableEvent::gesture), 2);
}

TEST_F (AutomatableParamsTest, UnbalancedEndSwallowsTheNextBegin)
{
    // An end with no matching begin drives the depth to -1. The next begin only brings it back to
    // 0, so it is not reported. The begin after that goes from 0 to 1 and is reported.
    manager.endChangeGesture (nullptr, 0);
    EXPECT_EQ (manager.getAutomatableParameter (0)->gestureDepth, -1);
    manager.beginChangeGesture (nullptr, 0);
    EXPECT_EQ (a.count (AutomatableEvent::gesture), 0);

    manager.beginChangeGesture (nullptr, 0);
    EXPECT_EQ (a.count (AutomatableEvent::gesture), 1);
}

TEST_F (AutomatableParamsTest, TimerCallbackClosesAnOpenGesture)
{
    auto* record = manager.getAutomatableParameter (0);
    manager.beginChangeGesture (nullptr, 0);
    // The pending flag is set and the timer started by hand with a long interval, so it cannot
    // fire on its own before the direct timerCallback call below.
    record->gestureEndPending = true;
    record->startTimer (100000);

    // The callback stops the timer, clears the pending flag, drops the depth to 0 and reports the
    // end, which becomes a's second gesture event, carrying 0.
    record->timerCallback();

    EXPECT_FALSE (record->isTimerRunning());
    EXPECT_FALSE (record->gestureEndPending);
    EXPECT_EQ (record->gestureDepth, 0);
    ASSERT_EQ (a.count (AutomatableEvent::gesture), 2);
    EXPECT_EQ (a.events.back().number, 0.0f);
}

TEST_F (AutomatableParamsTest, AutomatableListenersAreNotDuplicatedAndHaveNoInitialCall)
{
    // Registering a again adds no second entry and makes no initial call: the single set below
    // yields exactly one value event.
    auto again = manager.addAutomatableParamListener (&a, 0);
    EXPECT_TRUE (a.events.empty());
    manager.setValue (nullptr, 0, 1.0f);
    EXPECT_EQ (a.count (AutomatableEvent::value), 1);

    again.reset();
    // a stops hearing only after both of its handles are reset, while b keeps receiving.
    handleA.reset();
    manager.setValue (nullptr, 0, 0.0f);
    EXPECT_EQ (a.count (AutomatableEvent::value), 1);
    EXPECT_EQ (b.count (AutomatableEvent::value), 2);
}

TEST_F (ParamsManagerTest, ListenerRemovingItselfDuringDeliveryDoesNotMakeTheNextMissTheValue)
{
    RecordingValueListener a, b, c;
    Handles handles;
    for (auto* l : { &a, &b, &c })
        handles.push_back (manager.addNonAutomatableParamListener (l, 0, true));
    // a removes its own registration while the value is being delivered; the test requires that b
    // and c, later in the list, still each hear it once.
    a.hook = [&] (int, const var&) { handles[0].reset(); };

    manager.setNonAutomatableValue (nullptr, 0, 9);

    EXPECT_EQ (a.calls.size(), 1u);
    EXPECT_EQ (b.calls.size(), 1u);
    EXPECT_EQ (c.calls.size(), 1u);
}

TEST_F (ParamsManagerTest, ListenerAddedDuringDeliveryHearsTheSameChange)
{
    RecordingValueListener a, late;
    Handle lateHandle;
    a.hook = [&] (int index, const var&)
    { lateHandle = manager.addNonAutomatableParamListener (&late, index, true); };
    const auto handle = manager.addNonAutomatableParamListener (&a, 0, true);

    manager.setNonAutomatableValue (nullptr, 0, 4);
    ASSERT_EQ (late.calls.size(), 1u);
    EXPECT_EQ ((int) late.calls[0].value, 4);
}

// A host saves the state on its own thread while the message thread keeps replacing values: every
// copy must be one whole value, never one being freed (ThreadSanitizer and ASan watch this).
TEST (ParamsManagerThreads, ValuesCanBeCopiedOnAnotherThreadWhileTheyAreReplaced)
{
    QvParamsManager manager;
    manager.addNonAutomatableParameter (String ("start"));
    // Text and a zero-filled 48-byte block, so the reader can check that each copy has one of the
    // shapes the writer ever stores.
    manager.addNonAutomatableParameter (MemoryBlock (48, true));

    std::atomic<bool> done { false };
    std::atomic<int> copies { 0 };
    std::thread saver (
        [&]
        {
            while (! done.load())
            {
                const auto text = manager.getNonAutomatableValue (0).toString();
                const auto binary = manager.getNonAutomatableValue (1);
                const auto* block = binary.getBinaryData();
                // The text is either the first value or some "value N", and the binary copy must
                // always be a 48-byte block.
                EXPECT_TRUE (text.startsWith ("value ") || text == "start");
                EXPECT_TRUE (block != nullptr && block->getSize() == 48);
                copies.fetch_add (1);
            }
        });

    // Runs at least 20000 replacements and keeps going until the reader has taken at least 100
    // copies, so that many copies overlap the replacing even if the reader starts late.
    for (int i = 0; i < 20000 || copies.load() < 100; ++i)
    {
        manager.setNonAutomatableValue (nullptr, 0, "value " + String (i));
        manager.setNonAutomatableValue (nullptr, 1, MemoryBlock (48, true));
    }

    // done stops the reader's loop, and join waits for it before the manager leaves scope.
    done = true;
    saver.join();
}
