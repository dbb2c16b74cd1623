/*
 * Each device update reads a two-channel K-meter record and writes a screen's data run at offsets
 * 0 to 11: two over counts, two widget values, four bar levels and four holds. K and the show
 * flags are set as atomics on the message thread, and each update loads them once. One update
 * therefore uses a single K even if the mode changes meanwhile. Cleaning caps +inf at that K.
 */
#include "HidBridge_Kmtr.h"

#include "hub/hardware/frames/HidValue.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <algorithm>

namespace
{
namespace ParamId = Drak_ParamId;

// Offsets in a screen's K-meter data run.
constexpr int leftOvers = 0, rightOvers = 1, widgetRms = 2, widgetCrest = 3;
// Bars 0..3 occupy offsets 4..7 and their holds 8..11.
constexpr int level (int bar) noexcept { return 4 + bar; }
constexpr int hold (int bar) noexcept { return 8 + bar; }

constexpr float floorLevel = juce::qv::dsp_meter::MData_KMTR<2>::floorLevel;

// Takes the low 16 bits as a signed value: 0xffff gives -1 and 0x10005 gives 5.
int overCount (std::uint64_t field) noexcept
{
    return (int) (std::int16_t) (std::uint16_t) (field & 0xffffu);
}
} // namespace

// screen is declared before slotId and firstDataId, so it is already reduced to 0 or 1 when their
// initializers read it.
HidBridge_Kmtr::HidBridge_Kmtr (Drak_PluginInstance& processorToUse, int screenToUse)
    : HidBridge_MeterOf (
        processorToUse,
        processorToUse.getKmtrPipeline(),
        processorToUse.getNodesManager().getKMeterPipeline (screenToUse != 0 ? 1 : 0).getTypedUpdater())
    , screen (screenToUse != 0 ? 1 : 0)
    , slotId (ParamId::kMeterSlot.of (screen))
    , firstDataId (ParamId::kMeterData.of (screen).first)
{
    listenTo (slotId);
    listenTo (ParamId::kMeterMode.of (screen));
    listenTo (ParamId::kMeterShowPeaks.of (screen));
    listenTo (ParamId::kMeterShowOvers.of (screen));
}

HidBridge_Kmtr::~HidBridge_Kmtr() { stopListening(); }

void HidBridge_Kmtr::parameterChanged (int index, const juce::var& value)
{
    if (index == slotId)
    {
        bindSource (value);
    }
    else if (index == ParamId::kMeterMode.of (screen))
    {
        // Modes 0, 1 and 2 give K values of 12, 14 and 20; any other mode leaves K at its last
        // value.
        constexpr float references[] = { 12.0f, 14.0f, 20.0f };
        const int mode = HidValue::toInt (value);
        if (mode >= 0 && mode < 3)
            k.store (references[mode]);
    }
    else if (index == ParamId::kMeterShowPeaks.of (screen))
    {
        // Each flag change also reloads the other flag from its parameter, so both flags match the
        // current parameters.
        showPeaks.store ((bool) value);
        showOvers.store ((bool) getValue (ParamId::kMeterShowOvers.of (screen)));
    }
    else if (index == ParamId::kMeterShowOvers.of (screen))
    {
        showOvers.store ((bool) value);
        showPeaks.store ((bool) getValue (ParamId::kMeterShowPeaks.of (screen)));
    }
}

void HidBridge_Kmtr::updateMeasurement()
{
    source.read (record);

    const float kNow = k.load();
    const auto clean = [kNow] (float v) { return HidBridgeValues::finiteOr (v, floorLevel, kNow); };
    const bool peaks = showPeaks.load();
    const bool overs = showOvers.load();

    const float peakL = clean (record.peak[0]), peakR = clean (record.peak[1]);
    const float rmsL = clean (record.rms[0]), rmsR = clean (record.rms[1]);
    const float peakHoldL = clean (record.peakHold[0]), peakHoldR = clean (record.peakHold[1]);
    const float rmsHoldL = clean (record.rmsHold[0]), rmsHoldR = clean (record.rmsHold[1]);

    const auto set = [this] (int offset, double v) { setDouble (firstDataId + offset, v); };

    // Left values go to bars 0 (peak) and 2 (RMS), and right values to bars 3 (peak) and 1 (RMS).
    set (level (0), peakL);
    set (level (2), rmsL);
    if (peaks)
    {
        set (hold (0), peakHoldL);
        set (hold (2), rmsHoldL);
    }
    if (overs)
        setInt (firstDataId + leftOvers, overCount (record.overCount[0]));

    set (level (3), peakR);
    set (level (1), rmsR);
    if (peaks)
    {
        set (hold (3), peakHoldR);
        set (hold (1), rmsHoldR);
    }
    if (overs)
        setInt (firstDataId + rightOvers, overCount (record.overCount[1]));

    // Holds feed the widgets even while peaks are hidden. For example, with K at 14, RMS holds of
    // -20 and -18 give m = -18 and a widget RMS of -32. Peak holds of -6 and -8 then give a crest
    // of -6 - (-18) = 12, and a widget RMS below -70 is held at -70.
    const float m = std::max ({ rmsHoldL, rmsHoldR, floorLevel });
    set (widgetRms, juce::jlimit (-70.0f, 0.0f, m - kNow));

    const float p = std::max ({ peakHoldL, peakHoldR, floorLevel });
    set (widgetCrest, std::max (0.0f, p - m));
}
