/*
 * Implements the steps MPipeline shares across its meters: pullFrame moves one hop from the
 * capture into the frame provider, process runs the engine on the frame and folds the result into
 * the held record, and prepare sizes the parts.
 */
#include "MPipeline.h"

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
bool MPipeline<NumChannels, Record>::pullFrame()
{
    auto& provider = getFrameProvider();
    return getCapture().readHop (provider.getHop(), provider);
}

template <int NumChannels, typename Record>
void MPipeline<NumChannels, Record>::process()
{
    auto& provider = getFrameProvider();
    auto& engine = getEngine();
    engine.process (provider.getFrame(), provider.getHop());
    // The response merges this frame's block record into the held record the engine keeps.
    engine.getResponse().update (engine.blockRecord, engine.heldRecord);
}

template <int NumChannels, typename Record>
void MPipeline<NumChannels, Record>::prepare (int blockSize, int numChannels, double sampleRate)
{
    // The provider goes first because prepareCapture sizes the ring from its hop.
    prepareFrameProvider (blockSize, numChannels, sampleRate);
    getEngine().restartPublishState();
    getEngine().prepare (blockSize, numChannels, sampleRate);
    prepareCapture (blockSize, numChannels, sampleRate);
}

template <int NumChannels, typename Record>
void MPipeline<NumChannels, Record>::prepareFrameProvider (int blockSize, int numChannels, double sampleRate)
{
    getFrameProvider().prepare (blockSize, numChannels, sampleRate);
}

template <int NumChannels, typename Record>
void MPipeline<NumChannels, Record>::prepareCapture (int blockSize, int numChannels, double sampleRate)
{
    const int hop = getFrameProvider().getHop();
    const int capacity = captureCapacityFor (blockSize, hop);
    auto& capture = getCapture();
    capture.prepare (capacity, numChannels, sampleRate);
    capture.setWakeThreshold (hop);

    // For example, a 512-sample block and an 800-sample hop give a capacity of 2 * max (512, 3200)
    // + 1 = 6401, so 6401 / 800 + 1 = 9 hops; a zero hop gives 1.
    maxHopsPerPass.store (hop > 0 ? capacity / hop + 1 : 1, std::memory_order_relaxed);
    hopSamples.store (hop, std::memory_order_relaxed);
}

// These explicit instantiations match the extern declarations in the final pipeline headers.
template class MPipeline<2, MData_LUFS>;
template class MPipeline<2, MData_KMTR<2>>;
template class MPipeline<2, MData_FFT>;
template class MPipeline<2, MData_Correl_WMB>;
template class MPipeline<2, MData_VU_dbfs<2>>;
template class MPipeline<2, MData_Dorr<2>>;
template class MPipeline<2, MData_LEVEL>;
template class MPipeline<2, MData_RTA>;
template class MPipeline<2, MData_RMS_CF>;
} // namespace juce::qv::dsp_meter
