#pragma once

#include "dsp_meter/MPublishBuffer.h"

/** A meter bridge: turns the newest measurement of one meter (a node's or the hub's own) into the
    device values of its screen's frame group, by setting the device-bound parameters whose
    bindings write the frame fields.

    The scheduler updates the bridges of the screen whose turn it is, right before it serialises
    that screen's data group; when the unit attaches, the device thread registers as a reader of
    each bridge's node source, and clears that again when the unit detaches.

    Thread contract: updateMeasurement and the reader registration on the device thread (the
    registration also on the thread that detaches the unit); construction and destruction on the
    message thread while the scheduler is not using the bridge.
*/
class HidBridge_iMeter
{
public:
    virtual ~HidBridge_iMeter() = default;

    /** Pulls the newest measurement and sets the bridge's device-bound parameters. */
    virtual void updateMeasurement() = 0;

    /** Claims (or frees) a reader slot of the bridge's node source for the thread. */
    virtual void registerReaderThread (juce::qv::dsp_meter::ReaderThreadId) {}
    virtual void unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId) {}
};
