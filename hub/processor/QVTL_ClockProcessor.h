#pragma once

#include "framework/QvParamsManager.h"

#include <array>

class Drak_PluginInstance;

/** The clock of one screen (0 left, 1 right): its 1000 ms timer and its listener on the
    screen's five clock parameters ("CLOCK DATA", "CLOCK COUNTER", "CLOCK COLOUR",
    "CLOCK ALARM COLOUR", "CLOCK ALARM").

    This is the part the hub processor owns and relies on: construction starts the timer and
    registers the listeners, destruction stops the timer and the registrations go with it. What
    the clock shows and counts belongs to the meter components and arrives with them.

    Thread contract: message thread only.
*/
class QVTL_ClockProcessor
    : private juce::Timer
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int timerIntervalMs = 1000;
    static constexpr int numClockParameters = 5;

    QVTL_ClockProcessor (Drak_PluginInstance& processor, int screen);
    ~QVTL_ClockProcessor() override;

    int getScreen() const noexcept { return screen; }
    bool isTicking() const { return isTimerRunning(); }
    int getTickIntervalMs() const { return getTimerInterval(); }

private:
    void timerCallback() override {}
    void nonAutomatableParamValueChanged (int, const juce::var&) override {}

    const int screen;
    std::array<juce::QvParamsManager::NonAutomatableListenerHandle, numClockParameters> registrations;

    JUCE_DECLARE_NON_COPYABLE (QVTL_ClockProcessor)
};
