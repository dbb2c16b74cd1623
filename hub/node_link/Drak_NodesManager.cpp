/*
 * Links the hub to the shared-memory segment that the nodes publish into. It opens and follows the
 * segment, keeps a list of the live nodes with the hub's own entry first, and owns the per-screen
 * meter pipelines, which are looked up by meter-slot parameter id. A timer drives it: each tick
 * reopens a missing or lost segment, writes the hub heartbeat, rescans the nodes and hands the
 * list to the callback, unless a reconnect is running, which then takes the ticks one step at a
 * time. Reopening and resetting hold the segment lock exclusively, while scans and slot edits hold
 * it shared through SegmentReadHold. Label, colour and stereo changes of a node reach the
 * parameters registered as its followers.
 */
#include "Drak_NodesManager.h"

#include "MeterTypeMasks.h"
#include "hub/params/Drak_ParamIds.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace
{
namespace ParamId = Drak_ParamId;
namespace node_link = juce::qv::node_link;
using juce::qv::dsp_meter::MClock;

// There is one override for the whole process: every manager built afterwards without a segment
// name in its options opens the named segment.
juce::SpinLock segmentNameOverrideLock;
juce::String segmentNameOverride; // guarded by segmentNameOverrideLock

// Expanding the index pack builds each pipeline in place from its own id and index in a single
// braced list, so the array needs no default-constructed elements to fill in later.
template <typename Pipeline, size_t... I>
std::array<Pipeline, sizeof...(I)> makePipelines (std::index_sequence<I...>,
                                                  const std::array<int, sizeof...(I)>& paramIds,
                                                  const std::array<int, sizeof...(I)>& indices,
                                                  juce::QvSharedMemoryReader& reader,
                                                  const MClock& clock)
{
    return { Pipeline (paramIds[I], indices[I], reader, clock)... };
}

template <typename Pipeline, size_t N>
std::array<Pipeline, N> makePipelines (const std::array<int, N>& paramIds,
                                       const std::array<int, N>& indices,
                                       juce::QvSharedMemoryReader& reader,
                                       const MClock& clock)
{
    return makePipelines<Pipeline> (std::make_index_sequence<N>(), paramIds, indices, reader, clock);
}

template <size_t N>
constexpr std::array<int, N> runOf (const ParamId::Range& left, const ParamId::Range& right)
{
    // Left ids fill the first half and right ids the second: for N = 8, ids 0-3 are left.at (0..3)
    // and ids 4-7 are right.at (0..3).
    std::array<int, N> ids {};
    for (size_t i = 0; i < N; ++i)
        ids[i] = i < N / 2 ? left.at ((int) i) : right.at ((int) (i - N / 2));
    return ids;
}

template <size_t N>
constexpr std::array<int, N> indexWithinScreen()
{
    std::array<int, N> indices {};
    // Each half counts from 0 again, so for N = 16 the indices run 0 to 7 twice, once per screen.
    for (size_t i = 0; i < N; ++i)
        indices[i] = (int) (i % (N / 2));
    return indices;
}

/** The registry's registrations, in order; `deliver` asks for the call with the current value. */
struct Registration
{
    // firstId and lastId are both inclusive, so a single id has them equal.
    int firstId, lastId;
    bool deliver;
};

// clang-format off
constexpr Registration registrations[] = {
    { 16, 17, true },
    { 405, 444, true }, { 510, 511, true },
    { 351, 351, true }, { 492, 493, true }, { 364, 365, true },
    { 453, 458, false },
    { 374, 374, true }, { 381, 381, true }, { 375, 375, true }, { 382, 382, true },
    { 376, 376, true }, { 383, 383, true }, { 377, 377, true }, { 384, 384, true },
    { 378, 378, true }, { 385, 385, true }, { 379, 379, true }, { 386, 386, true },
    { 380, 380, true }, { 387, 387, true }, { 388, 388, true }, { 390, 390, true },
    { 389, 389, true }, { 391, 391, true },
    { 271, 292, true },
    { 320, 320, true }, { 333, 333, true }, { 321, 321, true }, { 334, 334, true },
    { 29, 29, true }, { 35, 35, true }, { 30, 30, true }, { 36, 36, true }, { 31, 31, true }, { 37, 37, true },
    { 32, 32, true }, { 38, 38, true }, { 33, 33, true }, { 39, 39, true }, { 34, 34, true }, { 40, 40, true },
    { 392, 392, true },
    { 293, 293, true }, { 299, 299, true }, { 296, 296, true }, { 302, 302, true },
    { 297, 297, true }, { 303, 303, true }, { 298, 298, true }, { 304, 304, true },
    { 85, 88, false }, { 105, 108, false }, { 125, 128, false }, { 145, 148, false },
    { 459, 474, false },
};
// clang-format on

juce::NodeEntry entryOf (const juce::QvSharedMemoryReader::LiveSlot& slot)
{
    static_assert (sizeof (juce::NodeEntry::label) == sizeof (slot.label), "the label is copied whole");

    juce::NodeEntry entry;
    entry.slotIndex = slot.slotIndex;
    entry.nodeId = (juce::int32) slot.nodeId;
    entry.colour = slot.colour;
    // Only the low bit of the slot's stereo field counts.
    entry.isStereo = slot.stereo & 1;
    std::memcpy (entry.label, slot.label, sizeof (entry.label));
    return entry;
}
} // namespace

//==============================================================================
void Drak_NodesManager::setSegmentNameOverride (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType lock (segmentNameOverrideLock);
    segmentNameOverride = name;
}

juce::String Drak_NodesManager::getDefaultSegmentName()
{
    const juce::SpinLock::ScopedLockType lock (segmentNameOverrideLock);
    // An empty override means none, and the default name from ShmFormat is used instead. The name
    // is returned as a copy taken under the lock.
    return segmentNameOverride.isNotEmpty() ? segmentNameOverride : juce::String (ShmFormat::segmentName);
}

//==============================================================================
Drak_NodesManager::SegmentReadHold::SegmentReadHold (Drak_NodesManager& r) : registry (r)
{
    // readHoldDepth counts nested holds, so only the outermost hold takes the shared lock and only
    // the last one out releases it. The timer's hold and the hold scanNodes takes inside it make
    // one shared lock, not two.
    if (registry.readHoldDepth++ == 0)
        registry.getSegmentLock().lock_shared();
}

Drak_NodesManager::SegmentReadHold::~SegmentReadHold()
{
    if (--registry.readHoldDepth == 0)
        registry.getSegmentLock().unlock_shared();
}

//==============================================================================
Drak_NodesManager::Drak_NodesManager (Drak_NodeRegistryOwner& ownerToUse,
                                      juce::QvParamsManager& paramsToUse,
                                      Options options)
    : owner (ownerToUse)
    , params (paramsToUse)
    , meterClock (options.meterClock != nullptr ? *options.meterClock : MClock::system())
    , onParameterDelivered (std::move (options.onParameterDelivered))
    , reader (options.seconds)
    , vuPipelines (makePipelines<ShmPipeline_VU_dbfs> (
          runOf<8> (ParamId::quadVuSlots.left, ParamId::quadVuSlots.right),
          indexWithinScreen<8>(),
          reader,
          meterClock))
    , lufsPipelines (
          makePipelines<ShmPipeline_LUFS> (std::array { ParamId::lufsSlotA.left, ParamId::lufsSlotA.right },
                                           { 0, 0 },
                                           reader,
                                           meterClock))
    , corrPipelines (makePipelines<ShmPipeline_CORR> (std::array { ParamId::correlation30Slot.left,
                                                                   ParamId::correlation30Slot.right,
                                                                   ParamId::correlation10Slot.left,
                                                                   ParamId::correlation10Slot.right,
                                                                   ParamId::correlation3Slot.left,
                                                                   ParamId::correlation3Slot.right },
                                                      {},
                                                      reader,
                                                      meterClock))
    , kmtrPipelines (
          makePipelines<ShmPipeline_KMTR> (std::array { ParamId::kMeterSlot.left, ParamId::kMeterSlot.right },
                                           { 0, 0 },
                                           reader,
                                           meterClock))
    , dorrPipelines (
          makePipelines<ShmPipeline_DORR> (std::array { ParamId::ledBarSlot.left, ParamId::ledBarSlot.right },
                                           { 0, 0 },
                                           reader,
                                           meterClock))
    , fftPipelines (makePipelines<ShmPipeline_FFT> (
          std::array { ParamId::spectrumSlot.left, ParamId::spectrumSlot.right },
          { 0, 0 },
          reader,
          meterClock))
    , levelPipelines (
          makePipelines<ShmPipeline_LVL> (runOf<16> (ParamId::levelsSlots.left, ParamId::levelsSlots.right),
                                          indexWithinScreen<16>(),
                                          reader,
                                          meterClock))
    , worker (meterClock)
{
    // The slot table stores the pipelines' addresses, so it is filled here, after every pipeline
    // member exists.
    initSlotTables();

    constexpr std::pair<juce::uint16, int> variants[] = { { juce::qv::MeterType::correlation30, 30 },
                                                          { juce::qv::MeterType::correlation10, 10 },
                                                          { juce::qv::MeterType::correlation3, 3 } };
    for (int screen = 0; screen < numScreens; ++screen)
    {
        for (int resolution = 0; resolution < 3; ++resolution)
        {
            auto& pipeline = getCorrelationPipeline (screen, resolution);
            pipeline.setVariant (variants[resolution].first, variants[resolution].second);
            // Each correlation pipeline learns its resolution here and is configured with a zero
            // rate, block size and channel count until configurePipelines runs.
            pipeline.getUpdater().configure (0.0, 0, 0);
        }
    }

    weakSelf = this;
    registerParamListeners();

    // A segment name given in the options wins over the process-wide default.
    reader.setSegmentName (options.segmentName.isNotEmpty() ? options.segmentName : getDefaultSegmentName());
    {
        std::unique_lock lock (getSegmentLock());
        // The existing segment is checked under the exclusive lock, and openSharedMemory (true)
        // then forces a fresh open whatever the reader held.
        reader.validateExistingSegment();
    }
    openSharedMemory (true);

    // The timer starts last, so its first tick finds the pipelines, slot table, listeners and
    // segment all set up.
    startTimer (timerIntervalMs);
}

Drak_NodesManager::Drak_NodesManager (Drak_NodeRegistryOwner& ownerToUse, juce::QvParamsManager& paramsToUse)
    : Drak_NodesManager (ownerToUse, paramsToUse, Options())
{
}

Drak_NodesManager::~Drak_NodesManager()
{
    // The timer stops first so no tick runs during teardown. Clearing the handles ends the
    // parameter callbacks, and clearing masterReference makes weak references to the manager read
    // as null before the members go.
    stopTimer();
    listenerHandles.clear();
    masterReference.clear();

    // The removers go before the reader thread, the thread before the pipelines it reads, and the
    // pipelines before the reader: the order of declaration.
}

void Drak_NodesManager::initSlotTables()
{
    // slotPipelines is indexed by the parameter id minus firstMeterSlotParamId, so each meter-slot
    // id maps to one entry.
    auto put = [this] (int paramId, Shm_Pipeline& pipeline)
    { slotPipelines[(size_t) (paramId - node_link::firstMeterSlotParamId)] = &pipeline; };

    for (auto& p : vuPipelines)
        put (p.getParamId(), p);
    for (auto& p : lufsPipelines)
        put (p.getParamId(), p);
    for (auto& p : corrPipelines)
        put (p.getParamId(), p);
    for (auto& p : kmtrPipelines)
        put (p.getParamId(), p);
    for (auto& p : dorrPipelines)
        put (p.getParamId(), p);
    for (auto& p : fftPipelines)
        put (p.getParamId(), p);
    for (auto& p : levelPipelines)
        put (p.getParamId(), p);

    // the B loudness slot of a screen reads through the A slot's pipeline
    for (int screen = 0; screen < numScreens; ++screen)
        put (ParamId::lufsSlotB.of (screen), lufsPipelines[(size_t) screen]);
}

void Drak_NodesManager::registerParamListeners()
{
    // 152 is the total of the ids in the inclusive ranges of registrations, so filling never
    // reallocates; this number has to follow the table.
    listenerHandles.reserve (152);

    for (const auto& r : registrations)
        for (int id = r.firstId; id <= r.lastId; ++id)
            listenerHandles.push_back (params.addNonAutomatableParamListener (this, id, ! r.deliver));
}

bool Drak_NodesManager::slotBindsHub (const juce::var& slotValue) const noexcept
{
    // The slot's value is read as a NodeEntry, and its node id is compared with the hub's own.
    return isOwnId ((juce::uint32) juce::NodeEntry::fromVar (slotValue).nodeId);
}

//==============================================================================
Shm_Pipeline* Drak_NodesManager::getPipeline (int paramId) const noexcept
{
    // Ids outside the meter-slot range give nullptr rather than indexing past the table.
    return node_link::isMeterSlotParam (paramId)
               ? slotPipelines[(size_t) (paramId - node_link::firstMeterSlotParamId)]
               : nullptr;
}

ShmPipeline_VU_dbfs& Drak_NodesManager::getVuPipeline (int screen, int cell) noexcept
{
    // The array is screen-major, four cells a screen, with the cell clamped: screen 1, cell 2 is
    // element 6, and cell 9 reads as cell 3.
    return vuPipelines[screenIndex (screen) * 4 + (size_t) juce::jlimit (0, 3, cell)];
}

ShmPipeline_LVL& Drak_NodesManager::getLevelPipeline (int screen, int slot) noexcept
{
    // Eight bars a screen: screen 1, slot 3 is element 11.
    return levelPipelines[screenIndex (screen) * 8 + (size_t) juce::jlimit (0, 7, slot)];
}

ShmPipeline_CORR& Drak_NodesManager::getCorrelationPipeline (int screen, int resolution) noexcept
{
    // The array is resolution-major because it was built as 30 left, 30 right, 10 left, 10 right,
    // 3 left, 3 right, so resolution 2 on screen 1 is element 5.
    return corrPipelines[(size_t) juce::jlimit (0, 2, resolution) * 2 + screenIndex (screen)];
}

void Drak_NodesManager::registerReaderThreadOnNodePipelines (juce::qv::dsp_meter::ReaderThreadId id) noexcept
{
    forEachNodeUpdater ([id] (auto& updater) { updater.registerReaderThread (id); });
}

void Drak_NodesManager::unregisterReaderThreadOnNodePipelines (
    juce::qv::dsp_meter::ReaderThreadId id) noexcept
{
    forEachNodeUpdater ([id] (auto& updater) { updater.unregisterReaderThread (id); });
}

void Drak_NodesManager::configurePipelines (double sampleRate, int blockSize, int inChannels)
{
    // The spectrum always gets a 4096-sample block and the level bars always two channels,
    // whatever the host's block size and channel count.
    constexpr int spectrumBlockSize = 4096;
    constexpr int levelChannels = 2;

    for (int screen = 0; screen < numScreens; ++screen)
    {
        for (int resolution = 0; resolution < 3; ++resolution)
            getCorrelationPipeline (screen, resolution)
                .getUpdater()
                .configure (sampleRate, blockSize, inChannels);

        getKMeterPipeline (screen).getUpdater().configure (sampleRate, blockSize, inChannels);
        getLedBarPipeline (screen).getUpdater().configure (sampleRate, blockSize, inChannels);
        getSpectrumPipeline (screen).getUpdater().configure (sampleRate, spectrumBlockSize, inChannels);
        getLoudnessPipeline (screen).getUpdater().configure (sampleRate, blockSize, inChannels);

        for (int cell = 0; cell < 4; ++cell)
            getVuPipeline (screen, cell).getUpdater().configure (sampleRate, blockSize, inChannels);

        for (int slot = 0; slot < 8; ++slot)
            getLevelPipeline (screen, slot).getUpdater().configure (sampleRate, blockSize, levelChannels);
    }
}

//==============================================================================
void Drak_NodesManager::openSharedMemory (bool forceReopen)
{
    std::unique_lock lock (getSegmentLock());
    openSharedMemoryLocked (forceReopen);
}

void Drak_NodesManager::restoreSavedInstance (juce::uint32 savedId,
                                              const juce::String& label,
                                              juce::uint32 argb)
{
    // The saved identity is stored and the reopen is forced under one exclusive lock, so the open
    // that follows is the one that applies it.
    std::unique_lock lock (getSegmentLock());
    savedInstanceId = savedId;
    savedInstanceLabel = label;
    savedInstanceColour = argb;
    savedIdentityPending = true;
    openSharedMemoryLocked (true);
}

void Drak_NodesManager::openSharedMemoryLocked (bool forceReopen)
{
    // When the reader is already attached and no reopen is forced, nothing is done.
    if (reader.isAttached() && ! forceReopen)
        return;

    const auto attached = reader.openSegment (forceReopen);
    segmentOpen = attached;

    if (attached)
    {
        // Without a saved id the hub keeps the id it has: a reopen (a link refresh) must not turn
        // the meter slots bound to the hub into slots bound to a stranger.
        const auto saved = savedInstanceId.load();
        // A saved id is offered first; without one, the hub's current id is offered.
        const auto choice = reader.chooseInstanceId (saved != 0 ? saved : currentInstanceId.load());
        // replacedInstanceId keeps the id the choice reports as replaced, and 0 when nothing was.
        replacedInstanceId = choice.replaced ? choice.replacedId : 0;
        currentInstanceId = choice.id;
    }

    // A restored identity is applied once, by the open that follows it; later reopens keep what
    // the user or the host has named the hub since.
    if (savedIdentityPending)
    {
        // The flag clears even when the open failed or the host's name wins, so a restored
        // identity is offered only once.
        savedIdentityPending = false;

        // A name given by the host wins, and the saved label and colour are then dropped.
        if (! owner.isLabelFromHost())
        {
            owner.setInstanceLabel (savedInstanceLabel);
            owner.setInstanceColour (savedInstanceColour);
        }
    }
}

//==============================================================================
void Drak_NodesManager::timerCallback()
{
    // While a reconnect runs, each tick does only its next step, with no heartbeat, scan or list
    // callback.
    if (reconnectPhase > 0)
    {
        runReconnectPhase();
        return;
    }

    followSegment();
    reader.writeHubHeartbeat();

    // The hold spans both the scan and the callback, so the list the callback is handed is read
    // under the same shared lock.
    const SegmentReadHold hold (*this);
    scanNodes();

    if (onNodeListChanged)
        onNodeListChanged (nodeList);
}

void Drak_NodesManager::runReconnectPhase()
{
    // Runs one step a tick once reconnectPhase is set to 1: tick 1 resets the segment and clears
    // the pipelines, tick 3 reopens it, tick 5 recalls the saved bindings, and ticks 2 and 4 only
    // wait. After tick 5 the phase wraps to 0 and normal ticks resume.
    switch (reconnectPhase)
    {
        case 1:
        {
            std::unique_lock lock (getSegmentLock());
            reader.resetSegment();
            segmentOpen = false;
            worker.clearPipelines();
            break;
        }

        case 3:
            openSharedMemory (false);
            break;

        case 5:
            recallSavedBindings();
            break;

        default:
            break;
    }

    reconnectPhase = (reconnectPhase + 1) % 6;
}

void Drak_NodesManager::followSegment()
{
    // A sound segment is kept, a notAttached one gets an ordinary open, and a lost one falls
    // through to the rebuild below.
    switch (reader.checkSegment())
    {
        case Shm_Capture::SegmentCheck::sound:
            // The bindings of a lost segment are looked for once its successor holds: the nodes
            // follow it within a second, and a recall is given 11 s from here.
            if (restorePending)
                recallSavedBindings();
            return;

        case Shm_Capture::SegmentCheck::notAttached:
            openSharedMemory (false);
            return;

        case Shm_Capture::SegmentCheck::lost:
            break;
    }

    // Removed, replaced, shrunk or overwritten: as a link refresh does, in one tick. Bindings kept
    // aside by an earlier loss stay as they are, whether their recall has started or not, so a
    // damage that goes on for longer than a recall waits loses none of them.
    if (! restorePending)
    {
        // Recalls under way are reduced to their node ids before the recallers are dropped.
        std::map<int, juce::uint32> recalling;
        for (const auto& [paramId, recaller] : recallers)
            recalling[paramId] = (juce::uint32) recaller->getSavedEntry().nodeId;
        recallers.clear();

        // The snapshot comes first, and an interrupted recall fills a parameter only where the
        // snapshot found nothing bound (0). A slot bound to node 7 now keeps 7 even if a recall
        // was bringing back node 9.
        snapshotNodeBindings();
        for (const auto& [paramId, nodeId] : recalling)
            if (savedBindings[paramId] == 0)
                savedBindings[paramId] = nodeId;

        restorePending = true;
    }

    // Abandoning, clearing the pipelines and the forced reopen all happen under one exclusive
    // lock, so no scan sees the segment half replaced.
    std::unique_lock lock (getSegmentLock());
    reader.abandonSegment();
    segmentOpen = false;
    worker.clearPipelines();
    openSharedMemoryLocked (true);
}

void Drak_NodesManager::setNodeListCallback (NodeListCallback callback)
{
    // The old callback is moved out under the lock and destroyed only when the function returns,
    // after the lock is released.
    NodeListCallback previous;
    {
        std::unique_lock lock (getSegmentLock());
        previous = std::exchange (onNodeListChanged, std::move (callback));
    }
}

juce::NodeEntry Drak_NodesManager::makeOwnEntry() const
{
    juce::NodeEntry own;
    // slotIndex -1 marks the hub's own entry, which has no slot in the segment.
    own.slotIndex = -1;
    own.nodeId = (juce::int32) currentInstanceId.load();
    own.colour = owner.getInstanceColour();
    own.isStereo = owner.isOutputStereo() ? 1 : 0;
    own.setLabel (owner.getInstanceLabel());
    return own;
}

const std::vector<juce::NodeEntry>& Drak_NodesManager::scanNodes()
{
    const SegmentReadHold hold (*this);
    const auto own = makeOwnEntry();

    // With no segment, the list holds the hub alone and nothing is pushed to followers.
    if (! reader.isAttached())
    {
        nodeList.resize (1);
        nodeList[0] = own;
        return nodeList;
    }

    const auto live = reader.scanSlots (liveSlots);

    // Entry 0 is the hub, and entries 1 to live are the live slots in scan order.
    if (nodeList.size() != (size_t) live + 1)
        nodeList.resize ((size_t) live + 1);

    // Only an entry that differs from the last scan is pushed, so followers hear of each change
    // once; entries dropped when the list shrinks are not pushed.
    if (nodeList[0] != own)
    {
        nodeList[0] = own;
        pushChangedEntry (own);
    }

    for (int k = 1; k <= live; ++k)
    {
        const auto entry = entryOf (liveSlots[(size_t) k - 1]);
        if (nodeList[(size_t) k] != entry)
        {
            nodeList[(size_t) k] = entry;
            pushChangedEntry (entry);
        }
    }

    return nodeList;
}

void Drak_NodesManager::pushChangedEntry (const juce::NodeEntry& entry)
{
    const auto id = (juce::uint32) entry.nodeId;
    // Stereo goes to its followers directly. Label and colour go through the same setters an edit
    // uses, which write them back and reach their followers.
    setFollowers (stereoFollowers, node_link::stereoFollowers, id, juce::var (entry.isStereo != 0));
    setNodeLabel (entry.nodeId, entry.getLabel());
    setNodeColour (entry.nodeId, entry.colour);
}

template <size_t N>
void Drak_NodesManager::setFollowers (const std::map<juce::uint32, std::bitset<34>>& followers,
                                      const std::array<int, N>& list,
                                      juce::uint32 nodeId,
                                      const juce::var& value)
{
    // Id 0 stands for no node and is never followed.
    if (nodeId == 0)
        return;

    const auto found = followers.find (nodeId);
    if (found == followers.end())
        return;

    // a copy: the parameters' listeners may bind and unbind, changing the map
    const auto flags = found->second;
    // Bit p of a node's flags marks list[p] as one of its followers.
    for (size_t p = 0; p < N; ++p)
        if (flags.test (p))
            params.setNonAutomatableValue (nullptr, list[p], value);
}

template <size_t N>
void Drak_NodesManager::setFollower (std::map<juce::uint32, std::bitset<34>>& followers,
                                     const std::array<int, N>& list,
                                     int followerParamId,
                                     juce::uint32 nodeId,
                                     bool follows)
{
    // A parameter that is not in the list gives a negative position and is ignored, and so is node
    // id 0.
    const auto position = node_link::followerPosition (list, followerParamId);
    if (nodeId == 0 || position < 0)
        return;

    // operator[] creates the node's flags on first use.
    auto& flags = followers[nodeId];
    flags.set ((size_t) position, follows);

    // A new follower is set again to its own current value. Clearing the last flag removes the
    // node from the map, so the map holds only nodes that are followed.
    if (follows)
        params.setNonAutomatableValue (nullptr,
                                       followerParamId,
                                       params.getNonAutomatableValue (followerParamId));
    else if (flags.none())
        followers.erase (nodeId);
}

void Drak_NodesManager::setLabelFollower (int followerParamId, juce::uint32 nodeId, bool follows)
{
    setFollower (labelFollowers, node_link::nodeNameFollowers, followerParamId, nodeId, follows);
}

void Drak_NodesManager::setColourFollower (int followerParamId, juce::uint32 nodeId, bool follows)
{
    setFollower (colourFollowers, node_link::nodeColourFollowers, followerParamId, nodeId, follows);
}

void Drak_NodesManager::setStereoFollower (int followerParamId, juce::uint32 nodeId, bool follows)
{
    setFollower (stereoFollowers, node_link::stereoFollowers, followerParamId, nodeId, follows);
}

//==============================================================================
void Drak_NodesManager::setNodeLabel (int nodeId, const juce::String& label)
{
    auto id = (juce::uint32) nodeId;

    if (isOwnId (id))
    {
        // Renaming the hub itself clears the host-name flag, so a later restored identity is
        // applied again.
        owner.setInstanceLabel (label);
        owner.setLabelFromHost (false);
    }
    else if (id != 0)
    {
        const SegmentReadHold hold (*this);
        // A node that is not found in the segment is left alone, but its followers are still
        // updated below.
        if (const auto slot = reader.findNodeSlot (id); slot >= 0)
            reader.setSlotLabel (slot, label);
    }

    setFollowers (labelFollowers, node_link::nodeNameFollowers, id, label);
}

void Drak_NodesManager::setNodeColour (int nodeId, juce::uint32 argb)
{
    auto id = (juce::uint32) nodeId;

    if (isOwnId (id))
    {
        // The hub's own colour is always stored opaque, while a node's colour is written as given.
        owner.setInstanceColour (argb | 0xff000000u);
        owner.setLabelFromHost (false);
    }
    else if (id != 0)
    {
        const SegmentReadHold hold (*this);
        if (const auto slot = reader.findNodeSlot (id); slot >= 0)
            reader.setSlotColour (slot, argb);
    }

    setFollowers (colourFollowers, node_link::nodeColourFollowers, id, (int) argb);
}

Drak_NodesManager::SegmentNode Drak_NodesManager::findSegmentNode (int nodeId)
{
    auto id = (juce::uint32) nodeId;
    const auto own = isOwnId (id);
    SegmentNode found;

    if (own)
    {
        // The hub's label and colour come from the owner, with the colour made opaque, yet its
        // slot is still looked up below for the stereo flag.
        found.label = owner.getInstanceLabel();
        found.colour = owner.getInstanceColour() | 0xff000000u;
    }

    const SegmentReadHold hold (*this);
    found.slot = reader.findNodeSlot (id);
    // A node with no slot keeps the SegmentNode defaults.
    if (found.slot >= 0)
    {
        found.stereo = reader.getSlotStereo (found.slot);
        if (! own)
        {
            found.label = reader.getSlotLabel (found.slot);
            found.colour = reader.getSlotColour (found.slot);
        }
    }

    return found;
}

juce::String Drak_NodesManager::getNodeLabel (int nodeId) { return findSegmentNode (nodeId).label; }

juce::uint32 Drak_NodesManager::getNodeColour (int nodeId) { return findSegmentNode (nodeId).colour; }

bool Drak_NodesManager::isNodeBound (int slot, juce::uint32 nodeId) const
{
    // For the hub, bound means any bit set in either entry of ownBoundMask, whatever slot is asked
    // about.
    if (isOwnId (nodeId))
        return (ownBoundMask[0] | ownBoundMask[1]) != 0;

    // A node with no slot (-1) cannot be bound.
    if (slot == -1)
        return false;

    // Otherwise the node is bound when any meter-slot pipeline reads that segment slot.
    for (const auto* pipeline : slotPipelines)
        if (pipeline->getBoundSlot() == slot)
            return true;

    return false;
}
