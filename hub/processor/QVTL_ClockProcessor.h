#pragma once

#include "framework/QvParamsManager.h"

class Drak_PluginInstance;

/** The clock of one screen (0 left, 1 right): its 1000 ms timer and its listener on the
    screen's five clock parameters ("CLOCK DATA", "CLOCK COUNTER", "CLOCK COLOUR",
    "CLOCK ALARM COLOUR", "CLOCK ALARM").

    This is the part the hub processor owns and relies on: construction starts the timer and
    registers the listeners, destruction stops the timer and removes them. What the clock shows
    and counts belongs to the meter components and arrives with them.

    Thread contract: message thread only.
*/
class QVTL_ClockProcessor
    : private juce::Timer
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int timerIntervalMs = 1000;
    static constexpr int numClockParameters = 5;
    static constexpr int firstClockParameterLeft = 19;
    static constexpr int firstClockParameterRight = 24;

    QVTL_ClockProcessor (Drak_PluginInstance& processor, int screen);
    ~QVTL_ClockProcessor() override;

    int getScreen() const noexcept { return screen; }
    bool isTicking() const { return isTimerRunning(); }
    int getTickIntervalMs() const { return getTimerInterval(); }

private:
    void timerCallback() override {}
    void nonAutomatableParamValueChanged (int, const juce::var&) override {}

    int firstParameter() const noexcept
    {
        return screen == 0 ? firstClockParameterLeft : firstClockParameterRight;
    }

    juce::QvParamsManager& params;
    const int screen;

    JUCE_DECLARE_NON_COPYABLE (QVTL_ClockProcessor)
};
