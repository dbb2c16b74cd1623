/*
 * Drives one screen's clock parameters from a timer. Each tick writes the local time of day, and
 * while the stopwatch runs it adds monotonic time to elapsedMs and writes the whole seconds and
 * the alarm flag. The start, reset, counter, session duration and alarm threshold come in through
 * non-automatable listener callbacks. TimeSource bundles the wall clock, the local-time conversion
 * and the monotonic clock, so the code can be driven by any source.
 */
#include "QVTL_ClockProcessor.h"

#include "Drak_PluginInstance.h"
#include "hub/params/Drak_ParamIds.h"
#include "platform/MonotonicClock.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace
{
namespace ParamId = Drak_ParamId;

/** Whole seconds of a millisecond count, rounded down, within int. */
int wholeSecondsDown (double ms)
{
    // Rounds down and clamps: 2999.9 ms gives 2, a negative count gives 0, and anything past int's
    // range gives int's maximum.
    return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), std::floor (ms / 1000.0));
}

int wholeSecondsNearest (double ms)
{
    // Rounds to the nearest second, halves away from zero: 2500 ms gives 3 and 2499 ms gives 2.
    return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), std::round (ms / 1000.0));
}
} // namespace

QVTL_ClockProcessor::TimeSource QVTL_ClockProcessor::TimeSource::system()
{
    return { [] { return juce::Time::currentTimeMillis(); },
             [] (juce::int64 wallMs, int& hour, int& minute)
             {
                 // Local time is taken from whole seconds. If localtime_r fails, false is returned
                 // and writeTimeOfDay falls back to 00:00.
                 const auto seconds = (std::time_t) (wallMs / 1000);
                 std::tm local {};
                 if (localtime_r (&seconds, &local) == nullptr)
                     return false;

                 hour = local.tm_hour;
                 minute = local.tm_min;
                 return true;
             },
             [] { return juce::qv::platform::MonotonicClock::nowMillisecondsHiRes(); } };
}

QVTL_ClockProcessor::QVTL_ClockProcessor (Drak_PluginInstance& processor, int screenIndex)
    : QVTL_ClockProcessor (processor.getParamsManager(), screenIndex, TimeSource::system())
{
}

// Any nonzero screen index maps to 1, and every parameter id below is the one for that screen.
QVTL_ClockProcessor::QVTL_ClockProcessor (juce::QvParamsManager& manager, int screenIndex, TimeSource source)
    : params (manager)
    , time (std::move (source))
    , screen (screenIndex != 0 ? 1 : 0)
    , timeOfDayId (ParamId::clockData.of (screen))
    , counterId (ParamId::clockCounter.of (screen))
    , startId (ParamId::clockStopperStart.of (screen))
    , resetId (ParamId::clockStopperReset.of (screen))
    , alarmId (ParamId::clockAlarm.of (screen))
    , durationId (ParamId::clockSessionDuration.of (screen))
    , thresholdId (ParamId::clockAlarmThreshold.of (screen))
{
    // The timer starts at the stopped period. The start listener restarts it with the period that
    // matches the running state.
    startTimer (stoppedIntervalMs);

    // The initial calls compute the alarm start and flag, take the elapsed time from the
    // counter and set the running state and the period, in that order.
    registrations = { params.addNonAutomatableParamListener (this, thresholdId, true),
                      params.addNonAutomatableParamListener (this, durationId),
                      params.addNonAutomatableParamListener (this, counterId),
                      params.addNonAutomatableParamListener (this, startId),
                      params.addNonAutomatableParamListener (this, resetId, true) };
}

QVTL_ClockProcessor::~QVTL_ClockProcessor() { stopTimer(); }

void QVTL_ClockProcessor::tick()
{
    writeTimeOfDay();

    if (! running)
        return;

    const double now = time.monotonicMilliseconds();
    // Time is added as the difference since the last tick, so uneven timer spacing does not change
    // the total.
    elapsedMs += now - lastTickMs;
    lastTickMs = now;

    // The counter rounds down while the alarm rounds to nearest. At 59.6 s the counter shows 59,
    // but the alarm sees 60 s, which is minute 1.
    params.setNonAutomatableValue (this, counterId, wholeSecondsDown (elapsedMs));
    writeAlarm (wholeSecondsNearest (elapsedMs));
}

void QVTL_ClockProcessor::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == counterId)
    {
        // Host state and other writers are outside input: a session time is never negative.
        const int seconds = juce::jmax (0, (int) value);
        // A written counter replaces elapsedMs with whole seconds, so any fraction already counted
        // is lost.
        elapsedMs = 1000.0 * seconds;
        writeAlarm (seconds);
    }
    else if (index == startId)
    {
        // Any value that converts to true starts the stopwatch, and false pauses it.
        running = (bool) value;
        if (running)
            lastTickMs = time.monotonicMilliseconds(); // the paused time is not counted

        stopTimer();
        startTimer (running ? runningIntervalMs : stoppedIntervalMs);
    }
    else if (index == resetId)
    {
        // Reset works as a trigger: it is set back to false, then the elapsed time and the counter
        // are zeroed.
        params.setNonAutomatableValue (this, resetId, false);
        elapsedMs = 0.0;
        params.setNonAutomatableValue (this, counterId, 0);
        // At once, so a reset session does not keep showing an alarm that was due before it.
        writeAlarm (0);
    }
    else if (index == durationId || index == thresholdId)
    {
        // The alarm start is recomputed and checked against the counter's current value.
        readDurationAndThreshold();
        writeAlarm (readInt (counterId));
    }
}

void QVTL_ClockProcessor::writeTimeOfDay()
{
    int hour = 0, minute = 0;
    if (! time.localTimeOfDay (time.wallMilliseconds(), hour, minute))
        hour = minute = 0;

    // Packs the time as hour * 256 + minute, so 13:05 is written as 3333.
    params.setNonAutomatableValue (this, timeOfDayId, hour * 256 + minute);
}

void QVTL_ClockProcessor::writeAlarm (int elapsedSeconds)
{
    // Integer minutes decide the flag. With an alarm start of 10 minutes, 599 s is minute 9 and
    // the flag is true; 600 s is minute 10 and it is false.
    params.setNonAutomatableValue (nullptr, alarmId, alarmStartMinutes > elapsedSeconds / 60);
}

void QVTL_ClockProcessor::readDurationAndThreshold()
{
    durationMinutes = readInt (durationId);
    thresholdMinutes = readInt (thresholdId);

    // In 64 bits: the values may come from a host's state.
    const auto start = (juce::int64) durationMinutes - (juce::int64) thresholdMinutes;
    // The result is clamped at 0. Duration 5 and threshold 10 give -5, which becomes 0, so the
    // flag can never be true.
    alarmStartMinutes = (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), start);
}

// Reads the stored var as an int.
int QVTL_ClockProcessor::readInt (int index) const { return (int) params.getNonAutomatableValue (index); }
