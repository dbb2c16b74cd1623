/*
 * Builds a needle-meter pipeline on the base MPipeline. The three overrides hand out one capture,
 * one overlap frame provider and one engine made with the given clock.
 */
#pragma once

#include "MEngine_VU_dbfs.h"
#include "MPipeline.h"

namespace juce::qv::dsp_meter
{
/** Needle meter pipeline: 300 ms frames renewed every sixtieth of a second. */
template <int NumChannels, int RecordChannels>
class MPipeline_VU_dbfs final : public MPipeline<NumChannels, MData_VU_dbfs<RecordChannels>>
{
public:
    static constexpr double frameMs = 300.0;
    // 1000 / 60 is about 16.67 ms, so consecutive 300 ms frames overlap by about 283 ms.
    static constexpr double hopMs = 1000.0 / 60.0;

    explicit MPipeline_VU_dbfs (const MClock& clockToUse = MClock::system()) : engine (clockToUse) {}

    AudioCapture& getCapture() override { return capture; }
    OverlapFrameProvider& getFrameProvider() override { return frameProvider; }
    MEngine_VU_dbfs<NumChannels, RecordChannels>& getEngine() override { return engine; }

private:
    AudioCapture capture;
    OverlapFrameProvider frameProvider { frameMs, hopMs };
    MEngine_VU_dbfs<NumChannels, RecordChannels> engine;
};

// These extern declarations stop every including file from implicitly instantiating these stereo
// classes.
extern template class MPipeline<2, MData_VU_dbfs<2>>;
extern template class MPipeline_VU_dbfs<2, 2>;
} // namespace juce::qv::dsp_meter
