// The correlation bars in their three modes and the phase chart, fed records as their screen
// feeds them: bar geometry, smoothing, short records and non-finite readings, the pointer, and
// that the unit's phase parameters are left to the hardware side.

#include "HubMeterFixture.h"
#include "QvGuiTestHarness.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/QVTL_MbCorrComponent.h"
#include "hub/gui/meters/QVTL_SCorrelChart.h"

#include <limits>

namespace
{
namespace ParamId = Drak_ParamId;
using Record = juce::qv::dsp_meter::MData_Correl_WMB;

// Builds a record with that many bands, each set to one value, and the given main phase.
Record recordOf (int bands, float value, float main = 0.0f)
{
    Record r (bands);
    for (auto& v : r.bands)
        v = value;
    r.mainPhase = main;
    return r;
}

class Correlation : public qvtest::HubMeterFixture
{
protected:
    template <int Mode>
    std::unique_ptr<QVTL_MbCorrComponent<Mode>> makeBars()
    {
        // Sized to the screen's 770x370, so the bar area matches the one asserted in the geometry
        // test.
        auto bars = std::make_unique<QVTL_MbCorrComponent<Mode>> (hub, 0);
        bars->setBounds (0, 0, 770, 370);
        return bars;
    }

    /** Many frames of one record, so the smoothing settles. */
    template <typename Bars>
    void settle (Bars& bars, const Record& r)
    {
        // Each frame closes half the gap, so after 40 frames 2^-40 of the distance remains, well
        // within the tolerances used.
        for (int frame = 0; frame < 40; ++frame)
            bars.updateBands (r);
    }
};

TEST_F (Correlation, BarsRunFromTheCentreLineTowardPlusOneOrMinusOne)
{
    auto bars = makeBars<0>();
    const auto area = bars->getBarArea();
    // The area's centre line is 8 + 332 / 2 = 174. In mode 0 each of the 30 bands gets 690 / 30 =
    // 23 px.
    ASSERT_EQ (area, juce::Rectangle<float> (40.0f, 8.0f, 690.0f, 332.0f));
    const float centre = area.getCentreY();

    struct Case
    {
        float value, top, bottom;
    };
    // Values beyond +1 or -1 are clamped, so 3 and -7 reach the area's edges just as 1 and -1 do.
    for (const auto& c : { Case { 1.0f, area.getY(), centre },
                           Case { -1.0f, centre, area.getBottom() },
                           Case { 0.0f, centre, centre },
                           Case { 3.0f, area.getY(), centre }, // beyond the range: to the area's edge
                           Case { -7.0f, centre, area.getBottom() } })
    {
        SCOPED_TRACE (c.value);
        settle (*bars, recordOf (30, c.value));
        const auto bounds = bars->getBarsPath().getBounds();
        EXPECT_NEAR (bounds.getY(), c.top, 1e-3f);
        EXPECT_NEAR (bounds.getBottom(), c.bottom, 1e-3f);
        // Each bar fills the middle 90% of its slot: band 0 starts 0.05 * 23 = 1.15 px in, and
        // band 29 ends 0.95 * 23 px into its slot.
        EXPECT_NEAR (bounds.getX(), 40.0f + 0.05f * 23.0f, 1e-3f);
        EXPECT_NEAR (bounds.getRight(), 40.0f + 29.0f * 23.0f + 0.95f * 23.0f, 1e-3f);
    }
}

TEST_F (Correlation, EachBandGoesHalfWayPerFrameAndModesWidenTheBars)
{
    auto fine = makeBars<0>();
    // From 0 toward 1 the smoothed value goes 0.5, 0.75 and then 0.875.
    for (const float expected : { 0.5f, 0.75f, 0.875f })
    {
        fine->updateBands (recordOf (30, 1.0f));
        EXPECT_FLOAT_EQ (fine->getSmoothed (7), expected);
    }

    auto medium = makeBars<1>();
    auto coarse = makeBars<2>();
    settle (*medium, recordOf (10, 1.0f));
    settle (*coarse, recordOf (3, -1.0f));
    // Mode 1 has 10 slots of 69 px and mode 2 has 3 slots of 230 px. Each spread runs from slot
    // 0's 5% to the last slot's 95%: 9 * 69 + 0.9 * 69 and 2 * 230 + 207.
    EXPECT_NEAR (medium->getBarsPath().getBounds().getWidth(), 9.0f * 69.0f + 0.9f * 69.0f, 1e-3f);
    EXPECT_NEAR (coarse->getBarsPath().getBounds().getWidth(), 2.0f * 230.0f + 207.0f, 1e-3f);

    // one band of mode 2 is 207 pixels wide: a record with only the middle band high shows just it
    Record middle = recordOf (3, 0.0f);
    middle.bands[1] = 1.0f;
    auto single = makeBars<2>();
    settle (*single, middle);
    EXPECT_NEAR (single->getBarEnd (1), single->getBarArea().getY(), 1e-3f);
    const auto image = qvtest::gui::render (*single);
    // The row lies 20 px above the centre line, inside band 1's bar. About 207 lit pixels across
    // the whole width, all of them inside band 1's slot from 40 + 230 = 270 to 500, show that no
    // other band is drawn there.
    const int row = (int) single->getBarArea().getCentreY() - 20;
    EXPECT_NEAR (
        qvtest::gui::countColour (image, { 0, row, 770, 1 }, QVTL_MeterColours[QVTL_MeterColourId::meter], 2),
        207,
        1);
    EXPECT_NEAR (qvtest::gui::countColour (image,
                                           { 270, row, 230, 1 },
                                           QVTL_MeterColours[QVTL_MeterColourId::meter],
                                           2),
                 207,
                 1); // band 1's slot
}

TEST_F (Correlation, MissingBandsAndNonFiniteReadingsShowNoCorrelation)
{
    auto bars = makeBars<1>();
    // The bars settle at 1 first, so the missing bands must fall back to 0, not hold their old
    // values.
    settle (*bars, recordOf (10, 1.0f));

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Record odd = recordOf (4, -0.5f); // holds four of the ten bands
    odd.bands[0] = nan;
    odd.bands[1] = inf;
    odd.bands[2] = -inf;
    settle (*bars, odd);
    // NaN counts as 0, and the infinities clamp to +1 and -1. Bands 4 to 9, which the four-band
    // record lacks, decay to 0 over the 40 frames.
    const float expected[] = { 0.0f, 1.0f, -1.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    for (int band = 0; band < 10; ++band)
    {
        EXPECT_NEAR (bars->getSmoothed (band), expected[band], 1e-6f) << band;
        EXPECT_TRUE (std::isfinite (bars->getBarEnd (band))) << band;
    }
}

TEST_F (Correlation, ThePhaseRullerLaysOutItsTrackTicksAndLabels)
{
    QVTL_SCorrelChart chart (hub, 0);
    chart.setBounds (0, 0, 560, 360);
    auto& ruler = chart.getPhaseRuller();
    // The track runs from 17.75 to 517.25 inside the ruler, 499.5 px wide. The 56-wide middle
    // label, starting at x 239, is centred at 267, next to the track's centre at 267.5.
    EXPECT_EQ (ruler.getBounds(), juce::Rectangle<int> (12, 330, 535, 50));
    EXPECT_FLOAT_EQ (ruler.getTrackLeft(), 17.75f);
    EXPECT_FLOAT_EQ (ruler.getTrackRight(), 517.25f);
    EXPECT_EQ (ruler.getTrack(), juce::Rectangle<float> (17.75f, 14.0f, 499.5f, 10.0f));
    const char* texts[] = { "-1", "phase", "+1" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (ruler.getLabel (i).getText(), texts[i]);
        EXPECT_EQ (ruler.getLabel (i).getY(), 26);
        EXPECT_EQ (ruler.getLabel (i).getHeight(), 22);
    }
    EXPECT_EQ (ruler.getLabel (0).getX(), 2);
    EXPECT_EQ (ruler.getLabel (1).getBounds(), juce::Rectangle<int> (239, 26, 56, 22));
}

TEST_F (Correlation, ThePointerHalvesItsWayStaysOnTheTrackAndThePhaseParametersAreLeftAlone)
{
    QVTL_SCorrelChart chart (hub, 0);
    chart.setBounds (0, 0, 560, 360);
    auto& pointer = chart.getPhaseRuller().pointerPosition;
    // The pointer starts at the middle of the track.
    EXPECT_EQ (pointer, 0.5f);

    const auto leftPhase = params.getNonAutomatableValue (ParamId::correlationPhase.left);
    const auto rightPhase = params.getNonAutomatableValue (ParamId::correlationPhase.right);
    int notifications = 0;
    struct Counter : juce::QvParamsManager::NonAutomatableParamListener
    {
        explicit Counter (int& n) : count (n) {}
        void nonAutomatableParamValueChanged (int, const juce::var&) override { ++count; }
        int& count;
    } counter { notifications };
    // Counts every notification from either phase parameter, so any write the chart makes to them
    // would show.
    auto left = params.addNonAutomatableParamListener (&counter, ParamId::correlationPhase.left, true);
    auto right = params.addNonAutomatableParamListener (&counter, ParamId::correlationPhase.right, true);

    // A reading of +1 moves the pointer half the way to the track's right end each time: 0.75,
    // 0.875, 0.9375.
    for (const float expected : { 0.75f, 0.875f, 0.9375f })
    {
        chart.updatePhase (1.0f);
        EXPECT_FLOAT_EQ (pointer, expected);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Out-of-range, infinite and NaN readings all leave the pointer within [0, 1].
    for (const float m : { 50.0f, -50.0f, std::numeric_limits<float>::infinity(), nan, -1.0f, -1.0f })
    {
        chart.updatePhase (m);
        EXPECT_GE (pointer, 0.0f) << m;
        EXPECT_LE (pointer, 1.0f) << m;
    }
    EXPECT_EQ (notifications, 0);
    EXPECT_EQ (params.getNonAutomatableValue (ParamId::correlationPhase.left), leftPhase);
    EXPECT_EQ (params.getNonAutomatableValue (ParamId::correlationPhase.right), rightPhase);
}

TEST_F (Correlation, ColourModeFollowsItsScreensParameter)
{
    // The bars on screen 0 follow only the left screen's colour parameter; the right screen's
    // change leaves them as they are.
    set (ParamId::correlationScaleColour.left, true);
    auto bars = makeBars<0>();
    EXPECT_TRUE (bars->usesGradient());
    set (ParamId::correlationScaleColour.right, false);
    EXPECT_TRUE (bars->usesGradient());
    set (ParamId::correlationScaleColour.left, false);
    EXPECT_FALSE (bars->usesGradient());

    settle (*bars, recordOf (30, -0.6f));
    const auto image = qvtest::gui::render (*bars);
    // With gradient off the bar shows the flat meter colour. At -0.6 the bar runs from 174 down to
    // 174 + 0.6 * 166 = 273.6, so y 250 at band 0's middle (x 51) is inside it.
    EXPECT_TRUE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 40 + 11, 250),
                                          QVTL_MeterColours[QVTL_MeterColourId::meter]));
}

//==============================================================================
/** The screen's arrangement: the bars above, the chart below. */
template <int Mode>
juce::Image renderScreen (QVTL_MbCorrComponent<Mode>& bars, QVTL_SCorrelChart& chart)
{
    // The bars draw at the origin, then the chart is drawn below at (105, 370), clipped to its own
    // bounds.
    return qvtest::gui::draw (770,
                              370 + 400,
                              [&] (juce::Graphics& g)
                              {
                                  bars.paintEntireComponent (g, false);
                                  g.setOrigin (105, 370);
                                  g.reduceClipRegion (chart.getLocalBounds());
                                  chart.paintEntireComponent (g, false);
                              });
}

TEST_F (Correlation, RendersTheThreeModesWithTheChart)
{
    set (ParamId::correlationScaleColour.left, true);
    // laid out 40 pixels taller than on the screen, so the rendering shows the labels under the track
    QVTL_SCorrelChart chart (hub, 0);
    // At 400 high instead of 360, the labels under the track fall inside the rendering.
    chart.setBounds (0, 0, 560, 400);

    // Band i gets cos(i * 6 / bands): band 0 is 1, above the centre line, and band 15 of 30 is
    // cos(3), about -0.99, below it.
    auto wave = [] (int bands)
    {
        Record r (bands);
        for (int i = 0; i < bands; ++i)
            r.bands[(size_t) i] = std::cos ((float) i * 6.0f / (float) bands);
        return r;
    };
    // Three updates move the pointer away from the middle, so its tip can be checked off-centre.
    for (int frame = 0; frame < 3; ++frame)
        chart.updatePhase (0.6f);

    auto bars0 = makeBars<0>();
    settle (*bars0, wave (30));
    auto image = renderScreen (*bars0, chart);
    qvtest::gui::writeRender (image, "correlation_mode0_chart");
    // a positive band reaches up from the centre, a negative one down
    const float centre = bars0->getBarArea().getCentreY();
    EXPECT_FALSE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 40 + 11, (int) centre - 20),
                                           QVTL_GuiColours[QVTL_GuiColourId::screenBackground],
                                           10));
    EXPECT_FALSE (qvtest::gui::sameColour (qvtest::gui::pixelAt (image, 40 + 15 * 23 + 11, (int) centre + 20),
                                           QVTL_GuiColours[QVTL_GuiColourId::screenBackground],
                                           10));

    auto bars1 = makeBars<1>();
    settle (*bars1, wave (10));
    qvtest::gui::writeRender (renderScreen (*bars1, chart), "correlation_mode1_chart");
    auto bars2 = makeBars<2>();
    settle (*bars2, wave (3));
    qvtest::gui::writeRender (renderScreen (*bars2, chart), "correlation_mode2_chart");

    // the pointer's tip sits over the track where the position puts it
    const auto& ruler = chart.getPhaseRuller();
    // The tip's x comes from the track's left edge plus the position's share of its width. The
    // chart's x of 105 and the ruler's x of 12 place it in the image.
    const float tipX = ruler.getTrackLeft() + ruler.pointerPosition * ruler.getTrack().getWidth();
    const auto tip = qvtest::gui::pixelAt (image, 105 + 12 + (int) tipX, 370 + 330 + 14);
    EXPECT_TRUE (qvtest::gui::sameColour (tip, QVTL_GuiColours[QVTL_GuiColourId::text], 60)
                 || qvtest::gui::sameColour (tip, juce::Colours::black, 60));
}
} // namespace
