/*
 * Binds each meter writer to its meter type. The VU and LED-bar writers go through the choice
 * writer with the parameter they follow (35 or 36), and the others take the handle only. The
 * correlation writer derives its type from its mode at construction and again on each configure,
 * so its tag is never a request's word.
 */
#include "DrakNode_ShmWriters.h"

#include "node/params/DrakNodeParamIds.h"

namespace MeterType = juce::qv::MeterType;

DrakNode_ShmWriter_VU::DrakNode_ShmWriter_VU (juce::QvSharedMemoryWriter& h, juce::QvParamsManager& params)
    : DrakNode_ChoiceWriter (h, params, MeterType::vu, DrakNodeParamId::vuStyle)
{
}

DrakNode_ShmWriter_DORR::DrakNode_ShmWriter_DORR (juce::QvSharedMemoryWriter& h,
                                                  juce::QvParamsManager& params)
    : DrakNode_ChoiceWriter (h, params, MeterType::ledBar, DrakNodeParamId::dorroughType)
{
}

DrakNode_ShmWriter_LUFS::DrakNode_ShmWriter_LUFS (juce::QvSharedMemoryWriter& h)
    : DrakNode_TypedWriter (h, MeterType::loudness)
{
}

DrakNode_ShmWriter_KMTR::DrakNode_ShmWriter_KMTR (juce::QvSharedMemoryWriter& h)
    : DrakNode_TypedWriter (h, MeterType::kMeter)
{
}

DrakNode_ShmWriter_RTA::DrakNode_ShmWriter_RTA (juce::QvSharedMemoryWriter& h)
    : DrakNode_TypedWriter (h, MeterType::spectrum)
{
}

DrakNode_ShmWriter_LVL::DrakNode_ShmWriter_LVL (juce::QvSharedMemoryWriter& h)
    : DrakNode_TypedWriter (h, MeterType::levels)
{
}

juce::uint16 DrakNode_ShmWriter_CORR::meterTypeOfMode (int mode) noexcept
{
    // Only 1 and 2 pick the coarser types. Mode 0, any other value and negative modes all give the
    // 30-band type.
    switch (mode)
    {
        case 1:
            return MeterType::correlation10;
        case 2:
            return MeterType::correlation3;
        default:
            return MeterType::correlation30;
    }
}

DrakNode_ShmWriter_CORR::DrakNode_ShmWriter_CORR (juce::QvSharedMemoryWriter& h, int modeToUse)
    : DrakNode_TypedWriter (h, meterTypeOfMode (modeToUse)), mode (modeToUse)
{
}

void DrakNode_ShmWriter_CORR::configure (const Shm_RequestData& request,
                                         const DrakNode_RequestConfig::ParamSetter& set)
{
    // Both halves of the tag carry the type, as in the base constructor: a type value of 0x0004
    // would give 0x00040004.
    const auto bit = (juce::uint32) meterTypeOfMode (mode);
    setTag (bit << 16 | bit);
    config.apply (DrakNode_RequestConfig::bytesOf (request), set);
}
