/*
 * Tests QvSnapshots, a strip of 32 numbered buttons laid out in two rows of 16 that scale and
 * centre with the strip's size. It also checks which glyph segments light for a selected number
 * and that the buttons form one radio group yet report every click. The strip's hover hook fires
 * only when the mouse comes from or goes to outside the strip, and QvSnapshotsAnimated places the
 * strip by its state. The fixture installs the look-and-feel and one strip, which each test sizes
 * first.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/QvSnapshots.h"
#include "gui_toolkit/QvToolkitSymbols.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
// The Part's digit table: shapes that light each digit.
const std::vector<int> litShapes[] = {
    { 0, 1, 2, 3, 4, 5, 6, 7 },    { 0, 10, 11, 4, 5 }, { 0, 1, 2, 9, 8, 6, 5, 4 },
    { 0, 1, 2, 9, 3, 4, 5 },       { 7, 8, 9, 2, 3 },   { 1, 0, 7, 8, 9, 3, 4, 5 },
    { 1, 0, 7, 6, 5, 4, 3, 9, 8 }, { 0, 1, 2, 3 },      { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
    { 0, 1, 2, 3, 4, 5, 7, 8, 9 },
};

struct SnapshotsTest : ::testing::Test
{
    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    QvSnapshots strip;
};
} // namespace

TEST_F (SnapshotsTest, LayoutByWidthOrHeight)
{
    struct Case
    {
        int w, h;
        Rectangle<int> first, seventeenth;
        Rectangle<float> firstGlyph; // in strip coordinates
    };
    // At 100 high the buttons are 60 x 40, so 16 span 960 and the 10 left over is split: x starts
    // at 5. At 45 high they are 30 x 20, so the rows are 480 wide and (970 - 480) / 2 = 245.
    // Button 16 sits directly below button 0, and button 31 ends 16 widths after the first.
    const Case cases[] = {
        { 970, 100, { 5, 10, 60, 40 }, { 5, 50, 60, 40 }, { 10.0f, 15.0f, 50.0f, 30.0f } },
        { 970, 45, { 245, 2, 30, 20 }, { 245, 22, 30, 20 }, { 247.5f, 5.0f, 25.0f, 15.0f } },
    };

    for (const auto& c : cases)
    {
        strip.setSize (c.w, c.h);
        EXPECT_EQ (strip.getButton (0).getBounds(), c.first) << c.h;
        EXPECT_EQ (strip.getButton (16).getBounds(), c.seventeenth) << c.h;
        // glyphArea is in the button's own coordinates, so the button's position is added: in the
        // first case (5, 5) inside a button at (5, 10) gives (10, 15).
        EXPECT_EQ (strip.getButton (0).glyphArea + strip.getButton (0).getPosition().toFloat(), c.firstGlyph)
            << c.h;
        EXPECT_EQ (strip.getButton (31).getBounds().getRight(), c.first.getX() + 16 * c.first.getWidth());
    }
    // Names count from 1: index 6 is number 7.
    EXPECT_EQ (strip.getButton (6).getName(), "SnapButton_7");
}

TEST_F (SnapshotsTest, LitShapesFollowTheDigitTable)
{
    strip.setSize (1940, 200); // large glyphs, so the face's inner shadow leaves segment centres alone

    for (int number : { 7, 20, 32 })
    {
        // Numbers count from 1, so number 7 is button 6. Each number is split into tens and units,
        // so 7 gives the digits 0 and 7.
        auto& button = strip.getButton (number - 1);
        button.setToggleState (true, dontSendNotification);
        const auto image = render (button);
        const int digits[] = { number / 10, number % 10 };

        for (int d = 0; d < 2; ++d)
        {
            const auto& table = litShapes[digits[d]];
            // Each cell checks all 16 shapes, lit and unlit. A shape counts as lit when the pixel
            // at its centre has red above 0xc0, and lit must match its presence in the digit's
            // table entry.
            for (int shape = 0; shape < 16; ++shape)
            {
                Path segment = qv::symbols::snapshotSegment (shape);
                // the second cell sits one cell width further right (ghost path = both cells)
                const auto cellWidth = button.getGhostPath().getBounds().getWidth() / 2.0f;
                segment.applyTransform (
                    AffineTransform::translation (d * cellWidth, 0.0f).followedBy (button.glyphTransform));
                const auto centre = segment.getBounds().getCentre().roundToInt();
                const bool lit = std::find (table.begin(), table.end(), shape) != table.end();
                EXPECT_EQ (pixelAt (image, centre.x, centre.y).getRed() > 0xc0, lit)
                    << number << " cell " << d << " shape " << shape << " "
                    << pixelAt (image, centre.x, centre.y).toDisplayString (true);
            }
        }
    }

    // The rendered "20" is written out for a person to look at.
    writeRender (render (strip.getButton (19)), "snapshot_20_on");
}

TEST_F (SnapshotsTest, ClickingTheSelectedNumberReportsAgain)
{
    strip.setSize (970, 100);
    strip.setVisible (true);
    std::vector<int> reported;
    strip.onSnapshotClicked = [&reported] (int index) { reported.push_back (index); };

    // Clicking the already selected button 4 still reports, so the callback sees 4 twice. The
    // toggle states then show that selecting 9 cleared 4.
    for (int index : { 4, 4, 9 })
        click (strip.getButton (index), { 10.0f, 10.0f });

    EXPECT_EQ (reported, (std::vector<int> { 4, 4, 9 }));
    EXPECT_FALSE (strip.getButton (4).getToggleState()) << "one radio group";
    EXPECT_TRUE (strip.getButton (9).getToggleState());
}

TEST_F (SnapshotsTest, HoverHookOnlyForTheMarginEnteredAndLeftForOutside)
{
    strip.setSize (970, 100);
    std::vector<bool> hover;
    strip.onHoverChanged = [&hover] (bool entered) { hover.push_back (entered); };

    // Points are in strip coordinates: (2, 2), (3, 3) and (2, 98) lie in the margin around the
    // buttons, which start at (5, 10).
    auto at = [this] (float x, float y) { return mouseEvent (strip, { x, y }); };
    strip.mouseEnter (at (2.0f, 2.0f)); // the margin
    strip.mouseExit (at (30.0f, 30.0f)); // onto a button: still over the strip
    strip.mouseEnter (at (3.0f, 3.0f)); // back to the margin: already inside
    strip.mouseExit (at (-5.0f, 50.0f)); // out of the strip
    // Only the first entry and the real exit reach the hook; moving onto a button and back to the
    // margin are not changes.
    EXPECT_EQ (hover, (std::vector<bool> { true, false }));

    strip.mouseEnter (at (2.0f, 2.0f));
    // leaving straight from a button sends the strip nothing: it stays inside until the margin
    // is next left
    EXPECT_TRUE (strip.isMouseInside());
    // This entry comes while the strip still counts the mouse inside, so it adds nothing; the
    // third report came from the entry just above.
    strip.mouseEnter (at (2.0f, 98.0f));
    EXPECT_EQ (hover, (std::vector<bool> { true, false, true }));
}

TEST_F (SnapshotsTest, ContainerShowsOrHidesTheStripByState)
{
    QvSnapshotsAnimated container;
    container.setSize (970, 100);
    EXPECT_EQ (container.getStrip().getBounds(), Rectangle<int> (0, 0, 970, 100));
    // At state 0 the strip fills the container. After stripState is set to 1, the test calls
    // resized itself, and the strip moves up by its full height to y -100.
    container.stripState = 1;
    container.resized();
    EXPECT_EQ (container.getStrip().getBounds(), Rectangle<int> (0, -100, 970, 100));

    // A separate strip with number 7 selected is rendered for a person to look at.
    QvSnapshots sheet;
    sheet.setSize (970, 100);
    sheet.getButton (6).setToggleState (true, dontSendNotification);
    writeRender (render (sheet), "snapshot_strip");
}
