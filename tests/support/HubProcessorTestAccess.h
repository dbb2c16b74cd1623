#pragma once

#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/LoudnessPlayState.h"
#include "shared_names/MeterTypeBits.h"
#include "shared_names/ScreenType.h"

namespace MeterType = juce::qv::MeterType;
namespace ParamId = Drak_ParamId;
using juce::qv::LoudnessPlayState;
using juce::qv::ScreenType;

// Reaches the processor's private parts that tests and benchmarks drive directly.
struct Drak_PluginInstanceTestAccess
{
    using Hub = Drak_PluginInstance;

    static constexpr std::uint16_t allOwnTypes = MeterType::kMeter | MeterType::levels | MeterType::loudness
                                                 | MeterType::spectrum | MeterType::correlation30
                                                 | MeterType::correlation10 | MeterType::correlation3
                                                 | MeterType::vu | MeterType::ledBar;

    /** Forces a screen's mask, as if every type in it were shown and bound to the hub. */
    static void setMask (Hub& hub, int screen, std::uint16_t mask)
    {
        hub.internalMeterMask[(size_t) screen].store (mask);
    }

    static Hub::MeterWorker& worker (Hub& hub) { return hub.meterWorker; }

    /** Hands every own pipeline to the worker, as a routing that needs them all would. */
    static void runAllPipelines (Hub& hub)
    {
        hub.forEachOwnPipeline ([&hub] (auto& p) { hub.meterWorker.addPipeline (&p); });
    }

    static juce::ThreadBarierNonAutomatableParameter& lufsPlayBarrier (Hub& hub, int screen)
    {
        return screen == 0 ? hub.lufsPlayBarrierLeft : hub.lufsPlayBarrierRight;
    }

    /** What the destructor does with the processor's parameter listeners. */
    static void removeParameterListeners (Hub& hub) { hub.removeParameterListeners(); }

    /** Drops the registrations the routing holds for the settings of one type on one screen, as
        if it had never made them. */
    static void dropSettingListeners (Hub& hub, int screen, std::uint16_t bit)
    {
        hub.settingListeners[(size_t) screen][(size_t) MeterType::bitNumber (bit)].clear();
    }
};

namespace qvtest
{
/** Shows the given screen types and binds one meter slot of each screen to the hub itself, as the
    node registry does when the hub's own entry is dropped on a slot. */
inline void showOwnMeters (Drak_PluginInstance& hub,
                           ScreenType leftScreenType,
                           std::uint16_t leftBit,
                           ScreenType rightScreenType,
                           std::uint16_t rightBit)
{
    auto& params = hub.getDrakParamsManager();
    params.setNonAutomatableValue (nullptr, ParamId::screenMeterType.left, toInt (leftScreenType));
    params.setNonAutomatableValue (nullptr, ParamId::screenMeterType.right, toInt (rightScreenType));
    hub.setInternalMeterRequest (leftBit, 0, 0, true);
    hub.setInternalMeterRequest (rightBit, 1, 0, true);
}

// The manager keeps its records protected; a member pointer taken through a derived class reads
// them without changing the framework.
struct ParamsPeek : juce::QvParamsManager
{
    static bool isListening (const juce::QvParamsManager& params,
                             const juce::QvParamsManager::NonAutomatableParamListener* listener,
                             int index)
    {
        const auto& records = params.*(&ParamsPeek::nonAutomatableParameters);
        return records[index] != nullptr
               && records[index]->listeners.contains (
                   const_cast<juce::QvParamsManager::NonAutomatableParamListener*> (listener));
    }
};

inline bool isListening (Drak_PluginInstance& hub, int index)
{
    return ParamsPeek::isListening (hub.getDrakParamsManager(), &hub, index);
}
} // namespace qvtest
