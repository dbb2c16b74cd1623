#pragma once

#include "QvSharedMemoryWriter.h"

#include <juce_core/juce_core.h>

/** Makes the node's label unique among the slots of the hub's segment and writes it there.

    Thread contract: message thread only.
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

    /** At most 31 bytes; empty until the first setLabel or setDefaultLabel. */
    const juce::String& getFinalLabel() const noexcept { return finalLabel; }

    /** The slot handle whose slot the label goes into (null: none). */
    void setHandle (juce::QvSharedMemoryWriter* handleToUse) noexcept { handle = handleToUse; }

private:
    void resolve (const juce::String& base);
    int getSlotIndex() const noexcept;

    juce::String trackName;
    juce::String workingLabel;
    juce::String finalLabel;
    juce::QvSharedMemoryWriter* handle = nullptr;
};
