#pragma once

#include "HidBridgeValues.h"
#include "HidBridge_iMeter.h"
#include "HidMeterSource.h"

#include "framework/core/QvParamsManager.h"

#include <cstdint>
#include <vector>

class Drak_PluginInstance;
class Drak_NodesManager;

/** What every concrete meter bridge builds on: the hub's parameter manager and node registry,
    the registrations of the parameters the bridge listens to, and the device-value setters.

    A concrete bridge derives from HidBridge_MeterOf<Record>, which holds its source; in its
    constructor, once every member its callback touches is set, it calls listenTo for each
    parameter it follows (meter slot first), each with a call at once, and in its destructor
    stopListening before its members go. Its parameterChanged hands a meter-slot value to
    bindSource, which makes the source read the hub's own pipeline when the slot binds the hub
    itself and the node updater otherwise (an unbound slot or a value that is no node entry).

    Thread contract: construction, destruction and parameterChanged on the message thread;
    updateMeasurement and the setters on the device thread; the reader registration on the
    device thread or the thread that detaches the unit. Settings read by the device thread are
    single atomics.
*/
class HidBridge_Meter
    : public HidBridge_iMeter
    , private juce::QvParamsManager::NonAutomatableParamListener
{
public:
    ~HidBridge_Meter() override;

protected:
    explicit HidBridge_Meter (Drak_PluginInstance& processor);

    /** A parameter the bridge follows changed (the thread that set it; message thread). */
    virtual void parameterChanged (int index, const juce::var& value) = 0;

    /** Registers for the parameter and calls parameterChanged with its current value at once. */
    void listenTo (int index);

    /** Leaves every parameter list; no parameterChanged follows. */
    void stopListening() noexcept;

    bool bindsHub (const juce::var& slotValue) const noexcept;

    // Device values, set through the parameter manager with no listener left out.
    void setDouble (int index, double value);
    void setInt (int index, int value);
    void setInt64 (int index, std::int64_t value);
    void setBool (int index, bool value);

    /** The current value of a parameter, read on the thread that calls it. */
    juce::var getValue (int index) const;

    Drak_PluginInstance& processor;
    juce::QvParamsManager& params;
    Drak_NodesManager& nodes;

private:
    void nonAutomatableParamValueChanged (int index, const juce::var& value) final;

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> registrations;

    JUCE_DECLARE_NON_COPYABLE (HidBridge_Meter)
};

/** A bridge reading one record type from its source: holds the source and claims the node
    updater's reader slots for the device thread. */
template <typename Record>
class HidBridge_MeterOf : public HidBridge_Meter
{
public:
    void registerReaderThread (juce::qv::dsp_meter::ReaderThreadId id) override
    {
        source.registerReaderThread (id);
    }
    void unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId id) override
    {
        source.unregisterReaderThread (id);
    }

    bool readsOwnPipeline() const noexcept { return source.readsOwn(); }

protected:
    template <typename Own, typename Node>
    HidBridge_MeterOf (Drak_PluginInstance& processorToUse, Own& own, Node& node)
        : HidBridge_Meter (processorToUse), source (own, node)
    {
    }

    /** Reads the hub's own pipeline exactly when the meter-slot value binds the hub itself. */
    void bindSource (const juce::var& slotValue) noexcept { source.setReadsOwn (bindsHub (slotValue)); }

    HidMeterSource<Record> source;
};
