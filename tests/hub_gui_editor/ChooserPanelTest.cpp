// The chooser panel's split between palette and node list, and the stored share that follows it.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/editor/Drak_ChooserPanel.h"

namespace
{
using namespace screentest;
using namespace qvtest::gui;

class Chooser : public HubFixture
{
protected:
    // the share is also kept in the per-user settings file, which tests of this process share
    void SetUp() override
    {
        HubFixture::SetUp();
        set (ParamId::chooserLayoutBarPosition, (double) 0.3f);
    }

    double share() const { return (double) get (ParamId::chooserLayoutBarPosition); }

    std::unique_ptr<Drak_ChooserPanel> open()
    {
        auto panel = std::make_unique<Drak_ChooserPanel> (services, params);
        panel->setBounds (0, 0, Drak_ChooserPanel::designWidth, Drak_ChooserPanel::designHeight);
        return panel;
    }

    /** Palette, bar and node list side by side at full height. */
    static void expectSplit (Drak_ChooserPanel& panel, int paletteWidth)
    {
        EXPECT_EQ (panel.getPalette().getBounds(), juce::Rectangle<int> (0, 0, paletteWidth, 250));
        EXPECT_EQ (panel.getResizerBar().getBounds(), juce::Rectangle<int> (paletteWidth, 0, 8, 250));
        EXPECT_EQ (panel.getNodeList().getBounds(),
                   juce::Rectangle<int> (paletteWidth + 8, 0, 1216 - paletteWidth, 250));
    }
};

TEST_F (Chooser, AFreshPanelGivesThePaletteAboutAThird)
{
    auto panel = open();
    expectSplit (*panel, 367);
    EXPECT_NEAR (share(), 0.3, 0.001);
    EXPECT_DOUBLE_EQ (share(), 367.0 / 1224.0);
}

TEST_F (Chooser, AStoredShareIsTheFirstLayoutsSplit)
{
    // a new window keeps the user's split
    set (ParamId::chooserLayoutBarPosition, 0.5);
    auto panel = open();
    expectSplit (*panel, 612);
    EXPECT_DOUBLE_EQ (share(), 0.5);
}

TEST_F (Chooser, AShareFromOutsideMovesTheBarWithinItsLimits)
{
    struct Case
    {
        juce::var value;
        int paletteWidth;
    };
    const Case cases[] = {
        { 0.9, 910 }, // three quarters less the bar: r(0.7434640 x 1224)
        { 0.1, 306 }, // a quarter
        { 0.5, 612 },
        { 0.2520424723625183, 308 }, // exactly 308.5 in float: to the even neighbour
        { 0.2528594732284546, 310 }, // exactly 309.5
        { "not a number", 306 },
        { std::numeric_limits<double>::quiet_NaN(), 367 }, // read as the default 0.3
    };

    auto panel = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        set (ParamId::chooserLayoutBarPosition, c.value);
        expectSplit (*panel, c.paletteWidth);
        EXPECT_DOUBLE_EQ (share(), c.paletteWidth / 1224.0) << "the share written back is the palette's";
        EXPECT_EQ (panel->getLastBarPosition(), c.paletteWidth);
    }
}

TEST_F (Chooser, TheSamePositionTwiceDoesNothing)
{
    auto panel = open();
    set (ParamId::chooserLayoutBarPosition, 0.5);

    EveryWrite writes (params);
    set (ParamId::chooserLayoutBarPosition, 0.5);
    set (ParamId::chooserLayoutBarPosition, 0.5001); // the same pixel
    EXPECT_EQ (writes.ids,
               (std::vector<int> { ParamId::chooserLayoutBarPosition, ParamId::chooserLayoutBarPosition }))
        << "no write of the panel's own";
    expectSplit (*panel, 612);
}

TEST_F (Chooser, DraggingTheBarMovesTheSplitAndTheShare)
{
    auto panel = open();
    auto& bar = panel->getResizerBar();

    bar.mouseDown (mouseEvent (bar, { 4, 100 }));
    bar.mouseDrag (dragEvent (bar, { 4, 100 }, { 104, 100 }));
    expectSplit (*panel, 467);
    EXPECT_DOUBLE_EQ (share(), 467.0 / 1224.0);

    // no further than three quarters
    bar.mouseDrag (dragEvent (bar, { 4, 100 }, { 904, 100 }));
    expectSplit (*panel, 910);
}

TEST_F (Chooser, RendersAtItsDesignSize)
{
    auto panel = open();
    writeRender (render (*panel), "chooser_1224x250");

    const auto image = render (*panel);
    EXPECT_TRUE (sameColour (pixelAt (image, 183, 63), juce::Colour (0xff030303)))
        << "the palette's ground between tiles";
}
} // namespace
