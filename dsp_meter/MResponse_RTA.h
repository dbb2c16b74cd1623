#pragma once

#include "MData_RTA.h"
#include "MResponse.h"

namespace juce::qv::dsp_meter
{
/** Ballistics of the filter-bank analyser: each held band rises at once and falls at 24 per
    second (in the record's level unit) while it is above the -240 floor; the last step may end
    just below the floor, where the band then rests. Readers blend every band. Plain state, owned
    by the thread that owns the held record. */
template <int NumChannels>
class MResponse_RTA : public MResponse<NumChannels, MData_RTA>
{
public:
    static constexpr float fallPerSecond = 24.0f;

    void update (const MData_RTA& block, MData_RTA& held) override;
    void decay (MData_RTA& held, double elapsedSeconds) override;

protected:
    void blend (MData_RTA& previous, const MData_RTA& current, MData_RTA& out, float factor) override;
};

extern template class MResponse<2, MData_RTA>;
extern template class MResponse_RTA<2>;
} // namespace juce::qv::dsp_meter
