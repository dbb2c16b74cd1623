#pragma once

#include "MData_FFT.h"
#include "MResponse.h"

#include <atomic>

namespace juce::qv::dsp_meter
{
/** Spectrum ballistics: each held band rises at once and returns at returnRate dB per second
    (24 at construction). Readers look 13 ms back. The rate may be set from any thread. */
template <int NumChannels>
class MResponse_FFT : public MResponse<NumChannels, MData_FFT>
{
public:
    static constexpr double readLatencySeconds = 0.013;
    static constexpr float defaultReturnDbPerSecond = 24.0f;

    void setReturnRate (float dbPerSecond) noexcept;
    float getReturnRate() const noexcept;

    void update (const MData_FFT& block, MData_FFT& held) override;
    void decay (MData_FFT& held, double elapsedSeconds) override;

    std::atomic<float> returnRate { defaultReturnDbPerSecond };

protected:
    double getReadLatencySeconds() const noexcept override { return readLatencySeconds; }
    void blend (MData_FFT& previous, const MData_FFT& current, MData_FFT& out, float factor) override;
};

extern template class MResponse<2, MData_FFT>;
extern template class MResponse_FFT<2>;
} // namespace juce::qv::dsp_meter
