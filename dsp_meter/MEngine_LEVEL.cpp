/*
 * Measures per channel the peak or RMS of the newest hop in dB, clamped to -120 ... +120, and
 * writes level, hold and maximum alike into the block record. Requests from other threads are
 * drained by applyPendingChanges; the constructor and prepare floor both records and publish them.
 */
#include "MEngine_LEVEL.h"

#include "MeterMath.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels>
MEngine_LEVEL<NumChannels>::MEngine_LEVEL (const MClock& clockToUse)
    : Base (MData_LEVEL::makeFloor(), clockToUse)
{
    applyReset();
}

template <int NumChannels>
void MEngine_LEVEL<NumChannels>::prepare (int, int, double)
{
    // The pending record reset is dropped because applyReset runs below anyway; a pending level
    // reset still releases the holds.
    resetRequested.store (false);
    applyPendingChanges();
    applyReset();
}

template <int NumChannels>
void MEngine_LEVEL<NumChannels>::process (const juce::AudioBuffer<float>& frame, int hop)
{
    const int m = mode.load (std::memory_order_relaxed);
    // Modes other than 0 or 1 leave the block untouched.
    if (m != peakMode && m != rmsMode)
        return;

    const int n = frame.getNumSamples();
    const int channels = juce::jmin (frame.getNumChannels(), MData_LEVEL::numChannels);
    const bool silent = frame.hasBeenCleared();
    const int newest = juce::jlimit (0, n, hop);
    auto& block = this->blockRecord;

    for (int c = 0; c < channels; ++c)
    {
        // An RMS of an empty hop has no samples, so the channel reads the floor with its clip flag
        // cleared.
        if (m == rmsMode && hop < 1)
        {
            block.level[c] = block.peakHold[c] = block.peakMax[c] = MData_LEVEL::floorLevel;
            block.clip[c] = 0;
            continue;
        }

        float v = 0.0f;
        if (! silent)
        {
            const float* data = frame.getReadPointer (c);
            // newest is limited to 0 ... n, so the RMS covers the hop at the frame's end: n = 4800
            // and hop = 480 read samples 4320 to 4799.
            v = m == peakMode ? meter_math::peakOfNewest (data, n, hop)
                              : meter_math::rmsOf (data, n - newest, newest);
        }

        const float level = meter_math::amplitudeToDb (v, lowestAmplitude, highestAmplitude);
        block.level[c] = block.peakHold[c] = block.peakMax[c] = level;
        // A level of 0 dB or more, i.e. an amplitude of at least 1.0, sets the clip flag.
        block.clip[c] = level >= 0.0f ? 1 : 0;
    }
}

template <int NumChannels>
void MEngine_LEVEL<NumChannels>::applyPendingChanges() noexcept
{
    if (levelResetRequested.exchange (false))
        response.releaseHolds();
    if (resetRequested.exchange (false))
        applyReset();
}

template <int NumChannels>
void MEngine_LEVEL<NumChannels>::applyReset() noexcept
{
    this->blockRecord.setToFloor();
    this->heldRecord.setToFloor();
    this->publishHeldAndRestartReaders();
}

template class MEngine_LEVEL<2>;
} // namespace juce::qv::dsp_meter
