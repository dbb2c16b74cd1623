/*
 * Keeps the node's slot in a mapped segment. It finds the slot the node had by its identifiers,
 * claims a free one if there is none, checks that it still owns it, and clears it on leaving. The
 * claimed index is an atomic that any thread reads. getOwnedSlot rechecks the slot's in-use byte
 * and identifiers on every call, so a slot the hub cleared or another node took is no longer
 * returned. The static helpers do nothing on a null mapping or an index outside the slot range.
 */
#include "QvSharedMemoryWriter.h"

#include "shm_format/ShmSlotOps.h"

namespace juce
{
// A null segment is replaced by a fresh unattached accessor, so the accessor calls below never
// meet a null segment.
QvSharedMemoryWriter::QvSharedMemoryWriter (std::unique_ptr<QvSharedMemorySegment> segmentToUse,
                                            uint32 ownIdToUse,
                                            uint32 secondIdToUse,
                                            ShmSecondsClock clockToUse)
    : segment (segmentToUse != nullptr ? std::move (segmentToUse) : std::make_unique<QvSharedMemorySegment>())
    , ownId (ownIdToUse)
    , secondId (secondIdToUse)
    , clock (std::move (clockToUse))
{
}

QvSharedMemoryWriter::~QvSharedMemoryWriter()
{
    // The slot is cleared while the mapping is still alive; resetting the accessor then detaches
    // it.
    leaveSlot();
    segment.reset();
}

bool QvSharedMemoryWriter::ownsSlot (const Shm_NodeSlot& slot) const noexcept
{
    if (! ShmSlotOps::isInUse (slot))
        return false;

    // A zero identifier never matches, so a handle built with secondId 0 owns slots by its own
    // identifier only.
    return (ownId != 0 && shmLoad (slot.nodeId) == ownId)
           || (secondId != 0 && shmLoad (slot.alternateId) == secondId);
}

Shm_NodeSlot* QvSharedMemoryWriter::getOwnedSlot() const noexcept
{
    const auto index = getClaimedSlot();
    auto* base = getSegment();
    if (base == nullptr || ! isSlotIndex (index))
        return nullptr;

    auto& slot = base->slots[index];
    return ownsSlot (slot) ? &slot : nullptr;
}

int QvSharedMemoryWriter::findOrClaimSlot()
{
    auto* base = getSegment();
    if (base == nullptr)
    {
        claimedSlot.store (-1);
        return -1;
    }

    auto found = [&] (int index)
    {
        claimedSlot.store (index);
        return index;
    };

    // Own identifier first, then the second, so a slot that already carries this node's identity
    // is reused rather than a second one claimed.
    if (ownId != 0)
        for (int i = 0; i < ShmFormat::slotCount; ++i)
            if (ShmSlotOps::isInUse (base->slots[i]) && shmLoad (base->slots[i].nodeId) == ownId)
                return found (i);

    if (secondId != 0)
        for (int i = 0; i < ShmFormat::slotCount; ++i)
            if (ShmSlotOps::isInUse (base->slots[i]) && shmLoad (base->slots[i].alternateId) == secondId)
                return found (i);

    const auto now = clock();
    for (int i = 0; i < ShmFormat::slotCount; ++i)
    {
        uint8 expected = 0;
        // Moving the in-use byte from 0 to 1 by compare-exchange lets only one node win a free
        // slot; only the winner fills it in.
        if (shmCompareExchange (base->slots[i].inUse, expected, (uint8) 1))
        {
            initialiseClaimed (base->slots[i], now);
            return found (i);
        }
    }

    claimedSlot.store (-1);
    return -1;
}

void QvSharedMemoryWriter::initialiseClaimed (Shm_NodeSlot& slot, uint32 nowSeconds) noexcept
{
    shmStore (slot.nodeId, ownId);
    shmStore (slot.alternateId, secondId);
    shmStore (slot.heartbeat, nowSeconds);
    shmStore (slot.colour, ShmFormat::defaultColour);
    shmStore (slot.stereo, (uint8) 0);
    shmZero (slot.label, sizeof (slot.label));

    for (auto& entry : slot.requests)
        ShmSlotOps::zeroRequestEntry (entry);

    for (auto& block : slot.results)
        ShmSlotOps::zeroResultBlock (block);
}

void QvSharedMemoryWriter::leaveSlot() noexcept
{
    // The index is recovered from the pointer's offset into the slot array.
    if (auto* slot = getOwnedSlot())
        clearSlot (getSegment(), (int) (slot - getSegment()->slots));

    claimedSlot.store (-1);
}

void QvSharedMemoryWriter::clearSlot (Shm_Segment* base, int slot) noexcept
{
    if (base == nullptr || ! isSlotIndex (slot))
        return;

    ShmSlotOps::clearStaleSlot (base->slots[slot]);
}

std::vector<uint32> QvSharedMemoryWriter::readRequestWords (const Shm_Segment* base, int slot)
{
    std::vector<uint32> words;
    if (base == nullptr || ! isSlotIndex (slot))
        return words;

    words.reserve (ShmFormat::requestEntryCount);
    for (const auto& entry : base->slots[slot].requests)
        words.push_back (shmLoad (entry.requester));

    return words;
}

uint32 QvSharedMemoryWriter::generateNodeId (const QvSharedMemorySegment& accessor, uint32 excludedId)
{
    return ShmSlotOps::generateNodeId (accessor.getSegment(), excludedId);
}
} // namespace juce
