#pragma once

#include "MBallistics.h"
#include "MData_FFT.h"
#include "MResponse.h"

#include <algorithm>
#include <atomic>

namespace juce::qv::dsp_meter
{
/** Spectrum ballistics: each held band rises at once and returns at returnRate dB per second
    (24 at construction). The rate may be set from any thread. */
template <int NumChannels>
class MResponse_FFT : public MResponse<NumChannels, MData_FFT>
{
public:
    static constexpr double readLatencySeconds = 0.013;

    void setReturnRate (float dbPerSecond) noexcept
    {
        returnRate.store (dbPerSecond, std::memory_order_relaxed);
    }
    float getReturnRate() const noexcept { return returnRate.load (std::memory_order_relaxed); }

    void update (const MData_FFT& block, MData_FFT& held) override
    {
        const std::size_t n = std::min (block.size(), held.size());
        for (std::size_t i = 0; i < n; ++i)
            held[i] = std::max (held[i], block[i]);
    }

    void decay (MData_FFT& held, double elapsedSeconds) override
    {
        const float step = getReturnRate() * (float) elapsedSeconds;
        for (auto& v : held.bands)
            fallWhileAboveFloor (v, step, MData_FFT::floorLevel);
    }

    void interpolate (MData_FFT& previous,
                      double& previousTime,
                      const MData_FFT& current,
                      const double& currentTime,
                      MData_FFT& out,
                      double now) override
    {
        const float f = blendFactor (previousTime, currentTime, now, readLatencySeconds);
        const std::size_t n = std::min (out.size(), current.size());
        for (std::size_t i = 0; i < n; ++i)
            out[i] = i < previous.size() ? blendValue (previous[i], current[i], f) : current[i];
        previousTime = currentTime;
        previous = out;
    }

    std::atomic<float> returnRate { 24.0f };
};
} // namespace juce::qv::dsp_meter
