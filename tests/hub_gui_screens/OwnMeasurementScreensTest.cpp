// The loudness, correlation and spectrum screens reading the hub's own measurement of a sine that
// the hub processes, end to end.

#include "HubMeterFixture.h"
#include "QvGuiTestHarness.h"

#include "hub/gui/meters/QVTL_BandRullers.h"
#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_RtaScr.h"
#include "shared_names/MeterTypeBits.h"

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::ScreenType;
namespace MeterType = juce::qv::MeterType;

using OwnMeasurementScreens = qvtest::HubMeterFixture;

// The screen is built before measureOwn binds its slot; the assert below shows that a screen
// already standing still reads the binding as the hub's own measurement.
TEST_F (OwnMeasurementScreens, ASineAtMinus23DbfsReadsMinus23Lufs)
{
    QVTL_LufsScr screen (hub, 0);
    screen.setBounds (0, 0, 800, 480);
    measureOwn (ScreenType::loudnessVariant0, MeterType::loudness, ParamId::lufsSlotA.left);
    ASSERT_TRUE (screen.display.getDataSource().isInternalMeasurement());

    // a measurement started on the screen: after its 5 s the readouts show the short-term value
    screen.playButton.triggerClick();
    qvtest::pumpPending();
    // The play click must leave the non-automatable lufsPlay parameter at 2 before any audio is
    // fed; the test stops here otherwise.
    ASSERT_EQ ((int) params.getNonAutomatableValue (ParamId::lufsPlay.left), 2);

    const float amplitude = juce::Decibels::decibelsToGain (-23.0f);
    const auto& record = screen.display.getRecord();
    // Counts consecutive rounds in which momentary and short-term both lie within 0.1 of -23 and
    // the short-term readout shows exactly "-23.0"; any miss resets it, so five rounds in a row
    // are needed within the 30000 given to pumpUntil.
    int steady = 0;
    const auto reached = qvtest::pumpUntil (
        [&]
        {
            playSine (1000.0f, amplitude);
            screen.display.refresh();
            const auto near = std::abs (record.momentary + 23.0f) <= 0.1f
                              && std::abs (record.shortTerm + 23.0f) <= 0.1f
                              && screen.shortTermGroup.getText (QVTL_LufsBasicComponent::main) == "-23.0";
            steady = near ? steady + 1 : 0;
            return steady >= 5;
        },
        30000);
    // On failure the message prints both record values and the readout text, so a near miss can be
    // told from a readout that never updated.
    EXPECT_TRUE (reached) << record.momentary << " / " << record.shortTerm << " / "
                          << screen.shortTermGroup.getText (QVTL_LufsBasicComponent::main);
    EXPECT_NEAR (record.momentary, -23.0f, 0.1f);
    EXPECT_NEAR (record.shortTerm, -23.0f, 0.1f);

    qvtest::gui::writeRender (qvtest::gui::render (screen), "lufs_screen_own_sine_minus23");
}

// The right channel is fed the left sine times +1, then times -1, so the two channels are
// identical and then inverted, and the correlation is expected at +1 and then at -1.
TEST_F (OwnMeasurementScreens, InPhaseReadsPlusOneAndInvertedMinusOne)
{
    QVTL_CorrScrMB<0> screen (hub, 0);
    screen.setBounds (0, 0, 800, 480);
    measureOwn (ScreenType::correlation30, MeterType::correlation30, ParamId::correlation30Slot.left);
    screen.setVisible (true);
    ASSERT_TRUE (screen.getDataSource().isInternalMeasurement());

    for (const auto& [rightGain, expected] : { std::pair (1.0f, 1.0f), std::pair (-1.0f, -1.0f) })
    {
        SCOPED_TRACE (rightGain);
        const auto& record = screen.getRecord();
        // Each case starts its count from zero, so the inverted reading must settle on its own and
        // cannot ride on the rounds of the in-phase case.
        int steady = 0;
        const auto reached = qvtest::pumpUntil (
            [&]
            {
                playSine (1000.0f, 0.5f, rightGain);
                screen.refresh();
                steady = std::abs (record.mainPhase - expected) < 0.01f ? steady + 1 : 0;
                return steady >= 5;
            },
            10000);
        EXPECT_TRUE (reached) << record.mainPhase;
        // The pointer position maps correlation from -1 to 1 onto 0 to 1: +1 gives 1.0 and -1
        // gives 0.0.
        EXPECT_NEAR (screen.chart.getPhaseRuller().pointerPosition, (expected + 1.0f) * 0.5f, 0.05f);
    }
}

TEST_F (OwnMeasurementScreens, TheHighestSpectrumBandHoldsTheSinesFrequency)
{
    QVTL_RtaScr screen (hub, 0);
    screen.setBounds (0, 0, 800, 480);
    measureOwn (ScreenType::spectrum, MeterType::spectrum, ParamId::spectrumSlot.left);
    ASSERT_TRUE (screen.spectrum.getDataSource().isInternalMeasurement());

    // Scans from band 1 and replaces the current band only on a strictly greater smoothed level,
    // so on a tie the lower band is kept.
    auto highestBand = [&]
    {
        int highest = 0;
        for (int band = 1; band < QVTL_RtaComponent::numBands; ++band)
            if (screen.spectrum.getSmoothedLevel (band) > screen.spectrum.getSmoothedLevel (highest))
                highest = band;
        return highest;
    };

    int steady = 0;
    const auto reached = qvtest::pumpUntil (
        [&]
        {
            playSine (1000.0f, 0.5f);
            screen.spectrum.refresh();
            // The band must be named "1k" and also stand above -60, so a near-silent spectrum
            // whose noise happens to peak there does not count; ten steady rounds are required
            // here.
            steady = juce::String (QVTL_BandRuller::bandName (highestBand())) == "1k"
                             && screen.spectrum.getSmoothedLevel (highestBand()) > -60.0f
                         ? steady + 1
                         : 0;
            return steady >= 10;
        },
        10000);
    EXPECT_TRUE (reached) << QVTL_BandRuller::bandName (highestBand());
    qvtest::gui::writeRender (qvtest::gui::render (screen), "spectrum_screen_own_sine_1k");
}
} // namespace
