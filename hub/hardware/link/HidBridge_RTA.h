#pragma once

#include "HidBridge_Meter.h"

#include "dsp_meter/MClock.h"
#include "dsp_meter/MData_FFT.h"

#include <array>
#include <cstdint>

/** Feeds one screen's analyser: 30 smoothed bands, each with a peak that holds for 2000 ms and
    then decays by 1/32 of its distance to -60 dB per update, and a warning flag raised when a
    peak reaches -12 dB and cleared when the decaying hold falls below it. Each band goes out as
    a 24-bit word (level code, peak code, clip bit, warning bit), the 30 words as two 45-byte
    values, one per half of the display. A non-finite band reads as -60 dB (the floor of the
    scale), +inf as 0 dB.

    Thread contract: as HidBridge_Meter; the clock outlives the bridge.
*/
class HidBridge_RTA final : public HidBridge_MeterOf<juce::qv::dsp_meter::MData_FFT>
{
public:
    static constexpr int numBands = 30;
    static constexpr float holdTimeMs = 2000.0f;

    HidBridge_RTA (Drak_PluginInstance& processor,
                   int screen,
                   const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());
    ~HidBridge_RTA() override;

    void updateMeasurement() override;

    /** The 9-bit code of a level: 0 at 0 dB and above, 399 at -60 dB and below. */
    static int scaleCode (float decibels) noexcept;

private:
    void parameterChanged (int index, const juce::var& value) override;

    struct Band
    {
        float smoothed = -240.0f;
        float hold = -60.0f;
        float timerMs = 0.0f;
        std::uint8_t clip = 0;
        std::uint8_t warning = 0;
    };

    const int slotId;
    const int firstDataId;
    const juce::qv::dsp_meter::MClock& clock;
    juce::qv::dsp_meter::MData_FFT record;
    std::array<Band, numBands> bands {};
    std::array<std::uint8_t, 3 * numBands> words {};
    double lastUpdateMs;
};
