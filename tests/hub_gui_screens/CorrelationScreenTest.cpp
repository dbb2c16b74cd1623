// The correlation screens: their source, the refresh step with the bars' holds, the phase meter
// they show or hide, the parameters they leave to the hardware side, the slot and the panel.

#include "HubMeterFixture.h"
#include "QvGuiTestHarness.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_CorrScrMB.h"

namespace
{
namespace ParamId = Drak_ParamId;
using namespace qvtest::gui;
using screentest::finishAll;
using Record = juce::qv::dsp_meter::MData_Correl_WMB;

// Builds correlation screens and drives their bars with a manual clock, so hold timers advance
// only through frame().
struct CorrelationScreen : qvtest::HubMeterFixture
{
    // Mode 1 screens hold 10 bands and mode 2 screens hold 3; mode 0 screens bind the 30 slot and
    // are saved as the 30 renders.
    template <int Mode = 0>
    std::unique_ptr<QVTL_CorrScrMB<Mode>> make (int side = 0)
    {
        auto s = std::make_unique<QVTL_CorrScrMB<Mode>> (hub, side);
        s->setBounds (0, 0, 800, 480);
        s->setVisible (true);
        // Without this clock the bars' holds would not follow the frame times the tests set.
        s->bars.setClock (clock);
        return s;
    }

    /** The screen's next frames read this record: every band and the wide band at one value. */
    template <typename Screen>
    static void feed (Screen& s, float bands, float wide)
    {
        // The lambda copies both values, so it stays valid after feed returns and fills every
        // later refresh.
        s.getDataSource().mUpdateCallback = [bands, wide] (Record& r)
        {
            for (size_t i = 0; i < r.bands.size(); ++i)
                r.bands[i] = bands;
            r.mainPhase = wide;
        };
    }

    /** One display frame, 20 ms after the previous one. */
    template <typename Screen>
    void frame (Screen& s, double ms = 20.0)
    {
        // The clock moves before the refresh, so the refresh sees the elapsed time.
        clock.advance (ms / 1000.0);
        s.refresh();
    }

    juce::qv::dsp_meter::MManualClock clock;
};

// Only the hub's own entry in the screen's side slot makes the measurement internal; another
// node's entry, an empty var or the other side's slot leaves it external.
TEST_F (CorrelationScreen, TheHubsOwnBindingReadsTheOwnPipelineAndAnyOtherTheNodesUpdater)
{
    auto s = make<0>();
    EXPECT_FALSE (s->getDataSource().isInternalMeasurement());

    set (ParamId::correlation30Slot.left, hubEntry());
    EXPECT_TRUE (s->getDataSource().isInternalMeasurement());
    set (ParamId::correlation30Slot.left, entryFor (12345));
    EXPECT_FALSE (s->getDataSource().isInternalMeasurement());
    set (ParamId::correlation30Slot.left, hubEntry());
    set (ParamId::correlation30Slot.left, juce::var());
    EXPECT_FALSE (s->getDataSource().isInternalMeasurement());

    // the other side's slot leaves it alone
    set (ParamId::correlation30Slot.left, hubEntry());
    set (ParamId::correlation30Slot.right, entryFor (5));
    EXPECT_TRUE (s->getDataSource().isInternalMeasurement());

    // a screen built over a stored binding reads the hub at once
    auto right = make<2> (1);
    EXPECT_FALSE (right->getDataSource().isInternalMeasurement());
    set (ParamId::correlation3Slot.right, hubEntry());
    EXPECT_TRUE (make<2> (1)->getDataSource().isInternalMeasurement());
}

TEST_F (CorrelationScreen, TheShowPhaseParameterHidesAndShowsTheChart)
{
    // The chart follows only its own side's show-phase parameter, both when it is built and when
    // the parameter changes later.
    set (ParamId::correlationShowPhase.right, 0);
    auto s = make<1> (1);
    EXPECT_FALSE (s->chart.isVisible());
    EXPECT_EQ (s->panel.getSwitch (0).getSelectedIndex(), -1);

    set (ParamId::correlationShowPhase.right, 1);
    EXPECT_TRUE (s->chart.isVisible());
    set (ParamId::correlationShowPhase.left, 0);
    EXPECT_TRUE (s->chart.isVisible()) << "the other side's";

    // the panel's row writes it and the screen follows at once
    auto& row = s->panel.getSwitch (0);
    // Clicking segment 0 writes 0, and the chart hides at once without any frame running.
    click (row, row.getSegment (0).getCentre());
    EXPECT_EQ ((int) params.getNonAutomatableValue (ParamId::correlationShowPhase.right), 0);
    EXPECT_FALSE (s->chart.isVisible());
}

TEST_F (CorrelationScreen, BarsAndPointerGoHalfWayEachFrame)
{
    auto s = make<0>();
    const auto area = s->bars.getBarArea();
    EXPECT_EQ (s->bars.getBounds(), s->barsArea());
    EXPECT_EQ (s->chart.getBounds(), s->chartArea());
    // The ruler's bottom matches the chart's height, so its labels are not cut off.
    EXPECT_EQ (s->chart.getPhaseRuller().getBoundsInParent().getBottom(), s->chart.getHeight())
        << "the ruler's labels lie inside the chart";

    struct Case
    {
        float value, edge;
    };
    const Case cases[] = { { 1.0f, area.getY() }, { -1.0f, area.getBottom() }, { 0.0f, area.getCentreY() } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        feed (*s, c.value, c.value);
        const float startBand = s->bars.getSmoothed (0);
        const float startPointer = s->chart.getPhaseRuller().pointerPosition;
        // The pointer maps correlation -1..1 onto 0..1, so -1 gives 0, 0 gives 0.5 and 1 gives 1.
        const float pointerTarget = (c.value + 1.0f) * 0.5f;

        frame (*s);
        // Each frame closes half of the gap: a band at 0 fed 1 reads 0.5 after one frame.
        EXPECT_NEAR (s->bars.getSmoothed (0), startBand + (c.value - startBand) * 0.5f, 1e-6f);
        EXPECT_NEAR (s->chart.getPhaseRuller().pointerPosition,
                     startPointer + (pointerTarget - startPointer) * 0.5f,
                     1e-6f);

        // After 31 frames only 2^-31 of the gap is left, so the last band's bar end reaches the
        // top for 1, the bottom for -1 and the centre for 0.
        for (int i = 0; i < 30; ++i)
            frame (*s);
        EXPECT_NEAR (s->bars.getBarEnd (29), c.edge, 1e-3f);
        EXPECT_NEAR (s->chart.getPhaseRuller().pointerPosition, pointerTarget, 1e-6f);
    }
}

TEST_F (CorrelationScreen, AHoldKeepsTheLowestEdgeForTwoSecondsThenClimbs)
{
    auto s = make<2>();
    auto& bars = s->bars;
    // y grows downward, so the bottom is the lowest edge and the top has the smallest y.
    const auto top = bars.getBarArea().getY(), bottom = bars.getBarArea().getBottom();

    feed (*s, -1.0f, 0.0f);
    for (int i = 0; i < 40; ++i)
        frame (*s);
    // Band 1's hold, after 40 frames at -1, lies at the bottom of the bar area.
    const auto lowest = bars.getHold (1);
    EXPECT_NEAR (lowest, bottom, 0.01f);

    // recovered: held for 2000 ms of frame time
    feed (*s, 1.0f, 0.0f);
    // Twenty frames of 100 ms add up to the 2000 ms during which the hold does not move.
    for (int i = 0; i < 20; ++i)
    {
        frame (*s, 100.0);
        EXPECT_EQ (bars.getHold (1), lowest) << "frame " << i;
    }
    EXPECT_FLOAT_EQ (bars.getHoldTimerMs (1), 2000.0f);

    // then 1/32 of the distance to the top per frame, never above it
    auto previous = lowest;
    // After that time, each frame takes the hold 1/32 of the way to the top: 320 px from the top,
    // it rises 10 px.
    for (int i = 0; i < 5; ++i)
    {
        frame (*s, 100.0);
        EXPECT_NEAR (bars.getHold (1), previous - (previous - top) / 32.0f, 1e-3f);
        previous = bars.getHold (1);
    }
    // Two thousand more frames bring it to the top without passing it.
    for (int i = 0; i < 2000; ++i)
        frame (*s);
    EXPECT_GE (bars.getHold (1), top);
    EXPECT_NEAR (bars.getHold (1), top, 0.01f);

    // a lower edge takes the hold down at once and restarts its time
    feed (*s, 0.0f, 0.0f);
    frame (*s);
    EXPECT_NEAR (bars.getHold (1), bars.getBarEnd (1), 1e-4f);
    EXPECT_EQ (bars.getHoldTimerMs (1), 0.0f);
    // The bar keeps moving down by half its gap each frame, so every frame sets a new low and
    // restarts the timer.
    frame (*s, 50.0);
    EXPECT_EQ (bars.getHoldTimerMs (1), 0.0f) << "still falling: every frame is a new low";
}

TEST_F (CorrelationScreen, AShownScreenHoldsExactlyItsBands)
{
    auto ten = make<1>();
    // A mode 1 screen holds 10 bands, has screen type 11 and is attached to the refresh while it
    // is visible.
    EXPECT_EQ (ten->getRecord().bands.size(), 10u);
    EXPECT_EQ (ten->mScreenType, 11);
    EXPECT_TRUE (ten->isRefreshAttached());

    auto three = make<2>();
    EXPECT_EQ (three->getRecord().bands.size(), 3u);

    // hidden, no refresh runs
    three->setVisible (false);
    EXPECT_FALSE (three->isRefreshAttached());
}

TEST_F (CorrelationScreen, TheRefreshLeavesThePhaseParametersToTheHardwareSide)
{
    auto left = make<0>();
    auto right = make<0> (1);
    const auto phaseLeft = params.getNonAutomatableValue (ParamId::correlationPhase.left);
    // Records every parameter write made during the frames below.
    screentest::EveryWrite writes (params);

    feed (*left, 1.0f, 1.0f);
    feed (*right, -1.0f, -1.0f);
    // Two hundred frames on both sides write no parameter, and the left phase value keeps its
    // value and type; the pointer still moves, reaching (1 + 1) / 2 = 1.
    for (int i = 0; i < 200; ++i)
    {
        frame (*left);
        frame (*right);
    }

    EXPECT_TRUE (writes.ids.empty());
    EXPECT_TRUE (
        params.getNonAutomatableValue (ParamId::correlationPhase.left).equalsWithSameType (phaseLeft));
    EXPECT_NEAR (left->chart.getPhaseRuller().pointerPosition, 1.0f, 1e-6f) << "the pointer moved";
}

TEST_F (CorrelationScreen, OnlyAStereoPairBindsTheSlot)
{
    auto s = make<0> (1);
    struct Case
    {
        juce::int32 role;
        bool binds;
    };
    // Every role is accepted as a drag, but only role 1 binds; the other roles show the
    // correlation hint while they are dragged over the screen.
    const Case cases[] = { { 0, false }, { 2, false }, { 3, false }, { 1, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.role);
        const juce::DragAndDropTarget::SourceDetails drag (entryFor (900 + c.role, c.role), nullptr, {});
        ASSERT_TRUE (s->isInterestedInDragSource (drag));
        s->itemDragEnter (drag);
        EXPECT_EQ (s->getHintText().isNotEmpty(), ! c.binds);
        if (! c.binds)
        {
            EXPECT_EQ (s->getHintText(), DragAndDropTarget_Meter::correlationHint);
        }
        s->itemDropped (drag);

        // The right 30 slot holds node 900 plus the role only when that role binds.
        const auto bound =
            juce::NodeEntry::fromVar (params.getNonAutomatableValue (ParamId::correlation30Slot.right))
                .nodeId;
        EXPECT_EQ (bound == 900 + c.role, c.binds);
        EXPECT_TRUE (s->getHintText().isEmpty()) << "the drop clears the hint";
    }
}

TEST_F (CorrelationScreen, ThePanelFollowsItsParametersAndWritesTheVariant)
{
    auto s = make<0>();
    auto& panel = s->panel;
    auto& bandCount = panel.getSwitch (2);

    // The band-count switch shows variants 0 to 2 as they are, and 7 or -1 as segment 0.
    for (const auto& [variant, shown] :
         { std::pair (2, 2), std::pair (7, 0), std::pair (1, 1), std::pair (-1, 0) })
    {
        SCOPED_TRACE (variant);
        set (ParamId::correlationVariant.left, variant);
        EXPECT_EQ (bandCount.getSelectedIndex(), shown);
    }

    // Each clicked segment writes its own index; variantOfChoice clamps its choice into 0..2, so
    // -1 gives 0 and 5 gives 2.
    for (const auto& [choice, written] : { std::pair (1, 1), std::pair (2, 2), std::pair (0, 0) })
    {
        click (bandCount, bandCount.getSegment (choice).getCentre());
        EXPECT_EQ ((int) params.getNonAutomatableValue (ParamId::correlationVariant.left), written);
    }
    EXPECT_EQ (QVTL_CorrSettingsPanel::variantOfChoice (-1), 0);
    EXPECT_EQ (QVTL_CorrSettingsPanel::variantOfChoice (5), 2);

    // Turning on the colour scale selects segment 0 of the second row and gives the bars a
    // gradient.
    set (ParamId::correlationScaleColour.left, true);
    EXPECT_EQ (panel.getSwitch (1).getSelectedIndex(), 0);
    EXPECT_TRUE (s->bars.usesGradient());

    // layout and the mouse rule of the frame
    EXPECT_EQ (panel.getSwitch (0).getBounds(), juce::Rectangle<int> (560, 110, 50, 40));
    EXPECT_EQ (panel.getSwitch (1).getBounds(), juce::Rectangle<int> (560, 160, 50, 40));
    EXPECT_EQ (bandCount.getBounds(), juce::Rectangle<int> (460, 210, 150, 40));
    // The card spans x 170 to 630 and y 10 to 260, which decides the clicks below.
    EXPECT_EQ (panel.card, juce::Rectangle<float> (170.0f, 10.0f, 460.0f, 250.0f));

    s->tab.button.triggerClick();
    qvtest::pumpPending();
    struct Click
    {
        juce::Point<float> at;
        bool closes;
    };
    // A press inside the card keeps the panel open; a press left of it, at x 100, closes it.
    for (const auto& c : { Click { { 400.0f, 200.0f }, false }, Click { { 100.0f, 240.0f }, true } })
    {
        // Each press starts from an open panel.
        s->tab.button.setToggleState (true, juce::sendNotification);
        panel.mouseDown (mouseEvent (panel, c.at));
        EXPECT_EQ (! s->tab.button.getToggleState(), c.closes) << c.at.toString();
    }
    s->tab.button.setToggleState (true, juce::sendNotification);
    // y 300 lies below the card's bottom at 260, so the press closes the panel.
    panel.mouseDown (mouseEvent (panel, { 400.0f, 300.0f }));
    EXPECT_FALSE (s->tab.isPanelOpen()) << "below the card";
}

TEST_F (CorrelationScreen, Renders)
{
    auto s = make<0>();
    feed (*s, 0.6f, 0.4f);
    for (int i = 0; i < 20; ++i)
        frame (*s);
    // some bands fall below zero and leave holds under the bars
    s->getDataSource().mUpdateCallback = [] (Record& r)
    {
        for (size_t i = 0; i < r.bands.size(); ++i)
            r.bands[i] = std::sin ((float) i * 0.4f);
        r.mainPhase = 0.4f;
    };
    for (int i = 0; i < 10; ++i)
        frame (*s);

    const auto withChart = render (*s);
    writeRender (withChart, "correlation_screen_30_chart");
    set (ParamId::correlationShowPhase.left, 0);
    const auto without = render (*s);
    writeRender (without, "correlation_screen_30_no_chart");
    // Hiding the phase chart changes more than 500 pixels in the strip below the bars, where the
    // phase ruler is drawn.
    EXPECT_GT (countDifferences (withChart.getClippedImage ({ 115, 420, 560, 50 }),
                                 without.getClippedImage ({ 115, 420, 560, 50 }),
                                 16),
               500)
        << "the phase ruler under the bars";
    // Each ruler label needs dark ink in a 40 by 20 box around its x.
    for (const auto x : { 140, 400, 640 }) // "-1", "phase", "+1"
        EXPECT_FALSE (inkBounds (withChart, juce::Colour (0xff0b0909), 40, { x - 20, 448, 40, 20 }).isEmpty())
            << x;

    for (const auto mode : { 1, 2 })
    {
        // The two modes are different types, so each is moved into a plain component pointer to
        // share one render call.
        std::unique_ptr<juce::Component> screen;
        if (mode == 1)
        {
            auto ten = make<1>();
            feed (*ten, -0.5f, -0.5f);
            frame (*ten);
            frame (*ten);
            screen = std::move (ten);
        }
        else
        {
            auto three = make<2>();
            feed (*three, 0.8f, 0.8f);
            frame (*three);
            frame (*three);
            screen = std::move (three);
        }
        writeRender (render (*screen), "correlation_screen_" + juce::String (mode == 1 ? 10 : 3));
    }

    // Opens the panel and finishes its animation before the panel render.
    s->tab.button.triggerClick();
    qvtest::pumpPending();
    finishAll (s->animator);
    writeRender (render (*s), "correlation_screen_panel");
}
} // namespace
