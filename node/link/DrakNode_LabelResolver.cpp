/*
 * Chooses the node's label and writes it into the slot this node owns in the shared segment.
 * setLabel and setDefaultLabel both lead to resolve. resolve cuts the base to 31 bytes, counts the
 * other in-use slots whose labels begin with it, and appends "-(count+1)" when there are any. The
 * handle gives the claimed slot index, the segment to scan and the slot to write. With no handle
 * the label is still kept, but it is neither numbered nor written.
 */
#include "DrakNode_LabelResolver.h"

#include "DrakNodeLabelText.h"

#include "shm_format/ShmSlotOps.h"

#include <cstring>

void DrakNode_LabelResolver::setLabel (const juce::String& text)
{
    if (text.isEmpty())
    {
        workingLabel = {};
        setDefaultLabel();
        return;
    }

    resolve (text);
}

void DrakNode_LabelResolver::setDefaultLabel()
{
    if (trackName.isNotEmpty())
        resolve (trackName);
    else
    {
        const auto slot = getSlotIndex();
        // The slot index starts at 0, so slot 0 gives "DNode 1"; with no claimed slot the label is
        // plain "DNode".
        resolve (slot < 0 ? juce::String ("DNode") : "DNode " + juce::String (slot + 1));
    }
}

int DrakNode_LabelResolver::getSlotIndex() const noexcept
{
    return handle != nullptr ? handle->getClaimedSlot() : -1;
}

int DrakNode_LabelResolver::countLabelPrefixMatches (const juce::String& text) const
{
    const auto own = getSlotIndex();
    const auto* segment = handle != nullptr ? handle->getSegment() : nullptr;
    if (segment == nullptr || own < 0)
        return 0;

    const auto* prefix = text.toRawUTF8();
    const auto prefixLength = std::strlen (prefix);
    // A prefix longer than the label field cannot match any stored label.
    if (prefixLength > (size_t) ShmFormat::maxLabelBytes)
        return 0;

    int matches = 0;
    for (int i = 0; i < ShmFormat::slotCount; ++i)
    {
        if (i == own || ! ShmSlotOps::isInUse (segment->slots[i]))
            continue;

        char label[ShmFormat::labelSize];
        ShmSlotOps::readLabelBytes (segment->slots[i], label);
        if (std::strncmp (label, prefix, prefixLength) == 0)
            ++matches;
    }

    return matches;
}

void DrakNode_LabelResolver::setTrackName (const juce::String& name)
{
    trackName = DrakNodeLabelText::cutToBytes (name, 127);
}

void DrakNode_LabelResolver::resolve (const juce::String& base)
{
    workingLabel = DrakNodeLabelText::cutToBytes (base);
    // Example: base "Kick" while other slots hold "Kick" and "Kick-2" gives n = 2 and the label
    // "Kick-3"; the numbered text is cut again so it also fits in 31 bytes.
    if (const auto n = countLabelPrefixMatches (workingLabel); n > 0)
        workingLabel = DrakNodeLabelText::cutToBytes (workingLabel + "-" + juce::String (n + 1));

    finalLabel = workingLabel;

    // The label is kept even when there is no owned slot to write it into.
    if (auto* slot = handle != nullptr ? handle->getOwnedSlot() : nullptr)
        ShmSlotOps::writeLabel (*slot, finalLabel);
}
