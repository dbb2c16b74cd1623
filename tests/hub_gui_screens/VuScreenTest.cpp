// The VU screen: its layout in both forms, the reference shift's glide, the click rule, which
// source each cell reads, the reset button, the settings panel, and the cells' tags and label.

#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/meters/QVTL_DbfsMeterComponent.h"
#include "hub/gui/screens/Drak_VuClickMarker.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/node_link/NodeEntry.h"

#include <memory>

namespace
{
using namespace screentest;
using namespace qvtest::gui;
using Source = QVTL_VuScr::Source;

// Style numbers as make writes them to vuStyle and passes them to the screen; RendersInEveryStyle
// walks 0..3 and names its pictures in this same order.
constexpr int ppm = 0, vu1 = 1, vu2 = 2, dbfs = 3;

class VuScreen : public HubFixture
{
protected:
    // Opening the shared memory gives the registry a non-zero instance id, which hubId puts into
    // entries so a cell can be bound to this hub itself; the ASSERT ends the test at once if no id
    // comes.
    void SetUp() override
    {
        HubFixture::SetUp();
        registry.openSharedMemory (false);
        ASSERT_NE (registry.getInstanceId(), 0u);
    }

    // Writes the style parameter before constructing, then keeps the screen in screens so earlier
    // screens stay alive, a partner among them, until a test clears the vector. Variant 4 is the
    // quad form in these tests.
    QVTL_VuScr& make (int style, int variant = 4, int screen = 0, int side = 0, QVTL_VuScr* partner = nullptr)
    {
        set (ParamId::vuStyle, style);
        screens.push_back (std::make_unique<QVTL_VuScr> (hub, screen, style, variant, side, partner));
        auto& s = *screens.back();
        s.setBounds (0, 0, 800, 480);
        return s;
    }

    // Builds a node entry var labelled Vox; the role goes into isStereo, which getChannelRole
    // reads back in EachCellReadsTheSourceItsNodeAndRoleAsk.
    juce::var entry (juce::int32 nodeId, juce::int32 role = 0) const
    {
        juce::NodeEntry e;
        e.nodeId = nodeId;
        e.isStereo = role;
        e.setLabel ("Vox");
        return e.toVar();
    }
    juce::int32 hubId() const { return (juce::int32) registry.getInstanceId(); }

    // Initialised from hub, which the HubFixture base builds first.
    Drak_NodesManager& registry = hub.getNodesManager();
    std::vector<std::unique_ptr<QVTL_VuScr>> screens;
};

//==============================================================================
TEST_F (VuScreen, QuadCellsTabAndPanelSitWhereTheUnitHasThem)
{
    auto& s = make (ppm);

    // Cells 0 and 1 make the top row, 2 and 3 the bottom, each 385 x 235 with a face scaled 385 /
    // 380, about 1.013.
    const juce::Point<int> corners[] { { 14, 6 }, { 401, 6 }, { 14, 240 }, { 401, 240 } };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto b = s.mCells[(size_t) i]->getBounds();
        EXPECT_NEAR (b.getX(), corners[i].x, 1);
        EXPECT_NEAR (b.getY(), corners[i].y, 1);
        EXPECT_NEAR (b.getWidth(), 385, 1);
        EXPECT_NEAR (b.getHeight(), 235, 1);
        // In the quad form each cell's zoom bounds equal its own bounds.
        EXPECT_EQ (s.mCellZoomBounds[(size_t) i], b);
        EXPECT_NEAR (s.mCells[(size_t) i]->getFaceScale(), 385.0f / 380.0f, 0.004f);
    }

    EXPECT_EQ (s.getResetButton(), nullptr);
    EXPECT_EQ (s.getTab()->button.getBounds(), juce::Rectangle<int> (-29, 170, 28, 140));
    // The closed panel is parked to the left, one pixel beyond its own width, at -801.
    EXPECT_EQ (s.getPanel()->getBounds(), juce::Rectangle<int> (-801, 0, 800, 480));
    // a PPM face alone is taller than the screen
    EXPECT_NEAR (s.mSingleZoomBounds.getHeight(), 486, 3);
    EXPECT_EQ (s.mScreenType, 14);
}

TEST_F (VuScreen, SingleFormsBindOnlyTheirCellAndZoomToTheScreensWidth)
{
    // Variant 1 shows cell 1 alone: its zoom box spans the full 800 px width from y 18.
    auto& vuTwo = make (vu2, 1);
    EXPECT_NEAR (vuTwo.mSingleZoomBounds.getX(), 0, 1);
    EXPECT_NEAR (vuTwo.mSingleZoomBounds.getY(), 18, 1);
    EXPECT_NEAR (vuTwo.mSingleZoomBounds.getWidth(), 800, 1);
    EXPECT_NEAR (vuTwo.mSingleZoomBounds.getHeight(), 441, 3);

    // the right screen's single VU of cell 2: one cell on slot 441, where the quad has it
    auto& right = make (vu1, 2, 1, 1);
    EXPECT_EQ (right.mScreenType, 13);
    EXPECT_EQ (right.getTab(), nullptr);
    // Only cell 2 and its face are built; the other three slots hold null.
    for (int i : { 0, 1, 3 })
    {
        EXPECT_EQ (right.mCells[(size_t) i], nullptr);
        EXPECT_EQ (right.mFaces[(size_t) i], nullptr);
    }
    ASSERT_NE (right.mCells[2], nullptr);
    EXPECT_EQ (right.mCells[2]->getSlotParamId(), 441);
    // The cell reads the right-hand screen node entry, yet keeps cell 2's quad position near (14,
    // 240).
    EXPECT_EQ (right.mCells[2]->mScreenNodeParamId, ParamId::screenNodeEntry.right);
    EXPECT_NEAR (right.mCells[2]->getX(), 14, 1);
    EXPECT_NEAR (right.mCells[2]->getY(), 240, 2);

    // a variant outside 0..4 shows the cell it clamps to instead of one past the four
    auto& outside = make (vu1, 9);
    EXPECT_NE (outside.mCells[3], nullptr);
    EXPECT_EQ (outside.getEndCell(), 4);
}

TEST_F (VuScreen, ARefreshRepaintsOnlyWhereTheNeedlesWereAndAreAndThatIsAllThatChanged)
{
    // the shift's glide turns every needle a little each refresh, from the rest of the hub's
    // engines as well as with a signal
    for (int i = 0; i < 4; ++i)
        set (ParamId::quadVuSlots.left.at (i), entry (hubId(), i % 2));
    // dBFS has no shift parameter, so it is left out of the loop.
    for (const auto style : { ppm, vu1, vu2 })
    {
        SCOPED_TRACE (style);
        const auto shiftId = QVTL_VuScr::referenceShiftParamOf (style);
        // The shift is 0 before the screen is built, so a fresh screen has no glide of its own to
        // run.
        set (shiftId, 0);
        auto& s = make (style);
        for (int k = 0; k < 30; ++k) // the display smoothing settles on the rest
            s.refresh();
        const auto before = render (s);

        // Fifteen refreshes cover the whole glide from 0 to 6, so every repaint of it is logged.
        set (shiftId, 6);
        juce::RectangleList<int> repainted;
        {
            Logged log (s);
            for (int k = 0; k < 15; ++k)
                s.refresh();
            // The areas are copied while the log is still in scope.
            repainted = log->areas;
        }

        double area = 0.0;
        for (const auto& r : repainted)
            area += (double) r.getWidth() * (double) r.getHeight();
        EXPECT_GT (area, 0.0);
        EXPECT_LT (area, 0.5 * 800.0 * 480.0) << "the needles' neighbourhood, not the screen";

        // what a window shows: the old picture with the repainted areas drawn again, which is
        // the screen as it is now
        auto shown = before.createCopy();
        {
            juce::Graphics g (shown);
            g.reduceClipRegion (repainted);
            s.paintEntireComponent (g, false);
        }
        const auto now = render (s);
        // A tolerance of 8 counts real needle movement; the composed picture must match the fresh
        // render within 2 at every pixel, which shows no changed pixel lies outside the logged
        // areas.
        EXPECT_GT (countDifferences (before, now, 8), 50) << "the needles moved";
        EXPECT_EQ (countDifferences (shown, now, 2), 0);
    }
}

TEST_F (VuScreen, TheReferenceShiftGlidesOverFifteenRefreshes)
{
    // The shift is 0 when the screen is built, so the write of 6 starts a glide of 15 steps of 6 /
    // 15 = 0.4.
    set (ParamId::vu1ReferenceShift, 0);
    auto& s = make (vu1);
    auto& engineA = hub.getVuPipeline (0).getEngine();

    set (ParamId::vu1ReferenceShift, 6);
    for (int k = 1; k <= 15; ++k)
    {
        s.refresh();
        if (k < 15)
        {
            // After k refreshes the value is 0.4 k, 2.8 after the seventh for example.
            EXPECT_NEAR (s.getCurrentShift(), 0.4f * (float) k, 1.0e-4f) << k;
        }
    }
    EXPECT_EQ (s.getCurrentShift(), 6.0f) << "exactly the target on the 15th";
    // The glided value reaches engines 0 and 1 of the hub's VU pipelines.
    EXPECT_EQ (engineA.getShift(), 6.0f);
    EXPECT_EQ (hub.getVuPipeline (1).getEngine().getShift(), 6.0f) << "engine B of the left side";

    // a change mid-glide starts again from where the glide stands
    set (ParamId::vu1ReferenceShift, -4);
    for (int k = 0; k < 5; ++k)
        s.refresh();
    // From 6 toward -4 each step is -10 / 15, so five refreshes leave 6 - 50 / 15, about 2.667.
    EXPECT_NEAR (s.getCurrentShift(), 6.0f - 5.0f * 10.0f / 15.0f, 1.0e-4f);
    set (ParamId::vu1ReferenceShift, 10);
    // A new target resets the count to 15, gliding from about 2.667 toward 10.
    EXPECT_EQ (s.getStepsLeft(), 15);
    EXPECT_NEAR (s.getCurrentShift() + 15.0f * (10.0f - s.getCurrentShift()) / 15.0f, 10.0f, 1.0e-4f);

    // the same target again restarts nothing
    s.refresh();
    set (ParamId::vu1ReferenceShift, 10.2);
    // After one refresh 14 steps are left; writing 10.2 counts as the same target 10 and leaves
    // the count at 14.
    EXPECT_EQ (s.getStepsLeft(), 14);

    // a new screen glides from 0 to the stored shift; dBFS has no shift
    auto& fresh = make (vu1);
    // The new screen reads the stored target 10, but its own current value starts at 0.
    EXPECT_EQ (fresh.getTargetShift(), 10.0f);
    EXPECT_EQ (fresh.getCurrentShift(), 0.0f);
    EXPECT_EQ (make (dbfs).getShiftParamId(), -1);
    EXPECT_EQ (make (ppm).getShiftParamId(), ParamId::ppmReferenceShift);
}

/** The band's click marker as the views read it: the side named while the variant is written. */
struct Band
    : juce::Component
    , Drak_VuClickMarker
    , juce::QvParamsManager::NonAutomatableParamListener
{
    // Records the marker's value inside each write's callback, so the test sees what the marker
    // held during the write and not only after it.
    void nonAutomatableParamValueChanged (int, const juce::var&) override { seen.push_back (mVuClickScreen); }
    std::vector<int> seen;
};

TEST_F (VuScreen, AClickSwitchesABoundCellBetweenTheQuadAndAlone)
{
    // Each case binds cell 2 or leaves it empty, forces a starting variant and clicks at one spot
    // under at most one blocking condition; expected is the left variant afterwards.
    struct Case
    {
        const char* what;
        bool bound;
        int variant; // of the side before the click
        enum
        {
            cellCentre,
            label,
            removeButton,
            elsewhere
        } where;
        bool animating, dockStrip, panelOpen;
        int expected;
    };
    // In the quad a click on a bound cell's body selects that cell alone, variant 2; alone, a
    // click anywhere but on the name returns a bound cell to 4. Clicks on the cell's own controls,
    // during an animation, over the dock strip, with the panel open or on an empty cell change
    // nothing, and a variant of 7 stays 7.
    const Case cases[] = {
        { "quad, bound cell", true, 4, Case::cellCentre, false, false, false, 2 },
        { "quad, empty cell", false, 4, Case::cellCentre, false, false, false, 4 },
        { "quad, on the node's name", true, 4, Case::label, false, false, false, 4 },
        { "quad, on the remove button", true, 4, Case::removeButton, false, false, false, 4 },
        { "quad, while the view animates", true, 4, Case::cellCentre, true, false, false, 4 },
        { "quad, over the dock strip", true, 4, Case::cellCentre, false, true, false, 4 },
        { "quad, panel open", true, 4, Case::cellCentre, false, false, true, 4 },
        { "alone, anywhere", true, 2, Case::elsewhere, false, false, false, 4 },
        { "alone, on the name", true, 2, Case::label, false, false, false, 2 },
        { "alone, empty cell", false, 2, Case::elsewhere, false, false, false, 2 },
        { "a variant outside 0..4", true, 7, Case::cellCentre, false, false, false, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (ParamId::quadVuSlots.left.at (2), c.bound ? entry (77, 1) : juce::NodeEntry::defaultVar());
        // Writing 4 through the normal path first puts the parameter in a known state before the
        // raw write below.
        set (ParamId::vuVariant.left, 4);
        // written past the manager's own rules, as a corrupt state would hold it
        params.QvParamsManager::setNonAutomatableValue (nullptr, ParamId::vuVariant.left, c.variant);

        // The band is the screen's parent and listens to the left variant, so it sees each write
        // the click makes.
        Band band;
        band.setBounds (0, 0, 800, 480);
        auto& s = make (vu1);
        band.addAndMakeVisible (s);
        auto handle = params.addNonAutomatableParamListener (&band, ParamId::vuVariant.left, true);

        auto& cell = *s.mCells[2];
        // The mouse enters the cell first, as it would before a real click on it.
        cell.mouseEnter (mouseEvent (cell, cell.getLocalBounds().getCentre().toFloat()));
        s.mViewAnimating = c.animating;
        s.mMouseOverDockStrip = c.dockStrip;
        if (c.panelOpen)
            s.getTab()->button.setToggleState (true, juce::dontSendNotification);

        // Click points are in screen coordinates; control centres are moved out of the cell's
        // space by adding its position.
        juce::Point<float> at = cell.getBounds().getCentre().toFloat();
        if (c.where == Case::label)
            at = (cell.getDescLabel().getBounds().getCentre() + cell.getPosition()).toFloat();
        else if (c.where == Case::removeButton)
            at = (cell.getRemoveButton().getBounds().getCentre() + cell.getPosition()).toFloat();
        else if (c.where == Case::elsewhere)
            at = { 790.0f, 470.0f };

        // Guards the case itself: the chosen point must really hit the cell's own control.
        if (c.where == Case::label || c.where == Case::removeButton)
        {
            ASSERT_TRUE (cell.isOverOwnControl ((at - cell.getPosition().toFloat()).roundToInt()));
        }

        s.mouseDown (mouseEvent (s, at));
        EXPECT_EQ ((int) get (ParamId::vuVariant.left), c.expected);

        // Only a click that changes the variant writes, and that one write saw the marker at 0.
        if (c.expected != c.variant)
        {
            EXPECT_EQ (band.seen, std::vector<int> { 0 }) << "the marker names the side during the write";
        }
        // In every case the marker is back at -1 once the click returns.
        EXPECT_EQ (band.mVuClickScreen, -1);
        // The listener handle is released and the screen detached while the band is still alive,
        // and screens is emptied so the next case builds afresh.
        handle.reset();
        band.removeChildComponent (&s);
        screens.clear();
    }
}

TEST_F (VuScreen, EachCellReadsTheSourceItsNodeAndRoleAsk)
{
    struct Case
    {
        bool hubNode;
        int role;
        Source quad, alone;
    };
    // Cell 1 is bound to this hub or to node 55 with each role; in the quad only role 1 picks the
    // louder reader, and alone every role reads the plain hub or node source.
    const Case cases[] = {
        { true, 0, Source::hub, Source::hub },    { true, 1, Source::hubLouder, Source::hub },
        { true, 2, Source::hub, Source::hub },    { true, 3, Source::hub, Source::hub },
        { false, 0, Source::node, Source::node }, { false, 1, Source::nodeLouder, Source::node },
        { false, 2, Source::node, Source::node }, { false, 3, Source::node, Source::node },
        { false, 7, Source::node, Source::node }, // an unknown role leaves the reader as it was
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hubNode ? "hub" : "node") + " role " + juce::String (c.role));
        set (ParamId::quadVuSlots.left.at (1), entry (c.hubNode ? hubId() : 55, c.role));
        auto& s = make (vu2);

        EXPECT_EQ (s.getSource (1), c.quad);
        EXPECT_FALSE (s.isSingleSource());
        EXPECT_EQ (s.getChannelRole (1), c.role);

        // Making cell 1 the internal meter slot turns the screen into a single-source one.
        s.setInternalMeterSlot (1);
        EXPECT_EQ (s.getSource (1), c.alone);
        EXPECT_TRUE (s.isSingleSource());
        screens.clear();
    }
}

TEST_F (VuScreen, APartnerShowsItsSideOfThePartnersRecord)
{
    // Cell 0 of the left quad is bound to node 55 with role 1.
    set (ParamId::quadVuSlots.left.at (0), entry (55, 1));
    auto& left = make (dbfs, 4, 0, 0);

    // the right screen's partner of the left screen's cell 0: same record, right channel
    auto& partner = make (dbfs, 0, 0, 1, &left);
    // The partner holds the same record object and its cell uses the left screen's slot parameter.
    ASSERT_EQ (partner.getRecord (0), left.getRecord (0));
    EXPECT_EQ (partner.mCells[0]->getSlotParamId(), ParamId::quadVuSlots.left.at (0));

    auto& record = *left.getRecord (0);
    record.peak[0] = -10.0f;
    record.peak[1] = -30.0f;
    partner.refresh();
    partner.refresh();
    // two halving steps from the floor toward -30: the left channel's -10 is not shown
    EXPECT_NEAR (partner.mFaces[0]->getSmoothedLevel(), -30.0f + (-181.0f + 30.0f) / 4.0f, 0.01f);
    EXPECT_EQ (record.peak[1], -30.0f) << "the partner reads no source of its own";
}

TEST_F (VuScreen, TheResetButtonComesNearTheTopWithTextValuesAndResetsThem)
{
    set (ParamId::dbfsShowTextValues, false);
    auto& s = make (dbfs);
    auto* button = s.getResetButton();
    ASSERT_NE (button, nullptr);
    // 200 x 50, centred on the 800 px width, 24 px from the top.
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (300, 24, 200, 50));
    EXPECT_EQ (button->getComponentID(), "ResetTextValues");
    EXPECT_FALSE (button->isVisible());

    // text values off: nothing shows it
    s.mouseMove (mouseEvent (s, { 400.0f, 60.0f }));
    EXPECT_FALSE (button->isVisible());
    // Moving far away first makes the next move a fresh approach once text values are on.
    s.mouseMove (mouseEvent (s, { 400.0f, 400.0f }));

    set (ParamId::dbfsShowTextValues, true);
    s.mouseMove (mouseEvent (s, { 569.0f, 60.0f })); // 70 px right of it still attracts
    EXPECT_TRUE (button->isVisible());
    // finishAll runs the fade-in to its end, leaving alpha at 1.
    finishAll (s.getAnimator());
    EXPECT_FLOAT_EQ (button->getAlpha(), 1.0f);

    // leaving fades it out and hides it at the end
    s.mouseMove (mouseEvent (s, { 400.0f, 300.0f }));
    finishAll (s.getAnimator());
    EXPECT_FALSE (button->isVisible());

    // switching text values off hides a shown button at once
    s.mouseMove (mouseEvent (s, { 400.0f, 60.0f }));
    set (ParamId::dbfsShowTextValues, false);
    EXPECT_FALSE (button->isVisible());
    // No fade task is left behind for the button.
    EXPECT_EQ (s.getAnimator().findTask (button), nullptr);

    // the click: texts and records back to the floor
    set (ParamId::dbfsShowTextValues, true);
    for (int i = 0; i < 4; ++i)
    {
        // Records and face texts get values above the floor so the reset has something to clear.
        s.getRecord (i)->fill (-3.0f, -2.0f);
        s.mFaces[(size_t) i]->setPeakText (-2.0f);
        s.mFaces[(size_t) i]->setRmsText (-5.0f);
    }
    button->triggerClick();
    // The reset's effects are checked only after pending messages are pumped.
    qvtest::pumpPending();
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto& r = *s.getRecord (i);
        // Current peak and RMS go to -180 while the kept maxima go to -181, one below; the face
        // texts are formatted from -181.
        EXPECT_EQ (r.peak[0], -180.0f);
        EXPECT_EQ (r.rms[1], -180.0f);
        EXPECT_EQ (r.peakMax[0], -181.0f);
        EXPECT_EQ (r.rmsMax[1], -181.0f);
        auto* face = dynamic_cast<QVTL_DbfsMeterComponent*> (s.mFaces[(size_t) i].get());
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getPeakText(), QVTL_DbfsMeterComponent::formatValue (-181.0f, 170.0f));
        EXPECT_EQ (face->getRmsText(), QVTL_DbfsMeterComponent::formatValue (-181.0f, 39.9f));
    }

    // Only the dBFS style gets the reset button.
    EXPECT_EQ (make (vu1).getResetButton(), nullptr);
}

TEST_F (VuScreen, ThePanelEditsTheStyleTheShiftAndTheDbfsOptions)
{
    // A stored shift of 7 for VU 2 shows on the slider when the panel is built.
    set (ParamId::vu2ReferenceShift, 7);
    auto& s = make (vu2);
    auto& panel = *s.getPanel();
    panel.setBounds (0, 0, 800, 480);

    EXPECT_EQ (panel.styleSwitch.getSelectedIndex(), 2);
    EXPECT_TRUE (panel.referenceSlider.isVisible());
    EXPECT_EQ (panel.referenceSlider.getValue(), 7.0);
    EXPECT_EQ (panel.referenceSlider.getBounds(), juce::Rectangle<int> (510, 160, 100, 40));
    EXPECT_EQ (panel.styleSwitch.getBounds(), juce::Rectangle<int> (410, 110, 200, 40));
    EXPECT_EQ (panel.backButton.getBounds(), juce::Rectangle<int> (120, 60, 40, 40));
    EXPECT_EQ (panel.card, juce::Rectangle<float> (170, 10, 460, 200));
    // The dBFS-only text-values toggle is hidden on a VU 2 panel.
    EXPECT_FALSE (panel.textValuesToggle.isVisible());
    EXPECT_EQ (panel.title, "VU METER SETTINGD");

    // the slider writes whole dB
    panel.referenceSlider.setValue (12.6, juce::sendNotificationSync);
    // 12.6 rounds to 13 and is stored as an int, not a double.
    EXPECT_EQ ((int) get (ParamId::vu2ReferenceShift), 13);
    EXPECT_TRUE (get (ParamId::vu2ReferenceShift).isInt());

    // the same style writes nothing; another goes through the hand-over once, later
    EveryWrite writes (params);
    // A switch with fewer than two positions is clicked at its centre, any other on the given
    // segment.
    const auto pick = [] (QVTL_SettingsSwitch& control, int position)
    {
        click (control,
               control.getNumPositions() < 2 ? control.getLocalBounds().getCentre().toFloat()
                                             : control.getSegment (position).getCentre());
    };
    pick (panel.styleSwitch, 2);
    qvtest::pumpPending();
    EXPECT_TRUE (writes.ids.empty());
    // A different style is not written during the click; the panel stops listening meanwhile and
    // the write lands once, on the next pump.
    pick (panel.styleSwitch, 3);
    EXPECT_EQ ((int) get (ParamId::vuStyle), 2) << "not yet";
    EXPECT_FALSE (panel.isListening());
    qvtest::pumpPending();
    EXPECT_EQ ((int) get (ParamId::vuStyle), 3);
    EXPECT_EQ (std::count (writes.ids.begin(), writes.ids.end(), ParamId::vuStyle), 1);

    // dBFS: the toggles; keep-max dimmed and disabled while text values are off
    set (ParamId::dbfsShowTextValues, false);
    // Text values off, RMS needle on and keep-max off give the dBFS panel a known starting state.
    set (ParamId::dbfsShowRmsNeedle, true);
    set (ParamId::vuTextValuesKeepMax, false);
    auto& d = make (dbfs);
    auto& dp = *d.getPanel();
    dp.setBounds (0, 0, 800, 480);
    EXPECT_FALSE (dp.referenceSlider.isVisible());
    // All four dBFS toggles show, and the card grows to 350 px high.
    for (auto* t : { &dp.peakHoldToggle, &dp.rmsToggle, &dp.textValuesToggle, &dp.keepMaxToggle })
        EXPECT_TRUE (t->isVisible());
    EXPECT_EQ (dp.keepMaxToggle.getBounds(), juce::Rectangle<int> (560, 310, 50, 40));
    EXPECT_EQ (dp.card.getHeight(), 350.0f);
    EXPECT_FALSE (dp.keepMaxToggle.isEnabled());
    // RMS on shows as segment 0 selected.
    EXPECT_EQ (dp.rmsToggle.getSelectedIndex(), 0);

    // Turning text values on enables keep-max; keep-max on is then written and passed to engine 0
    // of the hub's VU pipelines.
    pick (dp.textValuesToggle, 0);
    EXPECT_TRUE ((bool) get (ParamId::dbfsShowTextValues));
    EXPECT_TRUE (dp.keepMaxToggle.isEnabled());
    pick (dp.keepMaxToggle, 0);
    EXPECT_TRUE ((bool) get (ParamId::vuTextValuesKeepMax));
    EXPECT_TRUE (hub.getVuPipeline (0).getEngine().getKeepMax()) << "the screen passes it on";

    const auto picture = render (dp);
    writeRender (picture, "vu_panel_dbfs");
    writeRender (render (panel), "vu_panel_vu2");
}

TEST_F (VuScreen, CellsTagTheHubAndTheScreensNodeAndLabelTheirChannel)
{
    struct Case
    {
        int style;
        bool hubBound, screenNode;
        bool main, screen;
    };
    // The main tag shows when the cell's node is this hub, the screen tag when the screen's node
    // entry names the same node as the cell.
    const Case cases[] = {
        { vu1, true, false, true, false },   { vu1, true, true, true, true },
        { ppm, false, false, false, false }, { dbfs, true, true, true, true },
        { vu2, false, true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        const auto node = c.hubBound ? hubId() : 55;
        set (ParamId::quadVuSlots.left.at (0), entry (node));
        set (ParamId::screenNodeEntry.left, c.screenNode ? entry (node) : juce::NodeEntry::defaultVar());
        auto& s = make (c.style);
        auto& cell = *s.mCells[0];

        EXPECT_EQ (cell.showsMainTag(), c.main);
        EXPECT_EQ (cell.showsScreenTag(), c.screen);

        const auto w = (float) cell.getWidth(), h = (float) cell.getHeight();
        // On VU 1 and dBFS faces the margin scales with the width, 14 / 380 of it, about 14.18 for
        // a 385 px cell; the other styles use 16.
        const auto mx = (c.style == vu1 || c.style == dbfs) ? w * 14.0f / 380.0f : 16.0f;
        // dBFS places tags from the top, the main tag at the margin and the screen tag 20 + 8 px
        // lower; the other styles place them from the bottom.
        if (c.main && c.style == dbfs)
        {
            EXPECT_NEAR (cell.getMainTagBox().getY(), mx, 0.01f) << "top left on a dBFS face";
        }
        if (c.screen && c.style == dbfs)
        {
            EXPECT_NEAR (cell.getScreenTagBox().getY(), 20.0f + mx + 8.0f, 0.01f);
        }
        // With both tags the main tag sits 28 px above where it sits alone, h - mx - 20.
        if (c.main && c.screen && c.style != dbfs)
        {
            EXPECT_NEAR (cell.getMainTagBox().getY(), h - mx - 20.0f - 28.0f, 0.01f) << "main above screen";
        }
        if (c.main && ! c.screen && c.style != dbfs)
        {
            EXPECT_NEAR (cell.getMainTagBox().getY(), h - mx - 20.0f, 0.01f);
        }
        screens.clear();
    }

    // the channel label: left of the node's name with a 5 px gap, never narrower than high
    set (ParamId::quadVuSlots.left.at (0), entry (55));
    auto& s = make (vu1);
    auto& cell = *s.mCells[0];
    // Hover on lays out the node's name label, which the channel label is placed against.
    cell.setMouseOverState (true);
    const auto name = cell.getDescLabel().getBounds().toFloat();
    ASSERT_GT (name.getHeight(), 0.0f);

    cell.setChannelLabel ("mono", 0);
    const auto box = cell.getChannelLabelBox();
    EXPECT_FLOAT_EQ (box.getRight(), name.getX() - 5.0f);
    EXPECT_FLOAT_EQ (box.getHeight(), name.getHeight());
    EXPECT_GE (box.getWidth(), box.getHeight());
    // The remove button moves left of the channel label with the same 5 px gap.
    EXPECT_EQ (cell.getRemoveButton().getRight(), juce::roundToInt (box.getX()) - 5);

    cell.setChannelLabel ("L", 0);
    EXPECT_FLOAT_EQ (cell.getChannelLabelBox().getWidth(), name.getHeight()) << "as wide as high";

    cell.setChannelLabel ({}, 0);
    EXPECT_FALSE (cell.showsChannelLabel());
    // With no channel label the remove button sits 5 px left of the name.
    EXPECT_EQ (cell.getRemoveButton().getRight(), juce::roundToInt (name.getX()) - 5);

    // the dim overlay darkens the whole cell, face included
    const auto brightness = [] (const juce::Image& image)
    {
        auto sum = 0.0;
        // Sums brightness over every third pixel each way; dimming must drop the sum by more than
        // 5 %.
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                sum += pixelAt (image, x, y).getPerceivedBrightness();
        return sum;
    };
    const auto plain = brightness (render (cell));
    cell.mDimmed = true;
    EXPECT_LT (brightness (render (cell)), plain * 0.95);
}

TEST_F (VuScreen, ThePreviewIsTheFirstCellsFace)
{
    set (ParamId::vuStyle, vu1);
    // Built outside make and never given bounds, yet it comes out at 800 x 480.
    QVTL_VuScr s (hub, 0, vu1, 4, 0, nullptr);
    // A 66 x 40 area yields a 132 px wide preview with the first face's 380 : 228 proportion: 228
    // * 132 / 380 = 79.2, so 79 high.
    s.createSnapshot (s.mPreviewImage, { 0, 0, 66, 40 });
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (0, 0, 800, 480));
    EXPECT_EQ (s.mPreviewImage.getWidth(), 132);
    EXPECT_EQ (s.mPreviewImage.getHeight(), juce::roundToInt (228.0f * 132.0f / 380.0f));
}

TEST_F (VuScreen, RendersInEveryStyle)
{
    // Cell 0 is bound to this hub with role 1, cell 1 to node 55, and the screen's node is this
    // hub, so tags and both kinds of source appear in the pictures.
    set (ParamId::quadVuSlots.left.at (0), entry (hubId(), 1));
    set (ParamId::quadVuSlots.left.at (1), entry (55, 0));
    set (ParamId::screenNodeEntry.left, entry (hubId(), 1));
    set (ParamId::dbfsShowTextValues, true);

    const char* names[] { "ppm", "vu1", "vu2", "dbfs" };
    for (int style = 0; style < 4; ++style)
    {
        auto& s = make (style);
        // Hover on for every cell shows the name labels, and cell 1 gets a channel label.
        for (auto& cell : s.mCells)
            cell->setMouseOverState (true);
        s.mCells[1]->setChannelLabel ("mono", 0);

        const auto picture = render (s);
        writeRender (picture, juce::String ("vu_quad_") + names[style]);
        // the screen's background between the cells, a face in each cell
        EXPECT_TRUE (sameColour (pixelAt (picture, 400, 236), juce::Colour (0xff0b0909)));
        EXPECT_FALSE (inkBounds (picture, juce::Colour (0xff0b0909), 8, s.mCells[3]->getBounds()).isEmpty());
        screens.clear();
    }

    auto& single = make (vu1, 2);
    // Cell 2 is moved to the zoom bounds by hand before the render.
    single.mCells[2]->setBounds (single.mSingleZoomBounds);
    writeRender (render (single), "vu_single_vu1");

    auto& withButton = make (dbfs);
    // Hovering near the top with text values on shows the reset button, faded in fully before the
    // render.
    withButton.mouseMove (mouseEvent (withButton, { 400.0f, 60.0f }));
    finishAll (withButton.getAnimator());
    writeRender (render (withButton), "vu_quad_dbfs_reset_button");
    withButton.mCells[0]->mDimmed = true;
    writeRender (render (*withButton.mCells[0]), "vu_cell_dimmed");
}
} // namespace
