// The meters dock: entry layout from the previews, the close button on the hovered entry, what a
// click selects and what the close button removes.

#include "QvGuiTestHarness.h"
#include "ViewTestSupport.h"

namespace
{
using namespace viewtest;
using namespace qvtest::gui;

// Each test gets an 800 x 100 dock on the left screen's type and list parameters.
struct MetersDock : ViewFixture
{
    MetersDock() { dock.setBounds (0, 0, 800, 100); }

    // Gives one cleared ARGB image per screen type, 132 x 80 unless sizes are given.
    std::unordered_map<int, juce::Image> previews (std::initializer_list<int> types, int w = 132, int h = 80)
    {
        std::unordered_map<int, juce::Image> map;
        for (auto t : types)
            map[t] = juce::Image (juce::Image::ARGB, w, h, true);
        return map;
    }

    // A click as the dock sees it: the release is a drag event from the press point, so it may
    // land elsewhere.
    void press (juce::Point<float> down, juce::Point<float> up)
    {
        dock.mouseDown (mouseEvent (dock, down));
        dock.mouseUp (dragEvent (dock, down, up));
    }

    Drak_MetersDock dock { ParamId::screenMeterType.left, ParamId::screenMeterTypes.left, params };
};

TEST_F (MetersDock, LaysItsEntriesOutInTheOrderOfTheList)
{
    showList ({ 0, 9, 3, 16 });
    // Previews arrive in another order and the intro, 0, gets none, yet the entries follow the
    // list with 0 left out.
    dock.setThumbnails (previews ({ 16, 3, 9 }));

    EXPECT_TRUE (dock.isComplete());
    ASSERT_EQ (dock.getOrder(), (std::vector<int> { 9, 3, 16 }));

    for (size_t i = 0; i < 3; ++i)
    {
        const auto type = dock.getOrder()[i];
        // A 132 x 80 preview is drawn at 66 x 40. Each entry is 96 px on from the last: its 86 px
        // frame plus a 10 px gap. The frame reaches 10 px beyond the picture on each side and runs
        // from y 10 to 90, with the text in its bottom 30 px. Entry 1 has its picture at x 126 and
        // its frame from 116 to 202.
        const auto x = 30.0f + 96.0f * (float) i;
        EXPECT_EQ (dock.getThumbnailRect (type), juce::Rectangle<float> (x, 20, 66, 40));
        EXPECT_EQ (dock.getFrameRect (type), juce::Rectangle<float> (x - 10, 10, 86, 80));
        EXPECT_EQ (dock.getTextRect (type), juce::Rectangle<float> (x - 10, 60, 86, 30));
    }

    EXPECT_EQ (dock.getName (9), "RTA");
    EXPECT_EQ (dock.getName (0), "") << "the intro has no name";
    EXPECT_EQ (dock.getName (40), "");

    // an empty picture still gets a frame and a name, 20 wide
    dock.setThumbnails ({ { 4, juce::Image() } });
    // A null image is 0 wide, so the frame is just its two 10 px margins. Type 4 is not in the
    // list, yet it gets a frame once its preview is handed over.
    EXPECT_EQ (dock.getFrameRect (4), juce::Rectangle<float> (20, 10, 20, 80));
    EXPECT_EQ (dock.getFrameRect (9), juce::Rectangle<float>())
        << "previews no longer handed over are dropped";
}

TEST_F (MetersDock, TheCloseButtonSitsOnTheHoveredEntrysCorner)
{
    showList ({ 0, 9, 3 });
    // Hovering before any previews are handed over shows no button.
    dock.mouseMove (mouseEvent (dock, { 50.0f, 50.0f }));
    EXPECT_FALSE (dock.getCloseButton().isVisible()) << "before any previews";

    dock.setThumbnails (previews ({ 9, 3 }));

    struct Case
    {
        juce::Point<float> at;
        bool shown;
        juce::Point<int> topLeft;
    };
    // The 24 x 24 button is centred on the hovered frame's top-left corner: 20 - 12 = 8 and 10 -
    // 12 = -2. The first frame spans x 20 to 106 and y 10 to 90, its right and bottom edges
    // excluded, and the next frame starts at 116.
    const Case cases[] = {
        { { 20, 10 }, true, { 8, -2 } }, // the frame's top-left corner belongs to it
        { { 105.9f, 89.9f }, true, { 8, -2 } }, { { 106, 50 }, false, {} }, // right edge
        { { 116, 10 }, true, { 104, -2 } },     { { 50, 95 }, false, {} }, // below the frames
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        dock.mouseMove (mouseEvent (dock, c.at));
        EXPECT_EQ (dock.getCloseButton().isVisible(), c.shown);
        // Enabled follows visible, so a hidden button can't be clicked.
        EXPECT_EQ (dock.getCloseButton().isEnabled(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ (dock.getCloseButton().getBounds(),
                       juce::Rectangle<int> (c.topLeft.x, c.topLeft.y, 24, 24));
        }
    }
}

TEST_F (MetersDock, AClickSelectsTheEntryWherePressAndReleaseMeet)
{
    showList ({ 0, 9, 3, 16 });
    dock.setThumbnails (previews ({ 9, 3, 16 }));
    ASSERT_EQ (dock.getSelected(), 16) << "it follows the screen type";

    struct Case
    {
        const char* what;
        juce::Point<float> down, up;
        int screenType;
    };
    // The cases share one dock and run in order. The first chooses 9. The next two release over
    // the entry of type 3 yet leave 9, so a release alone doesn't choose an entry. The last press,
    // at y 70 inside the second entry's text, chooses 3.
    const Case cases[] = {
        { "in one entry", { 60, 40 }, { 65, 45 }, 9 },
        { "from one entry into another", { 60, 40 }, { 150, 40 }, 9 },
        { "from outside into an entry", { 5, 40 }, { 150, 40 }, 9 },
        { "on the second entry", { 150, 70 }, { 150, 70 }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        press (c.down, c.up);
        EXPECT_EQ ((int) get (ParamId::screenMeterType.left), c.screenType);
        EXPECT_EQ (dock.getSelected(), c.screenType);
    }

    // Setting the parameter from outside moves the selection back, so the dock follows the
    // parameter as well as setting it.
    set (ParamId::screenMeterType.left, 16);
    EXPECT_EQ (dock.getSelected(), 16);
}

TEST_F (MetersDock, RemovingATypeTakesEveryOccurrenceAndTheViewFollows)
{
    // The repeated 9 becomes one entry, at its first place, and the intro gets none.
    showList ({ 0, 9, 2, 9, 16 });
    auto& v = makeView();
    renderPreviews();
    auto& viewDock = v.getDock();
    ASSERT_EQ (viewDock.getOrder(), (std::vector<int> { 9, 2, 16 }));

    // the middle entry, then the shown (last) one
    for (const auto& [type, remaining, shown] :
         { std::tuple<int, std::vector<int>, int> { 2, { 0, 9, 9, 16 }, 16 }, { 16, { 0, 9, 9 }, 9 } })
    {
        SCOPED_TRACE (type);
        const auto frame = viewDock.getFrameRect (type);
        // Hovering the frame's centre shows the close button for that entry, whose onClick is then
        // called directly.
        viewDock.mouseMove (mouseEvent (viewDock, frame.getCentre()));
        viewDock.getCloseButton().onClick();

        EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), remaining);
        // Removing 2 leaves the shown 16 alone. Removing the shown 16 moves the screen to 9.
        EXPECT_EQ ((int) get (ParamId::screenMeterType.left), shown);
        EXPECT_EQ (v.getAppliedType(), shown);
        EXPECT_FALSE (viewDock.getCloseButton().isVisible());
        // Previews are rendered again so the dock's entries follow the shortened list.
        renderPreviews();
        EXPECT_EQ (std::count (viewDock.getOrder().begin(), viewDock.getOrder().end(), type), 0);
    }

    // the last type: only the intro is left, and the view shows no screen
    viewDock.mouseMove (mouseEvent (viewDock, viewDock.getFrameRect (9).getCentre()));
    viewDock.getCloseButton().onClick();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), std::vector<int> { 0 });
    EXPECT_EQ (v.getScreen(), nullptr);
    EXPECT_TRUE (viewDock.getOrder().empty());
}

TEST_F (MetersDock, Render)
{
    showList ({ 0, 16, 17 });
    auto& v = makeView (1);
    set (ParamId::screenMeterTypes.right, list ({ 0, 16, 17 }));
    renderPreviews();
    auto& viewDock = v.getDock();
    viewDock.setVisible (true);
    viewDock.mouseMove (mouseEvent (viewDock, viewDock.getFrameRect (17).getCentre()));

    const auto image = render (viewDock);
    writeRender (image, "meters_dock");
    // Counts pixels near the light text colour inside entry 17's text area, where its name is
    // drawn.
    EXPECT_GT (countColour (image, viewDock.getTextRect (17).toNearestInt(), juce::Colour (0xffe6dac6), 30),
               20)
        << "SERVICE";

    // a ring around the selected entry's frame only
    const auto ringY = 7;
    // Frames start at y 10, so y 7 lies 3 px above them. That is where the selected entry's ring
    // shows, while above the other entry it is black.
    EXPECT_TRUE (sameColour (pixelAt (image, (int) viewDock.getFrameRect (17).getCentreX(), ringY),
                             juce::Colour (0xffe6dac6),
                             30));
    EXPECT_TRUE (sameColour (pixelAt (image, (int) viewDock.getFrameRect (16).getCentreX(), ringY),
                             juce::Colours::black,
                             8));

    // x 2 lies left of the first frame, which starts at x 20, so only the dock's background is
    // drawn there.
    EXPECT_TRUE (sameColour (pixelAt (image, 2, 50),
                             juce::Colour (0xff181818).interpolatedWith (juce::Colour (0xff101010), 0.375f),
                             3))
        << "the dock's background between its edges";
}
} // namespace
