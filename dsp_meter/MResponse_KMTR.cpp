/*
 * Implements K-meter ballistics per channel. update raises peak and RMS to the block value, capped
 * at offset + 0.1 dB, and rearms a hold timer whenever riseTo lifts a held maximum. decay lets
 * levels fall at 20 dB/s, and lets holds fall at 10 dB/s only once their timer has run out.
 * releaseHolds drops every hold to its current level, and blend interpolates the four level
 * arrays.
 */
#include "MResponse_KMTR.h"

#include "MBallistics.h"

#include <algorithm>
#include <initializer_list>

namespace juce::qv::dsp_meter
{
template <int NumChannels, int NumLevels>
void MResponse_KMTR<NumChannels, NumLevels>::update (const Record& block, Record& held)
{
    // With the default offset of 12, the cap is 12.1, so a block peak of 13 is held at 12.1.
    const float ceiling = offset + ceilingAboveFullScaleDb;
    for (int c = 0; c < NumChannels; ++c)
    {
        if (block.peak[c] > held.peak[c])
            held.peak[c] = std::min (block.peak[c], ceiling);
        // Peak-hold timers sit at index c and RMS-hold timers at NumChannels + c, the same layout
        // decay reads.
        if (riseTo (held.peakHold[c], block.peak[c]))
            holdTimer[c] = holdTime;
        if (block.rms[c] > held.rms[c])
            held.rms[c] = std::min (block.rms[c], ceiling);
        if (riseTo (held.rmsHold[c], block.rms[c]))
            holdTimer[NumChannels + c] = holdTime;
        // Over counts are copied from the block, not accumulated.
        held.overCount[c] = block.overCount[c];
    }
}

template <int NumChannels, int NumLevels>
void MResponse_KMTR<NumChannels, NumLevels>::decay (Record& held, double elapsedSeconds)
{
    const float dt = (float) elapsedSeconds;
    for (int c = 0; c < NumChannels; ++c)
    {
        for (float* v : { &held.peak[c], &held.rms[c] })
            fallWhileAboveFloor (*v, fallDbPerSecond * dt, Record::floorLevel);

        float* holds[] = { &held.peakHold[c], &held.rmsHold[c] };
        for (int k = 0; k < 2; ++k)
        {
            float& timer = holdTimer[k * NumChannels + c];
            // A hold stays put while its timer runs. With holdTime 2 and dt 0.5, the timer holds
            // for four passes (2, 1.5, 1, 0.5), then the hold falls 5 dB per pass.
            if (timer > 0.0f)
                timer -= dt;
            else
                fallWhileAboveFloor (*holds[k], holdFallDbPerSecond * dt, Record::floorLevel);
        }
    }
}

template <int NumChannels, int NumLevels>
void MResponse_KMTR<NumChannels, NumLevels>::releaseHolds (Record& held) noexcept
{
    for (int c = 0; c < NumChannels; ++c)
    {
        held.peakHold[c] = held.peak[c];
        held.rmsHold[c] = held.rms[c];
    }
    // Zeroed timers let the very next decay start the holds falling.
    for (float& timer : holdTimer)
        timer = 0.0f;
}

template <int NumChannels, int NumLevels>
void MResponse_KMTR<NumChannels, NumLevels>::blend (Record& previous,
                                                    const Record& current,
                                                    Record& out,
                                                    float factor)
{
    blendChannels (previous,
                   current,
                   out,
                   factor,
                   NumChannels,
                   &Record::peak,
                   &Record::peakHold,
                   &Record::rms,
                   &Record::rmsHold);
    // Over counts are not blended; out always shows the newest record's count.
    for (int c = 0; c < NumChannels; ++c)
        out.overCount[c] = current.overCount[c];
}

template class MResponse_KMTR<2, 2>;
} // namespace juce::qv::dsp_meter
