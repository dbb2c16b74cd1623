#pragma once

#include "DrakColourPicker.h"

#include <functional>

/** A colour row of a settings panel: the swatch filling the row, and the colour the row keeps. A
    press on the swatch opens the editor's colour picker with the row as its listener (the panel
    sets the swatch's onMouseDownFunc); a picked colour whose RGB differs from the kept one is
    kept, shown opaque and handed to onColourPicked without its alpha.

    A row destroyed while its picker is open leaves the picker (DrakColourPicker::Listener), so a
    later pick reaches nothing.

    Thread contract: message thread only.
*/
class QVTL_PanelColourSwatch
    : public juce::Component
    , public DrakColourPicker::Listener
{
public:
    /** The row keeps and shows startColour until it is told another. */
    explicit QVTL_PanelColourSwatch (juce::uint32 startColour);

    /** Keeps the colour and shows it with full alpha. */
    void showColour (juce::uint32 argb);
    /** The kept colour, opaque: the start colour of the picker. */
    juce::Colour getKeptColour() const noexcept { return juce::Colour (kept | 0xff000000u); }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    DrakColourPicker::ColourSwatchButton swatch;

    /** A new colour picked (0xRRGGBB). */
    std::function<void (juce::uint32 rgb)> onColourPicked;

private:
    juce::uint32 kept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTL_PanelColourSwatch)
};
