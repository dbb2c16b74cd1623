#pragma once

#include "QvMessagePump.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_HubState.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <gtest/gtest.h>

#include <vector>

namespace qvtest
{
/** Exact equality of two values: the same kind and the same stream bytes. */
inline bool sameVar (const juce::var& a, const juce::var& b)
{
    juce::MemoryOutputStream sa, sb;
    a.writeToStream (sa);
    b.writeToStream (sb);
    return sa.getMemoryBlock() == sb.getMemoryBlock();
}

inline juce::var nodeEntryVar (int slot, int nodeId, const juce::String& label)
{
    juce::NodeEntry entry;
    entry.slotIndex = slot;
    entry.nodeId = nodeId;
    entry.colour = 0xff102030u + (juce::uint32) nodeId;
    entry.isStereo = 1;
    entry.setLabel (label);
    return entry.toVar();
}

/** A value of the id's own kind, within its range, that differs from its default. */
inline juce::var nonDefaultValue (int id)
{
    const auto d = Drak_ParamsManager::getDefaultValue (id);

    if (id == 502 || id == 503)
        return juce::Array<juce::var> { 0, 9, 3 };

    // a step up, or down where the default sits at the top of the range
    const auto numberAway = [&] (double step) -> juce::var
    {
        const auto up = Drak_ParamsManager::conformToParameter (
            id,
            d.isDouble() ? juce::var ((double) d + step) : juce::var ((int) d + (int) step));
        if (! up.equals (d))
            return up;
        return Drak_ParamsManager::conformToParameter (id,
                                                       d.isDouble() ? juce::var ((double) d - step)
                                                                    : juce::var ((int) d - (int) step));
    };

    if (d.isBool())
        return ! (bool) d;
    if (d.isInt())
        return numberAway (7.0);
    if (d.isInt64())
        return (juce::int64) d + 7;
    if (d.isDouble())
        return numberAway (1.5);
    if (d.isString())
        return d.toString() + " changed " + juce::String (id);

    if (const auto* block = d.getBinaryData())
    {
        if (block->getSize() == (size_t) juce::NodeEntry::sizeInBytes)
            return nodeEntryVar (id % 64, 1000 + id, "Node " + juce::String (id));

        juce::MemoryBlock changed (*block);
        for (size_t i = 0; i < changed.getSize(); ++i)
            changed[i] = (char) (changed[i] ^ 0x5a);
        return changed;
    }

    return d;
}

/** Everything a load may change, for comparing before and after. */
struct HubSnapshot
{
    std::vector<juce::var> values;
    std::array<float, Drak_ParamsManager::numSnapshots> snapshots {};
    float engage = 0.0f;
    juce::String label;
    juce::uint32 colour = 0;

    static HubSnapshot of (Drak_PluginInstance& hub)
    {
        auto& params = hub.getDrakParamsManager();
        HubSnapshot s;
        for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
            s.values.push_back (params.getNonAutomatableValue (id));
        s.snapshots = params.getSnapshots().getAll();
        s.engage = params.getValue (0);
        s.label = hub.getInstanceLabel();
        s.colour = hub.getInstanceColour();
        return s;
    }

    /** The ids whose values differ. */
    std::vector<int> differingIds (const HubSnapshot& other) const
    {
        std::vector<int> ids;
        for (size_t id = 0; id < values.size(); ++id)
            if (! sameVar (values[id], other.values[id]))
                ids.push_back ((int) id);
        return ids;
    }

    bool sameAs (const HubSnapshot& other) const
    {
        return differingIds (other).empty() && snapshots == other.snapshots && engage == other.engage
               && label == other.label && colour == other.colour;
    }
};

/** Waits until every hand-over of a load has reached the parameters (hundreds of deliveries, slow
    under the thread sanitizer: the time-out only guards against a hang). */
inline bool waitForStateLoad (Drak_ParamsManager& params)
{
    return pumpUntil ([&params] { return ! params.isStateLoading(); }, 60000);
}

inline juce::MemoryBlock stateOf (Drak_PluginInstance& hub)
{
    juce::MemoryBlock block;
    hub.getStateInformation (block);
    return block;
}

/** A minimal state tree: the root with its identity and a SETTINGS child of the given entries. */
inline juce::ValueTree stateTree (const juce::Array<juce::ValueTree>& entries = {})
{
    juce::ValueTree root (Drak_HubState::rootType);
    root.setProperty (Drak_HubState::instanceIdProperty, 0, nullptr);
    root.setProperty (Drak_HubState::instanceLabelProperty, "Loaded", nullptr);
    root.setProperty (Drak_HubState::instanceColourProperty, 0x112233, nullptr);

    juce::ValueTree settings (Drak_HubState::settingsType);
    for (const auto& entry : entries)
        settings.appendChild (entry, nullptr);
    root.appendChild (settings, nullptr);
    return root;
}

inline juce::ValueTree savedEntry (const juce::var& name, const juce::var& paramId, const juce::var& value)
{
    juce::ValueTree entry (Drak_HubState::savedParamType);
    entry.setProperty (Drak_HubState::nameProperty, name, nullptr);
    entry.setProperty (Drak_HubState::paramIdProperty, paramId, nullptr);
    if (! value.isVoid())
        entry.setProperty (Drak_HubState::valueProperty, value, nullptr);
    return entry;
}

inline void load (Drak_PluginInstance& hub, const juce::MemoryBlock& bytes)
{
    hub.setStateInformation (bytes.getData(), (int) bytes.getSize());
}

inline void load (Drak_PluginInstance& hub, const juce::ValueTree& tree)
{
    load (hub, Drak_HubState::toBinary (tree));
}

/** A hub whose every saved parameter, snapshot and identity differs from a fresh one. */
struct ChangedHub
{
    ChangedHub()
    {
        auto& params = hub.getDrakParamsManager();
        params.registryHooks.getInstanceId = [] { return (juce::int32) 0x8badf00d; };

        for (int id = 0; id < Drak_ParamsManager::numParameters; ++id)
            if (Drak_ParamsManager::isSavedInState (id) && ! Drak_ParamsManager::isSettingsFileParameter (id))
                params.setNonAutomatableValue (nullptr, id, nonDefaultValue (id));

        // a screen showing the single VU is saved with type 13 in its list
        params.setNonAutomatableValue (nullptr,
                                       Drak_ParamId::screenMeterTypes.right,
                                       juce::Array<juce::var> { 0, 13 });

        // legal values of "ENGAGE"; the current snapshot (0) holds what "ENGAGE" shows
        for (int n = 0; n < Drak_ParamsManager::numSnapshots; ++n)
            params.getSnapshots().set (n, n % 3 == 0 ? 0.0f : 1.0f);
        params.setValue (nullptr, 0, 0.0f);

        hub.setInstanceLabel ("Mix Bus");
        hub.setInstanceColour (0x80123456u);
    }

    Drak_PluginInstance hub;
};
} // namespace qvtest
