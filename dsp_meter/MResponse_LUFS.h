#pragma once

#include "MData_LUFS.h"
#include "MResponse.h"

namespace juce::qv::dsp_meter
{
/** Loudness ballistics: true peak and momentary loudness rise at once and fall at 12 dB/s in
    the held record; every other value is taken as measured. No state of its own, so the
    worker and the node readers may share one instance. */
template <int NumChannels>
class MResponse_LUFS : public MResponse<NumChannels, MData_LUFS>
{
public:
    static constexpr double fallDbPerSecond = 12.0;

    void update (const MData_LUFS& block, MData_LUFS& held) override;
    void decay (MData_LUFS& held, double elapsedSeconds) override;

protected:
    void blend (MData_LUFS& previous, const MData_LUFS& current, MData_LUFS& out, float factor) override;
};

extern template class MResponse<2, MData_LUFS>;
extern template class MResponse_LUFS<2>;
} // namespace juce::qv::dsp_meter
