#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** The correlation frame of one screen: eight 40-bit band records, the colour, the warning
    colour and a 16-bit flags word (phase in bits 0-9, show phase in bit 10, SD colour in bit 11,
    bits 12-15 cleared by every writer of the word).

    A data parameter that does not hold a 64-bit integer keeps the previous record; the device
    value of a record starts with every bit set until a value arrives. The frame is cleared after
    the bindings are built, so only the first pass gives it content.
*/
class HidCorrStruct : public HidFieldBlock
{
public:
    static constexpr int numIndexes = 13;

    /** indexes: the eight data keys, then colour, warning colour, phase, show phase, SD colour. */
    HidCorrStruct (juce::QvParamsManager& manager,
                   HidConfig::CORR_FrameStruct_GPT& frame,
                   const std::array<int, numIndexes>& indexes);

    /** The conversion and frame writer of a 64-bit binding, by parameter index: data keys
        (309-316, 322-329) get the record conversion and the writer of their record, other indexes
        converters that do nothing. */
    Int64Kind::HidFromPrm get_HidFromPrm_int64_func (int index) const;
    Int64Kind::UpdateHidFrame get_UpdateHidFrame_int64_func (int index) const;

private:
    HidConfig::CORR_FrameStruct_GPT& frame;
};

/** Reports 210 (screen 0) and 211 (any other screen argument), over the keys 309-321 or 322-334. */
class HidNaPrms_Corr : public HidFrameGroup<HidConfig::CORR_FrameStruct_GPT>
{
public:
    HidNaPrms_Corr (juce::QvParamsManager& manager, int screen);
};
