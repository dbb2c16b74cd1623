#pragma once

#include "K_MeterDbToDimensionTranslator.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A level bar: its paint is the bar's own drawing. */
class Drak_GainMonitor : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { paintBar (g); }

protected:
    virtual void paintBar (juce::Graphics& g) = 0;
};

/** One horizontal K-meter bar over the shared scale law. The level is green (or teal without
    standard colours) up to the K reference, yellow from 0 to +4 (standard colours only) and red
    above +4, over faint zone colours; a white marker shows the held level.

    The owner sets value, hold, showHold and standardColours directly (calling resized after a
    change of standardColours, which rebuilds the gradients). Message thread only.
*/
class KMeter_MonitorHorizontal : public Drak_GainMonitor
{
public:
    explicit KMeter_MonitorHorizontal (const DbToDimensionTranslator& translatorToUse);

    void resized() override;

    float value = -500.0f;
    float hold = -500.0f;
    bool showHold = true;
    float markerWidth = 4.0f;
    bool standardColours = false;

    /** Left edge and width of the hold marker for the current hold (bar pixels). */
    juce::Rectangle<float> getMarkerBounds() const noexcept;

protected:
    void paintBar (juce::Graphics& g) override;

private:
    const DbToDimensionTranslator& translator;
    juce::ColourGradient normalGradient, redGradient, yellowGradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMeter_MonitorHorizontal)
};
