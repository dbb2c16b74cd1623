#pragma once

#include "Drak_NodeMeterConfig.h"
#include "Drak_NodeRegistryOwner.h"
#include "NodeEntry.h"
#include "QvSharedMemoryReader.h"
#include "ShmPipelines.h"
#include "Shm_Worker.h"

#include "framework/core/QvParamsManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "shared_names/ScreenType.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

/** The hub's registry of nodes. It owns the segment reader (Shm_Capture), the 38 node-fed
    pipelines (one per meter slot; the A and B loudness slots of a screen share one), the reader
    thread "Qv Meter Mother Thread" and the node list the editor shows, the hub itself first.

    Once a second, on the message thread, it writes the hub heartbeat, scans the 64 node slots
    (clearing those whose node stopped beating), rebuilds the node list and pushes changed names,
    colours and stereo flags into the parameters that show each node. It keeps, per screen, a
    mirror of every setting a request to a node carries, and sends a node a new request when one
    of them changes while the screen shows that node's meter. It listens to 152 hub parameters.

    Its parameter callback binds meter slots to nodes, or to the hub itself, whenever a meter-slot
    parameter changes (keeping the slots of a screen consistent), reads a screen's node pipelines
    only while the screen shows their meter, and follows the VU variants. Saved bindings are
    recalled by node id once their node holds a slot; the link refresh rebuilds the segment and
    recalls every binding. Setting a parameter calls its listeners at once, so the callback
    re-enters itself; guards end that recursion.

    Threads and locks:
    - Message thread: construction, destruction, the timer, the parameter callback, the node
      list, labels and colours, requests, delayed removals, recalls and the link refresh. A
      parameter set on another thread (the loudness bridge writes some of the screen's loudness
      settings on the device thread) calls back there; the callback hands it to the message
      thread, which applies the value the parameter holds by then, unless the registry is gone.
    - openSharedMemory and restoreSavedInstance may also run on the host's thread (preparation,
      state load); they hold the segment lock exclusively, so they never meet a scan, a label
      operation or a claim half-way. The identity getters may be called from any thread.
    - configurePipelines and setProcessingEnabled run on the thread that prepares the hub;
      disabling waits for a pass of the reader thread to end, so the updaters are reconfigured
      while nothing reads them.
    - The segment lock is held shared by message-thread work only, never twice at once: work
      that runs inside a scan (write-backs, listeners of the parameters it sets) re-enters the
      scan's hold instead of taking the lock again.
    - Lock order: segment lock, then the reader's table lock, then a request record's lock; the
      reader thread's list lock alone or after the segment lock.
*/
class Drak_NodesManager
    : public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::Timer
{
public:
    static constexpr int numScreens = 2;
    static constexpr int timerIntervalMs = 1000;
    static constexpr int removalDelayMs = 300;

    /** Where the registry's time and segment come from; tests replace them. */
    struct Options
    {
        juce::String segmentName; // empty: getDefaultSegmentName()
        ShmSecondsClock seconds; // empty: the system's seconds since boot
        const juce::qv::dsp_meter::MClock* meterClock = nullptr; // null: the system clock

        /** Told the id of every parameter change the registry receives, before it is handled
            (tests count the deliveries of construction with it). */
        std::function<void (int paramId)> onParameterDelivered;
    };

    /** Builds the pipelines and the (stopped) reader thread, registers its listeners (114 of the
        152 registrations deliver the parameter's value at once), validates and opens the segment
        and starts its one-second timer. */
    Drak_NodesManager (Drak_NodeRegistryOwner& owner, juce::QvParamsManager& params, Options options);
    Drak_NodesManager (Drak_NodeRegistryOwner& owner, juce::QvParamsManager& params);
    ~Drak_NodesManager() override;

    /** The segment name every registry built afterwards uses when its options name none: the real
        one unless a test process set another (empty restores the real one). */
    static void setSegmentNameOverride (const juce::String& name);
    static juce::String getDefaultSegmentName();

    //==============================================================================
    // The segment and the hub's identity.

    /** Opens (creating when needed) and maps the segment and confirms the hub's instance id.
        Without forceReopen an attached reader is left as it is. Any thread. */
    void openSharedMemory (bool forceReopen);

    /** A state load brought another identity: it is kept as the saved one, the segment is
        reopened and the next open applies the label and colour to the hub unless the host has
        named it. Any thread. */
    void restoreSavedInstance (juce::uint32 savedId, const juce::String& label, juce::uint32 argb);

    bool isSegmentOpen() const noexcept { return segmentOpen.load(); }

    /** The hub's own node id (0 before the first open): a meter slot bound to it reads the hub's
        own measurement. Any thread. */
    juce::uint32 getInstanceId() const noexcept { return currentInstanceId.load(); }

    /** True for the hub's own id (never 0): a meter slot bound to it reads the hub's own
        measurement. Any thread. */
    bool isOwnId (juce::uint32 nodeId) const noexcept
    {
        return nodeId != 0 && nodeId == currentInstanceId.load();
    }

    /** True exactly when a meter-slot value binds the hub itself: a node entry whose node id is
        the hub's own. An unbound slot or a value of the wrong kind binds no node. Any thread. */
    bool slotBindsHub (const juce::var& slotValue) const noexcept;

    juce::uint32 getSavedInstanceId() const noexcept { return savedInstanceId.load(); }

    /** The saved id an open had to give up because a node held it, or 0. */
    juce::uint32 getReplacedInstanceId() const noexcept { return replacedInstanceId.load(); }

    //==============================================================================
    // Playback (the thread that prepares the hub).

    /** Configures the 38 updaters: the spectrum ones with 4096 samples, the level ones with two
        channels, the others with the host's figures. Call with processing disabled. */
    void configurePipelines (double sampleRate, int blockSize, int inChannels);

    void setProcessingEnabled (bool enabled) { worker.setEnabled (enabled); }

    //==============================================================================
    // Node list (message thread).

    /** The hub's heartbeat, the scan and the node list, or one step of a link refresh. */
    void timerCallback() override;

    /** Lists the hub and every live node, clearing slots whose node stopped beating, and pushes
        each changed entry's name, colour and stereo flag to the parameters that show it. Takes the
        segment lock shared unless this thread already holds it. */
    const std::vector<juce::NodeEntry>& scanNodes();

    const std::vector<juce::NodeEntry>& getNodeList() const noexcept { return nodeList; }

    using NodeListCallback = std::function<void (std::vector<juce::NodeEntry>)>;

    /** Installs (or, with an empty function, removes) the node list's receiver: it gets a copy of
        the list every second. Installed under the segment lock held exclusively, so it is never
        replaced while it runs. */
    void setNodeListCallback (NodeListCallback callback);

    /** Renames or recolours a node by id (or alternate id), or the hub itself by its own id, and
        tells every parameter that shows it. Labels are cut to 31 bytes on a character boundary. */
    void setNodeLabel (int nodeId, const juce::String& label);
    void setNodeColour (int nodeId, juce::uint32 argb);

    /** Where a node sits in the segment: the in-use slot holding the id (searched by node id,
        then by alternate id), -1 when none does, and that slot's stereo bit as the node list
        reads it (0 when none); with its label and colour as getNodeLabel and getNodeColour give
        them. */
    struct SegmentNode
    {
        int slot = -1;
        juce::uint8 stereo = 0;
        juce::String label;
        juce::uint32 colour = juce::NodeEntry::defaultColour;
    };

    /** Searches once under the segment lock held shared (re-entering this thread's hold), so the
        four fields come from one state of the segment. */
    SegmentNode findSegmentNode (int nodeId);

    /** A node's label and colour; the defaults (empty, 0xff98cfc9) for an id no slot holds. */
    juce::String getNodeLabel (int nodeId);
    juce::uint32 getNodeColour (int nodeId);

    /** The screen's meter-slot bindings as last applied: slot parameter id -> node id (0 where no
        node is bound). A copy, so the caller may change bindings while walking it. */
    std::map<int, juce::uint32> getSlotBindings (int screen) const;

    /** Whether the hub uses the node: for its own id, whether any meter slot reads the hub's own
        measurement; for a node, whether any pipeline reads its slot. */
    bool isNodeBound (int slot, juce::uint32 nodeId) const;

    /** Whether a name, colour or stereo parameter (one of the follower lists of MeterTypeMasks.h)
        shows the node, so a new name, colour or stereo state of it reaches the parameter. Starting
        to follow sets the parameter again to its own value, so its listeners read it afresh. */
    void setLabelFollower (int followerParamId, juce::uint32 nodeId, bool follows);
    void setColourFollower (int followerParamId, juce::uint32 nodeId, bool follows);
    void setStereoFollower (int followerParamId, juce::uint32 nodeId, bool follows);

    //==============================================================================
    // Requests (message thread).

    /** The request for a node slot: this hub as requester, the screen's meter-type bit and the
        configuration of `meterTypeBit`; switching the bit on or off in the set of meter types this
        hub wants from the slot. `index` is the level slot (0-7) of a level request. */
    void buildNodeRequest (Shm_RequestData& out,
                           int slot,
                           int screen,
                           juce::uint16 meterTypeBit,
                           bool on,
                           int index);

    /** buildNodeRequest, handed to the reader for its next pass. Slot -1 does nothing. */
    void sendNodeRequest (int slot, int screen, juce::uint16 meterTypeBit, bool on, int index);

    /** The request word kept for a slot (0 when this hub wants nothing from it). */
    juce::uint32 getSlotRequestWord (int slot) const;

    const Drak_NodeMeterConfig& getMeterConfig (int screen) const noexcept
    {
        return meterConfigs[screenIndex (screen)];
    }

    //==============================================================================
    // Delayed pipeline removal (message thread).

    /** 300 ms from now the meter slot's pipeline leaves the reader thread's list; unless
        keepBinding it forgets its node, unless keepRequest the node's request entry is freed (when
        no other pipeline reads that slot by then). One removal per parameter: while one is
        pending, further requests are ignored. */
    void scheduleDelayedPipelineRemoval (int paramId, bool keepBinding, bool keepRequest);

    /** Call whenever a meter slot's pipeline is bound or listed again: a pending removal of that
        pipeline then leaves list and binding alone (it still frees the request entry of the node it
        was scheduled for, when it would have and no pipeline reads that slot any more), and a later
        removal request is honoured. A pipeline only listed again (bindingChanged false) supersedes
        only a removal that keeps the binding: an unbinding still pending goes ahead. */
    void supersedePendingRemoval (int paramId, bool bindingChanged = true);

    bool hasPendingRemoval (int paramId) const;

    //==============================================================================
    // Saved bindings and the link refresh (message thread).

    /** Binds the meter slot to the saved node once the node holds a slot: at once when it does,
        else tried every second, at most 11 more times; a slot whose node never comes is emptied
        through the registry's own unbinding. While a recall of the parameter is pending, another
        one is ignored. */
    void restoreSavedNodeIdConnection (int paramId, const juce::NodeEntry& entry);
    bool hasPendingRecall (int paramId) const;

    /** The node list's refresh button: remembers every meter slot's node and the listed nodes'
        labels and colours, unbinds every meter slot, and starts the reconnect sequence (one step
        per tick: reset, -, reopen, -, bind the same nodes again by id). False, doing nothing, while
        a refresh runs. */
    bool startLinkRefresh();
    bool isLinkRefreshRunning() const noexcept { return reconnectPhase > 0; }

    /** The first part of a refresh on its own: the meter slots' node ids (0 for an empty slot),
        the listed nodes' labels and colours (never the hub's own), then every meter slot unbound. */
    void snapshotNodeBindings();

    //==============================================================================
    // Screen types and meter slots.

    /** The VU cell's meter-slot parameter of the screen (cells 0-3), or -1. */
    static int vuSlotParamId (int screen, int vuIndex) noexcept;

    /** Loudness variants, correlation resolutions and the two VU screens each form a family; every
        other screen type is one by itself; a number outside the screen types belongs to none. */
    static bool isSameMeterFamily (int typeA, int typeB) noexcept;

    /** The node ids (0 where the value is no node entry) of the meter slots the screen type shows,
        in ascending parameter order; returns how many. */
    int collectSlotNodeIds (int (&out)[16], int screen, int screenType) const;

    //==============================================================================
    // Pipelines, for the readers of node results (meters, hardware bridges) and the processor.

    /** The pipeline of a meter-slot parameter (405-444), or null for any other id. */
    Shm_Pipeline* getPipeline (int paramId) const noexcept;

    ShmPipeline_VU_dbfs& getVuPipeline (int screen, int cell) noexcept;
    ShmPipeline_LVL& getLevelPipeline (int screen, int slot) noexcept;
    ShmPipeline_LUFS& getLoudnessPipeline (int screen) noexcept
    {
        return lufsPipelines[screenIndex (screen)];
    }
    ShmPipeline_FFT& getSpectrumPipeline (int screen) noexcept { return fftPipelines[screenIndex (screen)]; }
    ShmPipeline_KMTR& getKMeterPipeline (int screen) noexcept { return kmtrPipelines[screenIndex (screen)]; }
    ShmPipeline_DORR& getLedBarPipeline (int screen) noexcept { return dorrPipelines[screenIndex (screen)]; }

    /** 0, 1, 2: the 30-, 10- and 3-band correlation of the screen. */
    ShmPipeline_CORR& getCorrelationPipeline (int screen, int resolution) noexcept;

    /** Registers (or clears) a reader thread on the 38 node-fed pipelines, the left screen's 19
        first: the editor registers the message thread here and on the processor's own pipelines.
        A pipeline whose two reader slots hold other threads is left as it is. */
    void registerReaderThreadOnNodePipelines (juce::qv::dsp_meter::ReaderThreadId id) noexcept;
    void unregisterReaderThreadOnNodePipelines (juce::qv::dsp_meter::ReaderThreadId id) noexcept;

    Shm_Capture& getReader() noexcept { return reader; }
    Shm_Worker& getWorker() noexcept { return worker; }

    /** The registry's segment lock, for the node list's own reads of the segment. */
    std::shared_mutex& getSegmentLock() noexcept { return reader.getSegmentLock(); }

    //==============================================================================
    void nonAutomatableParamValueChanged (int paramId, const juce::var& value) override;

private:
    friend struct Drak_NodesManagerTestAccess;

    /** Every node-fed pipeline's updater, screen by screen: VU, levels, correlation, loudness,
        K-meter, spectrum, LED-bar. */
    template <typename Fn>
    void forEachNodeUpdater (Fn&& fn)
    {
        for (int screen = 0; screen < numScreens; ++screen)
        {
            for (int cell = 0; cell < 4; ++cell)
                fn (getVuPipeline (screen, cell).getTypedUpdater());
            for (int slot = 0; slot < 8; ++slot)
                fn (getLevelPipeline (screen, slot).getTypedUpdater());
            for (int resolution = 0; resolution < 3; ++resolution)
                fn (getCorrelationPipeline (screen, resolution).getTypedUpdater());
            fn (getLoudnessPipeline (screen).getTypedUpdater());
            fn (getKMeterPipeline (screen).getTypedUpdater());
            fn (getSpectrumPipeline (screen).getTypedUpdater());
            fn (getLedBarPipeline (screen).getTypedUpdater());
        }
    }

    class DelayedPipelineRemover;
    class SavedNodeConnectionRecaller;

    /** A meter slot's binding as last applied: the node's segment slot and its id. */
    struct SlotBinding
    {
        int slot = -1;
        juce::uint32 nodeId = 0;
    };

    static size_t slotIndexOf (int paramId) noexcept
    {
        return (size_t) (paramId - Drak_ParamId::meterSlots.first);
    }

    static size_t screenIndex (int screen) noexcept { return screen != 0 ? 1 : 0; }

    /** The message thread's shared hold of the segment lock; nested holds share the outer one. */
    class SegmentReadHold
    {
    public:
        explicit SegmentReadHold (Drak_NodesManager& registry);
        ~SegmentReadHold();

    private:
        Drak_NodesManager& registry;
        JUCE_DECLARE_NON_COPYABLE (SegmentReadHold)
    };

    void registerParamListeners();
    void initSlotTables();
    void openSharedMemoryLocked (bool forceReopen);
    void runReconnectPhase();
    /** The tick's check that the segment under the name is still the one mapped, sound; a lost
        one is replaced (or another hub's found) at once and the bindings found again in it. */
    void followSegment();

    juce::NodeEntry makeOwnEntry() const;
    void pushChangedEntry (const juce::NodeEntry& entry);
    template <size_t N>
    void setFollower (std::map<juce::uint32, std::bitset<34>>& followers,
                      const std::array<int, N>& list,
                      int followerParamId,
                      juce::uint32 nodeId,
                      bool follows);
    template <size_t N>
    void setFollowers (const std::map<juce::uint32, std::bitset<34>>& followers,
                       const std::array<int, N>& list,
                       juce::uint32 nodeId,
                       const juce::var& value);

    // binding, screen types and VU variants
    void applyMeterSlot (int paramId, const juce::var& value);
    void connectSlotPipeline (int paramId,
                              int screen,
                              juce::uint16 meterTypeBit,
                              const juce::NodeEntry& entry,
                              bool connect);
    void syncSiblingSlots (int screen, juce::uint16 meterTypeBit, const juce::NodeEntry& bound);
    void clearDuplicateSlot (int screen, juce::uint16 meterTypeBit, int nodeId, int isStereo);
    void
        propagateScreenNode (int screen, int sourceParamId, const juce::NodeEntry& entry, int previousNodeId);
    int findNodeSlot (juce::NodeEntry& entry);
    void listPipeline (Shm_Pipeline& pipeline);
    void applyScreenType (int screen, const juce::var& value);
    void releaseShownMeters (int screen, int shownType);
    void applyVuVariant (int screen, const juce::var& value);
    static std::vector<int> slotParamsShownBy (int screen, int screenType);
    juce::NodeEntry entryOfParam (int paramId) const;
    void setEntryOfParam (int paramId, const juce::NodeEntry& entry, bool excludeRegistry);

    // saved binding recall
    bool checkSavedNode (int paramId, juce::NodeEntry& entry);
    void applySavedNode (int paramId, bool found, juce::NodeEntry& entry);
    void recallSavedBindings();

    // configuration cases of the parameter callback
    bool applyConfigParam (int paramId, const juce::var& value);
    bool applyLevelRmsMode (int paramId, const juce::var& value);
    bool applyLevelReset (int paramId, const juce::var& value);
    void applyVuStyle (const juce::var& value);
    juce::qv::ScreenType shownScreenType (int screen) const;
    /** The pipeline whose request carries a setting of this meter, while the screen shows it. */
    Shm_Pipeline* shownPipeline (int screen, juce::uint16 meter);
    void sendIfShown (int screen, juce::uint16 meter);
    bool applySpectrumScale (int screen, const juce::var& value);
    void applyParameter (int paramId, const juce::var& value);
    void sendForPipeline (Shm_Pipeline& pipeline, int screen, int index);

    // delayed removal
    void finishRemoval (std::uint64_t serial);
    void releaseRequestIfUnused (juce::uint32 nodeId, int slot, const Shm_Pipeline* leaving);

    Drak_NodeRegistryOwner& owner;
    juce::QvParamsManager& params;
    const juce::qv::dsp_meter::MClock& meterClock;
    std::function<void (int)> onParameterDelivered;

    Shm_Capture reader;

    std::array<ShmPipeline_VU_dbfs, 8> vuPipelines;
    std::array<ShmPipeline_LUFS, 2> lufsPipelines;
    std::array<ShmPipeline_CORR, 6> corrPipelines;
    std::array<ShmPipeline_KMTR, 2> kmtrPipelines;
    std::array<ShmPipeline_DORR, 2> dorrPipelines;
    std::array<ShmPipeline_FFT, 2> fftPipelines;
    std::array<ShmPipeline_LVL, 16> levelPipelines;

    Shm_Worker worker;

    // Identity: written under the segment lock held exclusively, read anywhere.
    std::atomic<juce::uint32> currentInstanceId { 0 };
    std::atomic<juce::uint32> replacedInstanceId { 0 };
    std::atomic<juce::uint32> savedInstanceId { 0 };
    juce::String savedInstanceLabel; // guarded by the segment lock
    juce::uint32 savedInstanceColour = juce::NodeEntry::defaultColour; // guarded by the segment lock
    bool savedIdentityPending = true; // the next open applies it; guarded by the segment lock
    std::atomic<bool> segmentOpen { false };

    /** The meter slot parameters' pipelines, by id - 405. */
    std::array<Shm_Pipeline*, 40> slotPipelines {};

    std::array<int, numScreens> currentScreenType {};
    std::array<juce::uint16, numScreens> currentScreenMask { 1, 1 };
    std::array<Drak_NodeMeterConfig, numScreens> meterConfigs;

    std::vector<juce::NodeEntry> nodeList;
    std::array<juce::QvSharedMemoryReader::LiveSlot, ShmFormat::slotCount> liveSlots;
    NodeListCallback onNodeListChanged;
    int readHoldDepth = 0; // message thread

    int reconnectPhase = 0;
    bool restorePending = false;
    std::map<int, juce::uint32> savedBindings; // meter-slot parameter -> node id, for the refresh
    std::map<juce::uint32, juce::String> savedLabels; // node id -> label at the last refresh
    std::map<juce::uint32, juce::uint32> savedColours;

    std::unordered_map<int, juce::uint32> slotRequestWords;
    std::array<juce::uint16, numScreens> ownBoundMask {};

    std::array<SlotBinding, 40> screenSlots {};
    bool movingBinding = false; // a node moves between slots of a screen: its requests stay
    std::array<bool, numScreens> screenNodeGuard {};
    std::array<int, numScreens> lastNonSingleVuType {};
    std::array<int, numScreens> vuVariantState { 4, 4 };

    // Which parameters show each node (bit = position in the follower lists of MeterTypeMasks.h).
    std::map<juce::uint32, std::bitset<34>> labelFollowers;
    std::map<juce::uint32, std::bitset<34>> colourFollowers;
    std::map<juce::uint32, std::bitset<34>> stereoFollowers;

    std::unordered_map<int, std::unique_ptr<SavedNodeConnectionRecaller>> recallers;
    std::unordered_map<int, std::unique_ptr<DelayedPipelineRemover>> removers;
    std::vector<std::unique_ptr<DelayedPipelineRemover>> supersededRemovers;
    std::uint64_t nextRemoverSerial = 1;

    // Made on the message thread before any listener exists: other threads only copy it, since
    // a weak reference's first creation is not thread-safe.
    juce::WeakReference<Drak_NodesManager> weakSelf;

    std::vector<juce::QvParamsManager::NonAutomatableListenerHandle> listenerHandles;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Drak_NodesManager)
    JUCE_DECLARE_NON_COPYABLE (Drak_NodesManager)
};

//==============================================================================
/** One pending removal of a meter slot's pipeline (Drak_NodesManager::scheduleDelayedPipelineRemoval):
    a one-shot timer. It remembers the node and slot the pipeline read when the removal was asked
    for, so a binding made meanwhile can never lose its request through it.

    Thread contract: message thread only. The registry owns it; after it fired, a call posted to
    the message thread has the registry delete it, and finds nothing to do once the registry is
    gone.
*/
class Drak_NodesManager::DelayedPipelineRemover : public juce::Timer
{
public:
    DelayedPipelineRemover (Drak_NodesManager& manager,
                            int paramId,
                            bool keepBinding,
                            bool keepRequest,
                            int delayMs,
                            std::uint64_t serial);

    void timerCallback() override;

    /** The pipeline was bound or listed again: only the request release is left to do. */
    void supersede() noexcept { superseded = true; }

    int getParamId() const noexcept { return paramId; }
    int getDelayMs() const noexcept { return delayMs; }
    bool keepsBinding() const noexcept { return keepBinding; }
    bool keepsRequest() const noexcept { return keepRequest; }
    bool hasFired() const noexcept { return fired; }
    bool isSuperseded() const noexcept { return superseded; }
    std::uint64_t getSerial() const noexcept { return serial; }

private:
    Drak_NodesManager& manager;
    const int paramId;
    const int delayMs;
    const bool keepBinding;
    const bool keepRequest;
    const std::uint64_t serial;
    juce::uint32 nodeId = 0; // what the pipeline read when the removal was asked for
    int slot = -1;
    bool superseded = false;
    bool fired = false;
    std::function<void()> asyncDestructor = [] {};

    JUCE_DECLARE_NON_COPYABLE (DelayedPipelineRemover)
};

//==============================================================================
/** One pending recall of a saved binding (Drak_NodesManager::restoreSavedNodeIdConnection): tries
    at once, then on a one-second timer up to 11 times, and posts the outcome to the message
    thread, where the registry applies it and deletes the recaller.

    Thread contract: message thread only. The posted outcome holds a weak reference to the
    registry and a copy of the entry, so it does nothing once the registry is gone.
*/
class Drak_NodesManager::SavedNodeConnectionRecaller : public juce::Timer
{
public:
    static constexpr int intervalMs = 1000;
    static constexpr int maxTimedTries = 11;

    SavedNodeConnectionRecaller (Drak_NodesManager& registry, int paramId, const juce::NodeEntry& entry);

    /** The first try; the timer starts only when it fails. */
    void connectWithSavedNode();
    void timerCallback() override;

    const juce::NodeEntry& getSavedEntry() const noexcept { return savedEntry; }
    int getRetryCount() const noexcept { return retryCount; }

private:
    void postApply (bool found);

    std::function<bool (juce::NodeEntry&)> checkFunction;
    std::function<void (bool, juce::NodeEntry&)> applyFunction;
    juce::NodeEntry savedEntry; // its id becomes the node's current one when found by alternate id
    int retryCount = 0;

    JUCE_DECLARE_NON_COPYABLE (SavedNodeConnectionRecaller)
};
