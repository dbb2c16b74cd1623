/*
 * Tests QVTL_ClockProcessor, a session timer that reads and writes its state through one screen's
 * non-automatable parameters in Drak_ParamsManager. HandClocks supplies a wall time, a conversion
 * of it to hour and minute that can be made to fail, and a monotonic time, all moved by hand. run
 * advances them in steps of the processor's own tick interval and calls tick after each step. The
 * tests cover the alarm start (session duration minus threshold, floored at 0), how start, stop,
 * reset and outside writes to the counter change the count, the two tick intervals, and the packed
 * time of day.
 */
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "hub/processor/QVTL_ClockProcessor.h"

#include <gtest/gtest.h>

namespace
{
namespace ParamId = Drak_ParamId;

/** Clocks the test moves by hand. The "local zone" is UTC; its conversion can be made to fail. */
struct HandClocks
{
    juce::int64 wallMs = 1'700'000'000'000; // 2023-11-14 22:13:20 UTC
    double monotonicMs = 5'000.0;
    bool conversionFails = false;

    QVTL_ClockProcessor::TimeSource source()
    {
        return { [this] { return wallMs; },
                 [this] (juce::int64 ms, int& hour, int& minute)
                 {
                     if (conversionFails)
                         return false;
                     // Hour and minute come straight from milliseconds since the epoch, so the
                     // zone acts as UTC; at the starting wall time this gives 22 and 13.
                     hour = (int) ((ms / 3'600'000) % 24);
                     minute = (int) ((ms / 60'000) % 60);
                     return true;
                 },
                 [this] { return monotonicMs; } };
    }

    // Both clocks move together; tests that later shift only wallMs show that the count follows
    // the monotonic clock.
    void advance (double ms)
    {
        monotonicMs += ms;
        wallMs += (juce::int64) ms;
    }
};

/** Counts the notifications of one parameter. */
struct Counter : juce::QvParamsManager::NonAutomatableParamListener
{
    void nonAutomatableParamValueChanged (int, const juce::var& value) override
    {
        ++calls;
        last = value;
    }

    int calls = 0;
    juce::var last;
};

struct ClockProcessor : ::testing::Test
{
    Drak_ParamsManager params; // the hub's table: duration 480 and threshold 15 by default
    HandClocks clocks;
    std::unique_ptr<QVTL_ClockProcessor> clock;
    int screen = 0;

    // Called after setting whatever parameters the constructor must see, since the alarm is
    // already evaluated on construction.
    void build (int screenIndex = 0)
    {
        screen = screenIndex;
        clock = std::make_unique<QVTL_ClockProcessor> (params, screen, clocks.source());
    }

    // Writes this screen's copy of the pair; the processor reacts within the set call, which is
    // why tests read results right after it.
    void set (ParamId::Pair id, const juce::var& value)
    {
        params.setNonAutomatableValue (nullptr, id.of (screen), value);
    }
    juce::var get (ParamId::Pair id) const { return params.getNonAutomatableValue (id.of (screen)); }
    int counter() const { return (int) get (ParamId::clockCounter); }
    bool alarm() const { return (bool) get (ParamId::clockAlarm); }

    /** Lets time pass in the timer's own steps, ticking after each. */
    void run (double ms)
    {
        // The step is read once, so a run started while stopped keeps 1000 ms steps even if the
        // interval changes during it.
        const double step = clock->getTickIntervalMs();
        // The loop can overshoot ms by less than one step when ms is not a multiple of the step;
        // every run here is a whole number of steps.
        for (double t = 0.0; t < ms; t += step)
        {
            clocks.advance (step);
            clock->tick();
        }
    }
};
} // namespace

TEST_F (ClockProcessor, DefaultsPutTheAlarmAtMinute465)
{
    build();
    // 480 minutes of duration minus a 15 minute threshold.
    EXPECT_EQ (clock->getAlarmStartMinutes(), 465);

    // The counter is in seconds: the flag stays true up to 464*60+59 and falls from 465*60 on.
    const std::pair<int, bool> cases[] = { { 0, true },
                                           { 464 * 60, true },
                                           { 464 * 60 + 59, true },
                                           { 465 * 60, false },
                                           { 600 * 60, false } };
    for (const auto& [seconds, notDue] : cases)
    {
        set (ParamId::clockCounter, seconds);
        EXPECT_EQ (alarm(), notDue) << seconds;
    }

    // counting into it: at 464:59 the flag still holds, past 465 minutes it falls
    set (ParamId::clockCounter, 464 * 60 + 58);
    set (ParamId::clockStopperStart, true);
    // One second at 100 ms steps is ten ticks, taking the counter from 464:58 to 464:59, still
    // short of the alarm start; the next second reaches 465*60.
    run (1000);
    EXPECT_EQ (counter(), 464 * 60 + 59);
    EXPECT_TRUE (alarm());
    run (1000);
    EXPECT_EQ (counter(), 465 * 60);
    EXPECT_FALSE (alarm());
}

TEST_F (ClockProcessor, ADurationNotAboveTheThresholdIsDueAtTheFirstEvaluation)
{
    // 15 minus 15 gives 0, and 10 minus 15 would go negative and is held at 0. With the start at 0
    // a counter of 0 already reaches it, so the alarm set true beforehand is cleared by the
    // constructor.
    const std::pair<int, int> cases[] = { { 15, 15 }, { 10, 15 }, { 0, 0 } }; // duration, threshold
    for (const auto& [duration, threshold] : cases)
    {
        set (ParamId::clockSessionDuration, duration);
        set (ParamId::clockAlarmThreshold, threshold);
        set (ParamId::clockAlarm, true);
        build();
        EXPECT_EQ (clock->getAlarmStartMinutes(), 0);
        EXPECT_FALSE (alarm()) << duration << " / " << threshold;
    }
}

TEST_F (ClockProcessor, StartStopStartContinuesWithoutTheStoppedTime)
{
    build();
    set (ParamId::clockStopperStart, true);
    // Ten seconds running at 100 ms steps gives a counter of 10.
    run (10'000);
    EXPECT_EQ (counter(), 10);

    set (ParamId::clockStopperStart, false);
    // A minute stopped counts nothing; the following 5 s add to the 10 already counted, giving 15.
    run (60'000);
    EXPECT_EQ (counter(), 10);

    set (ParamId::clockStopperStart, true);
    run (5'000);
    EXPECT_EQ (counter(), 15);
}

TEST_F (ClockProcessor, ResetShowsZeroAndARunningTimerCountsOn)
{
    build();
    set (ParamId::clockStopperStart, true);
    run (30'000);
    ASSERT_EQ (counter(), 30);

    // A reset zeroes the counter within the set call and writes the reset request back to false;
    // the timer keeps running, so two more seconds give 2.
    set (ParamId::clockStopperReset, true);
    EXPECT_EQ (counter(), 0);
    EXPECT_FALSE ((bool) get (ParamId::clockStopperReset)) << "the request is written back";
    run (2'000);
    EXPECT_EQ (counter(), 2);
    EXPECT_TRUE (clock->isRunning());
}

TEST_F (ClockProcessor, AResetStoppedSessionDropsAnAlarmThatWasDue)
{
    build();
    // 470 minutes is past the alarm start of 465, so the flag is already false; the reset brings
    // the counter to 0, below 465, and the flag returns to true within the same call.
    set (ParamId::clockCounter, 470 * 60);
    ASSERT_FALSE (alarm());

    set (ParamId::clockStopperReset, true);
    EXPECT_EQ (counter(), 0);
    EXPECT_TRUE (alarm()) << "evaluated at once, not at the next counting step";
}

TEST_F (ClockProcessor, ACounterSetByOthersMovesTheElapsedTime)
{
    build();
    set (ParamId::clockStopperStart, true);
    run (3'000);

    // The elapsed time is taken from the written counter: 466*60 s becomes 27 960 000 ms, past 465
    // minutes, so the alarm falls at once and counting resumes from there.
    set (ParamId::clockCounter, 466 * 60); // a state load, say
    EXPECT_EQ (clock->getElapsedMilliseconds(), 466 * 60 * 1000.0);
    EXPECT_FALSE (alarm());
    run (1'000);
    EXPECT_EQ (counter(), 466 * 60 + 1);

    // Elapsed drops to 0, below the alarm start again, so the flag goes back to true.
    set (ParamId::clockCounter, -50); // a corrupt value counts as none
    EXPECT_EQ (clock->getElapsedMilliseconds(), 0.0);
    EXPECT_TRUE (alarm());
}

TEST_F (ClockProcessor, DurationAndThresholdChangesReevaluateAtOnce)
{
    build();
    set (ParamId::clockStopperStart, true);
    // The counter is 60 minutes for each change below: 70-15=55 is passed, 70-5=65 is not reached,
    // 65-5=60 is reached, and a threshold of 100 above 65 floors the start at 0.
    set (ParamId::clockCounter, 60 * 60);

    struct Change
    {
        ParamId::Pair id;
        int minutes;
        int alarmStart;
        bool notDue;
    };

    const Change changes[] = { { ParamId::clockSessionDuration, 70, 55, false },
                               { ParamId::clockAlarmThreshold, 5, 65, true },
                               { ParamId::clockSessionDuration, 65, 60, false },
                               { ParamId::clockAlarmThreshold, 100, 0, false } };
    for (const auto& c : changes)
    {
        set (c.id, c.minutes);
        EXPECT_EQ (clock->getAlarmStartMinutes(), c.alarmStart) << c.minutes;
        EXPECT_EQ (alarm(), c.notDue) << c.minutes;
    }
}

TEST_F (ClockProcessor, TicksEverySecondStoppedAndEveryTenthRunning)
{
    build();
    // The timer ticks even when stopped; the interval switches between 1000 ms stopped and 100 ms
    // running within the set call.
    EXPECT_TRUE (clock->isTicking());
    EXPECT_EQ (clock->getTickIntervalMs(), 1000);

    set (ParamId::clockStopperStart, true);
    EXPECT_EQ (clock->getTickIntervalMs(), 100);
    set (ParamId::clockStopperStart, false);
    EXPECT_EQ (clock->getTickIntervalMs(), 1000);
}

TEST_F (ClockProcessor, WhileStoppedTheTimeOfDayIsWrittenEveryTick)
{
    build (1);
    Counter timeOfDay;
    // build(1) binds the processor to screen 1, and clockData.right is the copy it writes the time
    // of day into.
    auto handle = params.addNonAutomatableParamListener (&timeOfDay, ParamId::clockData.right, true);

    for (int i = 0; i < 3; ++i)
        clock->tick();
    // Each stopped tick writes and notifies, even with an unchanged value; hour and minute are
    // packed as hour*256+minute, 22*256+13 at the starting wall time.
    EXPECT_EQ (timeOfDay.calls, 3);
    EXPECT_EQ ((int) timeOfDay.last, 22 * 256 + 13);
    EXPECT_EQ (counter(), 0) << "a stopped timer does not count";

    // When the conversion fails, the time of day is written as 0.
    clocks.conversionFails = true;
    clock->tick();
    EXPECT_EQ ((int) timeOfDay.last, 0) << "00:00 when the local time cannot be had";
}

TEST_F (ClockProcessor, SettingTheWallClockBackLeavesTheSessionCountAlone)
{
    build();
    set (ParamId::clockStopperStart, true);
    run (5'000);

    // After 5 s running the counter is 5; one more second gives 6 even with the wall clock an hour
    // back, while the written time of day moves from 22:13 to 21:13.
    clocks.wallMs -= 3'600'000; // the system time is set back an hour
    run (1'000);
    EXPECT_EQ (counter(), 6);
    EXPECT_EQ ((int) get (ParamId::clockData), 21 * 256 + 13) << "the time of day follows the wall clock";

    // Two hours forward still adds only the one second that passed, giving 7.
    clocks.wallMs += 7'200'000; // and forward two
    run (1'000);
    EXPECT_EQ (counter(), 7);
}

TEST (HubClocks, EachScreenHasAClockOnItsOwnParameters)
{
    // Each screen's clock works only on its own parameter copies: 470 minutes clears that screen's
    // alarm, and a reset there zeroes its counter, writes the request back and restores its flag.
    Drak_PluginInstance hub;
    auto& params = hub.getParamsManager();

    for (int screen : { 0, 1 })
    {
        params.setNonAutomatableValue (nullptr, ParamId::clockCounter.of (screen), 470 * 60);
        EXPECT_FALSE ((bool) params.getNonAutomatableValue (ParamId::clockAlarm.of (screen))) << screen;

        params.setNonAutomatableValue (nullptr, ParamId::clockStopperReset.of (screen), true);
        EXPECT_FALSE ((bool) params.getNonAutomatableValue (ParamId::clockStopperReset.of (screen)))
            << screen;
        EXPECT_EQ ((int) params.getNonAutomatableValue (ParamId::clockCounter.of (screen)), 0) << screen;
        EXPECT_TRUE ((bool) params.getNonAutomatableValue (ParamId::clockAlarm.of (screen))) << screen;
    }
}
