/*
 * Draws the popup menu's window, items and section headers, using colours fixed in this file. Each
 * item is laid out by trimming one rectangle from both sides in turn. A left column holds an icon
 * or tick and a right strip holds a submenu arrow; the text and any shortcut share what remains.
 */
#include "PopupMenu_LAF.h"
#include "QVTL_Colours.h"

namespace juce
{
namespace
{
    const Colour backgroundTop { 0xff373737 };
    const Colour backgroundBottom { 0xff282828 };
    const Colour backgroundOutline { 0x99000000 };
    const Colour separatorColour { 0x4cb2b5be };
    const Colour activeText { 0xffb2b5be };
    const Colour inactiveText { 0x80b2b5be };
} // namespace

PopupMenu_LAF::PopupMenu_LAF() : QvLookAndFeel (LookAndFeel_V4::getDarkColourScheme()) {}

PopupMenu_LAF::~PopupMenu_LAF() = default;

void PopupMenu_LAF::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    // A vertical gradient fills the full height, then a 1 px outline is drawn on all four edges.
    g.setGradientFill ({ backgroundTop, 0.0f, 0.0f, backgroundBottom, 0.0f, (float) height, false });
    g.fillAll();

    g.setColour (backgroundOutline);
    g.drawRect (0, 0, width, height, 1);
}

void PopupMenu_LAF::drawPopupMenuItem (Graphics& g,
                                       const Rectangle<int>& area,
                                       bool isSeparator,
                                       bool isActive,
                                       bool isHighlighted,
                                       bool isTicked,
                                       bool hasSubMenu,
                                       const String& text,
                                       const String& shortcutKeyText,
                                       const Drawable* icon,
                                       const Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Puts the line on the middle row: at height 9 the offset is roundToInt(4.0) = 4, leaving
        // rows 0 to 3 above and rows 5 to 8 below.
        r.removeFromTop (roundToInt (((float) r.getHeight() * 0.5f) - 0.5f));

        g.setColour (separatorColour);
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        // The gradient runs from the top to area height - 2, which is the height of r after its 1
        // px inset, with a third colour added halfway.
        ColourGradient bar (QVTL_RoleColours[QVTL_RoleColourId::menuHighlightTop],
                            0.0f,
                            0.0f,
                            QVTL_RoleColours[QVTL_RoleColourId::menuHighlightBottom],
                            0.0f,
                            (float) area.getHeight() - 2.0f,
                            false);
        bar.addColour (0.5, QVTL_RoleColours[QVTL_RoleColourId::menuHighlightMiddle]);
        g.setGradientFill (bar);
        g.fillRect (r);
    }

    g.setColour (isActive ? activeText : inactiveText);

    // The side inset is capped at 5 px and shrinks for narrow items: a 60 px wide item gets 3 px.
    r.reduce (jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // Keeps 30% headroom above the text: a 22 px tall row caps the font at about 16.9 px.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column is reserved for every item, so text lines up whether or not an item has an
    // icon or tick.
    const auto iconArea = r.removeFromLeft (roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g,
                          iconArea,
                          RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize,
                          1.0f);
        // Only icons get an extra gap of half the font height; ticked items start their text right
        // after the column.
        r.removeFromLeft (roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The tick is narrowed by a fifth of the column width on each side and scaled to fit with
        // its proportions kept.
        g.fillPath (tick,
                    tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the menu font's ascent, not from the possibly capped font, so
        // its size does not follow the row height.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, PathStrokeType (2.0f));
    }

    // Leaves 3 px before the arrow or the right edge, for both the text and the shortcut.
    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        // The shortcut is drawn smaller and slightly narrowed, aligned right within the same area
        // as the item text.
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
    }
}

void PopupMenu_LAF::drawPopupMenuSectionHeader (Graphics& g,
                                                const Rectangle<int>& area,
                                                const String& sectionName)
{
    g.setFont (Font (15.0f));
    g.setColour (activeText);
    // The header sits in the top 80% of its area, aligned to the bottom of that part, 12 px from
    // the left and 4 px from the right.
    g.drawFittedText (sectionName,
                      area.getX() + 12,
                      area.getY(),
                      area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f),
                      Justification::bottomLeft,
                      1);
}

} // namespace juce
