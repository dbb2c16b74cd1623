#include "MPipeline_Correl_WMB.h"
#include "MPipeline_Dorr.h"
#include "MPipeline_FFT.h"
#include "MPipeline_KMTR.h"
#include "MPipeline_LEVEL.h"
#include "MPipeline_LUFS.h"
#include "MPipeline_RMS_CF.h"
#include "MPipeline_RTA.h"
#include "MPipeline_VU_dbfs.h"

namespace juce::qv::dsp_meter
{
// The final pipelines of the two-channel meters; the bases and engines are
// instantiated beside their own definitions.
template class MPipeline_Correl_WMB<2>;
template class MPipeline_Dorr<2, 2>;
template class MPipeline_FFT<2>;
template class MPipeline_KMTR<2, 2>;
template class MPipeline_LEVEL<2>;
template class MPipeline_LUFS<2>;
template class MPipeline_RMS_CF<2>;
template class MPipeline_RTA<2>;
template class MPipeline_VU_dbfs<2, 2>;
} // namespace juce::qv::dsp_meter
