/*
 * Implements the shared field frame and the segmented switch. layOut derives every measure from
 * scale, and each resize splits the width inside the margin into equal segments. paint draws the
 * frame, fills the selected segment and draws the labels. The selection changes through mouseDown
 * (always calling onChange), setSelectedIndex (calling it only on request) or showSelection (never
 * calling it); pressedIndex only drives the shade and is cleared on release or exit.
 */
#include "QVTL_SettingsSwitch.h"

#include "QVTL_Colours.h"

using namespace juce;

void QVTL_SettingsFieldLayout::layOut (int width, int height)
{
    const auto s = scale;
    bounds = { 0, 0, width, height };
    font = Font ("Helvetica Neue", "Regular", jlimit (0.1f, 10000.0f, 16.0f * s));
    cornerSize = 5.0f * s;
    outlineThickness = s;
    // Inset by half a stroke on each side, so the scale-wide outline lies wholly inside the
    // bounds.
    field = { s * 0.5f, s * 0.5f, (float) width - s, (float) height - s };
    margin = 3.0f * s + s * 0.5f;
    // At scale 1 the margin is 3.5 and the segment corner 2.
    segmentCornerSize = 5.0f * s - 3.0f * s;
}

void QVTL_SettingsFieldLayout::paint (Graphics& g) const
{
    g.fillAll (Colour (0xff000000));
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::fieldBackground]);
    g.fillRoundedRectangle (field, cornerSize);
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::frameLight]);
    g.drawRoundedRectangle (field, cornerSize, outlineThickness);
}

QVTL_SettingsSwitch::QVTL_SettingsSwitch (int numberOfPositions)
    : numPositions (jmax (0, numberOfPositions)), segments ((size_t) numPositions)
{
    for (int i = 0; i < numPositions; ++i)
        labels.add ("-");
}

void QVTL_SettingsSwitch::setLabels (const StringArray& newLabels) { labels = newLabels; }

void QVTL_SettingsSwitch::setSelectedIndex (int index, bool notify)
{
    // For the box: with oneToggle on, index 5 gives 0 and index 0 gives -1; with oneToggle off the
    // result is always -1.
    if (numPositions < 2)
        selectedIndex = (oneToggle && index != 0) ? 0 : -1;
    else
        selectedIndex = jlimit (-1, numPositions - 1, index);

    repaint();

    if (notify && onChange)
        onChange();
}

void QVTL_SettingsSwitch::showSelection (int index)
{
    // With no positions the range is still -1..0.
    selectedIndex = jlimit (-1, jmax (0, numPositions - 1), index);
    repaint();
}

Rectangle<float> QVTL_SettingsSwitch::getSegment (int index) const
{
    return isPositiveAndBelow (index, numPositions) ? segments[(size_t) index] : Rectangle<float>();
}

void QVTL_SettingsSwitch::resized()
{
    layout.layOut (getWidth(), getHeight());

    const auto g = layout.margin;
    // Example: width 100 and 3 positions at scale 1 give (100 - 7) / 3 = 31 px per segment.
    const auto segmentWidth = ((float) getWidth() - 2.0f * g) / (float) numPositions;
    for (int i = 0; i < numPositions; ++i)
        segments[(size_t) i] = { g + (float) i * segmentWidth,
                                 g,
                                 segmentWidth,
                                 (float) getHeight() - 2.0f * g };
}

void QVTL_SettingsSwitch::paint (Graphics& g)
{
    layout.paint (g);
    g.setFont (layout.font);

    for (int i = 0; i < numPositions; ++i)
    {
        const auto& segment = segments[(size_t) i];

        if (i == selectedIndex)
        {
            g.setColour (QVTL_GuiColours[QVTL_GuiColourId::selectedSegment]);
            g.fillRoundedRectangle (segment, layout.segmentCornerSize);
        }

        // A position the owner gave no label to stays empty.
        if (i >= labels.size())
            continue;

        const auto area = segment.toNearestInt();
        g.setColour (i == selectedIndex ? QVTL_GuiColours[QVTL_GuiColourId::text]
                                        : QVTL_GuiColours[QVTL_GuiColourId::dimText]);
        g.drawFittedText (labels[i], area, Justification::centred, 1);

        // The label is drawn a second time in the hover shade over the pressed segment.
        if (i == pressedIndex)
        {
            g.setColour (QVTL_RoleColours[QVTL_RoleColourId::hoverShade]);
            g.drawFittedText (labels[i], area, Justification::centred, 1);
        }
    }
}

void QVTL_SettingsSwitch::mouseDown (const MouseEvent& e)
{
    if (! isEnabled())
        return;

    // A press on the box flips 0 and -1 while oneToggle is on; with it off the selection stays at
    // -1.
    if (numPositions < 2)
    {
        pressedIndex = 0;
        selectedIndex = (oneToggle && selectedIndex != 0) ? 0 : -1;
    }
    else
    {
        int hit = -1;
        for (int i = 0; i < numPositions && hit < 0; ++i)
            if (segments[(size_t) i].contains (e.position))
                hit = i;

        // A press in the margin around or between segments changes nothing and calls no handler.
        if (hit < 0)
            return;

        pressedIndex = hit;
        selectedIndex = jmin (hit, numPositions - 1);
    }

    repaint();
    // Called even when the press reselects the current position.
    if (onChange)
        onChange();
}

void QVTL_SettingsSwitch::mouseUp (const MouseEvent&)
{
    pressedIndex = -1;
    repaint();
}

void QVTL_SettingsSwitch::mouseExit (const MouseEvent&)
{
    pressedIndex = -1;
    repaint();
}

void QVTL_SettingsSwitch::enablementChanged() { setAlpha (isEnabled() ? 1.0f : 0.3f); }
