#pragma once

#include "HidBridge_Meter.h"

#include "dsp_meter/MData_KMTR.h"

#include <atomic>

/** Feeds one screen's K-meter: the four bars (peak left, RMS right, RMS left, peak right, in the
    unit's bar order) with their holds, the two over counts, the widget RMS against the K
    reference and the crest factor. Holds are left as they were while peaks are hidden, over
    counts while overs are hidden. A non-finite level reads as the meter's floor (-140 dB), +inf
    as full scale on the K scale (K dB).

    Thread contract: as HidBridge_Meter; K and the two flags are single atomics.
*/
class HidBridge_Kmtr final : public HidBridge_MeterOf<juce::qv::dsp_meter::MData_KMTR<2>>
{
public:
    HidBridge_Kmtr (Drak_PluginInstance& processor, int screen);
    ~HidBridge_Kmtr() override;

    void updateMeasurement() override;

    float getK() const noexcept { return k.load(); }

private:
    using Record = juce::qv::dsp_meter::MData_KMTR<2>;

    void parameterChanged (int index, const juce::var& value) override;

    const int screen;
    const int slotId;
    const int firstDataId;
    Record record;
    std::atomic<float> k { 12.0f };
    std::atomic<bool> showPeaks { true };
    std::atomic<bool> showOvers { true };
};
