/*
 * Defines the default response stage. update copies the block over the held record, decay leaves
 * it alone, and blend hands out the newest record. As a result, the base interpolate yields the
 * current record while still advancing the reader's snapshot and time. The nine explicit
 * instantiations cover the stereo record types.
 */
#include "MResponse.h"

#include "MData_Correl_WMB.h"
#include "MData_Dorr.h"
#include "MData_FFT.h"
#include "MData_KMTR.h"
#include "MData_LEVEL.h"
#include "MData_LUFS.h"
#include "MData_RMS_CF.h"
#include "MData_RTA.h"
#include "MData_VU_dbfs.h"

namespace juce::qv::dsp_meter
{
template <int NumChannels, typename Record>
void MResponse<NumChannels, Record>::update (const Record& block, Record& held)
{
    held = block;
}

template <int NumChannels, typename Record>
void MResponse<NumChannels, Record>::decay (Record&, double)
{
}

template <int NumChannels, typename Record>
void MResponse<NumChannels, Record>::interpolate (Record& previous,
                                                  double& previousTime,
                                                  const Record& current,
                                                  const double& currentTime,
                                                  Record& out,
                                                  double now)
{
    // The factor is taken at now minus the family's latency, 0.011 s by default. For example,
    // previousTime 1.00, currentTime 1.02 and now 1.021 give t = 1.010 and factor 0.5.
    blend (previous, current, out, blendFactor (previousTime, currentTime, now, getReadLatencySeconds()));
    previousTime = currentTime;
    // The snapshot becomes what was just handed out, so the next read blends from the displayed
    // value rather than from an older record.
    previous = out;
}

template <int NumChannels, typename Record>
void MResponse<NumChannels, Record>::blend (Record&, const Record& current, Record& out, float)
{
    // previous and factor are ignored here.
    out = current;
}

template class MResponse<2, MData_LUFS>;
template class MResponse<2, MData_KMTR<2>>;
template class MResponse<2, MData_FFT>;
template class MResponse<2, MData_Correl_WMB>;
template class MResponse<2, MData_VU_dbfs<2>>;
template class MResponse<2, MData_Dorr<2>>;
template class MResponse<2, MData_LEVEL>;
template class MResponse<2, MData_RTA>;
template class MResponse<2, MData_RMS_CF>;
} // namespace juce::qv::dsp_meter
