/*
 * Loudness ballistics with no state of their own. update keeps running maxima of true peak and
 * momentary loudness and copies every other value from the block. decay lowers only those two
 * values, by 12 dB per second. blend interpolates the loudness values for readers.
 */
#include "MResponse_LUFS.h"

#include "MBallistics.h"

#include <algorithm>

namespace juce::qv::dsp_meter
{
template <int NumChannels>
void MResponse_LUFS<NumChannels>::update (const MData_LUFS& block, MData_LUFS& held)
{
    // The maxima are taken before the assignment below overwrites held: a held -3 and a block -6
    // keep -3.
    const double truePeak = std::max (held.truePeak, block.truePeak);
    const float momentary = std::max (held.momentary, block.momentary);
    held = block;
    held.truePeak = truePeak;
    held.momentary = momentary;
}

template <int NumChannels>
void MResponse_LUFS<NumChannels>::decay (MData_LUFS& held, double elapsedSeconds)
{
    const double step = fallDbPerSecond * elapsedSeconds;
    fallToFloor (held.truePeak, step, MData_LUFS::floorLevel);
    fallToFloor (held.momentary, step, MData_LUFS::floorLevel);
}

template <int NumChannels>
void MResponse_LUFS<NumChannels>::blend (MData_LUFS& previous,
                                         const MData_LUFS& current,
                                         MData_LUFS& out,
                                         float factor)
{
    out = current;
    // True peak is a double, so it is interpolated inline: previous -10, current -6 and factor
    // 0.25 give -9.
    out.truePeak = previous.truePeak + (current.truePeak - previous.truePeak) * (double) factor;
    out.momentary = blendValue (previous.momentary, current.momentary, factor);
    out.shortTerm = blendValue (previous.shortTerm, current.shortTerm, factor);
    out.integrated = blendValue (previous.integrated, current.integrated, factor);
    out.loudnessRange = blendValue (previous.loudnessRange, current.loudnessRange, factor);
}

template class MResponse_LUFS<2>;
} // namespace juce::qv::dsp_meter
