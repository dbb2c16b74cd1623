#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** The analyser configuration of one screen: nine scale marks (a 9-byte block), two colours,
    the SD colour and peaks flags in bits 0 and 1 of byte 15 and the mode in bits 2-3; bits 4-7
    are never written. A scale value that is not a 9-byte block keeps the previous marks. The
    record starts as nine 00, FF 44 44, 00 00 FF, 03 until the first pass writes it.
*/
class HidRtaCfg : public HidFieldBlock
{
public:
    /** indexes: scale, colour, warning colour, SD colour, show peaks, mode. */
    HidRtaCfg (juce::QvParamsManager& manager,
               HidConfig::RTA_CFG_gpt& record,
               const std::array<int, 6>& indexes);
};

/** Fifteen analyser bands, taken whole from one 45-byte block parameter; the codes pass as they
    are. A value that is not a 45-byte block keeps the previous bands. */
class HidRtaData : public HidFieldBlock
{
public:
    HidRtaData (juce::QvParamsManager& manager, HidConfig::RTA_DATA_GPT (&bands)[15], int index);
};

/** Report 205: the analyser configuration of both screens (parameters 293-298 left, 299-304
    right). */
class HidNaPrms_RtaCfg : public HidFrameGroup<HidConfig::RTA_CFG_FRAME>
{
public:
    explicit HidNaPrms_RtaCfg (juce::QvParamsManager& manager);
};

/** Reports 206 to 209: half a screen's bands each, variant v bound to parameter 305 + v (0 and 1
    the left screen's bands 1-15 and 16-30, 2 and 3 the right screen's). */
class HidNaPrms_RtaData : public HidFrameGroup<HidConfig::RTA_DATA_FRAME>
{
public:
    HidNaPrms_RtaData (juce::QvParamsManager& manager, int variant);
};
