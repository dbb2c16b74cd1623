/*
 * Binds the needle engine to the VU and dBFS record and response types; the constructor only
 * forwards the clock.
 */
#include "MEngine_VU_dbfs.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels, int RecordChannels>
MEngine_VU_dbfs<NumChannels, RecordChannels>::MEngine_VU_dbfs (const MClock& clockToUse)
    : MNeedleEngine<NumChannels,
                    RecordChannels,
                    MData_VU_dbfs<RecordChannels>,
                    MResponse_VU_dbfs<NumChannels, RecordChannels>> (clockToUse)
{
}

template class MEngine_VU_dbfs<2, 2>;
} // namespace juce::qv::dsp_meter
