// The VU zoom in the editor's main view: a stereo cell going alone on both screens and coming
// back, a style change while the partner is shown, and the side's screen type following what the
// window shows after every transition, animated or not.

#include "QvGuiTestHarness.h"
#include "ViewTestSupport.h"

#include "hub/gui/editor/Drak_MainView.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/NodeEntry.h"

namespace
{
using namespace viewtest;
using namespace qvtest::gui;

/** The editor's main view, the band that holds both views at their places (viewBounds), and the variants handed to the views (the quad to both; a cell to its side, and
    to the other side too for a stereo node), animated unless a state is loading or the shared
    animator is busy. */
struct Band
{
    explicit Band (Drak_MainView& m) : main (m), animator (m.getAnimator()), mVuClickScreen (m.mVuClickScreen)
    {
    }

    Drak_ScreenView& view (int side) { return main.getView (side); }

    Drak_MainView& main;
    juce::QvVBlankComponentAnimator& animator;
    int& mVuClickScreen;
};

QVTL_VuScr* vu (juce::Component* c) { return dynamic_cast<QVTL_VuScr*> (c); }

class VuZoom : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        hub.getNodesManager().openSharedMemory (false);
        set (ParamId::vuStyle, 1);
        bindStereoNode (ParamId::quadVuSlots.left.at (2), 77);
        set (ParamId::screenMeterTypes.left, list ({ 0, 14 }));
        set (ParamId::screenMeterTypes.right, list ({ 0, 4, 14 }));
        band = std::make_unique<Band> (editor.getMainView());
        qvtest::pumpPending();
    }

    void TearDown() override
    {
        band.reset();
        ViewFixture::TearDown();
    }

    int typeOf (int side) { return (int) get (ParamId::screenMeterType.of (side)); }

    void bindStereoNode (int slot, juce::int32 nodeId)
    {
        juce::NodeEntry e;
        e.nodeId = nodeId;
        e.isStereo = 1;
        e.setLabel ("Bus");
        set (slot, e.toVar());
    }

    /** The left quad's cell 2 clicked, as a user clicks it. */
    void clickLeftCell2() { clickCell2 (0); }

    void clickCell2 (int side)
    {
        auto* quad = vu (band->view (side).getScreen());
        ASSERT_NE (quad, nullptr);
        quad->mouseDown (mouseEvent (*quad, quad->mCells[2]->getBounds().getCentre().toFloat()));
    }

    std::unique_ptr<Band> band;
};

TEST_F (VuZoom, AStereoCellGoesAloneOnBothScreensAndComesBack)
{
    auto& left = band->view (0);
    auto& right = band->view (1);
    auto* leftQuad = vu (left.getScreen());
    auto* rightQuad = vu (right.getScreen());
    ASSERT_NE (leftQuad, nullptr);
    ASSERT_NE (rightQuad, nullptr);
    auto& cell = *leftQuad->mCells[2];

    clickLeftCell2();
    EXPECT_EQ ((int) get (ParamId::vuVariant.left), 2);
    EXPECT_EQ (band->mVuClickScreen, -1);

    // left: the cell flies to the single place of its own screen
    auto* flight = band->animator.findTask (&cell);
    ASSERT_NE (flight, nullptr);
    EXPECT_EQ (flight->destination, leftQuad->mSingleZoomBounds);
    EXPECT_EQ (cell.getComponentID(), "VU-SCR-L");
    EXPECT_TRUE (leftQuad->mViewAnimating);

    // right: a partner of the left screen's cell 2 comes in from that cell's place in the left quad
    auto* partner = vu (right.getAlternateScreen());
    ASSERT_NE (partner, nullptr);
    EXPECT_EQ (partner->mScreenIndex, 0);
    EXPECT_EQ (partner->mVariant, 2);
    EXPECT_TRUE (partner->hasPartner());
    EXPECT_EQ (partner->getChannelSide(), 1);
    EXPECT_EQ (partner->getRecord (2), leftQuad->getRecord (2));
    auto& partnerCell = *partner->mCells[2];
    EXPECT_EQ (partnerCell.getParentComponent(), &band->main);
    auto* partnerFlight = band->animator.findTask (&partnerCell);
    ASSERT_NE (partnerFlight, nullptr);
    const auto quadPlace = partner->mCellZoomBounds[2];
    EXPECT_EQ (partnerFlight->startBounds, quadPlace + Drak_MainView::viewBounds (0).getPosition())
        << "its place in the left quad";
    EXPECT_EQ (partnerFlight->destination,
               partner->mSingleZoomBounds + Drak_MainView::viewBounds (1).getPosition());
    EXPECT_FLOAT_EQ (partnerCell.getAlpha(), 0.4f);
    EXPECT_EQ (partnerFlight->destinationAlpha, 1.0);

    // the flight, plotted: both cells along their arcs, off the straight line between the ends
    std::vector<juce::Point<int>> path, ownPath;
    for (int ms = 0; ms <= 475; ms += 25)
    {
        stepTo (band->animator, partnerCell, ms);
        stepTo (band->animator, cell, ms);
        path.push_back (partnerCell.getBounds().getCentre());
        ownPath.push_back (cell.getBounds().getCentre() + left.getPosition());
    }
    const juce::Line<float> chord (path.front().toFloat(), path.back().toFloat());
    juce::Point<float> nearest;
    EXPECT_GT (chord.getDistanceFromPoint (path[path.size() / 2].toFloat(), nearest), 10.0f)
        << "a curved path";
    auto plot = render (band->main);
    {
        juce::Graphics g (plot);
        for (const auto* points : { &path, &ownPath })
            for (const auto& p : *points)
            {
                g.setColour (points == &path ? juce::Colours::orange : juce::Colours::cyan);
                g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (p.toFloat()));
            }
    }
    writeRender (plot, "vu_zoom_flight");

    finishAll (band->animator);
    qvtest::pumpPending();

    EXPECT_EQ (typeOf (0), 13);
    EXPECT_EQ (typeOf (1), 13);
    EXPECT_EQ (left.getScreen(), leftQuad) << "the same quad, one cell alone";
    for (int i : { 0, 1, 3 })
        EXPECT_FALSE (leftQuad->mCells[(size_t) i]->isVisible());
    EXPECT_EQ (cell.getBounds(), leftQuad->mSingleZoomBounds);
    EXPECT_EQ (cell.getChannelLabel(), "L");
    EXPECT_EQ (right.getScreen(), partner);
    EXPECT_TRUE (partner->isVisible());
    EXPECT_EQ (partnerCell.getParentComponent(), partner);
    EXPECT_EQ (partnerCell.getChannelLabel(), "R");
    EXPECT_EQ (right.getAlternateScreen(), rightQuad) << "the replaced quad waits";
    EXPECT_FALSE (rightQuad->isVisible());
    EXPECT_FALSE (leftQuad->mViewAnimating);
    writeRender (render (band->main), "vu_zoom_split_stereo");

    // back: a click anywhere on the single form
    leftQuad->mouseDown (mouseEvent (*leftQuad, { 700.0f, 20.0f }));
    EXPECT_EQ ((int) get (ParamId::vuVariant.left), 4);
    EXPECT_TRUE (rightQuad->isVisible()) << "the replaced screen shows during the flight";
    auto* home = band->animator.findTask (&partnerCell);
    ASSERT_NE (home, nullptr);
    EXPECT_EQ (home->destination, quadPlace + Drak_MainView::viewBounds (0).getPosition())
        << "to its place in the left quad";
    EXPECT_NEAR (home->destinationAlpha, 0.4, 1.0e-6);
    ASSERT_NE (band->animator.findTask (&cell), nullptr);

    finishAll (band->animator);
    qvtest::pumpPending();

    EXPECT_EQ (typeOf (0), 14);
    EXPECT_EQ (typeOf (1), 14);
    EXPECT_EQ (right.getScreen(), rightQuad);
    EXPECT_EQ (right.getAlternateScreen(), nullptr);
    EXPECT_TRUE (rightQuad->isVisible());
    for (auto& c : leftQuad->mCells)
    {
        EXPECT_TRUE (c->isVisible());
        EXPECT_TRUE (c->getChannelLabel().isEmpty());
    }
    EXPECT_EQ (cell.getBounds(), leftQuad->mCellZoomBounds[2]);
}

// A stereo cell split over both screens, then the partner's side given another type directly (a
// dock pick, or a state load): that side shows the type, and the clicked side its quad again.
class VuPartnerReplaced
    : public VuZoom
    , public testing::WithParamInterface<std::tuple<int, bool>>
{
};

TEST_P (VuPartnerReplaced, BothSidesShowWhatTheirTypesSay)
{
    const auto [clicked, fromStateLoad] = GetParam();
    const auto other = 1 - clicked;

    bindStereoNode (ParamId::quadVuSlots.right.at (2), 78);
    set (ParamId::screenMeterTypes.right, list ({ 0, 14 }));
    qvtest::pumpPending();

    auto* clickedQuad = vu (band->view (clicked).getScreen());
    ASSERT_NE (clickedQuad, nullptr);
    clickCell2 (clicked);
    finishAll (band->animator);
    qvtest::pumpPending();
    ASSERT_EQ (typeOf (0), 13);
    ASSERT_EQ (typeOf (1), 13);
    ASSERT_EQ (vu (band->view (other).getScreen())->mScreenIndex, clicked) << "the partner";

    if (fromStateLoad)
        params.beginStateLoad();
    params.setNonAutomatableValue (nullptr, ParamId::screenMeterType.of (other), 4);
    if (fromStateLoad)
    {
        ASSERT_TRUE (qvtest::pumpUntil ([this] { return ! params.isStateLoading(); }));
    }
    finishAll (band->animator);
    qvtest::pumpPending();

    EXPECT_EQ ((int) get (ParamId::vuVariant.left), 4);
    EXPECT_EQ ((int) get (ParamId::vuVariant.right), 4);
    EXPECT_EQ (typeOf (clicked), 14);
    EXPECT_EQ (typeOf (other), 4);

    auto& clickedView = band->view (clicked);
    EXPECT_EQ (clickedView.getScreen(), clickedQuad);
    EXPECT_EQ (clickedView.getVuVariant(), 4);
    EXPECT_EQ (clickedView.getAppliedType(), 14);
    for (auto& c : clickedQuad->mCells)
    {
        EXPECT_TRUE (c->isVisible());
        EXPECT_EQ (c->getParentComponent(), clickedQuad);
    }
    EXPECT_EQ (clickedQuad->mCells[2]->getBounds(), clickedQuad->mCellZoomBounds[2]);

    auto& otherView = band->view (other);
    auto* shown = Drak_ScreenView::interfaceOf (otherView.getScreen());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->mScreenType, 4) << "the levels, not the quad the partner replaced";
    EXPECT_TRUE (otherView.getScreen()->isVisible());
    EXPECT_EQ (otherView.getAlternateScreen(), nullptr);
    EXPECT_EQ (otherView.getAppliedType(), 4);
    EXPECT_EQ (otherView.getVuVariant(), 4);
}

INSTANTIATE_TEST_SUITE_P (BothSides,
                          VuPartnerReplaced,
                          testing::Combine (testing::Values (0, 1), testing::Bool()),
                          [] (const auto& test)
                          {
                              return std::string (std::get<0> (test.param) == 0 ? "LeftCell" : "RightCell")
                                     + (std::get<1> (test.param) ? "ByStateLoad" : "ByDock");
                          });

TEST_F (VuZoom, AStyleChangeWithThePartnerShownRebuildsBothInTheNewStyle)
{
    clickLeftCell2();
    finishAll (band->animator);
    qvtest::pumpPending();
    ASSERT_EQ (typeOf (1), 13);

    set (ParamId::vuStyle, 3);
    qvtest::pumpPending();

    auto* leftScreen = vu (band->view (0).getScreen());
    auto* partner = vu (band->view (1).getScreen());
    auto* waiting = vu (band->view (1).getAlternateScreen());
    ASSERT_NE (leftScreen, nullptr);
    ASSERT_NE (partner, nullptr);
    ASSERT_NE (waiting, nullptr);

    EXPECT_EQ (leftScreen->mStyle, 3);
    EXPECT_EQ (band->view (0).getVuVariant(), 2);
    EXPECT_FALSE (leftScreen->mCells[0]->isVisible()) << "the new quad shows cell 2 alone";
    EXPECT_EQ (partner->mStyle, 3);
    EXPECT_EQ (partner->mVariant, 2);
    EXPECT_EQ (partner->getRecord (2), leftScreen->getRecord (2)) << "the new partner of the new quad";
    EXPECT_EQ (waiting->mStyle, 3);
    EXPECT_EQ (waiting->mVariant, 4);
    EXPECT_FALSE (waiting->isVisible());
    EXPECT_EQ (typeOf (0), 13);
    EXPECT_EQ (typeOf (1), 13);
}

TEST_F (VuZoom, AStylePickedOnThePanelRebuildsBothSidesOnceItIsWritten)
{
    auto* before = vu (band->view (0).getScreen());
    ASSERT_NE (before, nullptr);
    auto& styles = before->getPanel()->styleSwitch;
    styles.setBounds (0, 0, 200, 40);
    click (styles, styles.getSegment (3).getCentre());
    EXPECT_EQ (band->view (0).getScreen(), before) << "the style arrives later";

    qvtest::pumpPending();
    auto* after = vu (band->view (0).getScreen());
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->mStyle, 3);
    EXPECT_EQ (vu (band->view (1).getScreen())->mStyle, 3);
    EXPECT_EQ (typeOf (0), 14);
}

TEST_F (VuZoom, WindowAndUnitAgreeOnTheSingleAndTheQuadWithoutAnimation)
{
    // a click while a dock slides: nothing flies, and both sides' types follow at once
    band->view (0).mouseDown (mouseEvent (band->view (0), { 400.0f, 475.0f }));
    ASSERT_FALSE (band->animator.getTasks().isEmpty());
    clickLeftCell2();
    EXPECT_EQ (typeOf (0), 13);
    EXPECT_EQ (typeOf (1), 13);
    auto* leftQuad = vu (band->view (0).getScreen());
    EXPECT_EQ (leftQuad->mCells[2]->getBounds(), leftQuad->mSingleZoomBounds);
    EXPECT_FALSE (leftQuad->mCells[0]->isVisible());
    EXPECT_NE (vu (band->view (1).getScreen()), nullptr);
    EXPECT_EQ (vu (band->view (1).getScreen())->mVariant, 2) << "the partner on the right";
    band->animator.cancelAllAnimations();

    // a state load putting the variants back to 4: no cell stays alone under a 13
    EveryWrite writes (params);
    params.beginStateLoad();
    set (ParamId::vuVariant.left, 4);
    ASSERT_TRUE (qvtest::pumpUntil ([this] { return ! params.isStateLoading(); }));
    qvtest::pumpPending();
    EXPECT_EQ (typeOf (0), 14);
    EXPECT_EQ (typeOf (1), 14);
    EXPECT_TRUE (leftQuad->mCells[0]->isVisible());
    EXPECT_EQ (leftQuad->mCells[2]->getBounds(), leftQuad->mCellZoomBounds[2]);
    EXPECT_EQ (vu (band->view (1).getScreen())->mVariant, 4);

    // a push that changes nothing writes nothing
    writes.ids.clear();
    set (ParamId::vuVariant.right, 4);
    qvtest::pumpPending();
    EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), ParamId::screenMeterTypes.right), 0);

    // a dock pick of 13 while no cell is alone: the quad stays and the type returns to 14
    set (ParamId::screenMeterType.left, 13);
    EXPECT_EQ (band->view (0).getScreen(), leftQuad);
    qvtest::pumpPending();
    EXPECT_EQ (typeOf (0), 14);
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)).back(), 14);
}
} // namespace
