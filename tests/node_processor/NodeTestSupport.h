/*
 * Helpers that drive a DrakNodePluginInstance through its plug-in state interface and its
 * non-automatable parameter table. load sends the state to setStateInformation and then pumps
 * pending messages, so that hand-overs are done before a test reads values. stateWithEntries
 * builds node-state bytes by hand from (name, value) pairs, and sameVar compares vars by type as
 * well as by value.
 */
#pragma once

#include "QvMessagePump.h"
#include "node/params/DrakNodeParamIds.h"
#include "node/processor/DrakNodePluginInstance.h"
#include "shm_format/ShmLayout.h"

#include <gtest/gtest.h>

namespace nodetest
{
inline juce::MemoryBlock stateOf (DrakNodePluginInstance& node)
{
    juce::MemoryBlock block;
    // The returned block holds exactly the bytes getStateInformation writes, so tests can compare
    // states with ==.
    node.getStateInformation (block);
    return block;
}

/** Loads through the plug-in interface and delivers the hand-overs. */
inline void load (DrakNodePluginInstance& node, const juce::MemoryBlock& state)
{
    node.setStateInformation (state.getData(), (int) state.getSize());
    // Without this pump, values handed over after setStateInformation returns would not yet be
    // visible to the caller's checks.
    qvtest::pumpPending();
}

inline juce::var valueOf (const DrakNodePluginInstance& node, int index)
{
    return node.getNodeParams().getNonAutomatableValue (index);
}

inline void set (DrakNodePluginInstance& node, int index, const juce::var& value)
{
    // The value is written straight into the parameter table.
    node.getNodeParams().setNonAutomatableValue (nullptr, index, value);
}

/** Parameter 57's value for a set of meter-type bits. */
inline int flagsFor (std::uint32_t types) { return (int) (types << DrakNodeParamId::measureTypeShift); }

/** A state tree of the node's type with the given "NA_PARAM" entries (name, value). */
inline juce::MemoryBlock stateWithEntries (std::initializer_list<std::pair<const char*, juce::var>> entries,
                                           const juce::String& label = {})
{
    // The root properties match a fresh node's save (id 0, default colour), so only the entries
    // and the label differ.
    juce::ValueTree root (DrakNodeParamsManager::stateType);
    root.setProperty (DrakNodeParamsManager::nodeIdProperty, 0, nullptr);
    root.setProperty (DrakNodeParamsManager::nodeLabelProperty, label, nullptr);
    root.setProperty (DrakNodeParamsManager::nodeColourProperty, (int) ShmFormat::defaultColour, nullptr);

    juce::ValueTree settings (DrakNodeParamsManager::settingsType);
    for (const auto& [name, value] : entries)
    {
        juce::ValueTree entry (DrakNodeParamsManager::savedParamType);
        entry.setProperty (DrakNodeParamsManager::nameProperty, name, nullptr);
        // Every entry gets index 0 whatever its name, so the loader has to find the parameter by
        // name.
        entry.setProperty (DrakNodeParamsManager::paramIdProperty, 0, nullptr);
        // A void value leaves the VALUE property out, which produces the "no VALUE" case.
        if (! value.isVoid())
            entry.setProperty (DrakNodeParamsManager::valueProperty, value, nullptr);
        settings.appendChild (entry, nullptr);
    }
    root.appendChild (settings, nullptr);

    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream stream (block, false);
        root.writeToStream (stream);
    }
    return block;
}

inline bool sameVar (const juce::var& a, const juce::var& b)
{
    // Binary data is compared by content, and it never equals a non-binary var.
    if (a.isBinaryData() || b.isBinaryData())
        return a.isBinaryData() && b.isBinaryData() && *a.getBinaryData() == *b.getBinaryData();

    // The types must match too, so int 1 and double 1.0 count as different even where == alone
    // might treat them as equal.
    return a.hasSameTypeAs (b) && a == b;
}
} // namespace nodetest
