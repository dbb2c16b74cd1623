// End to end: the hub's own measurement of a 1 kHz sine peaking at -18 dBFS, bound to the slots of
// the K-meter, levels and LED-bar screens, reads on each screen as its meter defines it.

#include "HubMeterFixture.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "shared_names/MeterTypeBits.h"

#include <cmath>
#include <functional>

namespace
{
namespace ParamId = Drak_ParamId;
namespace MeterType = juce::qv::MeterType;
using juce::qv::ScreenType;

class ScreensReadASine : public qvtest::HubMeterFixture
{
protected:
    static constexpr float peakDb = -18.0f;
    static constexpr float frequency = 1000.0f; // 48 samples a period: the sampled peak is the peak

    /** Plays and refreshes until the reading holds for five refreshes in a row; false when it
        never does. */
    bool settles (const std::function<void()>& refresh, const std::function<bool()>& reads)
    {
        const auto amplitude = std::pow (10.0f, peakDb / 20.0f);
        int inARow = 0;
        return qvtest::pumpUntil (
            [&]
            {
                playSine (frequency, amplitude);
                refresh();
                inARow = reads() ? inARow + 1 : 0;
                return inARow >= 5;
            },
            10000);
    }

    screentest::TestEditorServices services { hub };
};

TEST_F (ScreensReadASine, TheKMeterShowsItsPeakAndRmsOnTheK14Scale)
{
    set (ParamId::kMeterMode.left, 1);
    set (ParamId::kMeterItur.left, 0); // flat RMS, no weighting
    measureOwn (ScreenType::kMeter, MeterType::kMeter, ParamId::kMeterSlot.left);

    QVTL_KmtrScr screen (hub, 0);
    screen.setBounds (0, 0, 800, 480);
    auto& meter = screen.meter;
    ASSERT_TRUE (meter.getDataSource().isInternalMeasurement());

    // K-14 puts 0 at -14 dBFS; the RMS of a sine lies 3.01 dB below its peak (no AES17 shift)
    const auto peak = peakDb + 14.0f, rms = peakDb - 3.0103f + 14.0f;
    const auto reads = [&]
    {
        using Part = QVTL_KMeterComponent::Part;
        return std::abs (meter.getBar (Part::peakLeft).value - peak) < 0.1f
               && std::abs (meter.getBar (Part::peakRight).value - peak) < 0.1f
               && std::abs (meter.getBar (Part::averageLeft).value - rms) < 0.1f
               && std::abs (meter.getBar (Part::averageRight).value - rms) < 0.1f;
    };
    EXPECT_TRUE (settles ([&] { meter.refresh(); }, reads))
        << meter.getBar (0).value << " " << meter.getBar (2).value;
    EXPECT_EQ (meter.getHeldLabel (0).getText(), "-4.0");
    EXPECT_EQ (meter.getOverLabel (0).getText(), "0");
    EXPECT_EQ (screen.mark.getText(), "79");
}

TEST_F (ScreensReadASine, TheLevelsBarBoundToTheHubShowsThePeakAndItsMaximum)
{
    const auto slot = ParamId::levelsSlots.left.at (2);
    measureOwn (ScreenType::levels, MeterType::levels, slot);

    QVTL_LevelsScr screen (services, 0);
    screen.setBounds (0, 0, 800, 480);
    auto& bar = screen.levels.getSlot (2);
    ASSERT_TRUE (screen.levels.getSource (2).isInternalMeasurement());
    ASSERT_FALSE (screen.levels.getSource (1).isInternalMeasurement());

    const auto reads = [&]
    {
        return std::abs (bar.getLevel (0) - peakDb) < 0.1f && std::abs (bar.getLevel (1) - peakDb) < 0.1f
               && std::abs (bar.getMaximum (0) - peakDb) < 0.1f;
    };
    EXPECT_TRUE (settles ([&] { screen.refresh(); }, reads)) << bar.getLevel (0) << " " << bar.getMaximum (0);
    EXPECT_EQ (QVTL_LevelsComponent::MeterSlot::valueText (bar.getMaximum (0)), "-18.0");
    EXPECT_FALSE (bar.isClipped (0));
    EXPECT_LT (screen.levels.getSlot (1).getLevel (0), -90.0f) << "an unbound bar stays down";
}

TEST_F (ScreensReadASine, TheLedBarLightsTheLedsOfItsLevel)
{
    set (ParamId::ledBarType.left, 0);
    measureOwn (ScreenType::ledBar, MeterType::ledBar, ParamId::ledBarSlot.left);

    QVTL_DorrScr screen (services, 0);
    screen.setBounds (0, 0, 800, 480);
    auto& meter = screen.meter;
    ASSERT_TRUE (meter.getDataSource().isInternalMeasurement());

    const auto lit = QVTL_DorroughComponent::litCountFor (peakDb, meter.getTable());
    ASSERT_EQ (lit, 7) << "type 0 runs from -25 dB: 20 LEDs up to -6";
    const auto reads = [&]
    { return std::abs (meter.getSmoothed (0) - peakDb) < 0.2f && meter.getLitCount (0) == lit; };
    EXPECT_TRUE (settles ([&] { meter.refresh(); }, reads)) << meter.getSmoothed (0);
}
} // namespace
