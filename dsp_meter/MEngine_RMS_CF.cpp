/*
 * Measures each frame's RMS and crest factor. measureChannel reduces one channel to its RMS and
 * absolute peak. process keeps the largest of each across channels, clamps both to the amplitude
 * limits and writes them in dB to the block record. prepare only reseeds and publishes the held
 * record.
 */
#include "MEngine_RMS_CF.h"

#include "MeterMath.h"

#include <cmath>

namespace juce::qv::dsp_meter
{
namespace
{
    struct ChannelReading
    {
        float rms = 0.0f, peak = 0.0f;
    };

    // Squares in single precision summed in double. Samples that are not finite are left out of
    // both figures (the mean is over the finite ones), so one bad sample cannot silence a channel.
    ChannelReading measureChannel (const float* data, int length) noexcept
    {
        double sum = 0.0;
        float peak = 0.0f;
        int counted = 0;

        for (int i = 0; i < length; ++i)
        {
            const float x = data[i];
            if (! std::isfinite (x))
                continue;

            sum += (double) (x * x);
            peak = juce::jmax (peak, std::abs (x));
            ++counted;
        }

        // Reached when the length is zero or every sample is non-finite; the zero reading is then
        // lifted to the floor amplitude by process.
        if (counted == 0)
            return {};

        return { (float) std::sqrt (sum / (double) counted), peak };
    }
} // namespace

template <int NumChannels>
MEngine_RMS_CF<NumChannels>::MEngine_RMS_CF (const MClock& clockToUse) : Base (MData_RMS_CF {}, clockToUse)
{
}

template <int NumChannels>
void MEngine_RMS_CF<NumChannels>::prepare (int, int, double)
{
    this->heldRecord = { MData_RMS_CF::floorLevel, 0.0f };
    this->publishHeldAndRestartReaders();
}

template <int NumChannels>
void MEngine_RMS_CF<NumChannels>::process (const juce::AudioBuffer<float>& frame, int)
{
    // Starting both maxima at the floor keeps rmsMax above zero for the crest division below, so a
    // cleared or empty frame reads -120 dB with a crest of log10 (1) = 0.
    float rmsMax = floorAmplitude;
    float peakMax = floorAmplitude;
    const int length = frame.getNumSamples();

    if (length > 0 && ! frame.hasBeenCleared())
    {
        for (int c = 0; c < frame.getNumChannels(); ++c)
        {
            const auto reading = measureChannel (frame.getReadPointer (c), length);
            rmsMax = juce::jmax (rmsMax, reading.rms);
            peakMax = juce::jmax (peakMax, reading.peak);
        }
    }

    // Clamping both keeps the ratio finite: a frame of huge values reads +120 dB with crest 0.
    rmsMax = juce::jmin (rmsMax, ceilingAmplitude);
    peakMax = juce::jmin (peakMax, ceilingAmplitude);

    auto& latest = this->blockRecord;
    latest.rmsDb = meter_math::amplitudeToDb (rmsMax, floorAmplitude, ceilingAmplitude);
    // Example: peak 0.5 over RMS 0.25 gives 20 log10 2, about 6.02 dB; the result is never below 0
    // dB.
    latest.crestDb = juce::jmax (0.0f, 20.0f * std::log10 (peakMax / rmsMax));
}

template class MEngine_RMS_CF<2>;
} // namespace juce::qv::dsp_meter
