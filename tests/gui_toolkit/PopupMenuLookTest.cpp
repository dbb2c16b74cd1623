/*
 * Renders popup menu items, separators and section headers with PopupMenu_LAF into images and
 * checks their pixels. The checks cover separator placement, font size against item height, the
 * highlight gradient, inactive alpha, icon versus tick, header text position, and a golden image
 * of all states. ItemState bundles the arguments of drawPopupMenuItem with defaults for an active,
 * plain item, so each test sets only the flags it examines. item() and header() draw one element
 * each onto a fresh image through the harness draw(), and the pixel helpers then inspect that
 * image.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/PopupMenu_LAF.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
// The text colour expected for an active item, which the tick is drawn in too.
const Colour activeText (0xffb2b5be);

struct ItemState
{
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    String text = "Recall hardware settings", shortcut;
    const Drawable* icon = nullptr;
    const Colour* textColour = nullptr;
};

void drawItem (PopupMenu_LAF& look, Graphics& g, int w, int h, const ItemState& s)
{
    look.drawPopupMenuItem (g,
                            { 0, 0, w, h },
                            s.separator,
                            s.active,
                            s.highlighted,
                            s.ticked,
                            s.subMenu,
                            s.text,
                            s.shortcut,
                            s.icon,
                            s.textColour);
}

// The default Colour is transparent black, so unless a background is passed, any pixel with alpha
// comes from the item itself.
Image item (PopupMenu_LAF& look, int w, int h, const ItemState& s, Colour background = {})
{
    return draw (
        w,
        h,
        [&] (Graphics& g) { drawItem (look, g, w, h, s); },
        background);
}

// Always 200 px wide; only the height varies, so header tests compare text position across
// heights.
Image header (PopupMenu_LAF& look, int h)
{
    return draw (200, h, [&] (Graphics& g) { look.drawPopupMenuSectionHeader (g, { 0, 0, 200, h }, "HE"); });
}

int brightestAlpha (const Image& image)
{
    int alpha = 0;
    // The callback always returns false, so the count is discarded; it is used only to visit every
    // pixel and keep the highest alpha.
    countPixels (image,
                 image.getBounds(),
                 [&alpha] (Colour c)
                 {
                     alpha = jmax (alpha, (int) c.getAlpha());
                     return false;
                 });
    return alpha;
}

struct PopupMenuLookTest : ::testing::Test
{
    PopupMenu_LAF look;
};
} // namespace

TEST_F (PopupMenuLookTest, SeparatorIsOneRowFiveInFromEachSide)
{
    struct Case
    {
        int w, h;
        Rectangle<int> line; // empty: nothing drawn
    };
    // For 100 x 11, the line is inset 5 px on each side (width 100 - 10 = 90) and sits at y 5.
    const Case cases[] = {
        { 100, 11, { 5, 5, 90, 1 } },
        { 100, 1, { 5, 0, 90, 1 } }, // the offset rounds to 0: the line is the item's top row
        { 9, 11, {} }, // narrower than 10: a line of width 0
    };

    for (const auto& c : cases)
    {
        ItemState s;
        s.separator = true;
        const auto image = item (look, c.w, c.h, s, Colours::black);
        EXPECT_EQ (inkBounds (image, Colours::black), c.line) << c.w << "x" << c.h;
        if (! c.line.isEmpty())
        {
            // The line is activeText at alpha 0x4c over the black background, within a tolerance
            // of 1.
            EXPECT_TRUE (sameColour (pixelAt (image, c.line.getX(), c.line.getY()),
                                     Colours::black.overlaidWith (Colour (0x4cb2b5be)),
                                     1));
        }
    }
}

TEST_F (PopupMenuLookTest, FontHeightIsLimitedByTheItemHeight)
{
    // The cap height of "H" follows the font: limited to 18 / 1.3 at 20 px, 17 from 25 px up.
    auto capHeight = [this] (int h)
    {
        ItemState s;
        s.text = "HHH";
        return inkBounds (item (look, 120, h, s)).getHeight();
    };

    // From 25 px up the cap height no longer grows, so 25 and 40 give the same ink height.
    EXPECT_EQ (capHeight (25), capHeight (40));
    EXPECT_LT (capHeight (20), capHeight (25));
    EXPECT_NEAR ((double) capHeight (20) / capHeight (25), (18.0 / 1.3) / 17.0, 0.1);
}

TEST_F (PopupMenuLookTest, HighlightBarOnlyForActiveItemsAndInactiveTextAtHalfAlpha)
{
    ItemState highlighted;
    highlighted.highlighted = true;
    const auto active = item (look, 160, 24, highlighted);
    // the three stops at 0, 11 and 22 (pixel centres sit half a row further down)
    EXPECT_TRUE (sameColour (pixelAt (active, 1, 1), Colour (0xff414141), 5));
    EXPECT_TRUE (sameColour (pixelAt (active, 158, 11), Colour (0xff282828), 2));
    EXPECT_TRUE (sameColour (pixelAt (active, 158, 22), Colour (0xff1e1e1e), 2));
    EXPECT_EQ (pixelAt (active, 0, 0), Colours::transparentBlack) << "the bar leaves a 1 px border";

    // Clearing active removes the bar entirely, since the pixel at (1, 1) is transparent. The text
    // is drawn at alpha 0x80, and nothing in the image is more opaque than that.
    highlighted.active = false;
    const auto inactive = item (look, 160, 24, highlighted);
    EXPECT_EQ (pixelAt (inactive, 1, 1), Colours::transparentBlack);
    EXPECT_EQ (brightestAlpha (inactive), 0x80);
    EXPECT_GT (countColour (inactive, inactive.getBounds(), Colour (0x80b2b5be), 3), 10);
}

TEST_F (PopupMenuLookTest, IconWinsOverTickAndPassedTextColourIsIgnored)
{
    DrawableRectangle icon;
    icon.setRectangle (Parallelogram<float> (Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    icon.setFill (Colours::lime);

    const Colour red (Colours::red);
    ItemState s;
    s.ticked = true;
    s.icon = &icon;
    s.textColour = &red;
    const auto withIcon = item (look, 160, 24, s);
    // The area left of the text, x 6 to 23 and y 1 to 23, where both the icon and the tick are
    // drawn.
    const Rectangle<int> iconArea (6, 1, 17, 22);

    EXPECT_GT (countColour (withIcon, iconArea, Colours::lime), 50);
    // Tick ink is grey, so low saturation with any alpha marks it, while the lime icon has high
    // saturation.
    auto greyInk = [] (Colour c) { return c.getAlpha() > 0 && c.getSaturation() < 0.2f; };
    EXPECT_EQ (countPixels (withIcon, iconArea, greyInk), 0) << "no tick beside the icon";
    // Red clearly ahead of green would mean the passed textColour was used.
    EXPECT_EQ (countPixels (withIcon,
                            withIcon.getBounds(),
                            [] (Colour c) { return c.getRed() > c.getGreen() + 40; }),
               0)
        << "no red text";

    // Without the icon, the same ticked state now draws a tick in activeText.
    s.icon = nullptr;
    const auto ticked = item (look, 160, 24, s);
    EXPECT_GT (countColour (ticked, iconArea, activeText, 2), 10) << "the tick in the text colour";
    EXPECT_GT (countPixels (ticked, iconArea, greyInk), 10);
}

TEST_F (PopupMenuLookTest, SectionHeaderTextBoxDropsTheFractionOfEightyPercent)
{
    // Bottom-aligned in a box 0.8 x the height, fraction dropped: 7 rows at 9, 8 rows at 10.
    const auto at9 = inkBounds (header (look, 9));
    const auto at10 = inkBounds (header (look, 10));
    ASSERT_FALSE (at9.isEmpty());
    // The box bottom moves down one row from height 9 to 10, so the ink bottom does too.
    EXPECT_EQ (at10.getBottom() - at9.getBottom(), 1);
    // The header text starts at least 12 px from the left edge.
    EXPECT_GE (at9.getX(), 12);
}

TEST_F (PopupMenuLookTest, SheetOfItemStates)
{
    DrawableRectangle icon;
    icon.setRectangle (Parallelogram<float> (Rectangle<float> (0.0f, 0.0f, 12.0f, 12.0f)));
    icon.setFill (Colour (0xff42a2c8));

    ItemState states[8];
    states[0].text = "Active";
    states[1].text = "Highlighted";
    states[1].highlighted = true;
    states[2].text = "Inactive";
    states[2].active = false;
    states[3].text = "Inactive, highlighted";
    states[3].active = false;
    states[3].highlighted = true;
    states[4].text = "Ticked";
    states[4].ticked = true;
    states[5].text = "With icon";
    states[5].icon = &icon;
    states[6].text = "Submenu";
    states[6].subMenu = true;
    states[7].text = "Save preset to file...";
    states[7].shortcut = "Shift";

    ItemState separator;
    separator.separator = true;

    const int w = 260, h = 24;
    const auto sheet = draw (w,
                             30 + 9 * h,
                             [&] (Graphics& g)
                             {
                                 look.drawPopupMenuBackground (g, w, 30 + 9 * h);
                                 look.drawPopupMenuSectionHeader (g, { 0, 0, w, 30 }, "Presets");
                                 // setOrigin is relative to the current origin, so each call moves
                                 // down by h. Item i starts at 30 + i * h, and the separator fills
                                 // the last of the 9 rows.
                                 g.setOrigin (0, 30);
                                 for (const auto& s : states)
                                 {
                                     drawItem (look, g, w, h, s);
                                     g.setOrigin (0, h);
                                 }
                                 drawItem (look, g, w, h, separator);
                             });

    // The render is written out before the golden comparison, so a mismatch can be inspected.
    writeRender (sheet, "popup_menu_items");
    EXPECT_TRUE (matchesGolden (sheet, "popup_menu_items"));
}
