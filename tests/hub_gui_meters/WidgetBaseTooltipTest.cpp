// The widget base (a drop target without a slot, with its own tooltip window) and the tooltip
// look: placement beside the mouse, clamping into the parent, wrapping, and a render.

#include "MeterSlotTestSupport.h"
#include "QvGuiTestHarness.h"

#include "hub/gui/meters/QVTL_ToolTipWindow_LAF.h"
#include "hub/gui/meters/QVTL_WidgetBaseDropTargetComponent.h"

namespace
{
using namespace slottest;

// Screen is the smallest concrete widget base: it only counts its layout passes and keeps each
// parameter change it is handed, so the test can see what the base forwards to a subclass.
struct Screen : QVTL_WidgetBaseDropTargetComponent
{
    using QVTL_WidgetBaseDropTargetComponent::QVTL_WidgetBaseDropTargetComponent;

    void layoutWidgets() override { ++layouts; }
    void widgetParamChanged (int index, juce::var value) override { changes.emplace_back (index, value); }

    // Counts layoutWidgets calls; the first setBounds on a new screen is expected to cause exactly
    // one.
    int layouts = 0;
    // Each forwarded change as an index and value pair, in the order it arrived.
    std::vector<std::pair<int, juce::var>> changes;
};

using WidgetBase = HubFixture;

TEST_F (WidgetBase, AcceptsNoDragPaintsNothingAndPassesLayoutAndParameters)
{
    Screen screen (hub);
    screen.setBounds (0, 0, 300, 200);
    EXPECT_EQ (screen.layouts, 1);

    // A node entry, a tile description and a plain string: the base turns away every kind of drag.
    for (const auto& description : { entry (0x4e01).toVar(), tileDescription(), juce::var ("x") })
        EXPECT_FALSE (screen.isInterestedInDragSource (drag (description)));

    // even a drag that arrives anyway leaves no highlight
    screen.itemDragEnter (drag (entry (0x4e01).toVar()));
    // An empty ink area in the render means the drag enter drew nothing over the screen.
    const auto image = qvtest::gui::render (screen);
    EXPECT_TRUE (qvtest::gui::inkBounds (image).isEmpty());
    // A drop that arrives anyway binds nothing, connects nothing and never gives the remove button
    // a parent.
    screen.itemDropped (drag (entry (0x4e01).toVar()));
    EXPECT_FALSE (screen.isBound());
    EXPECT_FALSE (screen.isConnected());
    EXPECT_EQ (screen.getRemoveButton().getParentComponent(), nullptr);

    // The screen listens to the left clock colour, so the single write below should arrive as one
    // widgetParamChanged with the same index and value.
    const auto handle = params.addNonAutomatableParamListener (&screen, ParamId::clockColour.left, true);
    // The colour is cast to int both here and in the check below, so the stored var and the
    // expected value have the same signed form.
    set (ParamId::clockColour.left, (int) 0xff102030);
    ASSERT_EQ (screen.changes.size(), 1u);
    EXPECT_EQ (screen.changes[0].first, ParamId::clockColour.left);
    EXPECT_EQ ((int) screen.changes[0].second, (int) 0xff102030);

    // The tooltip window uses the screen's own tooltip look, is a child of the screen and is not
    // opaque.
    EXPECT_EQ (&screen.getTooltipWindow().getLookAndFeel(), &screen.getTooltipLook());
    EXPECT_EQ (screen.getTooltipWindow().getParentComponent(), &screen);
    EXPECT_FALSE (screen.getTooltipWindow().isOpaque());
}

// Installs the typeface resolver before each test, so tooltip text layouts are measured with the
// resolved fonts.
class TooltipLook : public ::testing::Test
{
protected:
    void SetUp() override { juce::QvTypefaceResolver::install(); }

    // The expected box for a tip is the look's own text layout plus 20 px in each dimension,
    // rounded to whole pixels.
    juce::Point<int> boxSize (const juce::String& text) const
    {
        const auto layout = QVTL_ToolTipWindow_LAF::createTooltipLayout (text, juce::Colours::white);
        return { juce::roundToInt (layout.getWidth() + 20.0f),
                 juce::roundToInt (layout.getHeight() + 20.0f) };
    }

    QVTL_ToolTipWindow_LAF look;
};

TEST_F (TooltipLook, OpensTowardsTheRoomyQuarterAndStaysInsideTheParent)
{
    const juce::String tip ("Peak hold");
    const auto size = boxSize (tip);
    const juce::Rectangle<int> parent (100, 50, 800, 480);

    struct Case
    {
        const char* what;
        juce::Point<int> mouse;
        juce::Point<int> expected;
    };
    // In the parent's upper left the box opens 24 px right of and 6 px below the mouse, so (200,
    // 100) gives (224, 106); near the right or bottom it flips to end 12 px left of or 6 px above
    // the mouse; outside the parent it is pushed back in, so x 2000 gives 900 minus the width and
    // y -100 gives the parent's top, 50.
    const Case cases[] = {
        { "upper left", { 200, 100 }, { 224, 106 } },
        { "upper right", { 800, 100 }, { 800 - size.x - 12, 106 } },
        { "lower left", { 200, 400 }, { 224, 400 - size.y - 6 } },
        { "lower right", { 800, 400 }, { 800 - size.x - 12, 400 - size.y - 6 } },
        { "left edge", { 90, 60 }, { 114, 66 } },
        { "past the right edge", { 2000, 60 }, { 900 - size.x, 66 } },
        { "above the top", { 200, -100 }, { 224, 50 } },
        { "past the bottom", { 200, 1000 }, { 224, 530 - size.y } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = look.getTooltipBounds (tip, c.mouse, parent);
        EXPECT_EQ (r.getPosition(), c.expected);
        EXPECT_EQ (r.getWidth(), size.x);
        EXPECT_EQ (r.getHeight(), size.y);
        // Whatever the case, the box keeps its measured size and lies wholly inside the parent.
        EXPECT_TRUE (parent.contains (r));
    }
}

TEST_F (TooltipLook, WrapsAt400AndIsCutToASmallParent)
{
    // Thirty repeats make a text far wider than one line, so it must wrap.
    const auto longTip = juce::String::repeatedString ("level meter ", 30);
    const auto size = boxSize (longTip);
    // A width between 380 and 420 px matches wrapping at about 400 px plus the 20 px padding; a
    // height above 48 px shows that the text wrapped.
    EXPECT_LE (size.x, 420);
    EXPECT_GT (size.x, 380);
    EXPECT_GT (size.y, 20 + 2 * 14);

    const auto shortSize = boxSize ("Reset");
    // A short tip is not widened to the wrap width.
    EXPECT_LT (shortSize.x, 100);

    const juce::Rectangle<int> small (0, 0, 120, 40);
    const auto r = look.getTooltipBounds (longTip, { 10, 10 }, small);
    // A parent smaller than the box turns the result into the parent's own rectangle, so the
    // tooltip is cut to it rather than spilling out.
    EXPECT_EQ (r, juce::Rectangle<int> (0, 0, 120, 40));
}

TEST_F (TooltipLook, Render)
{
    const juce::String tip ("Drag a node from the list onto a meter to show its measurement here.");
    const auto r = look.getTooltipBounds (tip, { 10, 10 }, { 0, 0, 800, 480 });
    // The image is 20 px larger than the box, and the origin moves by 10 px, so the box sits
    // inside a 10 px margin of the 0xff405060 background.
    const auto image = qvtest::gui::draw (
        r.getWidth() + 20,
        r.getHeight() + 20,
        [&] (juce::Graphics& g)
        {
            g.setOrigin (10, 10);
            look.drawTooltip (g, tip, r.getWidth(), r.getHeight());
        },
        juce::Colour (0xff405060));
    qvtest::gui::writeRender (image, "tooltip");

    // the box's fill over the background, its light outline and text
    EXPECT_TRUE (
        qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 10 + r.getWidth() / 2, 12),
                                 juce::Colour (0xff0b0909).interpolatedWith (juce::Colour (0xff405060), 0.1f),
                                 6));
    // More than 50 pixels close to the light colour show that the outline and the text were drawn.
    EXPECT_GT (qvtest::gui::countColour (image, image.getBounds(), juce::Colour (0xffe6dac6), 40), 50);
}
} // namespace
