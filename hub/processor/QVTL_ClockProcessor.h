#pragma once

#include "framework/core/QvParamsManager.h"

#include <array>
#include <functional>

class Drak_PluginInstance;

/** The clock of one screen (0 left, 1 right): it keeps the screen's time of day, session timer
    and alarm flag in their parameters ("CLOCK DATA", "CLOCK COUNTER", "CLOCK ALARM"), driven by
    the start and reset parameters and the session's duration and alarm threshold. Whatever shows
    a clock (the clock component, the unit's clock frame) reads those parameters.

    The time of day follows the wall clock and the local zone. The session timer counts on the
    monotonic clock, so setting the system time (by hand or by a time service) never makes it
    jump or run backwards. Both come from a TimeSource, which tests replace.

    The alarm flag is true while the session's elapsed whole minutes are below max (0, duration -
    threshold): false means the alarm is due. It is evaluated after every counting step, every
    counter change by others, every duration or threshold change and every reset.

    Thread contract: message thread only. The timer ticks there; the parameters it listens to
    must be set there too (the clock screen, state loads, the timer), as listeners are called on
    the setting thread. Nothing here touches engine data or takes a lock.
*/
class QVTL_ClockProcessor
    : private juce::Timer
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int stoppedIntervalMs = 1000;
    static constexpr int runningIntervalMs = 100;

    /** Where the clock reads the time. */
    struct TimeSource
    {
        /** The wall clock: whole milliseconds since 1970. */
        std::function<juce::int64()> wallMilliseconds;

        /** The local hour (0..23) and minute of a wall time; false when it cannot be converted. */
        std::function<bool (juce::int64 wallMs, int& hour, int& minute)> localTimeOfDay;

        /** A clock that only moves forwards, in milliseconds from any origin. */
        std::function<double()> monotonicMilliseconds;

        /** The system's: gettimeofday, localtime_r and platform's MonotonicClock. */
        static TimeSource system();
    };

    /** The hub processor's clock of a screen, on the system's clocks. */
    QVTL_ClockProcessor (Drak_PluginInstance& processor, int screen);

    /** A clock on the given parameters and time source; any screen other than 0 is the right
        one. Starts its timer and registers for threshold, duration, counter, start and reset
        (in this order, the middle three with their initial call). */
    QVTL_ClockProcessor (juce::QvParamsManager& params, int screen, TimeSource time);

    ~QVTL_ClockProcessor() override;

    /** One timer step: writes the time of day; while running, counts the time since the last
        step and writes the counter and the alarm flag. */
    void tick();

    int getScreen() const noexcept { return screen; }
    bool isTicking() const { return isTimerRunning(); }
    int getTickIntervalMs() const { return getTimerInterval(); }
    bool isRunning() const noexcept { return running; }
    double getElapsedMilliseconds() const noexcept { return elapsedMs; }
    int getAlarmStartMinutes() const noexcept { return alarmStartMinutes; }

private:
    void timerCallback() override { tick(); }
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    void writeTimeOfDay();
    void writeAlarm (int elapsedSeconds);
    void readDurationAndThreshold();
    int readInt (int index) const;

    juce::QvParamsManager& params;
    const TimeSource time;
    const int screen;
    const int timeOfDayId, counterId, startId, resetId, alarmId, durationId, thresholdId;

    int durationMinutes = 0;
    int thresholdMinutes = 15;
    int alarmStartMinutes = 15;
    bool running = false;
    double elapsedMs = 0.0;
    double lastTickMs = 0.0; // monotonic

    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 5> registrations;

    JUCE_DECLARE_NON_COPYABLE (QVTL_ClockProcessor)
};
