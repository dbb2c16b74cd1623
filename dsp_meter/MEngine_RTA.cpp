/*
 * Builds and runs one band-pass biquad per band, shared by channels 0 and 1. prepare derives
 * log-spaced centres, edges, coefficients and the envelope rise and fall factors from the sample
 * rate. process runs each band through filterBand, then turns every band's envelope into a tilted
 * dB value in the block record. process relies on the coefficients and band count that prepare
 * sets.
 */
#include "MEngine_RTA.h"

#include <cmath>

namespace juce::qv::dsp_meter
{
template <int NumChannels>
MEngine_RTA<NumChannels>::MEngine_RTA (const MClock& clockToUse) : Base (MData_RTA {}, clockToUse)
{
}

template <int NumChannels>
void MEngine_RTA<NumChannels>::prepare (int, int, double newSampleRate)
{
    sampleRate = newSampleRate;
    numBands = maxBands;

    this->blockRecord.bands.assign ((std::size_t) numBands, MData_RTA::floorLevel);
    this->heldRecord.bands.assign ((std::size_t) numBands, MData_RTA::floorLevel);
    filters.fill (BandFilter {});

    const auto fs = (float) newSampleRate;
    // A zero, negative or NaN rate leaves every filter and both envelope coefficients at zero, so
    // each band stays at the power floor.
    if (! (fs > 0.0f))
    {
        riseCoefficient = fallCoefficient = 0.0f;
        return;
    }

    // One-pole smoothing: the envelope covers 1 - 1/e of a step in the time constant.
    riseCoefficient = 1.0f - std::exp (-1.0f / (riseMs * 0.001f * fs));
    fallCoefficient = 1.0f - std::exp (-1.0f / (fallMs * 0.001f * fs));

    const float lo = std::log2 (lowestHz);
    const float hi = std::log2 (highestHz);
    const auto n = (float) numBands;
    // With 30 bands from 30 Hz to 20 kHz this is 2^0.3127, about 1.242.
    const float ratio = std::exp2 ((hi - lo) / n); // band to band
    const float q = 1.5f / (ratio - 1.0f / ratio);
    // Each edge is half a step away on a log scale, so one band's upper edge equals the next
    // band's lower edge.
    const float halfBand = std::sqrt (ratio);

    for (int i = 0; i < numBands; ++i)
    {
        // Centres sit mid-step: band 0 at 30 times 1.114, about 33.4 Hz, and the top band at 20000
        // / 1.114, about 17.9 kHz.
        const float centre = std::exp2 (lo + ((float) i + 0.5f) / n * (hi - lo));
        edges[(size_t) i] = { centre, centre / halfBand, centre * halfBand };

        // Only the tuning is clamped, so that w stays below pi; the edges keep the untuned centre.
        // At 32 kHz the top band is tuned to 15.68 kHz.
        const float f = centre < 10.0f ? 10.0f : std::min (centre, highestTuningRatio * fs);
        tunedHz[(size_t) i] = f;

        const float w = juce::MathConstants<float>::twoPi * f / fs;
        const float alpha = std::sin (w) / (2.0f * q);
        auto& band = filters[(size_t) i];
        // Band-pass with 0 dB gain at the centre: b1 is zero, b2 is -b0, and every coefficient is
        // divided by a0 = 1 + alpha.
        band.b0 = alpha / (1.0f + alpha);
        band.b2 = -alpha / (1.0f + alpha);
        band.a1 = -2.0f * std::cos (w) / (1.0f + alpha);
        band.a2 = (1.0f - alpha) / (1.0f + alpha);
    }
}

template <int NumChannels>
void MEngine_RTA<NumChannels>::filterBand (BandFilter& band,
                                           const float* left,
                                           const float* right,
                                           int count) const noexcept
{
    const float b0 = band.b0, b2 = band.b2, a1 = band.a1, a2 = band.a2;
    float l1 = band.s1[0], l2 = band.s2[0], r1 = band.s1[1], r2 = band.s2[1];
    float envelope = band.envelope;

    for (int s = 0; s < count; ++s)
    {
        const float xl = left[s];
        // Transposed direct form II with no b1 term: the output uses the first state, and both
        // states are then renewed from the input and output.
        const float yl = b0 * xl + l1;
        l1 = l2 - a1 * yl;
        l2 = b2 * xl - a2 * yl;

        const float xr = right[s];
        const float yr = b0 * xr + r1;
        r1 = r2 - a1 * yr;
        r2 = b2 * xr - a2 * yr;

        const float power = std::max (yl * yl, yr * yr);
        // The envelope tracks the larger of the two channels' powers, and the coefficient is
        // picked per sample by the direction of the change.
        envelope += (power - envelope) * (power > envelope ? riseCoefficient : fallCoefficient);
    }

    // Checked once per call: a non-finite value anywhere in the hop zeroes the band's states and
    // envelope, so that band starts again on the next call.
    if (! (std::isfinite (l1) && std::isfinite (l2) && std::isfinite (r1) && std::isfinite (r2)
           && std::isfinite (envelope)))
    {
        l1 = l2 = r1 = r2 = envelope = 0.0f;
    }

    band.s1[0] = l1;
    band.s2[0] = l2;
    band.s1[1] = r1;
    band.s2[1] = r2;
    band.envelope = envelope;
}

template <int NumChannels>
void MEngine_RTA<NumChannels>::process (const juce::AudioBuffer<float>& frame, int hop)
{
    const juce::ScopedNoDenormals noDenormals;

    if (numBands <= 0)
        return;

    // Only the first hop samples are filtered; a hop longer than the frame is cut to the frame's
    // length.
    const int count = juce::jmin (hop, frame.getNumSamples());
    if (count > 0 && frame.getNumChannels() > 0)
    {
        const float* left = frame.getReadPointer (0);
        // A mono frame feeds the same samples to both channel states.
        const float* right = frame.getNumChannels() > 1 ? frame.getReadPointer (1) : left;

        for (int i = 0; i < numBands; ++i)
            filterBand (filters[(size_t) i], left, right, count);
    }

    auto& latest = this->blockRecord;
    // Kept at least 1 so that a single band does not divide by zero. The tilt falls linearly from
    // 14 dB at band 0 to 0 at the last band.
    const auto tiltSteps = (float) juce::jmax (1, numBands - 1);
    for (int i = 0; i < numBands; ++i)
    {
        // The floor of 1e-12 reads -240 before the tilt is added.
        const float power = std::max (filters[(size_t) i].envelope, powerFloor);
        latest[(size_t) i] = 20.0f * std::log10 (power) + (1.0f - (float) i / tiltSteps) * tiltDb + offsetDb;
    }
}

template class MEngine_RTA<2>;
} // namespace juce::qv::dsp_meter
