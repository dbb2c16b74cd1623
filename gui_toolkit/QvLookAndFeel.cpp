/*
 * Builds the editor look on LookAndFeel_V4. The constructor sets menu and button colours, makes
 * five typefaces from the embedded face table and installs the process-wide resolver.
 * getTypefaceForFont then hands out one of the four Lato faces by style flags, and the resizer bar
 * is drawn as three thin rounded strips.
 */
#include "QvLookAndFeel.h"

#include "QvEmbeddedFaces.h"
#include "QvTypefaceResolver.h"

namespace juce
{
QvLookAndFeel::QvLookAndFeel (LookAndFeel_V4::ColourScheme scheme) : LookAndFeel_V4 (scheme)
{
    setColour (PopupMenu::backgroundColourId, QVTL_RoleColours[QVTL_RoleColourId::menuBackground]);
    setColour (PopupMenu::highlightedBackgroundColourId, QVTL_RoleColours[QVTL_RoleColourId::menuBar]);
    setColour (TextButton::buttonColourId, QVTL_RoleColours[QVTL_RoleColourId::menuBar]);

    // A missing style falls back to the family's first face, and a face whose data cannot be found
    // or loaded leaves its pointer null.
    classicConsoleTypeface = qv::EmbeddedFaces::createTypeface ("Classic Console", "Regular");
    regularTypeface = qv::EmbeddedFaces::createTypeface ("Lato", "Regular");
    boldTypeface = qv::EmbeddedFaces::createTypeface ("Lato", "Bold");
    italicTypeface = qv::EmbeddedFaces::createTypeface ("Lato", "Italic");
    boldItalicTypeface = qv::EmbeddedFaces::createTypeface ("Lato", "Bold Italic");

    QvTypefaceResolver::install();
}

QvLookAndFeel::~QvLookAndFeel()
{
    classicConsoleTypeface = nullptr;
    regularTypeface = nullptr;
    boldTypeface = nullptr;
    italicTypeface = nullptr;
    boldItalicTypeface = nullptr;

    Typeface::clearTypefaceCache();
}

const char* QvLookAndFeel::latoStyleForFlags (int styleFlags) noexcept
{
    switch (styleFlags)
    {
        case Font::bold:
            return "Bold";
        case Font::italic:
            return "Italic";
        case Font::bold | Font::italic:
            return "Bold Italic";
        default:
            return "Regular";
    }
}

Typeface::Ptr QvLookAndFeel::getTypefaceForFont (const Font& font)
{
    // This is an exact match on the flags, as in latoStyleForFlags, so bold underlined (1 | 4 = 5)
    // falls to the default and gets the regular face; the font's typeface name is never read.
    switch (font.getStyleFlags())
    {
        case Font::bold:
            return boldTypeface;
        case Font::italic:
            return italicTypeface;
        case Font::bold | Font::italic:
            return boldItalicTypeface;
        default:
            return regularTypeface;
    }
}

void QvLookAndFeel::drawStretchableLayoutResizerBar (Graphics& g,
                                                     int width,
                                                     int height,
                                                     bool isVerticalBar,
                                                     bool isMouseOver,
                                                     bool isMouseDragging)
{
    if (width < 2 || height < 2)
        return;

    const auto w = (float) width;
    const auto h = (float) height;

    // Pieces along the bar: two hairline edges and a centre line that reach further; a short bar
    // gets all three over its whole length.
    const auto length = isVerticalBar ? h : w;
    const auto across = isVerticalBar ? w : h;
    // Example: a vertical bar 200 high gets its edges from 30 to 170 and its centre line from 20
    // to 180.
    const bool shortBar = (isVerticalBar ? height : width) < 31;
    const auto edgeStart = shortBar ? 0.0f : 30.0f;
    const auto edgeLength = shortBar ? length : length - 60.0f;
    const auto centreStart = shortBar ? 0.0f : 20.0f;
    const auto centreLength = shortBar ? length : length - 40.0f;

    // Swaps the axes so each strip is given once, as position across and along, for both
    // orientations.
    auto piece = [isVerticalBar] (float acrossPos, float alongPos, float thickness, float along)
    {
        return isVerticalBar ? Rectangle<float> (acrossPos, alongPos, thickness, along)
                             : Rectangle<float> (alongPos, acrossPos, along, thickness);
    };

    Path p;
    p.addRoundedRectangle (piece (0.0f, edgeStart, 0.4f, edgeLength), 0.2f);
    p.addRoundedRectangle (piece ((across - 1.0f) * 0.5f, centreStart, 1.0f, centreLength), 0.5f);
    p.addRoundedRectangle (piece (across - 0.4f, edgeStart, 0.4f, edgeLength), 0.2f);

    const auto& scheme = getCurrentColourScheme();
    // While dragging, the bar uses the highlighted text colour at alpha 0xbf; otherwise it uses
    // the default text colour at 0x80 under the mouse and 0x40 at rest.
    const auto colour =
        isMouseDragging
            ? scheme.getUIColour (ColourScheme::highlightedText).withAlpha ((uint8) 0xbf)
            : scheme.getUIColour (ColourScheme::defaultText).withAlpha ((uint8) (isMouseOver ? 0x80 : 0x40));
    g.setColour (colour);
    g.fillPath (p);
}

LookAndFeel_V4::ColourScheme QvLookAndFeel::getHubEditorColourScheme()
{
    // Nine colours in ColourScheme::UIColour order, from windowBackground to menuText, so
    // defaultText is the fifth and highlightedText the seventh.
    return { 0xff323e44, 0xff263238, 0xff323e44, 0xff8e989b, 0xffeeeedd,
             0xff42a2c8, 0xffffffee, 0xff181f22, 0xffffffff };
}

} // namespace juce
