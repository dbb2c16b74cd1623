// Which of the hub's own pipelines run: a pipeline runs while a screen shows its meter type and
// binds a meter slot of that type to the hub itself.

#include "Drak_PluginInstance.h"

#include "Drak_ParamsManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

#include <vector>

namespace
{
namespace ParamId = Drak_ParamId;
namespace MeterType = juce::qv::MeterType;

bool showsType (std::uint16_t bit, int screenType)
{
    return bit != MeterType::noMeterSlot
           && juce::qv::meterTypeOf (juce::qv::toScreenType (screenType)) == bit;
}

/** The settings and resets of a running pipeline that the processor listens to, for one screen.
    A levels pipeline listens to the reset of the one bar bound to the hub (source), if any. */
std::vector<int> settingsOf (std::uint16_t bit, int screen, int source)
{
    switch (bit)
    {
        case MeterType::kMeter:
            return { ParamId::kMeterMode.of (screen), ParamId::kMeterItur.of (screen) };
        case MeterType::loudness:
            return { ParamId::lufsIntegrationTime.of (screen), ParamId::lufsHoldAllWarnings.of (screen),
                     ParamId::lufsTarget.of (screen),          ParamId::lufsShortMin.of (screen),
                     ParamId::lufsShortMax.of (screen),        ParamId::resetLufs.of (screen),
                     ParamId::resetLufsTruePeak.of (screen),   ParamId::resetLufsMomentary.of (screen) };
        case MeterType::ledBar:
            return { ParamId::ledBarType.of (screen) };
        case MeterType::levels:
        {
            const auto& bars = ParamId::levelReset.of (screen);
            if (source >= 0 && source < bars.count)
                return { bars.at (source) };
            return {};
        }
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
    const int shownLeft = (int) paramsManager->getNonAutomatableValue (ParamId::screenMeterType.left);
    const int shownRight = (int) paramsManager->getNonAutomatableValue (ParamId::screenMeterType.right);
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
        auto& registrations = settingListeners[s][(size_t) MeterType::bitNumber (bit)];

        if (! needed (bit))
        {
            meterWorker.removePipeline (&pipeline);
            registrations.clear();
            return;
        }

        mask = (std::uint16_t) (mask | bit);
        meterWorker.addPipeline (&pipeline);

        // A pipeline that keeps running keeps its registrations: registering again would call
        // the processor with the current values, and a reset trigger among them resets the meter.
        if ((old & bit) != 0)
            return;

        registrations.clear();
        for (const auto setting : settingsOf (bit, (int) s, internalMeterRequests[s][bit].source))
            registrations.push_back (paramsManager->addNonAutomatableParamListener (this, setting));
    };

    route (MeterType::levels, levelPipeline);

    if (needed (MeterType::correlation30) || needed (MeterType::correlation10)
        || needed (MeterType::correlation3))
        sendPreparedToPlay();

    route (MeterType::correlation30, correlPipelines[0]);
    route (MeterType::correlation10, correlPipelines[1]);
    route (MeterType::correlation3, correlPipelines[2]);
    route (MeterType::spectrum, fftPipeline);
    route (MeterType::kMeter, kmtrPipeline);
    route (MeterType::loudness, lufsPipeline);
    route (MeterType::vu, vuPipelines[0]);
    route (MeterType::ledBar, dorrPipeline);

    internalMeterMask[s].store (mask, std::memory_order_relaxed);
}
