/*
 * Tests undo history and snapshots in Drak_ParamsManager: how user gestures on parameter 0 become
 * undo steps, grouped when they come close together; the 33-step limit; the undo, redo and copy
 * commands; applying a snapshot asynchronously as one batch; and publishing flag changes on the
 * message thread. The fixture replaces the history's clock with nowMs, so the timing of steps is
 * set by each test. changeAt wraps one change in its own begin and end gesture. Flags 3, 4 and 5
 * are read as booleans through flag().
 */
#include "QvMessagePump.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
class UndoAndSnapshots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads nowMs each time it is called, so later assignments move the clock.
        manager.getUndoHistory().setClock ([this] { return nowMs; });
    }

    /** One user change of "ENGAGE": its own gesture, at the given time. */
    void changeAt (juce::int64 timeMs, float value)
    {
        // The time is set before the gesture, so the step is stamped with it.
        nowMs = timeMs;
        manager.beginChangeGesture (nullptr, 0);
        manager.setValue (nullptr, 0, value);
        manager.endChangeGesture (nullptr, 0);
    }

    bool flag (int id) { return (bool) manager.getNonAutomatableValue (id); }

    bool command (const juce::String& name) { return manager.handleCommand (juce::QvCommand (name)); }

    juce::int64 nowMs = 0;
    Drak_ParamsManager manager;
    // Declared after manager, so manager is built before this reference is bound.
    Kestrel2UndoManager& history = manager.getUndoHistory();
};
} // namespace

TEST_F (UndoAndSnapshots, ANewStepNeedsMoreThanTheQuietInterval)
{
    const struct
    {
        juce::int64 gapMs;
        int newSteps;
    } cases[] = { { 200, 1 }, { 500, 1 }, { 501, 2 }, { 600, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gapMs);
        // A fresh manager per case, so steps from earlier cases do not count.
        Drak_ParamsManager fresh;
        auto& h = fresh.getUndoHistory();
        juce::int64 t = 0;
        h.setClock ([&t] { return t; });

        auto change = [&] (juce::int64 at, float v)
        {
            t = at;
            fresh.beginChangeGesture (nullptr, 0);
            fresh.setValue (nullptr, 0, v);
            fresh.endChangeGesture (nullptr, 0);
        };

        change (1000, 0.0f);
        change (1000 + c.gapMs, 1.0f);
        EXPECT_EQ (h.getNumSteps(), 1 + c.newSteps);
    }

    // the previous step keeps the value from before the change
    changeAt (1000, 0.0f);
    // Step 0 holds 1.0, the value before the change.
    EXPECT_EQ (history.getStepValue (0, 0), 1.0f);
    EXPECT_EQ (history.getStepValue (1, 0), 0.0f);
    EXPECT_TRUE (flag (3));
    EXPECT_FALSE (flag (4));
}

TEST_F (UndoAndSnapshots, HistoryKeeps33StepsAndUndoWalksBackToTheOldest)
{
    // Each change is 1000 ms after the last, so each one is a new step: 41 in all, limited to 33.
    for (int i = 1; i <= 40; ++i)
        changeAt (i * 1000, (float) (i % 2));

    EXPECT_EQ (history.getNumSteps(), 33);
    EXPECT_EQ (history.getCurrentStep(), 32);
    EXPECT_TRUE (flag (3));

    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE (command ("undo"));

    EXPECT_EQ (history.getCurrentStep(), 0);
    EXPECT_FALSE (flag (3));
    EXPECT_TRUE (flag (4));
    // After 32 undos the value is the one kept in the oldest step.
    EXPECT_FLOAT_EQ (manager.getValue (0), history.getStepValue (0, 0));

    // nothing left to undo: still taken, nothing moves
    EXPECT_TRUE (command ("undo"));
    EXPECT_EQ (history.getCurrentStep(), 0);
}

TEST_F (UndoAndSnapshots, UndoRedoAndANewChangeDropTheRedoTail)
{
    changeAt (1000, 0.0f);
    changeAt (2000, 1.0f);
    changeAt (3000, 0.0f);
    // The first step plus three changes; the values are 1.0, 0.0, 1.0 and 0.0.
    ASSERT_EQ (history.getNumSteps(), 4);

    EXPECT_TRUE (command ("undo"));
    EXPECT_FLOAT_EQ (manager.getValue (0), 1.0f);
    EXPECT_TRUE (command ("undo"));
    EXPECT_FLOAT_EQ (manager.getValue (0), 0.0f);
    EXPECT_TRUE (flag (4));

    EXPECT_TRUE (command ("redo"));
    EXPECT_FLOAT_EQ (manager.getValue (0), 1.0f);

    // undoing and redoing is not recorded, even long after the last change
    EXPECT_EQ (history.getNumSteps(), 4);

    // A change made at step 2 drops step 3 and adds a new one, so the count stays at 4 and the
    // current step is 3.
    changeAt (10000, 0.0f);
    EXPECT_EQ (history.getNumSteps(), 4);
    EXPECT_EQ (history.getCurrentStep(), 3);
    EXPECT_FALSE (flag (4));

    EXPECT_TRUE (command ("redo")); // nothing to redo: taken, nothing moves
    EXPECT_EQ (history.getCurrentStep(), 3);
}

TEST_F (UndoAndSnapshots, UndoToAnEqualValueMovesWithoutTouchingTheParameter)
{
    // The value is already 1.0, so the new step holds the same value as step 0.
    changeAt (1000, 1.0f); // a step whose value equals the previous one

    struct GestureCounter : juce::QvParamsManager::AutomatableParamListener
    {
        void onAutomatableParamValueChanged (int, float) override { ++values; }
        void onAutomatableParamGestureChanged (int, bool) override { ++gestures; }
        int values = 0, gestures = 0;
    } counter;
    const auto registration = manager.addAutomatableParamListener (&counter, Drak_ParamId::engage);

    EXPECT_TRUE (command ("undo"));
    EXPECT_EQ (history.getCurrentStep(), 0);
    // Undo moves to step 0 but sends no value change or gesture to the listener.
    EXPECT_EQ (counter.values + counter.gestures, 0);
    EXPECT_FALSE (flag (3));
    EXPECT_TRUE (flag (4));
}

TEST_F (UndoAndSnapshots, CommandsTakenAndLeft)
{
    const struct
    {
        const char* name;
        bool taken;
    } cases[] = { { "copy", true },        { "undo", true },
                  { "redo", true },        { "paste", false },
                  { "pasteToAll", false }, { "resetPreset", false },
                  { "Copy", false },       { "showDeviceSelector", false } };

    for (const auto& c : cases)
        EXPECT_EQ (command (c.name), c.taken) << c.name;

    // copy takes the current value, and says so again on every copy
    manager.setValue (nullptr, 0, 0.0f);
    manager.setNonAutomatableValue (nullptr, Drak_ParamId::canPaste, false);
    EXPECT_TRUE (command ("copy"));
    EXPECT_TRUE (flag (5));
    EXPECT_TRUE (manager.getSnapshots().clipboardValid);
    EXPECT_FLOAT_EQ (manager.getSnapshots().clipboardValue, 0.0f);
}

TEST_F (UndoAndSnapshots, ApplyingASnapshotIsOneRecordedBatchOnTheMessageThread)
{
    std::string calls;
    manager.onHardwareBatchBegin = [&] { calls += "begin;"; };
    manager.onHardwareBatchEnd = [&] { calls += "end;"; };

    nowMs = 5000;
    // Snapshot 7 holds 0.0 while the parameter is still 1.0.
    manager.getSnapshots().set (7, 0.0f);
    manager.selectSnapshot (7);
    EXPECT_FLOAT_EQ (manager.getValue (0), 1.0f); // asynchronous

    // Applying the snapshot waits for the message loop.
    ASSERT_TRUE (qvtest::pumpUntil ([this] { return manager.getValue (0) == 0.0f; }));
    EXPECT_EQ (calls, "begin;end;");
    // The applied snapshot adds one step to the first one.
    EXPECT_EQ (history.getNumSteps(), 2); // recorded like a user change
    EXPECT_TRUE (flag (3));

    // an index outside the store applies nothing but still closes the batch
    calls.clear();
    // 40 is outside the store; handleAsyncUpdate is called directly to run the apply at once.
    manager.getSnapshots().setCurrent (40);
    manager.handleAsyncUpdate();
    EXPECT_EQ (calls, "begin;end;");
    EXPECT_FLOAT_EQ (manager.getValue (0), 0.0f);
}

TEST_F (UndoAndSnapshots, AChangeFromAnotherThreadPublishesTheFlagsOnTheMessageThread)
{
    struct ThreadRecorder : juce::QvParamsManager::NonAutomatableParamListener
    {
        void nonAutomatableParamValueChanged (int, const juce::var& value) override
        {
            offMessageThread = offMessageThread || ! juce::MessageManager::existsAndIsCurrentThread();
            last = value;
        }

        bool offMessageThread = false;
        juce::var last;
    } canUndo;
    const auto registration = manager.addNonAutomatableParamListener (&canUndo, Drak_ParamId::canUndo, true);

    // what a host-state load does when it pushes snapshot 0 from the host's thread
    std::thread loader ([this] { changeAt (1000, 0.0f); });
    loader.join();

    // The step is recorded right away on the calling thread.
    EXPECT_EQ (history.getNumSteps(), 2);
    // The flag only changes after the message loop runs.
    ASSERT_TRUE (qvtest::pumpUntil ([&] { return flag (3); }));
    // The listener was never called off the message thread.
    EXPECT_FALSE (canUndo.offMessageThread);
    EXPECT_TRUE ((bool) canUndo.last);
}
