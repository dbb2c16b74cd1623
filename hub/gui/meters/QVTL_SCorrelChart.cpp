/*
 * Draws the correlation pointer meter. The chart centres a fixed-size PhaseRuller and feeds it.
 * The ruler lays out its coloured track, three ticks, three labels and a triangular pointer from
 * its own height and the chart's scale, then paints them. updatePhase only changes
 * pointerPosition, and the ruler's paint turns that into a shift along the track.
 */
#include "QVTL_SCorrelChart.h"

#include "QvCorrelationReading.h"

#include "gui_toolkit/QVTL_Colours.h"

#include <cmath>

namespace
{
// The ruler's size and top, in chart pixels.
constexpr int rullerWidth = 535, rullerHeight = 50, rullerTop = 330;
}

// scale refers to the chart's member, so every layout sees the chart's current scale.
QVTL_SCorrelChart::PhaseRuller::PhaseRuller (const float& chartScale) : scale (chartScale)
{
    const char* texts[] = { "-1", "phase", "+1" };
    for (size_t i = 0; i < labels.size(); ++i)
    {
        auto& label = labels[i];
        label.setText (texts[i], juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, QVTL_GuiColours[QVTL_GuiColourId::dimText]);
        label.setEditable (false);
        addAndMakeVisible (label);
    }
}

void QVTL_SCorrelChart::PhaseRuller::resized()
{
    const float s = scale, w = (float) getWidth(), h = (float) getHeight();
    // All geometry derives from the ruler's height. A height of 50 gives d = 20, e = 10 and f =
    // 15; at scale 1 the track then runs from x0 = 17.75 to the width minus 17.75.
    const float d = h / 2.5f, e = d / 2.0f, f = 0.75f * d;

    x0 = 5.0f * s + 0.85f * f;
    x1 = w - x0;
    length = x1 - x0;

    const float tickWidth = 3.0f * s, top = 4.0f * s;
    ticks = { juce::Rectangle<float> (x0 - tickWidth * 0.5f, top, tickWidth, d),
              juce::Rectangle<float> ((w - tickWidth) * 0.5f, top, tickWidth, d),
              juce::Rectangle<float> (x1 - tickWidth * 0.5f, top, tickWidth, d) };
    // The track takes the lower half of the tick height and spans the outer tick centres.
    track = { x0, top + e, length, d - e };

    trackGradient = juce::ColourGradient (juce::Colour (0xffff0000),
                                          x0,
                                          0.0f,
                                          juce::Colour (0xff008000),
                                          x1,
                                          0.0f,
                                          false);
    trackGradient.addColour (0.5, juce::Colour (0xffffff00));

    pointer.clear();
    // A downward triangle with its tip f below the top at x0 and a base 0.85 f wide. It is built
    // at the track's left end and shifted at paint time.
    pointer.startNewSubPath (x0, top + f);
    pointer.lineTo (x0 - 0.425f * f, top);
    pointer.lineTo (x0 + 0.425f * f, top);
    pointer.closeSubPath();

    const juce::Font font (14.0f * s);
    const int c = juce::roundToInt (30.0f * s), gap = juce::roundToInt (2.0f * s),
              middle = juce::roundToInt (56.0f * s);
    const auto labelTop = (int) (top + d + (float) gap);
    const int labelHeight = getHeight() - labelTop - gap;
    // Each label is centred under its tick, and the middle label is wider.
    const int lefts[] = { (int) (x0 - (float) c / 2.0f),
                          (int) ((w - (float) middle) * 0.5f),
                          (int) (x1 - (float) c / 2.0f) };
    const int widths[] = { c, middle, c };
    for (size_t i = 0; i < labels.size(); ++i)
    {
        labels[i].setFont (font);
        labels[i].setBounds (lefts[i], labelTop, widths[i], labelHeight);
    }
}

void QVTL_SCorrelChart::PhaseRuller::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setGradientFill (trackGradient);
    g.fillRect (track);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::text]);
    for (const auto& tick : ticks)
        g.fillRect (tick);

    // Position 0 puts the tip on x0; position 1 puts it on x1.
    const auto at = juce::AffineTransform::translation (pointerPosition * length, 0.0f);
    g.fillPath (pointer, at);
    g.setColour (juce::Colours::black);
    g.strokePath (pointer, juce::PathStrokeType (2.0f * scale), at);
}

//==============================================================================
QVTL_SCorrelChart::QVTL_SCorrelChart (Drak_PluginInstance&, int) { addAndMakeVisible (phaseRuller); }

void QVTL_SCorrelChart::updatePhase (float m)
{
    // The reading is mapped from -1..+1 to 0..1 and the pointer moves half way toward it. From
    // 0.5, m = 1 moves it to 0.75, then to 0.875.
    const float reading = juce::qv::correlationReading (m);
    auto& g = phaseRuller.pointerPosition;
    g = juce::jlimit (0.0f, 1.0f, ((reading + 1.0f) * 0.5f - g) * 0.5f + g);
}

void QVTL_SCorrelChart::resized()
{
    // The scale is held at 1, so the ruler keeps its fixed size and only its horizontal centring
    // follows the width.
    scale = 1.0f;
    phaseRuller.setBounds (juce::roundToInt ((float) (getWidth() - rullerWidth) * 0.5f),
                           rullerTop,
                           rullerWidth,
                           rullerHeight);
}

void QVTL_SCorrelChart::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}
