#pragma once

#include "MData_RMS_CF.h"
#include "MResponse.h"

namespace juce::qv::dsp_meter
{
/** Ballistics of the RMS and crest-factor meter: a new maximum of either value is held for one
    second (a higher one during the hold restarts it), then the value falls at 12 dB per second
    down to its floor (-120 for the RMS, 0 for the crest factor). Readers blend both values.
    Plain state, owned by the thread that owns the held record. */
template <int NumChannels>
class MResponse_RMS_CF : public MResponse<NumChannels, MData_RMS_CF>
{
public:
    static constexpr float holdSeconds = 1.0f;
    static constexpr double fallDbPerSecond = 12.0;
    static constexpr float crestFloorDb = 0.0f;

    /** Seconds of hold left; at or below 0 the value falls. */
    float rmsHoldTimer = 0.0f;
    float crestHoldTimer = 0.0f;

    void update (const MData_RMS_CF& block, MData_RMS_CF& held) override;
    void decay (MData_RMS_CF& held, double elapsedSeconds) override;

protected:
    void
        blend (MData_RMS_CF& previous, const MData_RMS_CF& current, MData_RMS_CF& out, float factor) override;
};

extern template class MResponse<2, MData_RMS_CF>;
extern template class MResponse_RMS_CF<2>;
} // namespace juce::qv::dsp_meter
