/*
 * Writes the newest packed result into the slot block picked by the lowest set bit of the tag's
 * low half (tag 0x00030006 picks bit 0x2), only while the handle owns a slot.
 */
#include "DrakNode_ResultWriter.h"

#include "shm_format/ShmSlotOps.h"

DrakNode_ResultWriter::DrakNode_ResultWriter (juce::QvSharedMemoryWriter& handleToUse,
                                              juce::uint32 initialTag) noexcept
    : handle (handleToUse), tag (initialTag)
{
}

void DrakNode_ResultWriter::writePayload() noexcept
{
    const auto currentTag = getTag();
    const auto block = ShmFormat::blockIndexForBit (currentTag & (~currentTag + 1) & 0xffffu);
    if (block < 0)
        return;

    if (auto* slot = handle.getOwnedSlot())
        ShmSlotOps::writeResult (slot->results[block], currentTag, data);
}
