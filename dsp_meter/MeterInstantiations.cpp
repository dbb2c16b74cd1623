#include "MPipeline_Dorr.h"
#include "MPipeline_LEVEL.h"
#include "MPipeline_VU_dbfs.h"
#include "MWorkerThread.h"

namespace juce::qv::dsp_meter
{
// Both plug-ins use every family for two channels; compiling them here once catches errors in
// the templates with the library build.
template class MPipeline_VU_dbfs<2, 2>;
template class MPipeline_Dorr<2, 2>;
template class MPipeline_LEVEL<2>;
template class MWorkerThread<2>;
} // namespace juce::qv::dsp_meter
