/*
 * Tests how QvLookAndFeel draws stretchable-layout resizer bars, plus a few colours. resizerBar
 * draws a single bar in the given orientation and size. inkAlong reads the extent of ink along one
 * row or column, so the tests can pin where the centre line and edges start and stop at each
 * length, and how the colour follows hover and drag state. A golden sheet catches any other change
 * in drawing.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvLookAndFeel.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
// Expected half-open ranges along the bar's length, for its centre line and for its two edges.
struct BarCase
{
    bool vertical;
    int length;
    int alongStart, alongEnd; // of the centre line
    int edgeStart, edgeEnd; // of the two edges
};

Image resizerBar (QvLookAndFeel& look, bool vertical, int length, int thickness, bool over, bool dragging)
{
    // Thickness runs across the bar and length along it, so width and height swap with
    // orientation.
    const int w = vertical ? thickness : length;
    const int h = vertical ? length : thickness;
    return draw (w,
                 h,
                 [&] (Graphics& g)
                 { look.drawStretchableLayoutResizerBar (g, w, h, vertical, over, dragging); });
}

// Ink of one line of pixels across the bar (a column of a vertical bar, a row of a horizontal).
Rectangle<int> inkAlong (const Image& image, bool vertical, int across)
{
    // Limits the ink search to a one-pixel strip at offset across, measured against transparent
    // black.
    return inkBounds (image,
                      Colours::transparentBlack,
                      0,
                      vertical ? Rectangle<int> (across, 0, 1, image.getHeight())
                               : Rectangle<int> (0, across, image.getWidth(), 1));
}
} // namespace

TEST (QvLookAndFeelResizerBar, PiecesSpanTheBarByItsLength)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());

    // 9 pixels across: the centre line covers pixel 4 whole, the edges the first and last pixel.
    const BarCase cases[] = {
        { true, 30, 0, 30, 0, 30 },
        { true, 100, 20, 80, 30, 70 },
        { false, 30, 0, 30, 0, 30 },
        { false, 100, 20, 80, 30, 70 },
    };

    // At length 100 the centre runs from 20 to 80 and the edges from 30 to 70. At length 30 both
    // span the whole bar.
    for (const auto& c : cases)
    {
        const auto bar = resizerBar (look, c.vertical, c.length, 9, false, false);
        const auto centre = inkAlong (bar, c.vertical, 4);
        const auto edge = inkAlong (bar, c.vertical, 0);
        const auto farEdge = inkAlong (bar, c.vertical, 8);

        auto along = [&c] (Rectangle<int> r)
        { return c.vertical ? r.getVerticalRange() : r.getHorizontalRange(); };
        EXPECT_EQ (along (centre), Range<int> (c.alongStart, c.alongEnd)) << c.vertical << " " << c.length;
        EXPECT_EQ (along (edge), Range<int> (c.edgeStart, c.edgeEnd)) << c.vertical << " " << c.length;
        EXPECT_EQ (along (farEdge), Range<int> (c.edgeStart, c.edgeEnd)) << c.vertical << " " << c.length;
        // Column or row 2, between the edge at 0 and the centre at 4, must stay empty.
        EXPECT_TRUE (inkAlong (bar, c.vertical, 2).isEmpty()) << "nothing between edge and centre";
    }

    for (bool vertical : { true, false })
    {
        // A bar one pixel thick, or one pixel long, draws nothing, even while hovered and dragged.
        EXPECT_TRUE (inkBounds (resizerBar (look, vertical, 40, 1, true, true)).isEmpty());
        EXPECT_TRUE (inkBounds (resizerBar (look, vertical, 1, 9, true, true)).isEmpty());
    }
}

TEST (QvLookAndFeelResizerBar, ColourByStateWithDraggingWinningOverHover)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());

    struct Case
    {
        bool over, dragging;
        uint32 colour;
    };
    // Hover raises the alpha of the idle colour. Dragging gives its own colour, whether or not the
    // mouse is over the bar.
    const Case cases[] = {
        { false, false, 0x40eeeedd },
        { true, false, 0x80eeeedd },
        { false, true, 0xbfffffee },
        { true, true, 0xbfffffee },
    };

    for (const auto& c : cases)
    {
        const auto bar = resizerBar (look, true, 100, 9, c.over, c.dragging);
        // the alpha exactly; the colour within the rounding of JUCE's premultiplied pixels
        EXPECT_EQ (pixelAt (bar, 4, 50).getAlpha(), Colour (c.colour).getAlpha());
        // The colour channels may differ by up to 3 from the expected colour.
        EXPECT_TRUE (sameColour (pixelAt (bar, 4, 50), Colour (c.colour), 3))
            << c.over << c.dragging << " " << pixelAt (bar, 4, 50).toDisplayString (true);
    }
}

TEST (QvLookAndFeelResizerBar, SheetMatchesGolden)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    const auto sheet = draw (
        240,
        120,
        [&look] (Graphics& g)
        {
            // The three states drawn in each direction are idle, hover and drag.
            const bool states[][2] = { { false, false }, { true, false }, { false, true } };
            for (int i = 0; i < 3; ++i)
            {
                // setOrigin is relative, so the saved state is restored after each bar to stop the
                // offsets from adding up.
                Graphics::ScopedSaveState s (g);
                g.setOrigin (10 + i * 20, 10);
                look.drawStretchableLayoutResizerBar (g, 9, 100, true, states[i][0], states[i][1]);
            }
            for (int i = 0; i < 3; ++i)
            {
                Graphics::ScopedSaveState s (g);
                g.setOrigin (80, 10 + i * 20);
                look.drawStretchableLayoutResizerBar (g, 150, 9, false, states[i][0], states[i][1]);
            }
            Graphics::ScopedSaveState s (g);
            g.setOrigin (80, 80);
            // A short 30-pixel horizontal bar while dragging, where both pieces span the whole
            // bar.
            look.drawStretchableLayoutResizerBar (g, 30, 9, false, false, true);
        },
        Colour (0xff323e44));

    writeRender (sheet, "resizer_bars");
    // The sheet must match the stored golden image of the same name.
    EXPECT_TRUE (matchesGolden (sheet, "resizer_bars"));
}

TEST (QvLookAndFeelColours, MenuColoursAndTheAlphaTwinsOfSetB)
{
    QvLookAndFeel look (QvLookAndFeel::getHubEditorColourScheme());
    // Popup-menu and text-button colours under the hub scheme.
    EXPECT_EQ (look.findColour (PopupMenu::backgroundColourId), Colour (0xff36383d));
    EXPECT_EQ (look.findColour (PopupMenu::highlightedBackgroundColourId), Colour (0xff252629));
    EXPECT_EQ (look.findColour (TextButton::buttonColourId), Colour (0xff252629));

    // Each translucent colour id must equal its base colour with only the alpha replaced: 0xcc for
    // one, 0x4c for the dark one.
    EXPECT_EQ (QVTL_MeterColours[QVTL_MeterColourId::meterTranslucent],
               QVTL_MeterColours[QVTL_MeterColourId::meter].withAlpha ((uint8) 0xcc));
    EXPECT_EQ (QVTL_MeterColours[QVTL_MeterColourId::meterDarkTranslucent],
               QVTL_MeterColours[QVTL_MeterColourId::meterDark].withAlpha ((uint8) 0x4c));
}
