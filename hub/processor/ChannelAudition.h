#pragma once

#include "framework/core/QvParamsManager.h"

#include <atomic>

class Drak_ParamsManager;

/** Keeps the value of parameter "AUDITION ID" where any thread can read it.

    Thread contract: construction and destruction on the message thread; the callback runs on
    whichever thread sets the parameter and stores with one atomic exchange; getValue from any
    thread. The audio is never changed by it.
*/
class ChannelAudition : public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    explicit ChannelAudition (Drak_ParamsManager& params);

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    int getValue() const noexcept { return value.load(); }

private:
    std::atomic<int> value { 0 };
    juce::QvParamsManager::NonAutomatableListenerHandle registration;

    JUCE_DECLARE_NON_COPYABLE (ChannelAudition)
};
