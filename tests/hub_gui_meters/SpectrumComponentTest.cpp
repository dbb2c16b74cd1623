// The spectrum on a real hub: bars and markers by level and scale, the hold on a clock the test
// drives, the click, colours, the scale block as outside input, the source switch and the hub's
// own analyser fed a sine.

#include "HubMeterFixture.h"
#include "QvGuiTestHarness.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/QVTL_RtaComponent.h"
#include "shared_names/MeterTypeBits.h"

#include <algorithm>
#include <limits>

namespace
{
namespace ParamId = Drak_ParamId;
using Record = QVTL_RtaComponent::Record;

// &b with a size of 1 takes the int's first byte in memory, which is its low byte on a
// little-endian machine, so each value is stored in one byte.
juce::var scaleBlock (std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (const int b : bytes)
        block.append (&b, 1); // little-endian: the low byte
    return block;
}
// Nine bytes: the maximum, seven fixed steps from -12 to -84, and the minimum. Blocks of 8 and 10
// bytes are refused in a later test.
juce::var scaleFromTo (int maximum, int minimum)
{
    return scaleBlock ({ maximum, -12, -24, -36, -48, -60, -72, -84, minimum });
}

class Spectrum : public qvtest::HubMeterFixture
{
protected:
    // The clock is the fixture's manual one, so hold times follow the frame seconds the test
    // passes in. The callback copies reading into the record on every refresh.
    QVTL_RtaComponent& makeMeter()
    {
        meter = std::make_unique<QVTL_RtaComponent> (hub, 0);
        meter->setBounds (0, 0, 770, 450);
        meter->setClock (clock);
        meter->getDataSource().mUpdateCallback = [this] (Record& r)
        {
            for (size_t i = 0; i < reading.size(); ++i)
                r[i] = reading[i];
        };
        return *meter;
    }

    void readAll (float level) { reading.fill (level); }

    /** Enough frames for the smoothing (half the distance a frame) and a falling marker (1/32)
        to settle. */
    void settle (float level, double frameSeconds = 0.0)
    {
        readAll (level);
        for (int frame = 0; frame < 400; ++frame)
            step (frameSeconds);
    }

    // The clock moves before the refresh, so that refresh already sees the added time.
    void step (double frameSeconds)
    {
        clock.advance (frameSeconds);
        meter->refresh();
    }

    void TearDown() override
    {
        // The meter was built on hub, so it is destroyed before the fixture's own teardown runs.
        meter.reset();
        HubMeterFixture::TearDown();
    }

    juce::qv::dsp_meter::MManualClock clock;
    std::array<float, Record::numBands> reading {};
    std::unique_ptr<QVTL_RtaComponent> meter;
};

TEST_F (Spectrum, BarsAndMarkersFollowTheLevelOnTheScaleAndEveryBarEndsAtTheAreaBottom)
{
    auto& m = makeMeter();
    const auto area = m.getBarArea();
    // The area's bottom is 8 + 412 = 420.
    ASSERT_EQ (area, juce::Rectangle<float> (40.0f, 8.0f, 690.0f, 412.0f));
    const float top = area.getY(), bottom = area.getBottom();

    struct Case
    {
        const char* what;
        int minimum;
        float level, barTop, marker;
        bool bar;
    };
    // The marker's bottom is 4 px below its position, and the bar top sits at that same line,
    // except above 0 dB where the bar stops at the area top. Half way: -30 dB on a 0 to -60 dB
    // scale is 0.5 × 412 = 206 px down.
    const Case cases[] = {
        { "above 0 dB", -96, 6.0f, top, top - 4.0f, true },
        { "at 0 dB", -96, 0.0f, top + 4.0f, top, true },
        { "half way", -60, -30.0f, top + 206.0f + 4.0f, top + 206.0f, true },
        { "at the minimum", -60, -60.0f, bottom + 4.0f, bottom, false },
        { "below the minimum", -60, -100.0f, bottom + 4.0f, bottom, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (ParamId::spectrumScale.left, scaleFromTo (0, c.minimum));
        ASSERT_EQ (m.getRuler().dbMinimum, (float) c.minimum);
        m.mouseDown (qvtest::gui::mouseEvent (m, { 100.0f, 100.0f })); // markers fall from where they are
        // One-second frames make any hold run out, so markers reach the new level.
        settle (c.level, 1.0);

        // Every seventh band is sampled, since all bands read the same level.
        for (int band = 0; band < Record::numBands; band += 7)
        {
            EXPECT_NEAR (m.getBarTop (band), c.barTop, 1e-3f) << band;
            EXPECT_NEAR (m.getPeakPosition (band), c.marker, 0.05f) << band;
        }
        const auto bars = m.getBarsPath().getBounds();
        // At or below the minimum no bar is drawn, so the bars path is empty.
        EXPECT_EQ (bars.isEmpty(), ! c.bar);
        if (c.bar)
        {
            EXPECT_NEAR (bars.getY(), c.barTop, 1e-3f);
            EXPECT_FLOAT_EQ (bars.getBottom(), bottom);
        }
        const auto markers = m.getPeaksPath().getBounds();
        EXPECT_NEAR (markers.getBottom(), c.marker + 4.0f, 0.05f);
    }
}

TEST_F (Spectrum, AMarkerHoldsForTheHoldTimeThenFallsAThirtySecondPerFrameAndAClickReleasesIt)
{
    auto& m = makeMeter();
    set (ParamId::spectrumScale.left, scaleFromTo (0, -60));
    const float bottom = m.getBarArea().getBottom();
    // Frames of 0.1 s. This scale and level put band 3's marker well above the bottom, so the fall
    // that follows is visible.
    settle (-12.0f, 0.1);
    const float held = m.getPeakPosition (3);

    // the level drops away: the marker stays for 2000 ms of summed frame time (20 frames of 100 ms)
    readAll (-200.0f);
    // Twenty frames of 0.1 s add up to the 2 s hold. The marker must stay exactly where it was
    // through all of them.
    for (int frame = 0; frame < 20; ++frame)
    {
        step (0.1);
        ASSERT_EQ (m.getPeakPosition (3), held) << frame;
    }
    step (0.1);
    // The 21st frame moves the marker 1/32 of the remaining distance toward the bottom. The next
    // frame repeats that on the new, smaller distance.
    EXPECT_FLOAT_EQ (m.getPeakPosition (3), held + (bottom - held) / 32.0f);
    const float falling = m.getPeakPosition (3);
    step (0.1);
    EXPECT_FLOAT_EQ (m.getPeakPosition (3), falling + (bottom - falling) / 32.0f);

    // a fresh peak holds again, without time passing, until a click lets every marker go
    settle (-6.0f, 0.0);
    const float fresh = m.getPeakPosition (0);
    readAll (-200.0f);
    for (int frame = 0; frame < 5; ++frame)
        step (0.0);
    EXPECT_EQ (m.getPeakPosition (0), fresh);
    // The click lands below the bar area (whose bottom is 420), yet it still releases every band's
    // marker.
    qvtest::gui::click (m, { 700.0f, 440.0f });
    step (0.0);
    for (int band = 0; band < Record::numBands; ++band)
        EXPECT_GT (m.getPeakPosition (band), fresh) << band;
}

TEST_F (Spectrum, ColourModeAndPeaksChangeOnlyTheLookAndTheHoldsKeepRunning)
{
    // Set before the meter is built, so it starts flat and without markers.
    set (ParamId::spectrumScaleColour.left, false);
    set (ParamId::spectrumShowPeaks.left, false);
    auto& m = makeMeter();
    EXPECT_FALSE (m.usesGradient());
    EXPECT_FALSE (m.showsPeaks());
    settle (-10.0f, 0.1);

    // 40 (the area's left edge) + 5 × 23 + 11 = 166, a column inside band 5 when bands are 23 px
    // apart.
    const int x = 40 + 5 * 23 + 11; // inside band 5
    auto flat = qvtest::gui::render (m);
    const float marker = m.getPeakPosition (5);
    EXPECT_TRUE (qvtest::gui::sameColour (qvtest::gui::pixelAt (flat, x, 300),
                                          QVTL_MeterColours[QVTL_MeterColourId::meter]));
    // With markers hidden, the pixel just under the marker is not the marker's colour.
    EXPECT_FALSE (qvtest::gui::sameColour (qvtest::gui::pixelAt (flat, x, (int) marker + 2),
                                           QVTL_MeterColours[QVTL_MeterColourId::scaleText],
                                           10));

    // hidden markers still fall once their hold has run out
    readAll (-200.0f);
    // 25 frames of 0.1 s is 2.5 s, past the 2 s hold, so even a hidden marker has begun to fall.
    for (int frame = 0; frame < 25; ++frame)
        step (0.1);
    EXPECT_GT (m.getPeakPosition (5), marker);

    // The level is settled again before the look changes, so the marker is back in place for the
    // pixel check.
    settle (-10.0f, 0.1);
    set (ParamId::spectrumScaleColour.left, true);
    set (ParamId::spectrumShowPeaks.left, true);
    const auto shaded = qvtest::gui::render (m);
    qvtest::gui::writeRender (shaded, "spectrum_gradient_peaks");
    qvtest::gui::writeRender (flat, "spectrum_flat_no_peaks");
    EXPECT_TRUE (qvtest::gui::sameColour (qvtest::gui::pixelAt (shaded, x, (int) m.getPeakPosition (5) + 2),
                                          QVTL_MeterColours[QVTL_MeterColourId::scaleText],
                                          10));
    // red toward the top of the area, green toward the bottom
    const auto high = qvtest::gui::pixelAt (shaded, x, 80), low = qvtest::gui::pixelAt (shaded, x, 410);
    EXPECT_GT (high.getRed(), high.getGreen());
    EXPECT_GT (low.getGreen(), low.getRed());
}

TEST_F (Spectrum, ScaleBlocksThatAreNotAUsableScaleChangeNothing)
{
    auto& m = makeMeter();
    set (ParamId::spectrumScale.left, scaleFromTo (0, -60));
    settle (-30.0f);
    const float barTop = m.getBarTop (0);

    // Blocks of the wrong size are zero-filled, so only their length decides the case.
    juce::MemoryBlock eight (8, true), ten (10, true);
    struct Case
    {
        const char* what;
        juce::var value;
    };
    const Case cases[] = {
        { "8 bytes", eight },
        { "10 bytes", ten },
        { "minimum 0 dB", scaleFromTo (0, 0) },
        { "minimum above 0 dB", scaleFromTo (20, 10) },
        { "minimum above the maximum", scaleFromTo (-40, -30) },
        { "minimum equal to the maximum", scaleFromTo (-20, -20) },
        { "text", juce::var ("-60") },
        { "a number", juce::var (-60) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (ParamId::spectrumScale.left, c.value);
        EXPECT_EQ (m.getRuler().dbMinimum, -60.0f);
        EXPECT_EQ (m.getRuler().dbMaximum, 0.0f);
        // After each refused value the bar still settles to the same top as on the scale from 0 to
        // -60 dB.
        settle (-30.0f);
        EXPECT_FLOAT_EQ (m.getBarTop (0), barTop);
        EXPECT_TRUE (std::isfinite (m.getPeakPosition (0)));
    }

    // the other screen's scale is not this meter's
    set (ParamId::spectrumScale.right, scaleFromTo (0, -30));
    EXPECT_EQ (m.getRuler().dbMinimum, -60.0f);
}

TEST_F (Spectrum, NonFiniteReadingsAndMissingBandsReadAsTheFloor)
{
    auto& m = makeMeter();
    set (ParamId::spectrumScale.left, scaleFromTo (0, -60));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    m.getDataSource().mUpdateCallback = [&] (Record& r)
    {
        // The record holds three bands: band 0 is NaN, band 1 is -inf and band 2 is -6 dB.
        Record shortRecord;
        shortRecord.bands.assign (3, -6.0f); // a record holding three bands
        shortRecord[0] = nan;
        shortRecord[1] = -inf;
        r = shortRecord;
    };
    // No clock is set here, so plain refreshes are enough for the smoothing to settle.
    for (int frame = 0; frame < 60; ++frame)
        m.refresh();

    const float bottom = m.getBarArea().getBottom();
    // NaN and -inf end up where a level at the minimum does, 4 px below the area.
    EXPECT_EQ (m.getBarTop (0), bottom + 4.0f);
    EXPECT_EQ (m.getBarTop (1), bottom + 4.0f);
    EXPECT_LT (m.getBarTop (2), bottom);
    // Bands missing from the short record read as the floor too.
    for (int band = 3; band < Record::numBands; ++band)
        EXPECT_EQ (m.getBarTop (band), bottom + 4.0f) << band;
    for (int band = 0; band < Record::numBands; ++band)
        EXPECT_TRUE (std::isfinite (m.getSmoothedLevel (band))) << band;
}

TEST_F (Spectrum, TheSlotChoosesTheSourceAndTheHubsOwnAnalyserShowsASine)
{
    auto& m = makeMeter();
    const juce::MemoryBlock shortBlock (47, true);
    struct Case
    {
        const char* what;
        juce::var slot;
        bool internal;
    };
    // Hub entries alternate with other entries, so each case switches the source away from the
    // previous one.
    const Case cases[] = {
        { "the hub", hubEntry(), true },           { "a node", entryFor (0x4e01), false },
        { "the hub again", hubEntry(), true },     { "47 bytes", juce::var (shortBlock), false },
        { "the hub once more", hubEntry(), true }, { "id 0", entryFor (0), false }
    };
    for (const auto& c : cases)
    {
        set (ParamId::spectrumSlot.left, c.slot);
        EXPECT_EQ (m.getDataSource().isInternalMeasurement(), c.internal) << c.what;
    }
    // The test meter is dropped before the hub is set to measure its own signal and a new meter is
    // built.
    meter.reset();

    measureOwn (juce::qv::ScreenType::spectrum, juce::qv::MeterType::spectrum, ParamId::spectrumSlot.left);
    set (ParamId::spectrumScale.left, scaleFromTo (0, -96));
    // This meter has no test callback or clock, so its levels come from the hub's analyser.
    meter = std::make_unique<QVTL_RtaComponent> (hub, 0);
    meter->setBounds (0, 0, 770, 450);
    ASSERT_TRUE (meter->getDataSource().isInternalMeasurement());

    // Returns the index of the band with the highest smoothed level. Ties keep the lower band.
    auto loudest = [&]
    {
        int best = 0;
        for (int band = 1; band < Record::numBands; ++band)
            if (meter->getSmoothedLevel (band) > meter->getSmoothedLevel (best))
                best = band;
        return best;
    };
    // 1 kHz at -6 dBFS: the band under the name "1k"
    EXPECT_TRUE (qvtest::pumpUntil (
        [&]
        {
            playSine (1000.0f, 0.5f);
            meter->refresh();
            // Band 16 must be the loudest and within 3 dB of -6 dBFS, since an amplitude of 0.5 is
            // 20 log10 0.5 ≈ -6.02 dB.
            return loudest() == 16 && meter->getSmoothedLevel (16) > -9.0f;
        },
        10000));
    // once the onset has passed, bands far from the tone stay far below it
    for (int frame = 0; frame < 50; ++frame)
    {
        playSine (1000.0f, 0.5f);
        meter->refresh();
        qvtest::pumpPending();
    }
    EXPECT_EQ (loudest(), 16);
    // Band 5 must be at least 40 dB below band 16.
    EXPECT_LT (meter->getSmoothedLevel (5), meter->getSmoothedLevel (16) - 40.0f);
    // A tall bar: its top lies within 40 px of the area top.
    EXPECT_LT (meter->getBarTop (16), meter->getBarArea().getY() + 40.0f);
    qvtest::gui::writeRender (qvtest::gui::render (*meter), "spectrum_own_sine_1k");
}
} // namespace
