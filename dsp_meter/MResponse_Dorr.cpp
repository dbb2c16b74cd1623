/*
 * Binds the needle ballistics to the LED-bar reference table. The constructor starts at the type-0
 * reference level, and referenceLevelFor maps any type through dorrough::referenceLevelDb.
 */
#include "MResponse_Dorr.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels, int RecordChannels>
MResponse_Dorr<NumChannels, RecordChannels>::MResponse_Dorr() noexcept
    : MNeedleResponse<NumChannels, MData_Dorr<RecordChannels>, RecordChannels> (
        dorrough::referenceLevelDb (dorrough::type0))
{
}

template <int NumChannels, int RecordChannels>
float MResponse_Dorr<NumChannels, RecordChannels>::referenceLevelFor (int type) const noexcept
{
    return dorrough::referenceLevelDb (type);
}

template class MResponse_Dorr<2, 2>;
} // namespace juce::qv::dsp_meter
