#pragma once

#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

// Reaches the processor's private parts that tests and benchmarks drive directly.
struct Drak_PluginInstanceTestAccess
{
    using Hub = Drak_PluginInstance;

    static constexpr std::uint16_t allOwnTypes =
        Hub::kmeterBit | Hub::levelsBit | Hub::loudnessBit | Hub::spectrumBit | Hub::correlation30Bit
        | Hub::correlation10Bit | Hub::correlation3Bit | Hub::vuBit | Hub::ledBarBit;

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
};

namespace qvtest
{
/** Shows the given screen types and binds one meter slot of each screen to the hub itself, as the
    node registry does when the hub's own entry is dropped on a slot. */
inline void showOwnMeters (Drak_PluginInstance& hub,
                           int leftScreenType,
                           std::uint16_t leftBit,
                           int rightScreenType,
                           std::uint16_t rightBit)
{
    auto& params = hub.getDrakParamsManager();
    params.setNonAutomatableValue (nullptr, Drak_PluginInstance::screenMeterTypeLeftId, leftScreenType);
    params.setNonAutomatableValue (nullptr, Drak_PluginInstance::screenMeterTypeRightId, rightScreenType);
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
