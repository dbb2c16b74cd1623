/*
 * Ties each node-fed meter kind to its updater type and its meter-type bit. Shm_PipelineWith
 * derives from Shm_Pipeline and holds the updater by value. It hands the updater out as the
 * untyped view the reader thread drives and as its own type for configuration. Each concrete
 * pipeline forwards its position, reader and clock and fixes the bit that the base stores
 * atomically. Only the correlation pipeline may change its bit afterwards, together with its
 * updater's band count.
 */
#pragma once

#include "Shm_Pipeline.h"
#include "Shm_Updaters.h"
#include "shared_names/MeterTypeBits.h"

/** A node pipeline with its updater embedded. */
template <typename Updater>
class Shm_PipelineWith : public Shm_Pipeline
{
public:
    /* The base gets the meter-type bit and the updater gets the clock; every concrete pipeline
       below offers the same system clock as the default. */
    Shm_PipelineWith (int paramIdToUse,
                      int indexInGroup,
                      juce::QvSharedMemoryReader& readerToUse,
                      uint16_t bit,
                      const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_Pipeline (paramIdToUse, indexInGroup, readerToUse, bit), updater (clock)
    {
    }

    /* The reader thread reaches update and tick through this view without knowing the updater's
       type. */
    Shm_UpdaterPipeView& getUpdater() noexcept override { return updater; }
    /* Typed access for settings the view lacks, such as the band count that setVariant sets. */
    Updater& getTypedUpdater() noexcept { return updater; }

private:
    /* Held by value, so each pipeline and its updater are created and destroyed together. */
    Updater updater;
};

/* Reads results under MeterType::vu; the next five pipelines differ from this one only in updater
   type and bit. */
class ShmPipeline_VU_dbfs : public Shm_PipelineWith<Shm_Updater_VU_dbfs>
{
public:
    ShmPipeline_VU_dbfs (int paramIdToUse,
                         int indexInGroup,
                         juce::QvSharedMemoryReader& readerToUse,
                         const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, juce::qv::MeterType::vu, clock)
    {
    }
};

/* The DORR updater is fed from the LED-bar meter type, not from a type of its own name. */
class ShmPipeline_DORR : public Shm_PipelineWith<Shm_Updater_DORR>
{
public:
    ShmPipeline_DORR (int paramIdToUse,
                      int indexInGroup,
                      juce::QvSharedMemoryReader& readerToUse,
                      const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, juce::qv::MeterType::ledBar, clock)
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
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, juce::qv::MeterType::levels, clock)
    {
    }
};

class ShmPipeline_LUFS : public Shm_PipelineWith<Shm_Updater_LUFS>
{
public:
    ShmPipeline_LUFS (int paramIdToUse,
                      int indexInGroup,
                      juce::QvSharedMemoryReader& readerToUse,
                      const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, juce::qv::MeterType::loudness, clock)
    {
    }
};

class ShmPipeline_KMTR : public Shm_PipelineWith<Shm_Updater_KMTR>
{
public:
    ShmPipeline_KMTR (int paramIdToUse,
                      int indexInGroup,
                      juce::QvSharedMemoryReader& readerToUse,
                      const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, juce::qv::MeterType::kMeter, clock)
    {
    }
};

class ShmPipeline_FFT : public Shm_PipelineWith<Shm_Updater_FFT>
{
public:
    ShmPipeline_FFT (int paramIdToUse,
                     int indexInGroup,
                     juce::QvSharedMemoryReader& readerToUse,
                     const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse, indexInGroup, readerToUse, juce::qv::MeterType::spectrum, clock)
    {
    }
};

/** Built as a 30-band correlation; the registry then gives it its variant (setVariant) and
    configures its updater. */
class ShmPipeline_CORR : public Shm_PipelineWith<Shm_Updater_CORR>
{
public:
    /* Starts with the 30-band bit, so until setVariant runs its reads use the 30-band result. */
    ShmPipeline_CORR (int paramIdToUse,
                      int indexInGroup,
                      juce::QvSharedMemoryReader& readerToUse,
                      const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system())
        : Shm_PipelineWith (paramIdToUse,
                            indexInGroup,
                            readerToUse,
                            juce::qv::MeterType::correlation30,
                            clock)
    {
    }

    /** MeterType::correlation30, correlation10 or correlation3 with band count 30, 10 or 3. */
    void setVariant (uint16_t bit, int bandCount) noexcept
    {
        /* The bit goes to the base's atomic, which the reader thread loads at each pass, and the
           band count goes to the typed updater; for example, setVariant (MeterType::correlation10,
           10) switches both to ten bands. */
        setMeterTypeBit (bit);
        getTypedUpdater().setBandCount (bandCount);
    }
};
