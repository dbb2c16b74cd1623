/*
 * Turns a spectrum record into the 30 packed band words of one analyser screen and writes them as
 * two binary parameter values. Each update reads the source and takes the elapsed clock time for
 * the hold timers. Then, band by band, it smooths the level, updates the hold, warning and timer,
 * and packs the word. Band state persists between updates in bands and words.
 */
#include "HidBridge_RTA.h"

#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr float floorDb = -60.0f;
constexpr float warningDb = -12.0f;
// 3 * 30 / 2 = 45 bytes, which is fifteen whole words per half.
constexpr int halfBytes = 3 * HidBridge_RTA::numBands / 2;

void packWord (std::uint8_t* word, int levelCode, int peakCode, int clip, int warning) noexcept
{
    // Bits 0-8 hold the level code, 9-17 the peak code, 18 the clip bit and 19 the warning bit.
    // The top four bits of the third byte are kept from what the word already held, and bytes go
    // out low first.
    const std::uint32_t kept = (std::uint32_t) (word[2] & 0xf0) << 16;
    const std::uint32_t v = kept | (std::uint32_t) (levelCode & 0x1ff)
                            | ((std::uint32_t) (peakCode & 0x1ff) << 9) | ((std::uint32_t) (clip & 1) << 18)
                            | ((std::uint32_t) (warning & 1) << 19);
    word[0] = (std::uint8_t) v;
    word[1] = (std::uint8_t) (v >> 8);
    word[2] = (std::uint8_t) (v >> 16);
}
} // namespace

HidBridge_RTA::HidBridge_RTA (Drak_PluginInstance& processorToUse,
                              int screen,
                              const juce::qv::dsp_meter::MClock& clockToUse)
    : HidBridge_MeterOf (
        processorToUse,
        processorToUse.getFftPipeline(),
        processorToUse.getNodesManager().getSpectrumPipeline (screen != 0 ? 1 : 0).getTypedUpdater())
    , slotId (ParamId::spectrumSlot.of (screen))
    , firstDataId (ParamId::spectrumBands.at (screen != 0 ? 2 : 0))
    , clock (clockToUse)
    , lastUpdateMs (clockToUse.now() * 1000.0)
{
    record.bands.assign ((size_t) numBands, 0.0f);
    // Every word starts with both codes at 399, the floor of the scale.
    for (int i = 0; i < numBands; ++i)
        packWord (words.data() + 3 * i, 399, 399, 0, 0);

    listenTo (slotId);
}

HidBridge_RTA::~HidBridge_RTA() { stopListening(); }

int HidBridge_RTA::scaleCode (float decibels) noexcept
{
    // For example, -15 dB gives 99.75, which rounds to 100. Levels above 0 dB give negative codes
    // and levels below -60 dB give codes above 399; both are clamped.
    const float code = std::nearbyint (decibels * 399.0f / floorDb);
    return (int) juce::jlimit (0.0f, 399.0f, code);
}

void HidBridge_RTA::parameterChanged (int index, const juce::var& value)
{
    if (index == slotId)
        bindSource (value);
}

void HidBridge_RTA::updateMeasurement()
{
    source.read (record);

    const double nowMs = clock.now() * 1000.0;
    const auto dt = (float) (nowMs - lastUpdateMs);
    lastUpdateMs = nowMs;

    // Bands missing from the record keep their smoothed value as input, so a short record freezes
    // them instead of dropping them.
    const int available = (int) std::min (record.size(), (size_t) numBands);
    for (int i = 0; i < numBands; ++i)
    {
        auto& b = bands[(size_t) i];
        const float x =
            i < available ? HidBridgeValues::finiteOr (record[(size_t) i], floorDb, 0.0f) : b.smoothed;
        b.smoothed = HidBridgeValues::smooth (b.smoothed, x);
        const float s = b.smoothed;

        int levelCode = 399;
        bool reached = false;
        if (s > 0.0f)
        {
            levelCode = 0;
            if (b.hold <= 0.0f)
            {
                b.hold = 0.0f;
                b.warning = 1;
                reached = true;
            }
        }
        else if (s > floorDb)
        {
            levelCode = scaleCode (s);
            if (s >= b.hold)
            {
                b.hold = s;
                if (s >= warningDb)
                    b.warning = 1;
                reached = true;
            }
        }
        else if (b.hold <= floorDb)
        {
            b.hold = floorDb;
            reached = true;
        }

        if (reached)
        {
            b.timerMs = 0.0f;
        }
        else if (b.timerMs < holdTimeMs)
        {
            b.timerMs += dt;
        }
        else
        {
            // After the hold time, the hold moves 1/32 of the way to the floor on each update.
            // From -12 dB it drops to -13.5 dB, below warningDb, so the warning clears.
            b.hold = std::max (b.hold + (floorDb - b.hold) * 0.03125f, floorDb);
            if (b.hold < warningDb)
                b.warning = 0;
        }

        packWord (words.data() + 3 * i, levelCode, scaleCode (b.hold), b.clip, b.warning);
    }

    // Bytes 0-44 (bands 0-14) go to firstDataId and bytes 45-89 (bands 15-29) go to the next id.
    params.setNonAutomatableValue (nullptr, firstDataId, juce::var (words.data(), (size_t) halfBytes));
    params.setNonAutomatableValue (nullptr,
                                   firstDataId + 1,
                                   juce::var (words.data() + halfBytes, (size_t) halfBytes));
}
