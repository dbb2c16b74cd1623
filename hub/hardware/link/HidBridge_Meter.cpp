/*
 * Implements the common base of the meter bridges. It keeps the plugin, its parameter manager and
 * its node manager, stores one registration per followed parameter, and forwards the manager's
 * callback to the derived parameterChanged. Every setter writes through setNonAutomatableValue
 * with a null first argument.
 */
#include "HidBridge_Meter.h"

#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

HidBridge_Meter::HidBridge_Meter (Drak_PluginInstance& processorToUse)
    : processor (processorToUse)
    , params (processorToUse.getDrakParamsManager())
    , nodes (processorToUse.getNodesManager())
{
}

// Derived destructors call stopListening first, so no callback reaches a derived override after
// that object is gone; clearing the now empty vector again here changes nothing.
HidBridge_Meter::~HidBridge_Meter() { stopListening(); }

void HidBridge_Meter::listenTo (int index)
{
    // The handle is kept so that clearing the vector in stopListening leaves the parameter's
    // listener list.
    registrations.push_back (params.addNonAutomatableParamListener (this, index));
}

void HidBridge_Meter::stopListening() noexcept { registrations.clear(); }

bool HidBridge_Meter::bindsHub (const juce::var& slotValue) const noexcept
{
    return nodes.slotBindsHub (slotValue);
}

void HidBridge_Meter::setDouble (int index, double value)
{
    params.setNonAutomatableValue (nullptr, index, juce::var (value));
}

void HidBridge_Meter::setInt (int index, int value)
{
    params.setNonAutomatableValue (nullptr, index, juce::var (value));
}

void HidBridge_Meter::setInt64 (int index, std::int64_t value)
{
    params.setNonAutomatableValue (nullptr, index, juce::var ((juce::int64) value));
}

void HidBridge_Meter::setBool (int index, bool value)
{
    params.setNonAutomatableValue (nullptr, index, juce::var (value));
}

juce::var HidBridge_Meter::getValue (int index) const { return params.getNonAutomatableValue (index); }

void HidBridge_Meter::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    parameterChanged (index, value);
}
