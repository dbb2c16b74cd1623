#pragma once

#include "MData_VU_dbfs.h"
#include "MNeedleResponse.h"
#include "MeterTypes.h"

namespace juce::qv::dsp_meter
{
/** Ballistics of the needle meters; the reference (rest) level follows the face
    (vu::StyleId): -22.5 dBFS for the PPM face, -22 for the VU faces, -40 for dBFS. */
template <int NumChannels, int RecordChannels>
class MResponse_VU_dbfs : public MNeedleResponse<NumChannels, MData_VU_dbfs<RecordChannels>, RecordChannels>
{
public:
    MResponse_VU_dbfs() noexcept;

    float referenceLevelFor (int styleId) const noexcept override;
};

extern template class MResponse_VU_dbfs<2, 2>;
} // namespace juce::qv::dsp_meter
