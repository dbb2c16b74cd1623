// The main view's hand-over of VU variants to its screen views, the frame picture over them, and
// the hint bar.

#include "EditorTestSupport.h"

#include "hub/node_link/NodeEntry.h"

using namespace editortest;
using namespace qvtest::gui;

namespace
{
// One recorded call to showVuVariantOn. Equality compares all four fields, so EXPECT_EQ on a
// vector of these checks the order of the calls as well as each argument.
struct VariantCall
{
    int side, variant;
    bool animate;
    int partner;

    bool operator== (const VariantCall& o) const
    {
        return side == o.side && variant == o.variant && animate == o.animate && partner == o.partner;
    }
};

// Lets gtest print the calls when an expectation fails. animate prints as 0 or 1.
std::ostream& operator<< (std::ostream& os, const VariantCall& c)
{
    return os << "{side " << c.side << ", v " << c.variant << ", animate " << c.animate << ", partner "
              << c.partner << "}";
}

/** A main view on the open editor that records what it hands its views. */
struct RecordingMainView : Drak_MainView
{
    using Drak_MainView::Drak_MainView;

    // Records the call, then forwards it to the base class, so the views still change their
    // variant and fly their cells as they would without the recording.
    void showVuVariantOn (int side, int variant, bool animate, int partner) override
    {
        calls.push_back ({ side, variant, animate, partner });
        Drak_MainView::showVuVariantOn (side, variant, animate, partner);
    }

    // The calls in the order they arrive. makeView clears this after construction, so calls made
    // while the view is being built are not counted.
    std::vector<VariantCall> calls;
};

// Builds the value the cases store in singleVuNodeEntry. slotIndex is always 3. As the cases below
// label them, a stereo value of 0 gives a mono cell, 1 a stereo cell and 2 a left-channel cell.
juce::var singleVuEntry (int nodeId, int stereo)
{
    juce::NodeEntry entry;
    entry.slotIndex = 3;
    entry.nodeId = nodeId;
    entry.isStereo = stereo;
    return entry.toVar();
}

class MainView : public EditorFixture
{
protected:
    RecordingMainView& makeView()
    {
        view = std::make_unique<RecordingMainView> (openEditor(), params);
        view->calls.clear();
        return *view;
    }

    // Destroys the recording view before the base teardown runs, so the view is gone before
    // anything the base fixture releases.
    void TearDown() override
    {
        view.reset();
        EditorFixture::TearDown();
    }

    std::unique_ptr<RecordingMainView> view;
};

TEST_F (MainView, HandsVariantChangesToItsViews)
{
    struct Case
    {
        const char* what;
        int param;
        int variant;
        juce::var entry;
        std::vector<VariantCall> expected;
    };

    const auto none = std::vector<VariantCall> {};
    // Variant 4 (quad) goes to both sides, left first, whichever side's parameter changed and
    // whatever the node entry holds. Any other variant depends on the entry. No entry, node 0, or
    // a var that is not an entry (the 47-byte block) gives no call. Mono and left-channel cells
    // reach only their own side. A stereo cell reaches the changed side first, then the other one.
    const Case cases[] = {
        { "quad on the left: both, left first",
          ParamId::vuVariant.left,
          4,
          juce::var(),
          { { 0, 4, true, 5 }, { 1, 4, true, 5 } } },
        { "quad on the right: both, left first",
          ParamId::vuVariant.right,
          4,
          singleVuEntry (7, 1),
          { { 0, 4, true, 5 }, { 1, 4, true, 5 } } },
        { "a cell without a node entry", ParamId::vuVariant.left, 2, juce::var(), none },
        { "a cell of node 0", ParamId::vuVariant.left, 2, singleVuEntry (0, 1), none },
        { "a cell of a 47-byte block", ParamId::vuVariant.left, 2, juce::MemoryBlock (47, true), none },
        { "a mono cell: its side only",
          ParamId::vuVariant.left,
          2,
          singleVuEntry (7, 0),
          { { 0, 2, true, 5 } } },
        { "a left-channel cell: its side only",
          ParamId::vuVariant.right,
          0,
          singleVuEntry (7, 2),
          { { 1, 0, true, 5 } } },
        { "a stereo cell on the right: right first, then left",
          ParamId::vuVariant.right,
          1,
          singleVuEntry (7, 1),
          { { 1, 1, true, 5 }, { 0, 1, true, 5 } } },
    };

    auto& v = makeView();
    // Every expected call carries partner 5, which is this value passed through.
    v.mVuClickScreen = 5;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (ParamId::singleVuNodeEntry, c.entry);
        // the views fly their VU cells for real: each case starts with the animator idle
        v.getAnimator().cancelAllAnimations();
        v.calls.clear();
        v.nonAutomatableParamValueChanged (c.param, c.variant);
        EXPECT_EQ (v.calls, c.expected);
    }
}

// There are two reasons not to animate: a state load in progress, and an animator that is still
// moving something. A third pass, with neither, checks that animation comes back.
TEST_F (MainView, NothingIsAnimatedDuringAStateLoadOrWhileTheAnimatorIsBusy)
{
    auto& v = makeView();

    params.beginStateLoad();
    v.nonAutomatableParamValueChanged (ParamId::vuVariant.left, 4);
    ASSERT_EQ (v.calls.size(), 2u);
    EXPECT_FALSE (v.calls[0].animate);
    EXPECT_FALSE (v.calls[1].animate);
    // The state load ends by itself only after messages are delivered. Pumping until it ends keeps
    // the later steps out of the loading state.
    ASSERT_TRUE (qvtest::pumpUntil ([this] { return ! params.isStateLoading(); }));

    juce::Component moving;
    // A throwaway component moving over 250 ms keeps the animator busy while the next change
    // arrives.
    v.getAnimator().animateComponent (&moving, { 0, 0, 10, 10 }, 250, false, true, 1.0f, 0, 0, 0);
    v.calls.clear();
    v.nonAutomatableParamValueChanged (ParamId::vuVariant.left, 4);
    ASSERT_EQ (v.calls.size(), 2u);
    EXPECT_FALSE (v.calls[0].animate);
    // Leaves the animator idle, so the last change is expected to animate.
    v.getAnimator().cancelAllAnimations();

    v.calls.clear();
    v.nonAutomatableParamValueChanged (ParamId::vuVariant.left, 4);
    ASSERT_EQ (v.calls.size(), 2u);
    EXPECT_TRUE (v.calls[0].animate);
}

TEST_F (MainView, TheVariantReachesTheViewsThroughTheParameter)
{
    auto& ed = openEditor();
    set (ParamId::vuVariant.left, 4);
    // Setting the parameter, rather than calling the handler directly, still reaches both screen
    // views of the editor's own main view.
    EXPECT_EQ (ed.getMainView().getView (0).getVuVariant(), 4);
    EXPECT_EQ (ed.getMainView().getView (1).getVuVariant(), 4);
}

//==============================================================================
TEST_F (MainView, TheFramePictureIsRenderedOnceAndSharedByEveryEditor)
{
    auto& first = openEditor();
    const auto picture = first.getMainView().getFrame().getPicture();
    // The picture is at twice the frame's size: 3884 = 2 × 1942, the frame width the last render
    // test divides by. The paint test draws it at scale 0.5.
    ASSERT_EQ (picture.getWidth(), 3884);
    ASSERT_EQ (picture.getHeight(), 1264);

    // a second window of the process while the first is open
    Drak_PluginInstance otherHub;
    std::unique_ptr<juce::AudioProcessorEditor> second (otherHub.createEditorIfNeeded());
    auto& secondFrame = dynamic_cast<Drak_PluginEditor&> (*second).getMainView().getFrame();
    // juce::Image equality compares the shared pixel data, not the pixels. So this passes only if
    // the second editor reuses the first one's image.
    EXPECT_TRUE (secondFrame.getPicture() == picture) << "the same pixels, not drawn again";

    auto firstRender = render (first.getMainView().getFrame());
    EXPECT_EQ (countDifferences (firstRender, render (secondFrame)), 0);
    // Tells the second instance its editor is going, before the unique_ptr deletes it at the end
    // of the scope.
    otherHub.editorBeingDeleted (second.get());
}

TEST_F (MainView, TheFramesOpeningsAreClearAndItsMetalIsOpaque)
{
    auto& frame = openEditor().getMainView().getFrame();
    const auto& picture = frame.getPicture();
    // The frame is painted over the screen views. It is not opaque and takes no clicks, so the
    // views under its openings stay visible and clickable.
    EXPECT_FALSE (frame.isOpaque());
    bool clicks = true, childClicks = true;
    frame.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    for (int side = 0; side < 2; ++side)
    {
        const auto opening = Drak_MainView::MetalFrame::openingInPicture (side);
        SCOPED_TRACE (side);

        // inside: sheen, lines and glare only, the shadow along the left and bottom edges
        for (const auto& p : { opening.getCentre(),
                               opening.getCentre().translated (300, -200),
                               opening.getTopRight().translated (-200, 200) })
            EXPECT_LT (pixelAt (picture, p.x, p.y).getAlpha(), 0x40) << p.toString();
        // Four pixels in from the opening's bottom-left corner, the shadow is more than half
        // opaque.
        EXPECT_GT (pixelAt (picture, opening.getX() + 4, opening.getBottom() - 4).getAlpha(), 0x80)
            << "shadow";

        // around it: metal
        for (const auto& p :
             { opening.getTopLeft().translated (0, -30), opening.getBottomRight().translated (-400, 30) })
            EXPECT_EQ (pixelAt (picture, p.x, p.y).getAlpha(), 0xff) << p.toString();
    }

    // the metal between and around the openings, corners included
    for (const auto& p : { juce::Point<int> (1944, 600), { 5, 5 }, { 3880, 1260 }, { 100, 1200 } })
        EXPECT_EQ (pixelAt (picture, p.x, p.y).getAlpha(), 0xff) << p.toString();
}

TEST_F (MainView, TheFrameShowsItsPictureAtEveryWidthAndDisplayScale)
{
    auto& mainView = openEditor().getMainView();
    auto& frame = mainView.getFrame();

    struct Case
    {
        int width;
        float displayScale;
    };

    // the window's smallest, usual and largest widths, a double-density display, and back again:
    // each paint shows the picture for what it draws at now, never one kept from before
    const Case cases[] = { { 1224, 1.0f }, { 2448, 1.0f }, { 612, 1.0f }, { 1224, 2.0f }, { 1224, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " at " << c.displayScale);
        mainView.setSize (c.width,
                          scaled (Drak_MainView::frameHeight, c.width / (double) Drak_MainView::frameWidth));
        const auto w = juce::roundToInt ((float) mainView.getWidth() * c.displayScale);
        const auto h = juce::roundToInt ((float) mainView.getHeight() * c.displayScale);
        // The frame's own transform plus the display scale. At 1224 and scale 2.0, for example,
        // the device image is 2448 pixels wide.
        const auto toDevice = frame.getTransform().scaled (c.displayScale);

        const auto shown = draw (w,
                                 h,
                                 [&] (juce::Graphics& g)
                                 {
                                     g.addTransform (toDevice);
                                     frame.paintEntireComponent (g, false);
                                 });
        const auto expected =
            draw (w,
                  h,
                  [&] (juce::Graphics& g)
                  {
                      g.addTransform (toDevice);
                      // The reference paint is the shared picture at half size under the same
                      // transform, which is what the frame should paint at any size.
                      g.drawImageTransformed (frame.getPicture(), juce::AffineTransform::scale (0.5f));
                  });
        // a picture made for another size or scale differs in a fifth of the pixels or more; the
        // right one only by its height's rounding to whole pixels (a few per cent of the grain)
        EXPECT_LT (countDifferences (shown, expected, 6), w * h / 10);
    }
}

TEST_F (MainView, PaintsTheWindowBackgroundAndShowsTheFrameAtItsScale)
{
    auto& mainView = openEditor().getMainView();
    const auto image = render (mainView);
    writeRender (image, "main_view_scale_1");

    EXPECT_EQ (image.getWidth(), 1224);
    EXPECT_EQ (image.getHeight(), 398);
    // the left screen's middle shows the view under the clear opening, not the metal's grain
    const auto s = 1224.0f / 1942.0f;
    const auto centre = (Drak_MainView::viewBounds (0).getCentre().toFloat() * s).toInt();
    EXPECT_TRUE (
        sameColour (pixelAt (image, centre.x, centre.y), pixelAt (image, centre.x + 40, centre.y - 30), 12));
}

//==============================================================================
TEST_F (MainView, TheHintBarShowsTheEngageTextForItsHintAndClearsOtherwise)
{
    auto& bar = openEditor().getHintBar();
    const juce::String engage = Drak_HintBar::engageHint;
    EXPECT_EQ (engage,
               "<b>ENGAGE:</b>Engages the limiter. When limiter is not engaged, it's in true bypass.");

    struct Case
    {
        int param;
        int value;
        bool showsEngage;
    };

    // Only automatableHintParamId set to 0 shows the engage text. Every other value of it, or a
    // write to hintParamId, clears it. Clearing hintDescription directly clears it too. Each
    // clearing case follows a case that shows the text.
    const Case cases[] = {
        { ParamId::automatableHintParamId, 0, true }, { ParamId::automatableHintParamId, -1, false },
        { ParamId::automatableHintParamId, 0, true }, { ParamId::automatableHintParamId, 3, false },
        { ParamId::automatableHintParamId, 0, true }, { ParamId::hintParamId, 0, false },
        { ParamId::hintDescription, 0, false },       { ParamId::automatableHintParamId, 0, true },
        { ParamId::hintParamId, -1, false }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.param << " := " << c.value);
        // hintDescription holds text, so it is cleared with an empty string, not a number.
        if (c.param == ParamId::hintDescription)
            set (c.param, "");
        else
            set (c.param, c.value);

        EXPECT_EQ (get (ParamId::hintDescription).toString(), c.showsEngage ? engage : juce::String());
        // Checks the bar's own text as well as the parameter, so the bar follows the parameter and
        // does not only store it.
        EXPECT_EQ (bar.getFormattedText().editor.getText().isNotEmpty(), c.showsEngage);
    }
}
} // namespace
