/*
 * Spectrum ballistics: update passes block and held to raiseBands, and decay lowers held bands
 * above MData_FFT::floorLevel by the return rate times the elapsed time. The rate is a relaxed
 * atomic, so a value set on another thread reaches a later decay without ordering any other data.
 */
#include "MResponse_FFT.h"

#include "MBandBallistics.h"

#include <algorithm>

namespace juce::qv::dsp_meter
{
template <int NumChannels>
void MResponse_FFT<NumChannels>::setReturnRate (float dbPerSecond) noexcept
{
    returnRate.store (dbPerSecond, std::memory_order_relaxed);
}

template <int NumChannels>
float MResponse_FFT<NumChannels>::getReturnRate() const noexcept
{
    return returnRate.load (std::memory_order_relaxed);
}

template <int NumChannels>
void MResponse_FFT<NumChannels>::update (const MData_FFT& block, MData_FFT& held)
{
    raiseBands (block, held);
}

template <int NumChannels>
void MResponse_FFT<NumChannels>::decay (MData_FFT& held, double elapsedSeconds)
{
    // The step is rate times elapsed time; at 24 dB/s and 1/60 s elapsed, a band drops by 0.4 dB.
    lowerBandsAboveFloor (held, getReturnRate() * (float) elapsedSeconds, MData_FFT::floorLevel);
}

template <int NumChannels>
void MResponse_FFT<NumChannels>::blend (MData_FFT& previous,
                                        const MData_FFT& current,
                                        MData_FFT& out,
                                        float factor)
{
    // The band blend replaces the base's pass-through, so readers move smoothly between publishes.
    blendBands (previous, current, out, factor);
}

template class MResponse_FFT<2>;
} // namespace juce::qv::dsp_meter
