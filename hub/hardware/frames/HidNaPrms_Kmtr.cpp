/*
 * Builds the K-meter report groups: a configuration group holding one bit-packed byte per screen,
 * and a data group of eight blocks, four per screen. Each block binds parameters to writers that
 * pack values into its own record inside the group's frame, and every configuration writer also
 * clears bit 7. A data block's position on its screen decides how its extra readout is encoded.
 * The data parameters come from one id range, stepping by a fixed run from one field to the next.
 */
#include "HidNaPrms_Kmtr.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

namespace
{
namespace ParamId = Drak_ParamId;

constexpr uint8_t kmtrCfgStartByte = 0x3C;
constexpr int kmtrCfgUnusedBit = 7;
} // namespace

HidKmtrCfg::HidKmtrCfg (juce::QvParamsManager& manager,
                        HidConfig::KMTR_CFG_gpt& record,
                        const std::array<int, 6>& indexes)
    : HidFieldBlock (manager)
{
    // Set before any binding, so the record holds this byte until a writer runs; each writer then
    // changes only its own bits.
    record.bits = kmtrCfgStartByte;

    // Captured by address, so the writers update the record in place inside the frame.
    auto* bits = &record.bits;
    bindInt (indexes[0],
             [bits] (char*, int mode)
             {
                 // Only the low two bits of the mode are kept; for example, mode 5 writes 1.
                 HidFrameBytes::putBits (bits, 0, 2, (uint64_t) (mode & 3));
                 HidFrameBytes::putBits (bits, kmtrCfgUnusedBit, 1, 0);
             });

    // Flag k lands in bit k + 1, so flag 1 (SD colour) is bit 2 and flag 5 (ITU-R) is bit 6.
    for (int flag = 1; flag < 6; ++flag)
    {
        const int bit = flag + 1;
        bindInt (indexes[(size_t) flag],
                 [bits, bit] (char*, int on)
                 {
                     HidFrameBytes::putBits (bits, bit, 1, on != 0 ? 1 : 0);
                     HidFrameBytes::putBits (bits, kmtrCfgUnusedBit, 1, 0);
                 });
    }
}

HidKmtrData::HidKmtrData (juce::QvParamsManager& manager,
                          HidConfig::KMTR_DATA_gpt& record,
                          const std::array<int, 4>& indexes,
                          KmtrExtrasType extrasType)
    : HidFieldBlock (manager)
{
    // Blocks 0 and 1 of a screen encode the extra readout as a 16-bit count; blocks 2 and 3 encode
    // it as tenths of a dB.
    if (extrasType == leftOvers || extrasType == rightOvers)
        bindCount16 (indexes[0], record.extra);
    else
        bindTenths (indexes[0], record.extra);

    bindTenths (indexes[1], record.level);
    bindTenths (indexes[2], record.peakHold);
    // Only the low 16 bits decide the lamp, so a value of 0x10000 counts as off.
    bindBool (indexes[3],
              [&record] (char*, int clip)
              { HidFrameBytes::putBits (&record.clip, 0, 1, (clip & 0xFFFF) != 0 ? 1 : 0); });
}

HidNaPrms_KmtrCfg::HidNaPrms_KmtrCfg (juce::QvParamsManager& manager)
    : HidFrameGroup (HidReportId::kmtrConfig)
{
    for (int screen = 0; screen < 2; ++screen)
    {
        addBlock<HidKmtrCfg> (manager,
                              frame.screens[screen],
                              ParamId::kMeterConfig.of (screen).firstIds<6>());
    }
}

HidNaPrms_KmtrData::HidNaPrms_KmtrData (juce::QvParamsManager& manager)
    : HidFrameGroup (HidReportId::kmtrData)
{
    // k covers both screens: k / 4 picks the screen and k % 4 picks the block, which is also its
    // extras type.
    for (int k = 0; k < 8; ++k)
    {
        const int n = k % 4;
        // The four fields of a block lie one run apart: first, first + run, first + 2 * run and
        // first + 3 * run.
        const int first = ParamId::kMeterData.of (k / 4).at (n);
        constexpr int run = ParamId::kMeterDataRun;
        addBlock<HidKmtrData> (manager,
                               frame.blocks[k],
                               std::array<int, 4> { first, first + run, first + 2 * run, first + 3 * run },
                               (HidKmtrData::KmtrExtrasType) n);
    }

    // Zeroes the whole frame after every block is bound, so the report starts all zero whatever
    // was written during construction.
    frame = {};
}
