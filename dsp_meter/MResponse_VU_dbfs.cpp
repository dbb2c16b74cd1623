/*
 * Needle ballistics whose reference level comes from the face style; construction starts from the
 * PPM face.
 */
#include "MResponse_VU_dbfs.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels, int RecordChannels>
MResponse_VU_dbfs<NumChannels, RecordChannels>::MResponse_VU_dbfs() noexcept
    : MNeedleResponse<NumChannels, MData_VU_dbfs<RecordChannels>, RecordChannels> (
        vu::referenceLevelDb (vu::ppm))
{
}

template <int NumChannels, int RecordChannels>
float MResponse_VU_dbfs<NumChannels, RecordChannels>::referenceLevelFor (int styleId) const noexcept
{
    // Unknown style ids fall back to the PPM level of -22.5.
    return vu::referenceLevelDb (styleId);
}

template class MResponse_VU_dbfs<2, 2>;
} // namespace juce::qv::dsp_meter
