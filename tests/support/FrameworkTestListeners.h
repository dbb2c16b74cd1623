/*
 * Test listeners that record what a QvParamsManager delivers. Non-automatable value changes are
 * kept with their index, value and whether the message thread delivered them. Automatable value
 * and gesture events go into one ordered list. A host parameter with fixed answers stands in for a
 * parameter of another kind.
 */
#pragma once

#include "framework/core/QvParamsManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace qvtest
{
struct ValueCall
{
    int index;
    juce::var value;
    // Read at delivery time, so tests can check which thread ran the callback.
    bool onMessageThread;
};

// Records every value it hears; an optional hook runs inside the callback.
struct RecordingValueListener : juce::QvParamsManager::NonAutomatableParamListener
{
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override
    {
        calls.push_back ({ index, value, juce::MessageManager::existsAndIsCurrentThread() });
        // The hook runs after the call is recorded, so it can already see its own call in calls.
        if (hook)
            hook (index, value);
    }

    std::vector<ValueCall> calls;
    std::function<void (int, const juce::var&)> hook;
};

struct AutomatableEvent
{
    enum Kind
    {
        value,
        gesture
    };

    Kind kind;
    int paramId;
    float number; // the value, or 1/0 for a gesture start/end
};

struct RecordingAutomatableListener : juce::QvParamsManager::AutomatableParamListener
{
    void onAutomatableParamValueChanged (int paramId, float v) override
    {
        events.push_back ({ AutomatableEvent::value, paramId, v });
    }

    void onAutomatableParamGestureChanged (int paramId, bool starting) override
    {
        events.push_back ({ AutomatableEvent::gesture, paramId, starting ? 1.0f : 0.0f });
    }

    int count (AutomatableEvent::Kind kind) const
    {
        // Counts by scanning every event, e.g. two values and one gesture start give 2 for value.
        int n = 0;
        for (auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    std::vector<AutomatableEvent> events;
};

// A stand-in for a host parameter that is not a QvDawParameter and listens to nothing.
struct PlainHostParameter : juce::AudioProcessorParameter
{
    // Fixed at 0.25 and unchanged by setValue, so a read never reflects a write.
    float getValue() const override { return 0.25f; }
    void setValue (float) override {}
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int) const override { return "PLAIN"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText (const juce::String&) const override { return 0.0f; }
};
} // namespace qvtest
