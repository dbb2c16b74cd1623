/*
 * Reads one correlation record per device update and smooths the overall correlation into a 0..1
 * phase and each band into a 9-bit code. It packs the codes into 5-byte records and publishes each
 * record as a 64-bit data parameter. The clamped resolution picks the band count, the slot
 * parameter and both pipelines, and every change of the slot parameter rebinds the source.
 */
#include "HidBridge_Corr.h"

#include "hub/node_link/ShmCorrBandPacking.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr ParamId::Pair slotIds[] = { ParamId::correlation30Slot,
                                      ParamId::correlation10Slot,
                                      ParamId::correlation3Slot };

// Limits the resolution to 0..2, so 5 becomes 2 and -1 becomes 0; this keeps every table lookup
// below in range.
int clampResolution (int resolution) noexcept
{
    return resolution < 0 ? 0 : (resolution > 2 ? 2 : resolution);
}

// Little-endian: bytes[0] is the lowest byte, so {1,0,0,0,0} gives 1 and a 1 in bytes[4] gives
// 2^32.
std::int64_t recordValue (const std::array<std::uint8_t, 5>& bytes) noexcept
{
    std::int64_t v = 0;
    for (int b = 4; b >= 0; --b)
        v = (v << 8) | bytes[(size_t) b];
    return v;
}
} // namespace

HidBridge_Corr::HidBridge_Corr (Drak_PluginInstance& processorToUse, int screen, int resolution)
    : HidBridge_MeterOf (processorToUse,
                         processorToUse.getCorrelPipeline (clampResolution (resolution)),
                         processorToUse.getNodesManager()
                             .getCorrelationPipeline (screen != 0 ? 1 : 0, clampResolution (resolution))
                             .getTypedUpdater())
    , bandCount (bandCountOf (resolution))
    , slotId (slotIds[clampResolution (resolution)].of (screen))
    , phaseId (ParamId::correlationPhase.of (screen))
    , firstDataId (ParamId::correlationData.of (screen).first)
    , record (bandCount)
{
    // Every record starts with fields 150, 100, 50 and 200, and 150 is bandCode (0). With 30 bands
    // the last two fields of record 7 are never filled, and with 3 bands field 3 of record 0 keeps
    // 200.
    for (auto& r : packed)
    {
        packCorrBandValue (r.data(), 0, 150);
        packCorrBandValue (r.data(), 1, 100);
        packCorrBandValue (r.data(), 2, 50);
        packCorrBandValue (r.data(), 3, 200);
    }

    listenTo (slotId);
}

HidBridge_Corr::~HidBridge_Corr() { stopListening(); }

int HidBridge_Corr::bandCountOf (int resolution) noexcept
{
    constexpr int counts[] = { 30, 10, 3 };
    return counts[clampResolution (resolution)];
}

// Positive values scale by 150 and negative ones by 149, so the ends land on 0 and 299. For
// example, 0.5 gives 150 - 75 = 75, and -0.5 gives n = -74.5, which rounds to -74 and gives 224.
int HidBridge_Corr::bandCode (float s) noexcept
{
    if (s >= 1.0f)
        return 0;
    if (s <= -1.0f)
        return 299;
    const float n = s >= 0.0f ? s * 150.0f : s * 149.0f;
    return 150 - (int) std::nearbyint (n); // halves to even in the default rounding mode
}

void HidBridge_Corr::parameterChanged (int index, const juce::var& value)
{
    if (index == slotId)
        bindSource (value);
}

void HidBridge_Corr::updateMeasurement()
{
    using HidBridgeValues::finiteIn;

    source.read (record);

    const float correlation = finiteIn (record.mainPhase, 0.0f, -1.0f, 1.0f);
    // Maps the correlation from -1..1 onto 0..1 and moves half way toward it: from 0.5 with a
    // correlation of 1, the target is 1 and the phase becomes 0.75.
    phase += ((correlation + 1.0f) * 0.5f - phase) * 0.5f;
    phase = juce::jlimit (0.0f, 1.0f, phase);
    setDouble (phaseId, (double) phase);

    const int available = (int) record.bands.size();
    for (int i = 0; i < bandCount; ++i)
    {
        // a record with fewer bands (a source not yet configured) leaves the rest as they were
        const float measured =
            i < available ? finiteIn (record.bands[(size_t) i], 0.0f, -1.0f, 1.0f) : smoothed[(size_t) i];
        // smoothed starts at 0, and a band past the record's size is smoothed toward its own
        // value, so it stays where it is.
        auto& s = smoothed[(size_t) i];
        s = HidBridgeValues::smooth (s, measured);

        // Band i sits in record i / 4, field i % 4, so band 5 is field 1 of record 1, sent as
        // firstDataId + 1. A record with no band index below bandCount is never sent.
        auto& r = packed[(size_t) (i / 4)];
        packCorrBandValue (r.data(), i % 4, bandCode (s));

        if (i % 4 == 0)
            setInt64 (firstDataId + i / 4, recordValue (r));
    }
}
