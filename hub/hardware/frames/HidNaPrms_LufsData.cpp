/*
 * Binds every field of one screen's loudness report to its parameter: eleven 16-bit words, two
 * text messages, two colours and seven flag bits. Field k of the index array is parameter
 * lufsData(screen, k). The group holds a single block, which writes straight into its whole frame.
 */
#include "HidNaPrms_LufsData.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

namespace
{
// Any value that converts to true sets the flag.
void toFlagWhenTrue (int& out, const juce::var& value) { out = (bool) value ? 1 : 0; }
// Only an integer value of exactly 1 sets the flag, so 2 or -1 clear it.
void toFlagWhenOne (int& out, const juce::var& value) { out = HidValue::toInt (value) == 1 ? 1 : 0; }
} // namespace

HidLufsData::HidLufsData (juce::QvParamsManager& manager,
                          HidConfig::LUFS_DATA_gpt& record,
                          const std::array<int, numFields>& indexes)
    : HidFieldBlock (manager)
{
    uint8_t* const words[] = { record.range,         record.truePeak,           record.momentary,
                               record.shortTerm,     record.integrated,         record.integratedMin,
                               record.integratedMax, record.overShortTermLimit, record.underShortTermLimit,
                               record.momentaryPeak, record.truePeakMax };

    // Of the eleven words, 7 and 8 (the over and under short-term limit counts) are 16-bit counts;
    // all the others are tenths of a dB.
    for (int k = 0; k < 11; ++k)
    {
        if (k == 7 || k == 8)
            bindCount16 (indexes[(size_t) k], words[k]);
        else
            bindTenths (indexes[(size_t) k], words[k]);
    }

    bindText<sizeof (record.messageA)> (indexes[11], record.messageA);
    bindText<sizeof (record.messageB)> (indexes[12], record.messageB);
    bindColour (indexes[13], record.numbersColour);
    bindColour (indexes[14], record.warningColour);

    // Fields 15-21 are bits 0-6 of the flags byte; the unit and the EBU scale are integers that
    // count only when they equal 1.
    for (int bit = 0; bit < 7; ++bit)
    {
        // Bits 1 and 2 go through toFlagWhenOne and the other bits through toFlagWhenTrue; each
        // write also clears bit 7.
        bind<IntKind> (indexes[(size_t) (15 + bit)],
                       bit == 1 || bit == 2 ? toFlagWhenOne : toFlagWhenTrue,
                       [&record, bit] (char*, int on)
                       {
                           HidFrameBytes::putBits (&record.flags, bit, 1, on != 0 ? 1 : 0);
                           HidFrameBytes::putBits (&record.flags, 7, 1, 0);
                       });
    }
}

HidNaPrms_LufsData::HidNaPrms_LufsData (juce::QvParamsManager& manager, int screen)
    : HidFrameGroup (HidReportId::firstLufsData + screen)
{
    // Fills all 22 indices in field order before the block binds them.
    std::array<int, HidLufsData::numFields> indexes {};
    for (int k = 0; k < HidLufsData::numFields; ++k)
        indexes[(size_t) k] = Drak_ParamId::lufsData (screen, k);

    addBlock<HidLufsData> (manager, frame, indexes);
}
