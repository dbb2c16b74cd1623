#pragma once

#include "DrakNode_RequestConfig.h"
#include "DrakNode_ResultWriter.h"

#include "framework/core/QvParamsManager.h"
#include "shared_names/MeterTypeBits.h"
#include "shm_format/ShmPayloadCodec.h"

/** The per-meter writers: one per meter type a hub can ask of the node. Each packs its engine's
    results into its result block and keeps the configuration of its meter type that it applied
    last (DrakNode_RequestConfig).

    Thread contract: publish on the measurement worker (no allocation, no lock); construction,
    configure and destruction on the message thread. The VU and LED-bar writers follow parameter
    35 or 36, so a request that sets the value the node had before the user changed it sets it
    back.
*/
template <typename Record, typename Config>
class DrakNode_TypedWriter : public DrakNode_ResultWriter
{
public:
    using RecordType = Record;

    DrakNode_TypedWriter (juce::QvSharedMemoryWriter& handleToUse,
                          juce::uint16 meterTypeBit,
                          Config initial = {})
        : DrakNode_ResultWriter (handleToUse, (juce::uint32) meterTypeBit << 16 | meterTypeBit)
        , config (initial)
    {
    }

    void publish (const Record& record, double time) noexcept
    {
        ShmPayloadCodec::pack (record, time, data);
        writePayload();
    }

    /** Takes the request's word as the tag, then applies its configuration. */
    virtual void configure (const Shm_RequestData& request, const DrakNode_RequestConfig::ParamSetter& set)
    {
        setTag (request.requestWord);
        config.apply (DrakNode_RequestConfig::bytesOf (request), set);
    }

    Config config;
};

namespace DrakNode_Records
{
using VU = juce::qv::dsp_meter::MData_VU_dbfs<2>;
using LUFS = juce::qv::dsp_meter::MData_LUFS;
using CORR = juce::qv::dsp_meter::MData_Correl_WMB;
using KMTR = juce::qv::dsp_meter::MData_KMTR<2>;
using RTA = juce::qv::dsp_meter::MData_FFT;
using LVL = juce::qv::dsp_meter::MData_LEVEL;
using DORR = juce::qv::dsp_meter::MData_Dorr<2>;
} // namespace DrakNode_Records

/** A writer whose cached choice follows a node parameter (VU style, LED-bar type). */
template <typename Record>
class DrakNode_ChoiceWriter
    : public DrakNode_TypedWriter<Record, DrakNode_RequestConfig::Choice>
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    DrakNode_ChoiceWriter (juce::QvSharedMemoryWriter& handleToUse,
                           juce::QvParamsManager& params,
                           juce::uint16 meterTypeBit,
                           int paramIndex)
        : DrakNode_TypedWriter<Record, DrakNode_RequestConfig::Choice> (handleToUse,
                                                                        meterTypeBit,
                                                                        { paramIndex, 0 })
    {
        listener = params.addNonAutomatableParamListener (this, paramIndex, false);
    }

private:
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override
    {
        if (index == this->config.paramIndex)
            this->config.value = (int) value;
    }

    juce::QvParamsManager::NonAutomatableListenerHandle listener;
};

class DrakNode_ShmWriter_VU : public DrakNode_ChoiceWriter<DrakNode_Records::VU>
{
public:
    DrakNode_ShmWriter_VU (juce::QvSharedMemoryWriter& handle, juce::QvParamsManager& params);
};

class DrakNode_ShmWriter_DORR : public DrakNode_ChoiceWriter<DrakNode_Records::DORR>
{
public:
    DrakNode_ShmWriter_DORR (juce::QvSharedMemoryWriter& handle, juce::QvParamsManager& params);
};

class DrakNode_ShmWriter_LUFS
    : public DrakNode_TypedWriter<DrakNode_Records::LUFS, DrakNode_RequestConfig::Loudness>
{
public:
    explicit DrakNode_ShmWriter_LUFS (juce::QvSharedMemoryWriter& handle);
};

class DrakNode_ShmWriter_KMTR
    : public DrakNode_TypedWriter<DrakNode_Records::KMTR, DrakNode_RequestConfig::KMeter>
{
public:
    explicit DrakNode_ShmWriter_KMTR (juce::QvSharedMemoryWriter& handle);
};

class DrakNode_ShmWriter_RTA
    : public DrakNode_TypedWriter<DrakNode_Records::RTA, DrakNode_RequestConfig::Spectrum>
{
public:
    explicit DrakNode_ShmWriter_RTA (juce::QvSharedMemoryWriter& handle);
};

class DrakNode_ShmWriter_LVL
    : public DrakNode_TypedWriter<DrakNode_Records::LVL, DrakNode_RequestConfig::Levels>
{
public:
    explicit DrakNode_ShmWriter_LVL (juce::QvSharedMemoryWriter& handle);
};

/** One writer per correlation resolution (mode 0: 30 bands, 1: 10 bands, 2: 3 bands). Its tag is
    always its own meter type's, whatever the request word says. */
class DrakNode_ShmWriter_CORR
    : public DrakNode_TypedWriter<DrakNode_Records::CORR, DrakNode_RequestConfig::Correlation>
{
public:
    DrakNode_ShmWriter_CORR (juce::QvSharedMemoryWriter& handle, int mode);

    static juce::uint16 meterTypeOfMode (int mode) noexcept;

    void configure (const Shm_RequestData& request, const DrakNode_RequestConfig::ParamSetter& set) override;

    const int mode;
};
