#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** The loudness frame of one screen: nine readings as signed 16-bit tenths, two 16-bit counts,
    two 16-byte messages, two colours and seven flags in byte 60 (bit 7 is cleared by every
    flag writer). Field k binds element k of the index array. */
class HidLufsData : public HidFieldBlock
{
public:
    static constexpr int numFields = 22;

    HidLufsData (juce::QvParamsManager& manager,
                 HidConfig::LUFS_DATA_gpt& record,
                 const std::array<int, numFields>& indexes);
};

/** Reports 203 (left) and 204 (right): field k binds parameter 249 + 2k on the left screen and
    250 + 2k on the right. */
class HidNaPrms_LufsData : public HidFrameGroup<HidConfig::LUFS_DATA_gpt>
{
public:
    HidNaPrms_LufsData (juce::QvParamsManager& manager, int screen);
};
