/*
 * Builds the LED-bar engine by passing the clock to its needle-engine base; only the two-channel
 * form is compiled here.
 */
#include "MEngine_Dorr.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels, int RecordChannels>
MEngine_Dorr<NumChannels, RecordChannels>::MEngine_Dorr (const MClock& clockToUse)
    : MNeedleEngine<NumChannels,
                    RecordChannels,
                    MData_Dorr<RecordChannels>,
                    MResponse_Dorr<NumChannels, RecordChannels>> (clockToUse)
{
}

template class MEngine_Dorr<2, 2>;
} // namespace juce::qv::dsp_meter
