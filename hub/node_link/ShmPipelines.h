#pragma once

#include "Shm_Pipeline.h"
#include "Shm_Updaters.h"

/** A node pipeline with its updater embedded. */
template <typename Updater>
class Shm_PipelineWith : public Shm_Pipeline
{
public:
    Shm_PipelineWith (int paramIdToUse,
                      int indexInGroup,
                      juce::QvSharedMemoryReader& readerToUse,
                      uint16_t bit,
                      const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_Pipeline (paramIdToUse, indexInGroup, readerToUse, bit), updater (clock)
    {
    }

    Shm_UpdaterPipeView& getUpdater() noexcept override { return updater; }
    Updater& getTypedUpdater() noexcept { return updater; }

private:
    Updater updater;
};

class ShmPipeline_VU_dbfs : public Shm_PipelineWith<Shm_Updater_VU_dbfs>
{
public:
    ShmPipeline_VU_dbfs (int paramIdToUse,
                         int indexInGroup,
                         juce::QvSharedMemoryReader& readerToUse,
                         const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, 512, clock)
    {
    }
};

class ShmPipeline_DORR : public Shm_PipelineWith<Shm_Updater_DORR>
{
public:
    ShmPipeline_DORR (int paramIdToUse,
                      int indexInGroup,
                      juce::QvSharedMemoryReader& readerToUse,
                      const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, 1024, clock)
    {
    }
};

class ShmPipeline_LVL : public Shm_PipelineWith<Shm_Updater_Levels>
{
public:
    ShmPipeline_LVL (int paramIdToUse,
                     int indexInGroup,
                     juce::QvSharedMemoryReader& readerToUse,
                     const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, 4, clock)
    {
    }
};
