#include "MResponse_FFT.h"

#include "MBallistics.h"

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
    const std::size_t n = std::min (block.size(), held.size());
    for (std::size_t i = 0; i < n; ++i)
        held[i] = std::max (held[i], block[i]);
}

template <int NumChannels>
void MResponse_FFT<NumChannels>::decay (MData_FFT& held, double elapsedSeconds)
{
    const float step = getReturnRate() * (float) elapsedSeconds;
    for (auto& v : held.bands)
        fallWhileAboveFloor (v, step, MData_FFT::floorLevel);
}

template <int NumChannels>
void MResponse_FFT<NumChannels>::blend (MData_FFT& previous,
                                        const MData_FFT& current,
                                        MData_FFT& out,
                                        float factor)
{
    const std::size_t n = std::min (out.size(), current.size());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = i < previous.size() ? blendValue (previous[i], current[i], factor) : current[i];
}

template class MResponse_FFT<2>;
} // namespace juce::qv::dsp_meter
