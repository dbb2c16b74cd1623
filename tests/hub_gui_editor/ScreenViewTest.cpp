// The screen view: what a tile drop and the unlink button write, which screen it shows for which
// type, its brightness overlay, the dock's reveal and the previews it hands to the dock.

#include "QvGuiTestHarness.h"
#include "ViewTestSupport.h"

#include "hub/gui/editor/DragAndDropSource_Meter.h"
#include "hub/gui/screens/QVTL_MetroScr.h"
#include "hub/gui/screens/QVTL_MsgScr.h"

namespace
{
using namespace viewtest;
using namespace qvtest::gui;

using ScreenView = ViewFixture;
using Details = juce::DragAndDropTarget::SourceDetails;

// Each case starts from the metronome with list { 0, 2 } and the given variants, drops one tile,
// and compares the left list. Only the entry's mask picks the family, as the K-meter case with
// type 9 and mask 2 shows. The family's current variant then picks the type: loudness variant 2
// gives 7, correlation variant 1 gives 11, VU variant 2 gives 13. An unknown variant falls back to
// the family's first type.
TEST_F (ScreenView, ADropPushesTheTypeItsTileStandsFor)
{
    // lufsVariant, corrVariant and vuVariant are written before the drop; list is the left list
    // expected after it.
    struct Case
    {
        const char* what;
        juce::var description;
        int lufsVariant, corrVariant, vuVariant;
        std::vector<int> list;
    };
    // A tile's drag description is the var that DragDropEntry_Meter::toVar builds from a type and
    // a 16-bit mask.
    const auto tile = [] (int type, int mask) {
        return DragDropEntry_Meter { type, (juce::uint16) mask }.toVar();
    };
    // A zero-filled 13-byte block that holds a real record's first 12 bytes and one extra zero
    // byte; the drop must ignore it.
    juce::MemoryBlock long13 (13, true);
    long13.copyFrom (tile (1, 1).getBinaryData()->getData(), 0, 12);

    const Case cases[] = {
        { "a screen of its own", tile (1, 1), 0, 0, 4, { 0, 2, 1 } },
        { "the type already shown", tile (2, 1), 0, 0, 4, { 0, 2 } },
        { "a type past the last", tile (juce::qv::numScreenTypes, 1), 0, 0, 4, { 0, 2 } },
        { "a negative type", tile (-1, 1), 0, 0, 4, { 0, 2 } },
        { "K-meter, whatever the type", tile (9, 2), 0, 0, 4, { 0, 2, 3 } },
        { "levels", tile (4, 4), 0, 0, 4, { 0, 2, 4 } },
        { "loudness, variant 2", tile (5, 16), 2, 0, 4, { 0, 2, 7 } },
        { "loudness, an unknown variant", tile (5, 16), 4, 0, 4, { 0, 2, 5 } },
        { "spectrum", tile (9, 32), 0, 0, 4, { 0, 2, 9 } },
        { "correlation 30, variant 1", tile (10, 64), 0, 1, 4, { 0, 2, 11 } },
        { "correlation 10, variant 2", tile (10, 128), 0, 2, 4, { 0, 2, 12 } },
        { "correlation 3, an unknown variant", tile (10, 256), 0, 7, 4, { 0, 2, 10 } },
        { "VU, quad", tile (14, 512), 0, 0, 4, { 0, 2, 14 } },
        { "VU, a negative variant", tile (14, 512), 0, 0, -1, { 0, 2, 14 } },
        { "VU, one cell", tile (14, 512), 0, 0, 2, { 0, 2, 13 } },
        { "LED bars", tile (15, 1024), 0, 0, 4, { 0, 2, 15 } },
        { "an unknown mask", tile (3, 8), 0, 0, 4, { 2, 0 } },
        { "13 bytes", juce::var (long13), 0, 0, 4, { 0, 2 } },
        { "not a record", juce::var ("!RTM"), 0, 0, 4, { 0, 2 } },
    };

    auto& v = makeView();
    // One source serves every case; the type comes from the description alone.
    DragAndDropSource_Meter source (services, 1, 1, "CLOCK");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case resets the view, so "the type already shown" is checked against type 2.
        showMetronomeWithVariants (c.lufsVariant, c.corrVariant, c.vuVariant);
        ASSERT_EQ ((int) get (ParamId::screenMeterType.left), 2);

        // Enter and then drop, as a real drag does; after the drop the drag-over state must be
        // cleared.
        v.itemDragEnter (Details (c.description, &source, {}));
        v.itemDropped (Details (c.description, &source, {}));
        EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), c.list);
        EXPECT_FALSE (v.isDragOver());
        // The view was made for side 0, so a drop writes only the left list.
        EXPECT_EQ (ints (get (ParamId::screenMeterTypes.right)), std::vector<int> { 0 }) << "the other side";
    }
}

// Unlinking removes the list's last entry and shows the type before it. The screen lives in the
// holder at the 800 x 480 design size.
TEST_F (ScreenView, ShowsTheScreenOfItsTypeAndUnlinksBackToNone)
{
    showList ({ 0, 2, 16 });
    auto& v = makeView();
    ASSERT_NE (dynamic_cast<QVTL_MsgScr*> (v.getScreen()), nullptr);
    EXPECT_EQ (v.getScreen()->getParentComponent(), &v.getHolder());
    EXPECT_TRUE (v.getScreen()->isVisible());
    EXPECT_EQ (v.getScreen()->getBounds(), juce::Rectangle<int> (0, 0, 800, 480));
    EXPECT_TRUE (v.isUnlinkEnabled());

    // The click's result is checked only after the pending messages have run.
    v.getUnlinkButton().triggerClick();
    qvtest::pumpPending();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 2 }));
    EXPECT_NE (dynamic_cast<QVTL_MetroScr*> (v.getScreen()), nullptr);
    EXPECT_EQ (v.getHolder().getNumChildComponents(), 1) << "the message screen has gone";

    // Down to { 0 } there is no screen, and the button is disabled and taken out of the view.
    v.getUnlinkButton().triggerClick();
    qvtest::pumpPending();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), std::vector<int> { 0 });
    EXPECT_EQ (v.getScreen(), nullptr);
    EXPECT_FALSE (v.isUnlinkEnabled());
    EXPECT_EQ (v.getUnlinkButton().getParentComponent(), nullptr);

    // one entry, or no list at all, starts again from the default
    showList ({ 5 });
    // onClick is called directly because the button now has no parent to click it through.
    v.getUnlinkButton().onClick();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), std::vector<int> { 0 });

    // A string instead of an array; ints() reads it as an empty list.
    params.juce::QvParamsManager::setNonAutomatableValue (nullptr, ParamId::screenMeterTypes.left, "no list");
    v.getUnlinkButton().onClick();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), std::vector<int> { 0 });
}

// For a type outside the table the view shows no screen and leaves the holder empty.
// getAppliedType still reports the raw value.
TEST_F (ScreenView, AnUnknownTypeShowsNothingAndCannotBeUnlinked)
{
    showList ({ 0, 2 });
    auto& v = makeView();
    ASSERT_TRUE (v.isUnlinkEnabled());

    // Cases: one past the last type, a negative type, and a value far beyond the range.
    for (const auto type : { juce::qv::numScreenTypes, -1, 1000 })
    {
        SCOPED_TRACE (type);
        set (ParamId::screenMeterType.left, type);
        EXPECT_EQ (v.getScreen(), nullptr);
        EXPECT_EQ (v.getHolder().getNumChildComponents(), 0);
        EXPECT_FALSE (v.isUnlinkEnabled());
        EXPECT_EQ (v.getAppliedType(), type);
    }

    set (ParamId::screenMeterType.left, 2);
    EXPECT_NE (dynamic_cast<QVTL_MetroScr*> (v.getScreen()), nullptr);
    EXPECT_TRUE (v.isUnlinkEnabled());
}

// A variant change rewrites the last entry only when that entry's family is shown. Loudness is
// rewritten during set(); correlation waits for the message pump.
TEST_F (ScreenView, VariantsMoveTheirFamilysTypeToTheEndOfTheList)
{
    showList ({ 0, 5 });
    auto& v = makeView();
    // Loudness variant 2 is type 7, so { 0, 5 } becomes { 0, 7 }; variant 9 names no loudness
    // type.
    set (ParamId::lufsVariant.left, 2);
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 7 })) << "at once";
    set (ParamId::lufsVariant.left, 9);
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 7 }));

    showList ({ 0, 10 });
    // Correlation variant 1 is type 11 (10 + 1), applied only after pumpPending.
    set (ParamId::correlationVariant.left, 1);
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 10 })) << "not yet";
    qvtest::pumpPending();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 11 }));
    EXPECT_EQ (v.getAppliedType(), 11);

    // a variant outside its family's screen changes nothing
    showList ({ 0, 2 });
    set (ParamId::correlationVariant.left, 2);
    set (ParamId::lufsVariant.left, 1);
    qvtest::pumpPending();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 2 }));
}

// Variant 0 would turn type 12 back into 10. Because every view is gone before the pump runs, the
// deferred change must not touch the list.
TEST_F (ScreenView, ACorrelationVariantPendingWhenTheViewGoesDoesNothing)
{
    showList ({ 0, 12 });
    makeView();
    // The window's own left view also receives this change, so it is deleted too before pumping.
    set (ParamId::correlationVariant.left, 0);
    destroyView();
    // the window's own left view had the variant too
    hub.editorBeingDeleted (window.get());
    window.reset();

    qvtest::pumpPending();
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 12 }));
}

// Brightness below 100 lays a black overlay over the whole view, held screen included.
TEST_F (ScreenView, BrightnessDimsTheWholeView)
{
    showList ({ 0, 16 });
    auto& v = makeView();

    struct Case
    {
        double brightness;
        bool dimmed;
        int alpha;
    };
    // The expected alphas fit round(128 × (100 − brightness) / 100), clamped to 0..128. For
    // example, 50 gives 64, 0.2 gives 127.744 and so 128, and 99.995 gives 0.0064 and so 0. 250
    // clamps to 0 and -40 clamps to 128.
    const Case cases[] = { { 100.0, false, 0 }, { 99.995, false, 0 }, { 50.0, true, 64 }, { 0.2, true, 128 },
                           { 0.0, true, 128 },  { -40.0, true, 128 }, { 250.0, false, 0 } };

    // The render at full brightness is the reference that each case's pixel is compared with,
    // after overlaying it with black at the case's alpha.
    const auto full = [&]
    {
        set (ParamId::screenBrightness, 100);
        return render (v);
    }();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.brightness);
        set (ParamId::screenBrightness, c.brightness);
        EXPECT_EQ (v.isDimmed(), c.dimmed);
        EXPECT_EQ (v.getDimColour().getAlpha(), c.alpha);

        const auto image = render (v);
        const auto expected =
            pixelAt (full, 400, 100).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) c.alpha));
        EXPECT_TRUE (sameColour (pixelAt (image, 400, 100), expected, 1));

        if (c.brightness == 0.0 || c.brightness == 50.0 || c.brightness == 100.0)
            writeRender (image, "view_brightness_" + juce::String ((int) c.brightness));
    }
}

// The strip is the view's bottom 16 px. The dock waits just below the view at y 480, 100 high, so
// opening it slides the dock up over rows 380 to 480.
TEST_F (ScreenView, TheDockOpensFromTheStripAndClosesWhenThePointerHasLeft)
{
    showList ({ 0, 2 });
    auto& v = makeView();
    auto& dock = v.getDock();
    // 464 = 480 − 16.
    EXPECT_EQ (v.getDockStrip(), juce::Rectangle<int> (0, 464, 800, 16));
    EXPECT_EQ (dock.getBounds(), juce::Rectangle<int> (0, 480, 800, 100));
    EXPECT_FALSE (dock.isVisible());

    v.mouseDown (mouseEvent (v, { 400.0f, 400.0f }));
    EXPECT_FALSE (v.isDockShown()) << "only the strip opens it";
    EXPECT_EQ (animator.findTask (&dock), nullptr);

    // y 470 lies inside the strip: the dock slides up over 250 ms while the holder shrinks to 480
    // − 100 = 380.
    v.mouseDown (mouseEvent (v, { 400.0f, 470.0f }));
    EXPECT_TRUE (v.isDockShown());
    ASSERT_NE (animator.findTask (&dock), nullptr);
    EXPECT_EQ (animator.findTask (&dock)->totalMs, 250);
    // The holder's animation is started together with the dock's.
    EXPECT_EQ (animator.findTask (&v.getHolder())->destination, juce::Rectangle<int> (0, 0, 800, 380));
    qvtest::pumpPending();
    EXPECT_TRUE (dock.isVisible());
    EXPECT_EQ (v.getDockHoverArea(), juce::Rectangle<int> (0, 380, 800, 100));

    finishAll (animator);
    EXPECT_EQ (dock.getBounds(), v.getDockShownBounds());
    EXPECT_EQ (v.getHolder().getHeight(), 380);
    // The screen keeps its 800 x 480 layout, and a transform scales it to the holder; mat11 is the
    // vertical scale.
    EXPECT_FLOAT_EQ (v.getScreen()->getTransform().mat11, 380.0f / 480.0f)
        << "the screen squeezed into the holder";

    // over the dock it stays; leaving starts the 500 ms delay, coming back within it cancels it
    v.mouseMove (mouseEvent (dock, { 100.0f, 50.0f }));
    EXPECT_FALSE (v.isTimerRunning (Drak_ScreenView::dockTimerId));
    v.mouseMove (mouseEvent (v, { 400.0f, 200.0f }));
    EXPECT_TRUE (v.isTimerRunning (Drak_ScreenView::dockTimerId));
    EXPECT_EQ (v.getTimerInterval (Drak_ScreenView::dockTimerId), 500);
    v.mouseMove (mouseEvent (v, { 400.0f, 430.0f }));
    EXPECT_FALSE (v.isTimerRunning (Drak_ScreenView::dockTimerId));
    EXPECT_TRUE (v.isDockShown());

    // Leaving the view starts the same delay as moving off the hover area; the timer's callback
    // then slides the dock back down and restores the holder to 480.
    v.mouseExit (mouseEvent (v, { 400.0f, 600.0f }));
    EXPECT_TRUE (v.isTimerRunning (Drak_ScreenView::dockTimerId));
    v.timerCallback (Drak_ScreenView::dockTimerId);
    EXPECT_FALSE (v.isTimerRunning (Drak_ScreenView::dockTimerId));
    EXPECT_EQ (animator.findTask (&dock)->destination, v.getDockHiddenBounds());
    finishAll (animator);
    EXPECT_FALSE (dock.isVisible());
    EXPECT_EQ (v.getDockHoverArea(), v.getDockStrip());
    EXPECT_EQ (v.getHolder().getHeight(), 480);
}

// Leaving while the dock is still rising reverses it at once without the 500 ms delay, and the
// time left scales with the distance.
TEST_F (ScreenView, LeavingWhileTheDockOpensTurnsItBackAtOnce)
{
    showList ({ 0, 2 });
    auto& v = makeView();
    auto& dock = v.getDock();

    v.mouseDown (mouseEvent (v, { 400.0f, 470.0f }));
    qvtest::pumpPending();
    // Both animations are stopped partway, so the dock sits between 380 and 480.
    stepTo (animator, dock, 100);
    stepTo (animator, v.getHolder(), 100);
    const auto y = dock.getY();
    ASSERT_LT (y, 480);
    ASSERT_GT (y, 380);

    v.mouseMove (mouseEvent (v, { 400.0f, 200.0f }));
    EXPECT_FALSE (v.isDockShown());
    EXPECT_FALSE (v.isTimerRunning (Drak_ScreenView::dockTimerId));
    ASSERT_NE (animator.findTask (&dock), nullptr);
    EXPECT_EQ (animator.findTask (&dock)->destination, v.getDockHiddenBounds());
    // For example, a dock at y 430 is 50 of the 100 px from hidden, so it gets 250 × 50 / 100 =
    // 125 ms.
    EXPECT_EQ (animator.findTask (&dock)->totalMs, juce::roundToInt (250.0 * (480 - y) / 100.0));
    EXPECT_EQ (animator.findTask (&v.getHolder())->destination.getHeight(), 480);

    finishAll (animator);
    EXPECT_FALSE (dock.isVisible());
}

// Whether the pointer lies in the strip is passed on to the shown screen's mMouseOverDockStrip.
// The test checks positions given in the view's own coordinates and in the screen's.
TEST_F (ScreenView, ThePointerInTheStripReachesTheScreen)
{
    showList ({ 0, 2 });
    auto& v = makeView();
    auto& screen = *v.getScreen();

    struct Case
    {
        juce::Component* from;
        juce::Point<float> at;
        bool inStrip;
    };
    // In the screen's coordinates 479 is the bottom row of the strip, and 463 is one row above its
    // top at 464.
    const Case cases[] = { { &v, { 400, 470 }, true },
                           { &v, { 400, 200 }, false },
                           { &screen, { 10, 479 }, true },
                           { &screen, { 10, 463 }, false } };

    for (const auto& c : cases)
    {
        v.mouseMove (mouseEvent (*c.from, c.at));
        EXPECT_EQ (shownScreen()->mMouseOverDockStrip, c.inStrip) << c.at.toString();
    }

    v.mouseEnter (mouseEvent (v, { 5.0f, 470.0f }));
    EXPECT_TRUE (shownScreen()->mMouseOverDockStrip);
    v.mouseExit (mouseEvent (v, { 5.0f, 500.0f }));
    EXPECT_FALSE (shownScreen()->mMouseOverDockStrip);
}

// The live screen's preview timer has a positive id, and every other listed type uses ~type. Each
// timer runs every 200 ms, and the dock receives its order only after every listed type has a
// thumbnail.
TEST_F (ScreenView, PreviewsReachTheDockOnceEveryTypeHasOne)
{
    showList ({ 0, 16, 13, 2 });
    auto& v = makeView();
    auto* live = v.getScreen();
    ASSERT_NE (dynamic_cast<QVTL_MetroScr*> (live), nullptr);

    // getPreviewTimerId returns a positive id for the live screen.
    const auto liveId = v.getPreviewTimerId (live);
    EXPECT_GT (liveId, 0);
    for (const auto id : { liveId, ~16, ~13 })
    {
        EXPECT_TRUE (v.isTimerRunning (id)) << id;
        EXPECT_EQ (v.getTimerInterval (id), 200);
    }
    // Type 2 is the shown screen, so it has no ~2 timer.
    EXPECT_FALSE (v.isTimerRunning (~2)) << "the live screen renders itself";

    v.timerCallback (~16);
    v.timerCallback (~13);
    EXPECT_EQ (v.getThumbnails().size(), 2u);
    EXPECT_TRUE (v.getDock().getOrder().empty()) << "not complete yet";

    v.timerCallback (liveId);
    const auto& previews = v.getThumbnails();
    ASSERT_EQ (previews.size(), 3u);
    // 800 × 0.165 = 132 and 480 × 0.165 = 79.2, which rounds down to 79.
    EXPECT_EQ (previews.at (16).getBounds(), juce::Rectangle<int> (0, 0, 132, 79))
        << "from a temporary screen";
    // 800 / 6 ≈ 133 and 480 / 6 = 80.
    EXPECT_EQ (previews.at (13).getBounds(), juce::Rectangle<int> (0, 0, 133, 80))
        << "the single VU has no screen of its own to preview: a sixth of the view";
    EXPECT_EQ (previews.at (2).getBounds(), juce::Rectangle<int> (0, 0, 132, 79));
    EXPECT_EQ (Drak_ScreenView::interfaceOf (live)->mPreviewImage, previews.at (2));
    // The dock's order follows the list after its leading 0.
    EXPECT_EQ (v.getDock().getOrder(), (std::vector<int> { 16, 13, 2 }));
    EXPECT_FALSE (v.isTimerRunning (liveId));

    // a type that leaves the list loses its preview; a stale live id renders nothing
    showList ({ 0, 2 });
    EXPECT_EQ (v.getDock().getOrder(), std::vector<int> { 2 });
    // An id that belongs to no current screen adds no thumbnail.
    v.timerCallback (liveId + 1000);
    EXPECT_EQ (v.getThumbnails().size(), 1u);
}

// A newly built screen gets a new id, even when it returns to a type shown earlier, as the second
// 16 does.
TEST_F (ScreenView, LiveTimerIdsAreTheirOwn)
{
    showList ({ 0, 2 });
    auto& v = makeView();
    std::set<int> seen;

    for (const auto type : { 16, 17, 2, 16 })
    {
        set (ParamId::screenMeterType.left, type);
        const auto id = v.getPreviewTimerId (v.getScreen());
        EXPECT_GT (id, 0);
        // seen.insert fails on a repeated id.
        EXPECT_TRUE (seen.insert (id).second) << "each screen object gets a new id";
    }
    EXPECT_EQ (v.getPreviewTimerId (nullptr), 0);
}

// Writes renders of the unlink button, the drag shade and the open dock, and checks a few pixels
// of each.
TEST_F (ScreenView, Render)
{
    showList ({ 0, 16, 3, 2 });
    auto& v = makeView();
    renderPreviews();

    v.mouseEnter (mouseEvent (v, { 40.0f, 40.0f }));
    EXPECT_TRUE (v.getUnlinkButton().isVisible());
    const auto plain = render (v);
    writeRender (plain, "view_unlink_button");
    // At (14, 20) the button's light box is drawn above the screen, so the pixel is brighter than
    // 0.6.
    EXPECT_GT (pixelAt (plain, 14, 20).getBrightness(), 0.6f) << "the button's light box";

    // A levels tile entering the view shades it with black at alpha 0x55; this drag has no source
    // component.
    v.itemDragEnter (Details (DragDropEntry_Meter { 4, 4 }.toVar(), nullptr, {}));
    const auto shaded = render (v);
    writeRender (shaded, "view_drag_shade");
    EXPECT_TRUE (sameColour (pixelAt (shaded, 400, 100),
                             pixelAt (plain, 400, 100).overlaidWith (juce::Colour (0x55000000)),
                             1));
    v.itemDragExit (Details (juce::var(), nullptr, {}));

    v.mouseDown (mouseEvent (v, { 400.0f, 470.0f }));
    qvtest::pumpPending();
    finishAll (animator);
    v.getDock().mouseMove (mouseEvent (v.getDock(), { 70.0f, 30.0f }));
    const auto open = render (v);
    writeRender (open, "view_dock_open");

    auto& dock = v.getDock();
    for (const auto type : { 16, 3, 2 })
    {
        // The thumbnail's rectangle is moved into view coordinates by the dock's y and shrunk by 2
        // px on each side.
        const auto thumb =
            dock.getThumbnailRect (type).toNearestInt().translated (0, dock.getY()).reduced (2);
        // the brightest pixels of the preview's small caption
        EXPECT_GT (countPixels (open, thumb, [] (juce::Colour p) { return p.getBrightness() > 0.25f; }), 2)
            << type;
    }
    // The pointer at x 70 lies over the dock's first thumbnail.
    EXPECT_TRUE (dock.getCloseButton().isVisible()) << "over the first entry";
}
} // namespace
