/*
 * Filter-bank ballistics that hand the band-wise work to helpers: update raises the held bands,
 * decay lowers them, and blend interpolates them for readers.
 */
#include "MResponse_RTA.h"

#include "MBandBallistics.h"

#include <algorithm>

namespace juce::qv::dsp_meter
{
template <int NumChannels>
void MResponse_RTA<NumChannels>::update (const MData_RTA& block, MData_RTA& held)
{
    raiseBands (block, held);
}

template <int NumChannels>
void MResponse_RTA<NumChannels>::decay (MData_RTA& held, double elapsedSeconds)
{
    // The step is in the record's level unit: 0.1 s elapsed gives 24 * 0.1 = 2.4.
    lowerBandsAboveFloor (held, fallPerSecond * (float) elapsedSeconds, MData_RTA::floorLevel);
}

template <int NumChannels>
void MResponse_RTA<NumChannels>::blend (MData_RTA& previous,
                                        const MData_RTA& current,
                                        MData_RTA& out,
                                        float factor)
{
    blendBands (previous, current, out, factor);
}

template class MResponse_RTA<2>;
} // namespace juce::qv::dsp_meter
