/*
 * Tests ThreadBarierNonAutomatableParameter, which accepts values for one non-automatable index of
 * a QvParamsManager from any thread and later writes them into the manager on the message thread.
 * In the posting mode, setValue leaves an update pending until the message loop runs it. In the
 * realtime mode, setValueFromAudioThread only stores the value and a shared timer delivers it. The
 * tests drive the message loop with the qvtest pump helpers and check that queued values collapse
 * to the newest, that equal values are dropped, that the pending value stays readable until
 * delivered, and that destroying a barrier drops what it still holds.
 */
#include "framework/core/ThreadBarierNonAutomatableParameter.h"
#include "FrameworkTestListeners.h"
#include "QvMessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace juce;
using qvtest::RecordingValueListener;

namespace
{
struct BarrierTest : ::testing::Test
{
    // The fixture holds bool false at index 0 and double 1.0 at index 1, with one listener
    // registered on both without initial calls, so calls records only deliveries.
    BarrierTest()
    {
        manager.addNonAutomatableParameter (false);
        manager.addNonAutomatableParameter (1.0);
        registrations[0] = manager.addNonAutomatableParamListener (&listener, 0, true);
        registrations[1] = manager.addNonAutomatableParamListener (&listener, 1, true);
    }

    QvParamsManager manager;
    RecordingValueListener listener;
    QvParamsManager::NonAutomatableListenerHandle registrations[2];
};
} // namespace

TEST_F (BarrierTest, RepeatedHandOversBeforeDeliveryCollapseIntoOne)
{
    ThreadBarierNonAutomatableParameter barrier (&manager, 0);

    // handed over from another thread, as the audio thread would
    std::thread sender (
        [&]
        {
            barrier.setValue (true);
            // Two hand-overs before any message loop runs must produce a single delivery.
            barrier.setValue (true);
        });
    sender.join();

    // pumpUntil waits for the first delivery, then pumpPending drains whatever is left so that a
    // second delivery would show up.
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! listener.calls.empty(); }));
    qvtest::pumpPending();

    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_TRUE (listener.calls[0].onMessageThread);
    EXPECT_TRUE ((bool) manager.getNonAutomatableValue (0));
}

TEST_F (BarrierTest, NewestValueWinsAmongQueuedHandOvers)
{
    ThreadBarierNonAutomatableParameter barrier (&manager, 1);
    // Three values of mixed kinds are queued before delivery, and only the last one, 4.0, may
    // arrive.
    barrier.setValue (2.0);
    barrier.setValue ("three");
    barrier.setValue (4.0);

    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! listener.calls.empty(); }));
    qvtest::pumpPending();
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_DOUBLE_EQ ((double) listener.calls[0].value, 4.0);
}

TEST_F (BarrierTest, EqualValuesAreNotDeliveredAcrossNumericTypes)
{
    // held is stored in the manager first and handedOver goes through the barrier; each pair is
    // equal as var values across int, int64, double, text and bool, so nothing may be delivered.
    struct Case
    {
        const char* what;
        var held;
        var handedOver;
    };

    const Case cases[] = {
        { "double 1.0 / int 1", 1.0, 1 },           { "int 2 / int64 2", 2, (int64) 2 },
        { "int64 3 / double 3.0", (int64) 3, 3.0 }, { "same text", "abc", "abc" },
        { "bool true / bool true", true, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Setting with the listener excluded stores held without recording a call.
        manager.setNonAutomatableValue (&listener, 1, c.held);
        listener.calls.clear();

        ThreadBarierNonAutomatableParameter barrier (&manager, 1);
        barrier.setValue (c.handedOver);
        // Waits on the pending flag rather than on a call, because no call is expected.
        qvtest::pumpUntil ([&] { return ! barrier.isUpdatePending(); });
        qvtest::pumpPending();

        EXPECT_TRUE (listener.calls.empty());
        EXPECT_TRUE (manager.getNonAutomatableValue (1).equals (c.held));
    }
}

TEST_F (BarrierTest, DifferentValueIsSetWithNoListenerLeftOut)
{
    RecordingValueListener second;
    // A second listener on index 1; waiting on it alone is enough, since listener was registered
    // earlier and is expected to have been called too.
    auto secondRegistration = manager.addNonAutomatableParamListener (&second, 1, true);

    ThreadBarierNonAutomatableParameter barrier (&manager, 1);
    barrier.setValue (1.5);
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! second.calls.empty(); }));
    EXPECT_EQ (listener.calls.size(), 1u);
    EXPECT_DOUBLE_EQ ((double) manager.getNonAutomatableValue (1), 1.5);
}

TEST_F (BarrierTest, IndexOutsideTheTableComparesAgainstMinusOneAndSetsNothing)
{
    // Index 7 is outside the two records, so the barrier compares against the manager's -1 result;
    // 5 differs, yet the set is ignored and no record is added.
    ThreadBarierNonAutomatableParameter barrier (&manager, 7);
    barrier.setValue (5);
    qvtest::pumpUntil ([&] { return ! barrier.isUpdatePending(); });
    qvtest::pumpPending();
    EXPECT_EQ (manager.getNumNonAutomatableParameters(), 2);
    EXPECT_TRUE (listener.calls.empty());
}

TEST_F (BarrierTest, DestructionCancelsAPendingDelivery)
{
    {
        // The barrier goes out of scope while its update is still pending, and the later pump must
        // not deliver it, so index 0 keeps false.
        ThreadBarierNonAutomatableParameter barrier (&manager, 0);
        barrier.setValue (true);
        EXPECT_TRUE (barrier.isUpdatePending());
    }
    qvtest::pumpPending();
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_FALSE ((bool) manager.getNonAutomatableValue (0));
}

// A state saved while a posted value waits, or while its delivery runs, must store that value:
// the parameter does not hold it yet.
TEST_F (BarrierTest, APostedValueStaysReadableUntilItsDeliveryHasEnded)
{
    // copyPendingValue fills its argument and returns true only while a handed-over value has not
    // finished being delivered.
    ThreadBarierNonAutomatableParameter barrier (&manager, 1);
    var copy;
    EXPECT_FALSE (barrier.copyPendingValue (copy)) << "nothing handed over";

    std::thread sender ([&] { barrier.setValue (2.5); });
    sender.join();
    ASSERT_TRUE (barrier.copyPendingValue (copy));
    EXPECT_DOUBLE_EQ ((double) copy, 2.5);

    // what a state save on another thread finds while the listeners run
    std::optional<var> seenWhileDelivering;
    // The hook runs inside the delivery, and the inner thread stands for a host saving state at
    // that moment.
    listener.hook = [&] (int, const var&)
    {
        var found;
        // A void var is stored when nothing is pending, which the 2.5 check below would reject.
        std::thread saver ([&] { seenWhileDelivering = barrier.copyPendingValue (found) ? found : var(); });
        saver.join();
    };
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return ! listener.calls.empty(); }));
    // Clearing the hook keeps later deliveries from using its captures.
    listener.hook = nullptr;

    ASSERT_TRUE (seenWhileDelivering.has_value());
    EXPECT_DOUBLE_EQ ((double) *seenWhileDelivering, 2.5);
    EXPECT_FALSE (barrier.copyPendingValue (copy)) << "the parameter holds it now";
    EXPECT_DOUBLE_EQ ((double) manager.getNonAutomatableValue (1), 2.5);
}

TEST_F (BarrierTest, HandOverFromAnotherThreadWhileDeliveringNeverLosesTheNewestValue)
{
    using Realtime = ThreadBarierNonAutomatableParameter::RealtimeHandOver;

    // Both hand-over modes run with the same sender and the same checks.
    for (const auto realtime : { Realtime::no, Realtime::yes })
    {
        SCOPED_TRACE (realtime == Realtime::yes ? "audio-thread path" : "posting path");
        constexpr int lastValue = 20000;
        // Resets index 1 to 0 without recording a call, so the handed-over sequence starts above
        // the stored value.
        manager.setNonAutomatableValue (&listener, 1, 0);
        listener.calls.clear();

        ThreadBarierNonAutomatableParameter barrier (&manager, 1, realtime);
        std::atomic<bool> senderDone { false };

        std::thread sender (
            [&]
            {
                // The sender hands over 1..20000 in order, as fast as it can.
                for (int i = 1; i <= lastValue; ++i)
                {
                    if (realtime == Realtime::yes)
                        barrier.setValueFromAudioThread (i);
                    else
                        barrier.setValue (i);
                }
                senderDone.store (true, std::memory_order_release);
            });

        // deliver while the sender keeps handing over
        while (! senderDone.load (std::memory_order_acquire))
            MessageManager::getInstance()->runDispatchLoopUntil (1);
        sender.join();

        // When the sender finishes, the newest value may still be waiting, so the test waits until
        // 20000 is stored.
        ASSERT_TRUE (
            qvtest::pumpUntil ([&] { return (int) manager.getNonAutomatableValue (1) == lastValue; }));
        qvtest::pumpPending();

        // each delivery takes the newest value at that moment: strictly increasing, the last one last
        ASSERT_FALSE (listener.calls.empty());
        for (size_t i = 0; i < listener.calls.size(); ++i)
        {
            // Every delivery must run on the message thread, whichever thread handed the value
            // over.
            EXPECT_TRUE (listener.calls[i].onMessageThread);
            if (i > 0)
            {
                ASSERT_LT ((int) listener.calls[i - 1].value, (int) listener.calls[i].value);
            }
        }
        EXPECT_EQ ((int) listener.calls.back().value, lastValue);
    }
}

TEST_F (BarrierTest, TheAudioThreadPathPostsNothingAndTheSharedTimerDelivers)
{
    using Realtime = ThreadBarierNonAutomatableParameter::RealtimeHandOver;
    // Two realtime barriers, on indices 0 and 1.
    ThreadBarierNonAutomatableParameter first (&manager, 0, Realtime::yes);
    ThreadBarierNonAutomatableParameter second (&manager, 1, Realtime::yes);

    std::thread audio (
        [&]
        {
            first.setValueFromAudioThread (1);
            second.setValueFromAudioThread (3);
        });
    audio.join();

    EXPECT_FALSE (first.isUpdatePending()); // no message was posted
    // isDeliveryPending reports the held value even though no message was posted for it.
    EXPECT_TRUE (first.isDeliveryPending());

    juce::var pendingValue;
    ASSERT_TRUE (second.copyPendingValue (pendingValue));
    EXPECT_EQ ((int) pendingValue, 3);

    // Both values arrive without any posted message, from the timer running on the message thread.
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return listener.calls.size() == 2; }));
    EXPECT_TRUE (listener.calls[0].onMessageThread);
    EXPECT_TRUE ((bool) manager.getNonAutomatableValue (0));
    EXPECT_EQ ((int) manager.getNonAutomatableValue (1), 3);
    EXPECT_FALSE (first.isDeliveryPending());

    // a barrier built without the path ignores it
    ThreadBarierNonAutomatableParameter posting (&manager, 1);
    // Without Realtime::yes, the audio-thread call holds nothing for delivery.
    posting.setValueFromAudioThread (5);
    EXPECT_FALSE (posting.isDeliveryPending());

    // a value still on its way when its barrier goes is dropped
    {
        ThreadBarierNonAutomatableParameter leaving (&manager, 1, Realtime::yes);
        leaving.setValueFromAudioThread (9);
    }
    second.setValueFromAudioThread (4); // delivered by a later timer pass than 9 would have been
    // Waiting for 4 gives any pass that could have carried 9 time to run, so the loop below would
    // catch it.
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return (int) manager.getNonAutomatableValue (1) == 4; }));
    for (const auto& call : listener.calls)
        EXPECT_NE ((int) call.value, 9);
}
