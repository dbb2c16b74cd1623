/*
 * Builds one correlation report per screen from a single block over the whole frame. Eight 64-bit
 * bindings each feed a 5-byte record, and two bindings feed the colours. Three more rewrite bit
 * ranges of the shared flags word through putFlagBits, so each write of the word also clears bits
 * 12-15. The frame is zeroed only after every writer has captured its bytes.
 */
#include "HidNaPrms_Corr.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr int maxPhaseCode = 699;

/** The record number of a data key, or -1. */
int recordOf (int index) noexcept
{
    // A key in either the left or the right data range maps to its offset from that range's first
    // key.
    for (const auto& data : { ParamId::correlationData.left, ParamId::correlationData.right })
        if (data.contains (index))
            return index - data.first;
    return -1;
}

/** Rewrites bits of the flags word and clears bits 12-15, which carry nothing. */
void putFlagBits (uint8_t* flags, int firstBit, int numBits, uint64_t value) noexcept
{
    HidFrameBytes::putBits (flags, firstBit, numBits, value);
    HidFrameBytes::putBits (flags, 12, 4, 0);
}
} // namespace

HidCorrStruct::HidCorrStruct (juce::QvParamsManager& manager,
                              HidConfig::CORR_FrameStruct_GPT& frameToUse,
                              const std::array<int, numIndexes>& indexes)
    : HidFieldBlock (manager), frame (frameToUse)
{
    for (int n = 0; n < 8; ++n)
    {
        const auto index = indexes[(size_t) n];
        // The pair is picked by index. A key outside both data ranges gets a conversion and a
        // writer that both do nothing, so its record is never written.
        bind<Int64Kind> (index, get_HidFromPrm_int64_func (index), get_UpdateHidFrame_int64_func (index));
    }

    bindColour (indexes[8], frame.colour);
    bindColour (indexes[9], frame.warningColour);

    auto* flags = frame.flags;
    bind<IntKind> (
        indexes[10],
        [] (int& out, const juce::var& value)
        {
            // Single precision throughout; a NaN phase takes the upper end through std::min.
            const auto phase = HidValue::toFloat (value);
            // The phase is clamped to 0..1 and scaled to 0..699, which fits the 10 bits written
            // below. For example, 0.25 gives 174.75, which rounds to 175.
            out = phase < 0.0f ? 0 : HidValue::roundHalfEven (std::min (1.0f, phase) * (float) maxPhaseCode);
        },
        [flags] (char*, int phase) { putFlagBits (flags, 0, 10, (uint64_t) phase); });
    bindInt (indexes[11], [flags] (char*, int on) { putFlagBits (flags, 10, 1, on != 0 ? 1 : 0); });
    bindInt (indexes[12], [flags] (char*, int on) { putFlagBits (flags, 11, 1, on != 0 ? 1 : 0); });

    // This clears content only. The record, colour and flags addresses the writers captured stay
    // valid because frame still refers to the same group frame.
    frame = {};
}

HidFieldBlock::Int64Kind::HidFromPrm HidCorrStruct::get_HidFromPrm_int64_func (int index) const
{
    if (recordOf (index) < 0)
        return [] (long long&, const juce::var&) {};

    return [] (long long& out, const juce::var& value)
    {
        // When the value is any other type, out is left untouched, so the previous device value
        // stands.
        if (value.isInt64())
            out = (juce::int64) value;
    };
}

HidFieldBlock::Int64Kind::UpdateHidFrame HidCorrStruct::get_UpdateHidFrame_int64_func (int index) const
{
    const auto record = recordOf (index);
    if (record < 0)
        return [] (char*, long long) {};

    auto* bytes = frame.records[record];
    return [bytes] (char*, long long value)
    {
        // The low 40 bits go least significant byte first, so 0x0102030405 becomes 05 04 03 02 01.
        for (int i = 0; i < 5; ++i)
            bytes[i] = (uint8_t) ((unsigned long long) value >> (8 * i));
    };
}

HidNaPrms_Corr::HidNaPrms_Corr (juce::QvParamsManager& manager, int screen)
    : HidFrameGroup (HidReportId::firstCorr + (screen == 0 ? 0 : 1))
{
    std::array<int, HidCorrStruct::numIndexes> indexes {};
    for (int i = 0; i < HidCorrStruct::numIndexes; ++i)
        indexes[(size_t) i] = ParamId::correlationFrame.of (screen).at (i);

    addBlock<HidCorrStruct> (manager, frame, indexes);
}
