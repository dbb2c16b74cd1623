/*
 * Builds and paints a framed face. setSize lays out a gradient ring and a black inner face for a
 * given size and ring width. paint draws background, ring and face in that order, each over the
 * last.
 */
#include "QVTL_ConvexFrame.h"

#include "QVTL_Colours.h"

using namespace juce;

void QVTL_ConvexFrame::setSize (float w, float h, float t)
{
    thickness = t;
    bounds = { 0, 0, roundToInt (w), roundToInt (h) };

    outerPath.clear();
    // The rectangle's edge sits t/2 in, so a stroke of width t covers 0 to t. For w=100, h=40, t=2
    // the ring spans 0 to 2 and the face below starts at 3, leaving a 1 px gap of background.
    outerPath.addRoundedRectangle (t * 0.5f, t * 0.5f, w - t, h - t, t * cornerFactor);
    PathStrokeType (t, PathStrokeType::mitered, PathStrokeType::butt)
        .createStrokedPath (outerPath, outerPath);

    innerPath.clear();
    innerPath.addRoundedRectangle (1.5f * t,
                                   1.5f * t,
                                   jmax (0.0f, w - 3.0f * t),
                                   jmax (0.0f, h - 3.0f * t),
                                   t * innerCornerFactor);

    gradient = ColourGradient (QVTL_GuiColours[QVTL_GuiColourId::frameDark],
                               0.0f,
                               t * 0.5f,
                               QVTL_GuiColours[QVTL_GuiColourId::frameLight],
                               0.0f,
                               h - t * 0.5f,
                               false);
}

void QVTL_ConvexFrame::paint (Graphics& g) const
{
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.fillRect (bounds);
    g.setGradientFill (gradient);
    g.fillPath (outerPath);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::black]);
    g.fillPath (innerPath);
}
