#pragma once

#include "QVTL_Colours.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/** The look-and-feel of every editor view: JUCE's V4 look built from the owner's colour scheme,
    plus the menu colours that the menu bar reads, the embedded Lato faces and our own
    stretchable-layout resizer bar.

    It is never made the process default. Text still reaches the embedded faces because making
    one installs QvTypefaceResolver for the process (see there).

    Thread contract: message thread only; the members do not change after construction.
*/
class QvLookAndFeel : public LookAndFeel_V4
{
public:
    struct MenuColours
    {
        Colour mainMenuTopColour { QVTL_RoleColours[QVTL_RoleColourId::menuBar] };
        Colour mainMenuBottomColour { QVTL_RoleColours[QVTL_RoleColourId::menuBar] };
        Colour buttonOnColour { 0xffd63232 };
        Colour buttonOffColour { QVTL_RoleColours[QVTL_RoleColourId::menuText] };
        Colour buttonDisabledColour { 0xff51565f };
        Colour usbBlinkColour { QVTL_RoleColours[QVTL_RoleColourId::unitAccent] };
    };

    explicit QvLookAndFeel (LookAndFeel_V4::ColourScheme scheme);

    /** Drops the typefaces, then empties JUCE's typeface cache, so no cached font made from our
        bytes outlives this object. */
    ~QvLookAndFeel() override;

    /** One of the four Lato faces by the font's style flags alone (see latoStyleForFlags). */
    Typeface::Ptr getTypefaceForFont (const Font& font) override;

    void drawStretchableLayoutResizerBar (Graphics& g,
                                          int width,
                                          int height,
                                          bool isVerticalBar,
                                          bool isMouseOver,
                                          bool isMouseDragging) override;

    /** The Lato style for a font's style flags: bold 1 gives "Bold", italic 2 "Italic", 3
        "Bold Italic", and every other value (plain, or anything underlined) "Regular". */
    static const char* latoStyleForFlags (int styleFlags) noexcept;

    /** The colour scheme of the hub editor: the dark scheme with two warmer text colours. */
    static LookAndFeel_V4::ColourScheme getHubEditorColourScheme();

    MenuColours menuColours;

private:
    Typeface::Ptr classicConsoleTypeface; // made and kept, never handed out
    Typeface::Ptr regularTypeface, boldTypeface, italicTypeface, boldItalicTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvLookAndFeel)
};

} // namespace juce
