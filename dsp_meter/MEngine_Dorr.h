#pragma once

#include "MNeedleEngine.h"
#include "MResponse_Dorr.h"

namespace juce::qv::dsp_meter
{
/** LED-bar meter engine: the needle engine with the LED-bar reference table; starts (and
    resets) at -25 dBFS for type 0. See MNeedleEngine for the threading rules. */
template <int NumChannels, int RecordChannels>
class MEngine_Dorr
    : public MNeedleEngine<NumChannels,
                           RecordChannels,
                           MData_Dorr<RecordChannels>,
                           MResponse_Dorr<NumChannels, RecordChannels>>
{
public:
    explicit MEngine_Dorr (const MClock& clockToUse = MClock::system());

    /** Type change (any thread): ignored when unchanged, else the worker takes the type's
        reference and resets. */
    void setType (int type) noexcept { this->requestStyle (type); }
    int getType() const noexcept { return this->getRequestedStyle(); }
};

extern template class MEngine_Dorr<2, 2>;
} // namespace juce::qv::dsp_meter
