#pragma once

#include "MEngine.h"
#include "MResponse_RMS_CF.h"

namespace juce::qv::dsp_meter
{
/** RMS and crest-factor meter: per frame the RMS level of the loudest channel in dBFS and the
    crest factor, the highest absolute peak of any channel over that RMS, in dB. The two maxima
    may come from different channels. A frame marked clear reads -120 and 0.

    Threads: process and the response on the worker; prepare while the worker is not processing.
    Nothing allocates. Non-finite samples never reach a reading: they are left out of both
    figures, and levels are held between -120 and +120 dB.
*/
template <int NumChannels>
class MEngine_RMS_CF : public MEngine<NumChannels, MData_RMS_CF>
{
    using Base = MEngine<NumChannels, MData_RMS_CF>;

public:
    static constexpr float floorAmplitude = 1.0e-6f; // -120 dB
    static constexpr float ceilingAmplitude = 1.0e6f; // +120 dB

    explicit MEngine_RMS_CF (const MClock& clockToUse = MClock::system());

    MResponse_RMS_CF<NumChannels>& getResponse() override { return response; }

    /** Held and both reader snapshots to (-120, 0); the block record keeps its values. */
    void prepare (int blockSize, int numChannels, double sampleRate) override;

    /** Measures the whole frame; hop is not used. */
    void process (const juce::AudioBuffer<float>& frame, int hop) override;

private:
    MResponse_RMS_CF<NumChannels> response;
};

extern template class MEngine<2, MData_RMS_CF>;
extern template class MEngine_RMS_CF<2>;
} // namespace juce::qv::dsp_meter
