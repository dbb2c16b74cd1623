/*
 * Drives the node's side of the hub link through one writer handle and one writer set. connect
 * attaches a fresh segment before touching anything, then fences the router, clears this node's
 * stale slots, picks the identity, replaces handle and writers and hands label and colour to the
 * parameters; disconnect tears these down in reverse. Each tick reattaches, leaves a closed or
 * lost segment, reclaims a lost slot, trades label and colour with the slot and turns live
 * requests into measure flags. Every path holds the recursive linkLock, so nested calls such as
 * connect into disconnect relock without deadlock.
 */
#include "DrakNode_ShmWriter.h"

#include "DrakNodeLabelText.h"
#include "node/params/DrakNodeParamIds.h"

#include "shm_format/ShmSlotOps.h"

#include <cstring>

namespace MeterType = juce::qv::MeterType;

namespace
{
/** The label's 32 bytes as the slot holds them: at most 31 bytes of UTF-8, NUL-padded. */
std::array<char, ShmFormat::labelSize> labelBytes (const juce::String& label)
{
    // Zero-initialised, so every byte after the copied UTF-8 stays NUL; the copy adds no
    // terminator of its own.
    std::array<char, ShmFormat::labelSize> bytes {};
    const auto cut = DrakNodeLabelText::cutToBytes (label);
    std::memcpy (bytes.data(), cut.toRawUTF8(), cut.getNumBytesAsUTF8());
    return bytes;
}

std::array<char, ShmFormat::labelSize> labelBytes (const Shm_NodeSlot& slot)
{
    std::array<char, ShmFormat::labelSize> bytes {};
    shmCopyIn (bytes.data(), slot.label, bytes.size());
    return bytes;
}

constexpr juce::uint32 noRequestFlags = (juce::uint32) MeterType::noMeterSlot
                                        << DrakNodeParamId::measureTypeShift;
} // namespace

//==============================================================================
DrakNode_ShmWriter::DrakNode_ShmWriter (DrakNodePluginInstance&, juce::QvParamsManager& paramsToUse)
    : DrakNode_ShmWriter (paramsToUse)
{
}

DrakNode_ShmWriter::DrakNode_ShmWriter (juce::QvParamsManager& paramsToUse, ShmSecondsClock clockToUse)
    : params (paramsToUse)
    , clock (std::move (clockToUse))
    , labelHandOver (&paramsToUse, DrakNodeParamId::instanceLabel)
    , colourHandOver (&paramsToUse, DrakNodeParamId::instanceColour)
{
    labelListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::instanceLabel, true);
    colourListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::instanceColour, true);
    stereoListener = params.addNonAutomatableParamListener (this, DrakNodeParamId::isNodeStereo, false);
}

DrakNode_ShmWriter::~DrakNode_ShmWriter()
{
    // no new tick starts; one in progress on the message thread ends before the lock is ours
    stopTimer();
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    disconnect();
    // Clears the router even when no handle existed, so no pointer to the writers member is left
    // in it once this object is gone.
    router->exchange (nullptr);
    savedRequestWords.clear();
}

void DrakNode_ShmWriter::installResultCallbacks (const DrakNode_ResultSources& sources)
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    using Set = DrakNode_WriterSet;
    // Each callback holds the router and a member pointer, so it reaches whatever set is current
    // when a result arrives; none needs to exist yet.
    sources.vu.publishCallback = router->callbackFor (&Set::vu);
    sources.loudness.publishCallback = router->callbackFor (&Set::loudness);
    sources.correlation30.publishCallback = router->callbackFor (&Set::correlation30);
    sources.correlation10.publishCallback = router->callbackFor (&Set::correlation10);
    sources.correlation3.publishCallback = router->callbackFor (&Set::correlation3);
    sources.kMeter.publishCallback = router->callbackFor (&Set::kMeter);
    sources.spectrum.publishCallback = router->callbackFor (&Set::spectrum);
    sources.levels.publishCallback = router->callbackFor (&Set::levels);
    sources.ledBar.publishCallback = router->callbackFor (&Set::ledBar);
}

//==============================================================================
void DrakNode_ShmWriter::connect (bool force)
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    if (handle != nullptr && ! force)
        return;

    auto fresh = std::make_unique<juce::QvSharedMemorySegment>();
    // A failed attach returns before anything is touched, so an existing handle and its writers go
    // on as before.
    if (! fresh->attach())
        return;

    // no result goes anywhere until the new writers are in place
    router->exchange (nullptr);

    // A nonzero current identifier means an earlier connect chose one; cleanup runs before
    // disconnect so the old handle can still recognise its own slot in mayClear.
    if (persistentNodeId != 0 && currentNodeId != 0)
        cleanUpOwnSlots (*fresh);

    // Disconnect leaves the old slot before chooseIdentity, so a slot this node held on the same
    // object does not make its own saved identifier look taken by a twin.
    disconnect();
    chooseIdentity (*fresh);

    handle = std::make_unique<juce::QvSharedMemoryWriter> (std::move (fresh),
                                                           currentNodeId.load(),
                                                           hasSecondId ? secondNodeId : 0u,
                                                           clock);
    // The claim can fail; then nothing is restored here and the timer's claim path retries and
    // restores.
    handle->findOrClaimSlot();
    if (auto* slot = handle->getOwnedSlot())
        restoreSlotState (*slot, stereo, colour.load());

    // Restarts the window of ticks in which the node's own label and colour overwrite the slot's.
    ownLabelCountdown = ownLabelTicks;
    labelResolver.setHandle (handle.get());

    // The set references the new handle, so it is built after it and installed only then; results
    // flow again from here.
    writers = std::make_unique<DrakNode_WriterSet> (*handle, params);
    router->exchange (writers.get());

    if (storedLabel.isNotEmpty())
        labelResolver.setLabel (storedLabel);
    else
        labelResolver.setDefaultLabel();

    handOverLabel (labelResolver.getFinalLabel());
    handOverColour ((int) colour.load());
}

void DrakNode_ShmWriter::cleanUpOwnSlots (const juce::QvSharedMemorySegment& fresh)
{
    auto* segment = fresh.getSegment();
    const auto now = clock();

    // Only this node's own slot, or one whose node stopped beating: a live slot under the saved
    // identifier is a duplicated track's twin, which keeps it.
    auto mayClear = [&] (int index)
    {
        // True only when the old handle maps the same object as the fresh segment and owns exactly
        // this slot.
        const auto ownSlot = handle != nullptr && handle->getSegmentAccessor().mapsSameObjectAs (fresh)
                             && handle->getOwnedSlot() == &segment->slots[index];
        return ownSlot
               || ShmSeconds::isBehindBy (now,
                                          shmLoad (segment->slots[index].heartbeat),
                                          ShmFormat::nodeHeartbeatDeadSeconds);
    };

    // Scans in-use slots from start for id in the given slot field (a member pointer); -1 when
    // none matches.
    auto findFrom = [&] (int start, auto field, juce::uint32 id)
    {
        for (int i = start; i < ShmFormat::slotCount; ++i)
            if (ShmSlotOps::isInUse (segment->slots[i]) && shmLoad (segment->slots[i].*field) == id)
                return i;
        return -1;
    };

    if (const auto own = findFrom (0, &Shm_NodeSlot::nodeId, currentNodeId.load());
        own >= 0 && mayClear (own))
        juce::QvSharedMemoryWriter::clearSlot (segment, own);

    const auto stored = labelBytes (storedLabel);
    // Visits every slot carrying the persistent identifier as nodeId and, once none remains from
    // next, as alternateId; nodeId matches at 2 and 7 give passes at 2 and 7, then the alternateId
    // search starts at 8.
    for (int next = 0; next < ShmFormat::slotCount;)
    {
        auto index = findFrom (next, &Shm_NodeSlot::nodeId, persistentNodeId);
        if (index < 0)
            index = findFrom (next, &Shm_NodeSlot::alternateId, persistentNodeId);
        if (index < 0)
            break;

        // A slot whose label bytes differ from the stored label is left alone.
        if (labelBytes (segment->slots[index]) == stored && mayClear (index))
        {
            // A cleared slot's requests are kept for restoreSlotState to copy into the next
            // claimed slot; with several, the last one cleared wins.
            savedRequestWords = juce::QvSharedMemoryWriter::readRequestWords (segment, index);
            juce::QvSharedMemoryWriter::clearSlot (segment, index);
        }

        next = index + 1;
    }
}

void DrakNode_ShmWriter::chooseIdentity (const juce::QvSharedMemorySegment& fresh)
{
    hasSecondId = false;
    secondNodeId = 0;

    if (persistentNodeId == 0)
    {
        currentNodeId = juce::QvSharedMemoryWriter::generateNodeId (fresh, 0);
        return;
    }

    // a twin (a duplicated track) holds the saved identifier: answer to it as the second one
    if (ShmSlotOps::isNodeIdTaken (*fresh.getSegment(), persistentNodeId))
    {
        hasSecondId = true;
        secondNodeId = persistentNodeId;
        currentNodeId = juce::QvSharedMemoryWriter::generateNodeId (fresh, persistentNodeId);
        return;
    }

    currentNodeId = persistentNodeId.load();
}

void DrakNode_ShmWriter::restoreSlotState (Shm_NodeSlot& slot, bool stereoFlag, juce::uint32 slotColour)
{
    // Copies at most requestEntryCount words; saved words beyond the slot's entries are dropped.
    const auto count = juce::jmin ((int) savedRequestWords.size(), ShmFormat::requestEntryCount);
    for (int i = 0; i < count; ++i)
        shmStore (slot.requests[i].requester, savedRequestWords[(size_t) i]);

    savedRequestWords.clear();
    shmStore (slot.stereo, (juce::uint8) (stereoFlag ? 1 : 0));
    shmStore (slot.colour, slotColour);
}

void DrakNode_ShmWriter::disconnect()
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    if (handle == nullptr)
        return;

    // Fence first: no callback may be inside a writer when the writers are destroyed, and the
    // writers reference the handle, so the handle goes last.
    router->exchange (nullptr);
    writers.reset();
    labelResolver.setHandle (nullptr);
    handle.reset(); // leaves its slot, then detaches
}

//==============================================================================
void DrakNode_ShmWriter::timerCallback()
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    if (handle == nullptr)
    {
        connect (false);
        return;
    }

    auto& accessor = handle->getSegmentAccessor();
    if (! accessor.isAttached())
    {
        // After a release the node waits for a segment under the name and re-attaches once it
        // exists; the slot is claimed on a later tick.
        ownLabelCountdown = ownLabelTicks;
        if (accessor.nameExists())
            accessor.attach();
        return;
    }

    // closed by its hub, or lost to a process that damaged or replaced it: the node follows the
    // name to the next segment a hub makes ready
    if (shmLoad (accessor.getSegment()->header.closed) != 0 || accessor.isLost())
    {
        ownLabelCountdown = ownLabelTicks;
        leaveClosedSegment();
        return;
    }

    // the hub cleared the slot, or another node took it: it is not this node's any more
    if (handle->getClaimedSlot() >= 0 && handle->getOwnedSlot() == nullptr)
        handle->dropSlot();

    if (handle->getClaimedSlot() < 0)
    {
        ownLabelCountdown = ownLabelTicks;
        if (handle->findOrClaimSlot() < 0)
            return;

        if (auto* slot = handle->getOwnedSlot())
            restoreSlotState (
                *slot,
                (bool) params.getNonAutomatableValue (DrakNodeParamId::isNodeStereo),
                (juce::uint32) (int) params.getNonAutomatableValue (DrakNodeParamId::instanceColour)
                    | 0xFF000000u);

        labelResolver.setHandle (handle.get());
    }

    auto* slot = handle->getOwnedSlot();
    if (slot == nullptr)
    {
        setMeasureFlags (noRequestFlags);
        return;
    }

    followLabelAndColour (*slot);
    setMeasureFlags (serveRequests (*slot));
}

void DrakNode_ShmWriter::leaveClosedSegment()
{
    // The set is only taken out, not destroyed, and put back at the end; while the handle owns no
    // slot its writers write nothing.
    auto* current = router->exchange (nullptr);

    // Requests are read before leaving, so the slot claimed on the next segment gets them back.
    savedRequestWords =
        handle->getOwnedSlot() != nullptr
            ? juce::QvSharedMemoryWriter::readRequestWords (handle->getSegment(), handle->getClaimedSlot())
            : std::vector<juce::uint32> {};
    handle->leaveSlot();
    handle->getSegmentAccessor().release();

    router->exchange (current);
}

void DrakNode_ShmWriter::followLabelAndColour (Shm_NodeSlot& slot)
{
    const auto slotColour = shmLoad (slot.colour);

    // For ownLabelTicks ticks after a claim (four, about 400 ms at the 100 ms tick) the node's
    // label and colour are pushed again whenever the slot's differ.
    if (ownLabelCountdown > 0)
    {
        --ownLabelCountdown;
        if (ShmSlotOps::readLabel (slot) != storedLabel)
        {
            labelResolver.setLabel (storedLabel);
            handOverLabel (labelResolver.getFinalLabel());
        }

        if (colour.load() != slotColour)
            handOverColour ((int) colour.load());

        return;
    }

    // from here on the hub's renaming and recolouring of the slot wins
    if (labelBytes (slot) != labelBytes (storedLabel))
    {
        storedLabel = ShmSlotOps::readLabel (slot);
        labelResolver.setLabel (storedLabel);
        handOverLabel (labelResolver.getFinalLabel());
    }

    if (slotColour != colour.load())
    {
        colour = slotColour;
        handOverColour ((int) slotColour);
    }
}

juce::uint32 DrakNode_ShmWriter::serveRequests (Shm_NodeSlot& slot)
{
    // The heartbeat is stamped on every tick that serves an owned slot; cleanUpOwnSlots treats a
    // slot whose heartbeat falls behind as dead.
    shmStore (slot.heartbeat, clock());
    const auto now = clock();

    bool anyLive = false;
    juce::uint32 mask = 0;

    for (auto& entry : slot.requests)
    {
        // the hub's rule: an entry expires once it is more than requestLiveSeconds old
        const auto live =
            shmLoad (entry.requester) != 0
            && ! ShmSeconds::isBehindBy (now, shmLoad (entry.stamp), ShmFormat::requestLiveSeconds + 1);
        if (! live)
            continue;

        anyLive = true;

        Shm_RequestData request;
        // A live entry that cannot be read is skipped but still counts as live, so anyLive can be
        // true with an empty mask.
        if (handle->getOwnedSlot() != &slot || ! ShmSlotOps::readRequestData (entry, request))
            continue;

        // a stray bit 0 from the segment would read as "no live request" and empty the worker
        mask |= (request.requestWord >> 16) & ~(juce::uint32) MeterType::noMeterSlot;
        applyRequest (request);
    }

    // Live high halves 0x0004 and 0x0010 give mask 0x0014 before the shift; live entries that all
    // failed to read give 0, not noRequestFlags.
    return anyLive ? mask << DrakNodeParamId::measureTypeShift : noRequestFlags;
}

void DrakNode_ShmWriter::applyRequest (const Shm_RequestData& request)
{
    // The low half is the request kind, the high half the meter bits: word 0x00060002 gives kind
    // 0x0002 and mask 0x0006.
    const auto kind = request.requestWord & 0xffffu;
    const auto mask = request.requestWord >> 16;
    const DrakNode_RequestConfig::ParamSetter set = [this] (int index, const juce::var& value)
    { params.setNonAutomatableValue (nullptr, index, value); };

    // Configures a writer only when its meter bit is in the request mask; writers exists here,
    // since connect makes it together with the handle.
    auto configureIfWanted = [&] (auto& writer, juce::uint16 bit)
    {
        if ((mask & bit) != 0)
            writer.configure (request, set);
    };

    switch (kind)
    {
        case MeterType::kMeter:
            configureIfWanted (writers->kMeter, MeterType::kMeter);
            break;
        case MeterType::levels:
            configureIfWanted (writers->levels, MeterType::levels);
            break;
        case MeterType::loudness:
            configureIfWanted (writers->loudness, MeterType::loudness);
            break;
        case MeterType::spectrum:
            configureIfWanted (writers->spectrum, MeterType::spectrum);
            break;
        case MeterType::correlation30:
        case MeterType::correlation10:
        case MeterType::correlation3:
            configureIfWanted (writers->correlation30, MeterType::correlation30);
            configureIfWanted (writers->correlation10, MeterType::correlation10);
            configureIfWanted (writers->correlation3, MeterType::correlation3);
            break;
        case MeterType::vu:
            configureIfWanted (writers->vu, MeterType::vu);
            break;
        case MeterType::ledBar:
            configureIfWanted (writers->ledBar, MeterType::ledBar);
            break;
        default:
            break;
    }
}

void DrakNode_ShmWriter::setMeasureFlags (juce::uint32 flags)
{
    // A state load also sets the parameter (to the set saved with it): the live set goes back in.
    const auto current =
        (juce::uint32) (int) params.getNonAutomatableValue (DrakNodeParamId::measureTypeFlags);
    // Writes when the flags changed or the parameter no longer holds them, as after a state load.
    if (flags == lastMeasureFlags && flags == current)
        return;

    lastMeasureFlags = flags;
    params.setNonAutomatableValue (nullptr, DrakNodeParamId::measureTypeFlags, (int) flags);
}

//==============================================================================
juce::String DrakNode_ShmWriter::getStoredLabel() const
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    return storedLabel;
}

juce::String DrakNode_ShmWriter::getFinalLabel() const
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    return labelResolver.getFinalLabel().isNotEmpty() ? labelResolver.getFinalLabel() : storedLabel;
}

void DrakNode_ShmWriter::setStoredLabel (const juce::String& label)
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    storedLabel = DrakNodeLabelText::cutToBytes (label);
}

void DrakNode_ShmWriter::applyTrackName (const juce::String& name)
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    trackNameSet = true;
    labelResolver.setTrackName (name);
    labelResolver.setDefaultLabel();
    handOverLabel (labelResolver.getFinalLabel());
}

void DrakNode_ShmWriter::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    const std::lock_guard<std::recursive_mutex> lock (linkLock);
    // Null when unconnected or without a slot; the values are still kept in members for the next
    // connect or claim.
    auto* slot = handle != nullptr ? handle->getOwnedSlot() : nullptr;

    switch (index)
    {
        case DrakNodeParamId::instanceLabel:
        {
            const auto text = value.toString();
            // Handing over the node's own final label calls back here; equal text ends that echo.
            if (text == labelResolver.getFinalLabel())
                return;

            setStoredLabel (text);
            labelResolver.setLabel (text);
            // When the resolver changes the text, the resolved label goes back into parameter 55.
            if (labelResolver.getFinalLabel() != text)
                params.setNonAutomatableValue (this,
                                               DrakNodeParamId::instanceLabel,
                                               labelResolver.getFinalLabel());
            return;
        }
        case DrakNodeParamId::instanceColour:
            // Forced opaque: 0x00336699 becomes 0xFF336699.
            colour = (juce::uint32) (int) value | 0xFF000000u;
            if (slot != nullptr)
                shmStore (slot->colour, colour.load());
            return;
        case DrakNodeParamId::isNodeStereo:
            stereo = (bool) value;
            if (slot != nullptr)
                shmStore (slot->stereo, (juce::uint8) (stereo ? 1 : 0));
            return;
        default:
            return;
    }
}
