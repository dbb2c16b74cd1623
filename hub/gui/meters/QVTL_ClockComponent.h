#pragma once

#include "Drak_7SegDisplay.h"
#include "framework/core/QvParamsManager.h"

#include <array>

class Drak_PluginInstance;

/** The window's picture of a screen's clock: the time of day on an upper seven-segment display
    under "REAL-TIME CLOCK", the session timer on a lower one under "SESSION TIMER", each framed
    by a rounded outline. The session display takes the clock colour while the alarm flag is true
    (the session is below its alarm point) and the alarm colour once it is false.

    It reads the clock parameters that QVTL_ClockProcessor and the clock screen's settings write
    and writes nothing; it changes only when one of them is notified (no display refresh, no
    engine data).

    Thread contract: message thread only; its parameters are set there (the clock processor's
    timer, the clock screen, state loads).
*/
class QVTL_ClockComponent
    : public juce::Component
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    /** The clock of a screen (0 left, any other value right) of the hub processor. */
    QVTL_ClockComponent (Drak_PluginInstance& processor, int screen);
    QVTL_ClockComponent (juce::QvParamsManager& params, int screen);
    ~QVTL_ClockComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The time of day (hour x 256 + minute) as the display shows it: "HH:MM" in 24-hour format;
        in 12-hour format hour 0 reads 12 AM, 1 to 11 AM, 12 reads 12 PM, 13 to 23 hour - 12 PM. */
    static juce::String timeText (int value, bool twentyFourHour);

    /** Whole seconds as "HH:MM:SS"; the hours wrap at 100. A negative count reads as 0. */
    static juce::String counterText (int seconds);

    Drak_7SegDisplay& getClockDisplay() noexcept { return clockDisplay; }
    Drak_7SegDisplay& getSessionDisplay() noexcept { return sessionDisplay; }
    const juce::Path& getDecorationPath() const noexcept { return decorationPath; }

private:
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void showAlarm (bool notDue);
    int readInt (int index) const;

    juce::QvParamsManager& params;
    const int colourId, alarmColourId, alarmId, formatId, timeOfDayId, counterId;

    Drak_7SegDisplay clockDisplay, sessionDisplay;
    int formatFlag = 1;
    juce::Path decorationPath; // captions and outlines

    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, 6> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_ClockComponent)
};
