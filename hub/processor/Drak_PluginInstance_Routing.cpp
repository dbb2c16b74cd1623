// Which of the hub's own pipelines run: a pipeline runs while a screen shows its meter type and
// binds a meter slot of that type to the hub itself.

#include "Drak_PluginInstance.h"

#include "Drak_ParamsManager.h"

#include <initializer_list>

namespace
{
constexpr int levelResetLeftId = 459;
constexpr int levelResetRightId = 467;
constexpr int numLevelBars = 8;

bool isOneOf (int value, std::initializer_list<int> candidates)
{
    for (const auto c : candidates)
        if (c == value)
            return true;
    return false;
}

bool showsType (std::uint16_t bit, int screenType)
{
    switch (bit)
    {
        case Drak_PluginInstance::kmeterBit:
            return screenType == 3;
        case Drak_PluginInstance::levelsBit:
            return screenType == 4;
        case Drak_PluginInstance::loudnessBit:
            return isOneOf (screenType, { 5, 6, 7, 8 });
        case Drak_PluginInstance::spectrumBit:
            return screenType == 9;
        case Drak_PluginInstance::correlation30Bit:
            return screenType == 10;
        case Drak_PluginInstance::correlation10Bit:
            return screenType == 11;
        case Drak_PluginInstance::correlation3Bit:
            return screenType == 12;
        case Drak_PluginInstance::vuBit:
            return isOneOf (screenType, { 13, 14 });
        case Drak_PluginInstance::ledBarBit:
            return screenType == 15;
        default:
            return false;
    }
}

// The settings and resets of a running pipeline that the processor listens to, for one screen.
struct SettingIds
{
    const int* ids = nullptr;
    size_t count = 0;

    const int* begin() const noexcept { return ids; }
    const int* end() const noexcept { return ids + count; }
};

SettingIds settingsOf (std::uint16_t bit, size_t screen)
{
    static constexpr int kmeter[2][2] = { { 29, 34 }, { 35, 40 } };
    static constexpr int loudness[2][8] = { { 388, 389, 377, 378, 379, 453, 455, 457 },
                                            { 390, 391, 384, 385, 386, 454, 456, 458 } };
    static constexpr int ledBar[2][1] = { { 364 }, { 365 } };

    switch (bit)
    {
        case Drak_PluginInstance::kmeterBit:
            return { kmeter[screen], 2 };
        case Drak_PluginInstance::loudnessBit:
            return { loudness[screen], 8 };
        case Drak_PluginInstance::ledBarBit:
            return { ledBar[screen], 1 };
        default:
            return {};
    }
}
} // namespace

void Drak_PluginInstance::setInternalMeterRequest (std::uint16_t meterTypeBit,
                                                   int screen,
                                                   int source,
                                                   bool stereo)
{
    auto& request = internalMeterRequests[screenIndex (screen)][meterTypeBit];
    request.source = source;
    request.stereo = stereo;
    rebuildInternalPipelines (screen);
}

void Drak_PluginInstance::rebuildInternalPipelines (int screen)
{
    const auto s = screenIndex (screen);
    const int shownLeft = (int) paramsManager->getNonAutomatableValue (screenMeterTypeLeftId);
    const int shownRight = (int) paramsManager->getNonAutomatableValue (screenMeterTypeRightId);
    const auto old = internalMeterMask[s].load (std::memory_order_relaxed);

    auto requested = [this] (size_t screenOfRequest, std::uint16_t bit)
    {
        const auto& requests = internalMeterRequests[screenOfRequest];
        const auto found = requests.find (bit);
        return found != requests.end() && found->second.source >= 0;
    };

    auto needed = [&] (std::uint16_t bit)
    {
        return (requested (0, bit) && showsType (bit, shownLeft))
               || (requested (1, bit) && showsType (bit, shownRight));
    };

    std::uint16_t mask = 0;

    // The worker's list changes only under its exclusive lock; a pass in progress works on its
    // own copy, so nothing is prepared or reset under it here.
    auto route = [&] (std::uint16_t bit, MeterWorker::Pipeline& pipeline)
    {
        if (needed (bit))
        {
            mask = (std::uint16_t) (mask | bit);
            meterWorker.addPipeline (&pipeline);

            if ((old & bit) != 0)
                return;

            if (bit == levelsBit)
            {
                const int source = internalMeterRequests[s][levelsBit].source;
                if (source >= 0 && source < numLevelBars)
                    paramsManager->addNonAutomatableParamListener (
                        this,
                        (s == 0 ? levelResetLeftId : levelResetRightId) + source);
                return;
            }

            for (const auto id : settingsOf (bit, s))
                paramsManager->addNonAutomatableParamListener (this, id);
            return;
        }

        meterWorker.removePipeline (&pipeline);

        if (bit == levelsBit)
        {
            for (int bar = 0; bar < numLevelBars; ++bar)
                paramsManager->removeNonAutomatableParamListener (
                    this,
                    (s == 0 ? levelResetLeftId : levelResetRightId) + bar);
            return;
        }

        for (const auto id : settingsOf (bit, s))
            paramsManager->removeNonAutomatableParamListener (this, id);
    };

    route (levelsBit, levelPipeline);

    if (needed (correlation30Bit) || needed (correlation10Bit) || needed (correlation3Bit))
        sendPreparedToPlay();

    route (correlation30Bit, correlPipelines[0]);
    route (correlation10Bit, correlPipelines[1]);
    route (correlation3Bit, correlPipelines[2]);
    route (spectrumBit, fftPipeline);
    route (kmeterBit, kmtrPipeline);
    route (loudnessBit, lufsPipeline);
    route (vuBit, vuPipelines[0]);
    route (ledBarBit, dorrPipeline);

    internalMeterMask[s].store (mask, std::memory_order_relaxed);
}
