#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** What the node registry needs of the hub it lives in: the hub's own identity (shown and chosen
    like a node), its stereo test, its own measurement and its list of shown screen types. The hub processor implements it, so the
    registry never names the processor and the processor library builds on this one.

    Thread contract: the label and colour calls may come from any thread (a host that prepares or
    restores state on its own thread reopens the segment there); everything else is called on the
    message thread.
*/
class Drak_NodeRegistryOwner
{
public:
    virtual ~Drak_NodeRegistryOwner() = default;

    virtual juce::String getInstanceLabel() const = 0;
    virtual void setInstanceLabel (const juce::String& label) = 0;

    /** 32-bit ARGB as stored (a colour the user picked keeps its alpha byte). */
    virtual juce::uint32 getInstanceColour() const noexcept = 0;
    virtual void setInstanceColour (juce::uint32 argb) noexcept = 0;

    /** True once the host has named the hub after its track; a rename in the node list clears it. */
    virtual bool isLabelFromHost() const noexcept = 0;
    virtual void setLabelFromHost (bool fromHost) noexcept = 0;

    /** True when the hub's main output carries more than one channel. */
    virtual bool isOutputStereo() const = 0;

    /** A meter slot of the screen was bound to the hub itself (source: the slot's index within its
        meter type) or unbound from it (source -1): the hub measures that meter type itself while
        the screen shows it. */
    virtual void setInternalMeterRequest (juce::uint16 meterTypeBit, int screen, int source, bool stereo) = 0;

    /** True while the host shows the hub's own editor, whose screen views choose the screen types. */
    virtual bool isHubEditorOpen() const = 0;

    /** Adds a screen type to the screen's list of shown types (typesParamId: the list's parameter). */
    virtual void pushScreenMeterType (int typesParamId, int type) = 0;
};
