/*
 * Draws the screens' tooltips as wrapped, justified text in a padded rounded box.
 * createTooltipLayout is the one text layout both other methods use, so the box measured in
 * getTooltipBounds fits the text that drawTooltip later draws. getTooltipBounds sizes the box from
 * that layout plus padding on each side and puts it on the side of the cursor facing the parent's
 * larger half. drawTooltip fills and outlines the box, then rebuilds the layout in the text colour
 * and draws it inset by the padding.
 */
#include "QVTL_ToolTipWindow_LAF.h"

#include "gui_toolkit/QVTL_Colours.h"

juce::TextLayout QVTL_ToolTipWindow_LAF::createTooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::horizontallyJustified);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font (14.0f), colour);

    juce::TextLayout layout;
    // Lines wrap by word at maxTextWidth, so the layout is never wider than 400 px and grows
    // downward instead.
    layout.createLayout (s, maxTextWidth);
    return layout;
}

juce::Rectangle<int> QVTL_ToolTipWindow_LAF::getTooltipBounds (const juce::String& tipText,
                                                               juce::Point<int> screenPos,
                                                               juce::Rectangle<int> parentArea)
{
    // Colour has no effect on the layout's size, so any colour gives the same measurement as the
    // coloured layout drawn later.
    const auto layout = createTooltipLayout (tipText, juce::Colours::black);
    const auto w = juce::roundToInt (layout.getWidth() + 2.0f * padding);
    const auto h = juce::roundToInt (layout.getHeight() + 2.0f * padding);

    // Past the parent's middle the box opens to the left of and above the cursor, otherwise right
    // of and below it; with a parent at x 0 and width 1000, a cursor at x 700 gives x = 700 - w -
    // 12, one at x 300 gives 324.
    auto x =
        parentArea.getX() + parentArea.getWidth() / 2 < screenPos.x ? screenPos.x - w - 12 : screenPos.x + 24;
    auto y =
        parentArea.getY() + parentArea.getHeight() / 2 < screenPos.y ? screenPos.y - h - 6 : screenPos.y + 6;

    // The jmax keeps the upper limit from dropping below the lower one when the box is wider or
    // taller than the parent, so the clamp then pins it to the parent's top-left corner.
    x = juce::jlimit (parentArea.getX(), parentArea.getX() + juce::jmax (0, parentArea.getWidth() - w), x);
    y = juce::jlimit (parentArea.getY(), parentArea.getY() + juce::jmax (0, parentArea.getHeight() - h), y);

    // Size is cut to the parent as well, so a very long tip is clipped rather than spilling out.
    return { x, y, juce::jmin (w, parentArea.getWidth()), juce::jmin (h, parentArea.getHeight()) };
}

void QVTL_ToolTipWindow_LAF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Negative sizes are treated as zero so none of the rectangles below gets a negative extent.
    const auto w = (float) juce::jmax (width, 0), h = (float) juce::jmax (height, 0);
    const auto textColour = QVTL_GuiColours[QVTL_GuiColourId::text]; // 0xffe6dac6

    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::screenBackground].withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (textColour.withAlpha ((juce::uint8) 0xbf));
    // The outline sits half a pixel in, so the 1 px stroke lands on whole pixels inside the fill,
    // and its radius is the fill's 5 less that half pixel.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.5f, 1.0f);

    const auto pad = (float) padding;
    // Same width limit and padding as in getTooltipBounds, so the wrap here matches the measured
    // box.
    createTooltipLayout (text, textColour)
        .draw (g, { pad, pad, juce::jmax (w - 2.0f * pad, 0.0f), juce::jmax (h - 2.0f * pad, 0.0f) });
}
