#pragma once

#include "DrakNode_LabelResolver.h"
#include "DrakNode_ResultRouter.h"
#include "DrakNode_ResultSources.h"
#include "QvSharedMemoryWriter.h"

#include "framework/core/QvParamsManager.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <vector>

class DrakNodePluginInstance;

/** The node's link to the hub. It attaches to the hub's segment, holds a slot under the node's
    identity, keeps the slot's label, colour, stereo flag and heartbeat current, applies the hub's
    live requests to the per-meter writers and the node's parameters, and sets parameter 57 to the
    meter types the hub wants measured. When the hub closes the segment, or the segment is lost
    (damaged, or another object under its name), it leaves its slot and takes a new one, with the
    same identity and requests, once a segment is ready under the name.

    It is a listener of parameters 55 (label), 56 (colour) and 62 (stereo) and a 100 ms timer.
    Each tick checks that the slot still carries this node's identity; a slot the hub cleared or
    another node took is dropped (nothing more is written there) and a new one claimed.

    The engines' results reach the writers through a DrakNode_ResultRouter: its callbacks are
    installed once (installResultCallbacks, before the worker runs), and no result is written while
    the mapping is released or the writers are replaced or destroyed.

    Thread contract: the tick and the hand-overs on the message thread. Hosts also call connect
    (prepare, state load), the identity setters and getters (state save and load) and the
    destructor from threads of their own while the timer runs, so every operation except the
    atomic getters holds the controller's lock; a destructor stops the timer and then waits for a
    tick in progress. The result callbacks run on the measurement worker and take no lock.
*/
class DrakNode_ShmWriter
    : public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::Timer
{
public:
    static constexpr int tickMs = 100;
    /** Ticks after a claim in which the node writes its own label into the slot. */
    static constexpr int ownLabelTicks = 4;

    /** Registers on parameters 55 and 56 without an initial call and on 62 with one. Neither
        starts the timer nor attaches. */
    DrakNode_ShmWriter (DrakNodePluginInstance& processor, juce::QvParamsManager& params);
    explicit DrakNode_ShmWriter (juce::QvParamsManager& params,
                                 ShmSecondsClock clock = systemShmSecondsClock());
    ~DrakNode_ShmWriter() override;

    /** Makes each engine's publish callback the router's forwarding callback. Call once, while
        the worker is not running (the processor's constructor). */
    void installResultCallbacks (const DrakNode_ResultSources& sources);

    /** Connects the first time, or again with force (a state load). */
    void connect (bool force);
    void disconnect();

    void timerCallback() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    /** Set and cleared by the processor around starting and stopping the timer. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

    /** Set by the processor when the host reports a track name or colour. */
    void setTrackNameFlag (bool isSet) noexcept { trackNameSet = isSet; }
    void setTrackColourFlag (bool isSet) noexcept { trackColourSet = isSet; }
    bool hasTrackName() const noexcept { return trackNameSet; }
    bool hasTrackColour() const noexcept { return trackColourSet; }

    /** Identity: the state saves the current identifier, the final label and the colour, and
        loads the persistent identifier, the stored label (cut to 31 bytes) and the colour before
        a forced connect. */
    juce::uint32 getCurrentNodeId() const noexcept { return currentNodeId.load(); }
    juce::uint32 getPersistentNodeId() const noexcept { return persistentNodeId.load(); }
    void setPersistentNodeId (juce::uint32 id) noexcept { persistentNodeId = id; }
    juce::String getStoredLabel() const;
    void setStoredLabel (const juce::String& label);
    /** The label the node shows; before any connect resolved one, the stored label, so a state
        loaded without a hub saves its label again. */
    juce::String getFinalLabel() const;
    juce::uint32 getColour() const noexcept { return colour.load(); }
    void setColour (juce::uint32 argb) noexcept { colour = argb; }
    bool isStereo() const noexcept { return stereo; }

    /** The host's track name: the default label is made from it again (numbered against the
        other slots) and handed to parameter 55. Under the controller's lock, as a connect on a
        host thread replaces the handle the resolver reads. */
    void applyTrackName (const juce::String& name);

    DrakNode_LabelResolver& getLabelResolver() noexcept { return labelResolver; }

    /** Hand a value to parameter 55 or 56; it is set later on the message thread, only when it
        differs from the parameter's value. */
    void handOverLabel (const juce::String& label) { labelHandOver.setValue (label); }
    void handOverColour (int argb) { colourHandOver.setValue (argb); }

    //==============================================================================
    // For tests and tools.
    juce::QvSharedMemoryWriter* getSlotHandle() const noexcept { return handle.get(); }
    DrakNode_WriterSet* getWriters() const noexcept { return writers.get(); }
    juce::uint32 getSecondNodeId() const noexcept { return hasSecondId ? secondNodeId : 0; }
    const std::vector<juce::uint32>& getSavedRequestWords() const noexcept { return savedRequestWords; }

private:
    void cleanUpOwnSlots (const juce::QvSharedMemorySegment& fresh);
    void chooseIdentity (const juce::QvSharedMemorySegment& fresh);
    void restoreSlotState (Shm_NodeSlot& slot, bool stereoFlag, juce::uint32 slotColour);
    void leaveClosedSegment();
    void followLabelAndColour (Shm_NodeSlot& slot);
    juce::uint32 serveRequests (Shm_NodeSlot& slot);
    void applyRequest (const Shm_RequestData& request);
    void setMeasureFlags (juce::uint32 flags);

    juce::QvParamsManager& params;
    ShmSecondsClock clock;
    mutable std::recursive_mutex linkLock;
    juce::ThreadBarierNonAutomatableParameter labelHandOver;
    juce::ThreadBarierNonAutomatableParameter colourHandOver;
    std::atomic<juce::uint32> currentNodeId { 0 };
    juce::uint32 secondNodeId = 0;
    bool hasSecondId = false;
    DrakNode_LabelResolver labelResolver;
    std::shared_ptr<DrakNode_ResultRouter> router = std::make_shared<DrakNode_ResultRouter>();
    std::unique_ptr<juce::QvSharedMemoryWriter> handle;
    std::unique_ptr<DrakNode_WriterSet> writers;
    juce::uint32 lastMeasureFlags = 0;
    bool stereo = false;
    std::atomic<juce::uint32> persistentNodeId { 0 };
    juce::String storedLabel;
    std::atomic<juce::uint32> colour { ShmFormat::defaultColour };
    std::vector<juce::uint32> savedRequestWords;
    bool trackNameSet = false;
    bool trackColourSet = false;
    int ownLabelCountdown = ownLabelTicks;
    bool enabled = false;

    // declared last: they go before anything their callback touches
    juce::QvParamsManager::NonAutomatableListenerHandle labelListener, colourListener, stereoListener;

    JUCE_DECLARE_NON_COPYABLE (DrakNode_ShmWriter)
};
