/*
 * Lays out and draws one readout group: a main text in a 65-pixel-high box across the middle and
 * four corner texts, over a convex frame. Texts and boxes are both indexed by the Text values,
 * main 0 and the corners 1 to 4, while cornerColours holds only the four corners. setText repaints
 * just the box whose text changed, while showWarning swaps every colour at once and repaints the
 * whole group. Until resized runs, every box is an empty rectangle.
 */
#include "QVTL_LufsBasicComponent.h"

#include "gui_toolkit/QVTL_Colours.h"

namespace
{
const juce::Colour warningRed { 0xffff0000 };
} // namespace

QVTL_LufsBasicComponent::QVTL_LufsBasicComponent (const juce::String& name) : juce::Component (name)
{
    setBufferedToImage (true); // its frame and texts change seldom: kept as a picture
    frame.cornerFactor = 12.0f;
    frame.innerCornerFactor = 11.0f;
    texts.fill ("---");
    warning = true; // so that the call below sets the normal colours
    showWarning (false);
}

void QVTL_LufsBasicComponent::setText (int which, const juce::String& text)
{
    // which is used unchecked as an index into five entries, so it must be one of the Text values.
    auto& kept = texts[(size_t) which];
    // An unchanged text costs no repaint, so callers may set the same text every frame.
    if (kept == text)
        return;

    kept = text;
    repaint (boxes[(size_t) which]);
}

void QVTL_LufsBasicComponent::showWarning (bool shouldWarn)
{
    if (warning == shouldWarn)
        return;

    warning = shouldWarn;
    mainColour = shouldWarn ? warningRed : QVTL_MeterColours[QVTL_MeterColourId::meter];
    cornerColours.fill (shouldWarn ? warningRed : QVTL_GuiColours[QVTL_GuiColourId::dimText]);
    fifthColour = shouldWarn ? QVTL_MeterColours[QVTL_MeterColourId::warningRed]
                             : QVTL_MeterColours[QVTL_MeterColourId::meter];
    repaint();
}

void QVTL_LufsBasicComponent::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void QVTL_LufsBasicComponent::enablementChanged()
{
    // isEnabled is false when this group or any parent is disabled
    setAlpha (isEnabled() ? 1.0f : 64.0f / 255.0f);
}

void QVTL_LufsBasicComponent::resized()
{
    const int w = getWidth(), h = getHeight(), half = w / 2;
    frame.setSize ((float) w, (float) h, 1.0f);

    // The main box is 65 high and centred vertically: at h = 205 it starts at y = 70. The
    // right-hand boxes start 15 px into the right half, which is w - half wide; at w = 301 that
    // puts them at x = 166.
    boxes[main] = { 10, juce::roundToInt ((h - 65) / 2.0), w - 20, 65 };
    boxes[topLeft] = { 15, 10, half - 30, 50 };
    boxes[bottomLeft] = { 15, h - 60, half - 30, 50 };
    boxes[topRight] = { w - half + 15, 10, half - 30, 50 };
    boxes[bottomRight] = { w - half + 15, h - 60, half - 30, 50 };
    mainFontHeight = 55.0f;
    cornerFontHeight = 20.0f;
}

void QVTL_LufsBasicComponent::paint (juce::Graphics& g)
{
    frame.paint (g);

    using J = juce::Justification;
    // Same order as the corner values of Text, so entry corner - 1 belongs to that corner.
    const int cornerJustification[] = { J::topLeft, J::bottomLeft, J::topRight, J::bottomRight };
    g.setFont (cornerFontHeight);
    for (int corner = topLeft; corner <= bottomRight; ++corner)
    {
        // cornerColours has no entry for main, hence corner - 1.
        g.setColour (cornerColours[(size_t) corner - 1]);
        g.drawFittedText (texts[(size_t) corner],
                          boxes[(size_t) corner],
                          cornerJustification[corner - 1],
                          1,
                          1.0f);
    }

    g.setFont (mainFontHeight);
    g.setColour (mainColour);
    g.drawFittedText (texts[main], boxes[main], J::centred, 1, 1.0f);
}
