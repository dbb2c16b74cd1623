/*
 * Builds the analyser report groups: one configuration group with a record per screen, and four
 * band groups. Each band group binds one block parameter that is copied whole into its fifteen
 * 3-byte bands. Every block-valued parameter goes through copyBlockOfSize. It keeps the previous
 * bytes whenever a value is not a binary block of the expected size, so such a value leaves the
 * report unchanged.
 */
#include "HidNaPrms_Rta.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

namespace
{
/** Takes the value's bytes when it is a binary block of exactly N bytes; anything else leaves
    the device value as it was. */
template <size_t N>
void copyBlockOfSize (char* deviceValue, const juce::var& value)
{
    // The exact-size test rejects blocks that are too short as well as too long; a value with no
    // binary data is skipped.
    if (auto* block = value.getBinaryData(); block != nullptr && block->getSize() == N)
        std::memcpy (deviceValue, block->getData(), N);
}
} // namespace

HidRtaCfg::HidRtaCfg (juce::QvParamsManager& manager,
                      HidConfig::RTA_CFG_gpt& record,
                      const std::array<int, 6>& indexes)
    : HidFieldBlock (manager)
{
    // Copied over the whole record before binding, so every byte has a value until its writer
    // runs; the static_assert keeps this table the same size as the record.
    static constexpr uint8_t startBytes[] = { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                              0x00, 0xFF, 0x44, 0x44, 0x00, 0x00, 0xFF, 0x03 };
    static_assert (sizeof (startBytes) == sizeof (HidConfig::RTA_CFG_gpt));
    std::memcpy (&record, startBytes, sizeof (startBytes));

    // The scale marks arrive as one block the size of record.scale and are copied whole.
    bind<BufferKind<sizeof (record.scale)>> (indexes[0],
                                             copyBlockOfSize<sizeof (record.scale)>,
                                             [&record] (char*, const char* marks)
                                             { std::memcpy (record.scale, marks, sizeof (record.scale)); });
    bindColour (indexes[1], record.colour);
    bindColour (indexes[2], record.warningColour);
    // Bits 0 and 1 take the bool as given; bits 4-7 of the flags byte keep whatever the start
    // bytes put there.
    bindBool (indexes[3],
              [&record] (char*, int on) { HidFrameBytes::putBits (&record.flags, 0, 1, (uint64_t) on); });
    bindBool (indexes[4],
              [&record] (char*, int on) { HidFrameBytes::putBits (&record.flags, 1, 1, (uint64_t) on); });
    // Only the low two bits of the mode are kept, so 6 becomes 2, and they are written to bits
    // 2-3.
    bind<IntKind> (
        indexes[5],
        [] (int& out, const juce::var& value) { out = HidValue::toInt (value) & 3; },
        [&record] (char*, int mode) { HidFrameBytes::putBits (&record.flags, 2, 2, (uint64_t) mode); });
}

HidRtaData::HidRtaData (juce::QvParamsManager& manager, HidConfig::RTA_DATA_GPT (&bands)[15], int index)
    : HidFieldBlock (manager)
{
    // Fifteen bands of 3 bytes each, so the parameter is taken only when it is exactly 45 bytes.
    static_assert (sizeof (bands) == 45);
    bind<BufferKind<sizeof (bands)>> (index,
                                      copyBlockOfSize<sizeof (bands)>,
                                      [&bands] (char*, const char* data)
                                      { std::memcpy (bands, data, sizeof (bands)); });
}

HidNaPrms_RtaCfg::HidNaPrms_RtaCfg (juce::QvParamsManager& manager) : HidFrameGroup (HidReportId::rtaConfig)
{
    // Each screen's six indices are the first six of its spectrum-config range.
    for (int screen = 0; screen < 2; ++screen)
    {
        addBlock<HidRtaCfg> (manager,
                             frame.screens[screen],
                             Drak_ParamId::spectrumConfig.of (screen).firstIds<6>());
    }
}

HidNaPrms_RtaData::HidNaPrms_RtaData (juce::QvParamsManager& manager, int variant)
    : HidFrameGroup (HidReportId::firstRtaBands + variant)
{
    // Variant v binds the single parameter at position v of the spectrum-band range.
    addBlock<HidRtaData> (manager, frame.bands, Drak_ParamId::spectrumBands.at (variant));
}
