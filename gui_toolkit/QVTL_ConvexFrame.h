#pragma once

#include "QVTL_Colours.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The geometry of a framed, rounded face: a grey gradient ring over a dark fill, with a font and
    a symbol colour that its owner draws with. A plain record; the owner lays it out and paints
    it on the message thread. */
struct QVTL_ConvexFrame
{
    /** Rebuilds ring, inner face and gradient for a w x h area with a ring t wide. */
    void setSize (float w, float h, float t);

    /** The frame over the whole area: dark ground, gradient ring, black face. */
    void paint (juce::Graphics& g) const;

    float cornerFactor = 6.0f;
    float thickness = 1.0f;
    float innerCornerFactor = 5.0f;
    juce::Rectangle<int> bounds;
    juce::Path innerPath;
    juce::Path outerPath;
    juce::Font font;
    juce::Colour colour { QVTL_GuiColours[QVTL_GuiColourId::text] };
    juce::ColourGradient gradient;
};
