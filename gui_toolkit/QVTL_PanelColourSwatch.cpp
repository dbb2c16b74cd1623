/*
 * Keeps an RGB colour for a settings row and shows it on a swatch. As a picker's listener it takes
 * each new pick whose RGB differs from the kept one and reports it.
 */
#include "QVTL_PanelColourSwatch.h"

QVTL_PanelColourSwatch::QVTL_PanelColourSwatch (juce::uint32 startColour) : kept (startColour)
{
    swatch.setColour (juce::Colour (startColour));
    addAndMakeVisible (swatch);
}

void QVTL_PanelColourSwatch::showColour (juce::uint32 argb)
{
    kept = argb | 0xff000000u;
    swatch.setColour (juce::Colour (kept));
}

void QVTL_PanelColourSwatch::resized() { swatch.setBounds (getLocalBounds()); }

void QVTL_PanelColourSwatch::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* picker = dynamic_cast<DrakColourPicker*> (source);
    if (picker == nullptr)
        return;

    const auto rgb = picker->getCurrentColour().getARGB() & 0x00ffffffu;
    // Alpha is ignored: 0x80102030 picked against a kept 0xff102030 changes nothing.
    if (rgb == (kept & 0x00ffffffu))
        return;

    showColour (rgb);

    if (onColourPicked)
        onColourPicked (rgb);
}
