#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

/** The two colour sets that all GUI code shares, addressed by index: set A (16 interface colours)
    and set B (35 meter colours). One instance of each for the whole program, made during static
    initialisation and never changed; any thread may read them. Code names an entry by its slot
    below, as JUCE names its scheme colours: QVTL_GuiColours[QVTL_GuiColourId::text]. */
extern const std::array<juce::Colour, 16> QVTL_GuiColours;
extern const std::array<juce::Colour, 35> QVTL_MeterColours;

/** The slots of set A. */
namespace QVTL_GuiColourId
{
enum Slot : std::size_t
{
    text = 0, // 0xffe6dac6: texts and symbols on the dark screen
    black = 1, // 0xff000000: the inner face of a convex frame
    screenBackground = 2, // 0xff0b0909
    panelBackground = 3, // 0xff1b1919
    frameDark = 4, // 0xff3b3b3b: top of a frame's gradient
    frameLight = 5, // 0xff6a6a6a: bottom of a frame's gradient, field outlines
    nearBlack = 6, // 0xff151515
    editingText = 7, // 0xffd8d8d8
    dimText = 8, // 0xff888888: hints, captions, choices not taken
    darkGrey = 9, // 0xff2b2b2b
    fieldBackground = 10, // 0xff090909
    selectedSegment = 11, // 0xff411a19
    darkRed = 12, // 0xff4f2828
    green = 13, // 0xff00dd00
    greenAlt = 14, // 0xff00dd00
    needleRed = 15 // 0xffc72c22: the RMS needle and the red scale band
};
} // namespace QVTL_GuiColourId

/** The slots of set B. The translucent slots are the opaque ones with another alpha. */
namespace QVTL_MeterColourId
{
enum Slot : std::size_t
{
    slate = 0, // 0xff43464d
    lightSlate = 1, // 0xffb3b6bd
    charcoal = 2, // 0xff242424
    scaleText = 3, // 0xffd9d9d9: scale labels, grids and peak marks
    meter = 4, // 0xff98cfc9: bars and readings
    meterDark = 5, // 0xff4c7470: band backgrounds
    ochre = 6, // 0xffc1ab26
    ochreAlt = 7, // 0xffc1ab26
    paleGrey = 8, // 0xffe0e0e0
    yellow = 9, // 0xffffe11f
    warningRed = 10, // 0xffee1122
    graphite = 11, // 0xff363636
    nearBlack = 12, // 0xff101010
    meterTranslucent = 13, // 0xcc98cfc9: meter at alpha 0xcc
    meterDarkTranslucent = 14, // 0x4c4c7470: meterDark at alpha 0x4c
    halfBlack = 15, // 0x80000000
    faintWhite = 16, // 0x0affffff
    lightShadow = 17, // 0x33000000
    quarterWhite = 18, // 0x40ffffff
    halfBlackAlt = 19, // 0x80000000
    white = 20, // 0xffffffff: hold marks
    scaleLine = 21, // 0xff353434
    channelName = 22, // 0xffbbbbbb
    midGrey = 23, // 0xff606060
    yellowTranslucent = 24, // 0xd9ffe11f
    red = 25, // 0xffd00000
    redFaint = 26, // 0x33d00000
    diodeRed = 27, // 0xffd60000: a lit clip diode
    diodeRedDim = 28, // 0x80820000: the rim of a clip diode
    meterGreen = 29, // 0xff0a7029
    meterGreenDark = 30, // 0xff053820
    meterYellow = 31, // 0xfffad02c
    meterYellowDark = 32, // 0xff7d6816
    meterRed = 33, // 0xffd60000: over, clip and counters
    meterRedDark = 34 // 0xff6b0000
};
} // namespace QVTL_MeterColourId

/** Colours named by the job they do in more than one drawing, beside the two sets. A role that a
    set already names (the screens' background, label text, hold marks, ...) is read there; a
    colour that belongs to one drawing and nowhere else stays a literal in that drawing. */
namespace QVTL_RoleColourId
{
enum Role : std::size_t
{
    menuBackground, // 0xff36383d: popup menus, the colour picker's window
    menuBar, // 0xff252629: the main menu's gradient, a highlighted popup row, text buttons
    menuText, // 0xffb3b6bd: menu-bar symbols when off, the device chooser's rows
    unitAccent, // 0xff0092ff: the USB button's blink, the chooser's row of the unit this hub holds
    menuHighlightTop, // 0xff414141: the gradient behind a highlighted menu row, top,
    menuHighlightMiddle, // 0xff282828: middle
    menuHighlightBottom, // 0xff1e1e1e: and bottom
    plainText, // 0xffffffff: fields that write white on black (hint bar, time picker, sort label)
    plainBackground, // 0xff000000: their background
    plainOutline, // 0x66ffffff: their outline
    pressedShade, // 0x88000000: laid over the face of a button held down
    hoverShade, // 0x44000000: over the face of a button under the pointer, and a pressed choice
    crossButton, // 0xffffeeee: the light face of the close and remove buttons at rest
    crossButtonTouched, // 0xccbbaaaa: the close button under the pointer, the remove button held
    panelCardLight, // 0xdd323030: a settings panel's card, the bottom left of its gradient,
    panelCardDark, // 0xdd111111: and its top right
    needleScale, // 0xff494949: marks and numbers of the VU and dBFS needle scales
    numRoles
};
} // namespace QVTL_RoleColourId

/** The role colours, made and read like the sets: QVTL_RoleColours[QVTL_RoleColourId::menuText]. */
extern const std::array<juce::Colour, QVTL_RoleColourId::numRoles> QVTL_RoleColours;
