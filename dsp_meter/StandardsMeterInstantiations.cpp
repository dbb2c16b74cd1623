#include "MPipeline_Correl_WMB.h"
#include "MPipeline_FFT.h"
#include "MPipeline_KMTR.h"
#include "MPipeline_LUFS.h"

namespace juce::qv::dsp_meter
{
// The standards meters for the two channels both plug-ins use, compiled once with the library
// so template errors show in its build.
template class MEngine_LUFS<2>;
template class MPipeline_LUFS<2>;
template class MEngine_KMTR<2, 2>;
template class MPipeline_KMTR<2, 2>;
template class MEngine_FFT<2>;
template class MPipeline_FFT<2>;
template class MEngine_Correl_WMB<2>;
template class MPipeline_Correl_WMB<2>;
} // namespace juce::qv::dsp_meter
