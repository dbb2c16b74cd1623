#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** The K-meter configuration byte of one screen: mode in bits 0-1, then SD colour, show overs,
    show peaks, show dBFS and ITU-R as flags in bits 2-6; every writer clears bit 7. The byte
    starts as 3C until the first pass writes it.
*/
class HidKmtrCfg : public HidFieldBlock
{
public:
    /** indexes: mode, SD colour, show overs, show peaks, show dBFS, ITU-R. */
    HidKmtrCfg (juce::QvParamsManager& manager,
                HidConfig::KMTR_CFG_gpt& record,
                const std::array<int, 6>& indexes);
};

/** One K-meter data block: an extra readout, a level and a peak hold as signed 16-bit tenths of
    a dB, and a clip lamp in bit 0 of the last byte (bits 1-7 are kept, and stay zero).
*/
class HidKmtrData : public HidFieldBlock
{
public:
    /** The block's place on its screen; it decides the extra readout: 0 and 1 are over counts
        (16 bits, wrapping), 2 and 3 readings in tenths. */
    enum KmtrExtrasType
    {
        leftOvers = 0,
        rightOvers = 1,
        leftWidgetRms = 2,
        rightWidgetCrest = 3
    };

    /** indexes: extra readout, level, peak hold, clip. */
    HidKmtrData (juce::QvParamsManager& manager,
                 HidConfig::KMTR_DATA_gpt& record,
                 const std::array<int, 4>& indexes,
                 KmtrExtrasType extrasType);
};

/** Report 195: the configuration bytes of both screens (parameters 29-34 left, 35-40 right). */
class HidNaPrms_KmtrCfg : public HidFrameGroup<HidConfig::KMTR_CFG_FRAME>
{
public:
    explicit HidNaPrms_KmtrCfg (juce::QvParamsManager& manager);
};

/** Report 196: eight data blocks, four per screen; block n of a screen binds {41+n, 45+n, 49+n,
    53+n} on the left and {57+n, 61+n, 65+n, 69+n} on the right. */
class HidNaPrms_KmtrData : public HidFrameGroup<HidConfig::KMTR_DATA_FRAME>
{
public:
    explicit HidNaPrms_KmtrData (juce::QvParamsManager& manager);
};
