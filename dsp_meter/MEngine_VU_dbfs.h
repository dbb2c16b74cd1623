#pragma once

#include "MNeedleEngine.h"
#include "MResponse_VU_dbfs.h"

namespace juce::qv::dsp_meter
{
/** Needle meter engine (PPM, VU and dBFS faces): peak of the newest hop and RMS over the
    300 ms frame per channel, with needle ballistics. Starts (and resets) at the face's rest
    level, -22.5 dBFS for the default PPM face. See MNeedleEngine for the threading rules. */
template <int NumChannels, int RecordChannels>
class MEngine_VU_dbfs
    : public MNeedleEngine<NumChannels,
                           RecordChannels,
                           MData_VU_dbfs<RecordChannels>,
                           MResponse_VU_dbfs<NumChannels, RecordChannels>>
{
public:
    explicit MEngine_VU_dbfs (const MClock& clockToUse = MClock::system());

    /** Face change (any thread): ignored when unchanged, else the worker takes the face's
        reference and resets. */
    void setStyle (int style) noexcept { this->requestStyle (style); }
    int getStyle() const noexcept { return this->getRequestedStyle(); }
};

extern template class MEngine_VU_dbfs<2, 2>;
} // namespace juce::qv::dsp_meter
