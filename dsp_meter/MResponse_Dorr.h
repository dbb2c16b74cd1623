#pragma once

#include "MData_Dorr.h"
#include "MNeedleResponse.h"
#include "MeterTypes.h"

namespace juce::qv::dsp_meter
{
/** Ballistics of the LED-bar meter: the needle ballistics with the LED-bar reference table
    (dorrough::DorroughTypeId): -36, -20, -39 dBFS for types 1 to 3, -25 otherwise. */
template <int NumChannels, int RecordChannels>
class MResponse_Dorr : public MNeedleResponse<NumChannels, MData_Dorr<RecordChannels>, RecordChannels>
{
public:
    MResponse_Dorr() noexcept;

    float referenceLevelFor (int type) const noexcept override;
};

extern template class MResponse_Dorr<2, 2>;
} // namespace juce::qv::dsp_meter
