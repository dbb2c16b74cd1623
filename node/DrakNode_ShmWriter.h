#pragma once

#include "framework/QvParamsManager.h"
#include "framework/ThreadBarierNonAutomatableParameter.h"

#include <juce_events/juce_events.h>

#include <atomic>

class DrakNodePluginInstance;

/** Makes the node's label unique among the slots of the hub's segment and writes it there.

    Thread contract: message thread only, except getFinalLabel, which any thread may call (a host
    saves the state on its own thread): the final label is replaced and copied under a short lock.
*/
class DrakNode_LabelResolver
{
public:
    /** An empty text falls back to the default label; otherwise the text (cut to 31 bytes)
        numbered "-n" when other slots' labels begin with it. */
    void setLabel (const juce::String& text);

    /** The track name when the host gave one, else "DNode" (or "DNode <slot + 1>" with a slot),
        numbered like setLabel. */
    void setDefaultLabel();

    /** In-use slots other than this node's whose label begins with the text; 0 with no slot. */
    int countLabelPrefixMatches (const juce::String& text) const;

    /** Keeps at most 127 bytes; an empty name clears it. */
    void setTrackName (const juce::String& name);
    const juce::String& getTrackName() const noexcept { return trackName; }

    /** At most 31 bytes; empty until the first setLabel or setDefaultLabel. Any thread. */
    juce::String getFinalLabel() const;

private:
    void resolve (const juce::String& base);

    juce::String trackName;
    juce::String workingLabel;
    juce::String finalLabel; // guarded by finalLabelLock
    mutable juce::SpinLock finalLabelLock;
    int slotIndex = -1;
};

/** The node's link to the hub: a listener of parameters 55 (label), 56 (colour) and 62 (stereo)
    and a 100 ms timer. It keeps the node's identity (current and persistent identifier, stored
    and final label, colour) that the host state saves and loads.

    This is the processor's view of the controller: connecting, the segment, the slot and the
    result writers are not here yet, so connect never attaches and parameter 57 is never set.

    Thread contract: message thread (construction, connect, the tick, the listener and
    destruction), except what a host calls on its own thread: the state save reads the identity
    getters and the state load sets the identity (labels under a short lock, numbers atomic); the
    processor sets the enabled flag from prepareToPlay and releaseResources.
*/
class DrakNode_ShmWriter
    : public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::Timer
{
public:
    static constexpr juce::uint32 defaultColour = 0xFF98CFC9;
    static constexpr int tickMs = 100;

    /** Registers on parameters 55 and 56 without an initial call and on 62 with one. Neither
        starts the timer nor attaches. */
    DrakNode_ShmWriter (DrakNodePluginInstance& processor, juce::QvParamsManager& params);
    ~DrakNode_ShmWriter() override;

    /** Connects the first time, or again with force (a state load). */
    void connect (bool force);
    void disconnect();

    void timerCallback() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    /** Set and cleared by the processor around starting and stopping the timer. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled); }
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Set by the processor when the host reports a track name or colour. */
    void setTrackNameFlag (bool isSet) noexcept { trackNameSet.store (isSet); }
    void setTrackColourFlag (bool isSet) noexcept { trackColourSet.store (isSet); }
    bool hasTrackName() const noexcept { return trackNameSet.load(); }
    bool hasTrackColour() const noexcept { return trackColourSet.load(); }

    /** Identity: the state saves the current identifier, the final label and the colour, and
        loads the persistent identifier, the stored label (cut to 31 bytes) and the colour before
        a forced connect. */
    juce::uint32 getCurrentNodeId() const noexcept { return currentNodeId.load(); }
    juce::uint32 getPersistentNodeId() const noexcept { return persistentNodeId.load(); }
    void setPersistentNodeId (juce::uint32 id) noexcept { persistentNodeId.store (id); }
    juce::String getStoredLabel() const;
    void setStoredLabel (const juce::String& label);
    juce::String getFinalLabel() const { return labelResolver.getFinalLabel(); }
    juce::uint32 getColour() const noexcept { return colour.load(); }
    void setColour (juce::uint32 argb) noexcept { colour.store (argb); }
    bool isStereo() const noexcept { return stereo.load(); }

    DrakNode_LabelResolver& getLabelResolver() noexcept { return labelResolver; }

    /** Hand a value to parameter 55 or 56; it is set later on the message thread, only when it
        differs from the parameter's value. */
    void handOverLabel (const juce::String& label) { labelHandOver.setValue (label); }
    void handOverColour (int argb) { colourHandOver.setValue (argb); }

private:
    DrakNodePluginInstance& processor;
    juce::QvParamsManager& params;
    juce::ThreadBarierNonAutomatableParameter labelHandOver;
    juce::ThreadBarierNonAutomatableParameter colourHandOver;
    std::atomic<juce::uint32> currentNodeId { 0 };
    DrakNode_LabelResolver labelResolver;
    std::atomic<bool> stereo { false };
    std::atomic<juce::uint32> persistentNodeId { 0 };
    juce::String storedLabel; // guarded by storedLabelLock
    mutable juce::SpinLock storedLabelLock;
    std::atomic<juce::uint32> colour { defaultColour };
    std::atomic<bool> trackNameSet { false };
    std::atomic<bool> trackColourSet { false };
    std::atomic<bool> enabled { false };

    // declared last: they go before anything their callback touches
    juce::QvParamsManager::NonAutomatableListenerHandle labelListener, colourListener, stereoListener;

    JUCE_DECLARE_NON_COPYABLE (DrakNode_ShmWriter)
};
