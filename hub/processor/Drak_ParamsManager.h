#pragma once

#include "Kestrel2UndoManager.h"
#include "QvSettingsFile.h"
#include "framework/core/CommandManager.h"
#include "framework/core/QvParamsManager.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"
#include "hub/params/Drak_ParamIds.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Drak_PluginInstance;
class Drak_NodesManager;

namespace juce
{
struct NodeEntry;
class QvDawParameter;
} // namespace juce

/** The hub's parameter manager: the one automatable parameter "ENGAGE" and the fixed table of 513
    non-automatable parameters (ids 0 to 512), each with its key, default and saved flag. It keeps
    related parameters consistent (VU screen variants, the per-screen list of screen types), writes
    the nine per-user settings through to the settings file, owns the undo history and the
    snapshots of "ENGAGE" and takes the "copy", "undo" and "redo" commands.

    Thread contract: message thread only, construction included. Other threads reach the table
    through the barriers (one per saved parameter outside the meter slots).
*/
class Drak_ParamsManager
    : public juce::QvParamsManager
    , public juce::CommandListener
    , public juce::AsyncUpdater
    , public juce::Timer
{
public:
    static constexpr int numParameters = Drak_ParamId::numParameters;

    /** What VST3 and LV2 hosts store "ENGAGE" under; never to change. */
    static constexpr const char* engageParameterId = "engage";
    static constexpr int numSnapshots = 32;

    /** The snapshots of "ENGAGE" and the clipboard of "copy". Every change of "ENGAGE" is kept
        in the current snapshot. The values and the index are atomic because a host saves and loads
        the state on threads of its own; the clipboard is the message thread's. */
    class SnapshotStore
    {
    public:
        SnapshotStore() { fill (1.0f); }

        /** The value of snapshot n; 0 outside 0..31. */
        float get (int n) const noexcept
        {
            return isPositiveAndBelow (n) ? values[(size_t) n].load (std::memory_order_relaxed) : 0.0f;
        }

        /** Ignored outside 0..31. */
        void set (int n, float value) noexcept
        {
            if (isPositiveAndBelow (n))
                values[(size_t) n].store (value, std::memory_order_relaxed);
        }

        void fill (float value) noexcept
        {
            for (auto& v : values)
                v.store (value, std::memory_order_relaxed);
        }

        std::array<float, numSnapshots> getAll() const noexcept
        {
            std::array<float, numSnapshots> all {};
            for (size_t n = 0; n < all.size(); ++n)
                all[n] = values[n].load (std::memory_order_relaxed);
            return all;
        }

        /** The snapshot "ENGAGE" belongs to; outside 0..31 nothing is applied or kept. */
        int getCurrent() const noexcept { return current.load(); }
        void setCurrent (int index) noexcept { current.store (index); }

        float clipboardValue = 0.0f;
        bool clipboardValid = false;

    private:
        static bool isPositiveAndBelow (int n) noexcept { return n >= 0 && n < numSnapshots; }

        std::array<std::atomic<float>, numSnapshots> values;
        std::atomic<int> current { 0 };
    };

    /** processor may be null (a manager on its own, as in tests). Gets the settings file and reads
        or creates it, adds "ENGAGE" and every non-automatable parameter with its initial value. */
    explicit Drak_ParamsManager (Drak_PluginInstance* processor = nullptr);
    ~Drak_ParamsManager() override;

    //==============================================================================
    /** A fresh default of the id; ids outside the table give the int -1. The defaults of
        "CLOCK DATA" read the local time now, or the given time. */
    static juce::var getDefaultValue (int id);
    static juce::var getDefaultValue (int id, const juce::Time& localTime);

    /** The value as the id may hold it, for values from outside (host state, presets): a number
        of the id's kind clamped to its range (a bool parameter reads a number as off below 0.5,
        on from it), a node entry read whole; anything of another kind, or not finite, gives the
        id's default. Arrays are passed on for the id's own rules to check. */
    static juce::var conformToParameter (int id, const juce::var& value);

    /** The range the table gives a number of the id, or nothing when it gives none. */
    static std::optional<juce::Range<double>> getValueRange (int id);

    static bool isSavedInState (int id);
    static bool isSettingsFileParameter (int id);

    /** The id's key as persisted (empty outside the table). Some keys are shared by two ids. */
    static juce::String getKey (int id);

    /** The first id whose key equals the text exactly, or -1. */
    static int findIdForKey (const juce::String& key);

    /** The settings-file property of the id: its key with every space replaced by an underscore. */
    static juce::Identifier getSettingsPropertyName (int id);

    //==============================================================================
    /** Adds the type to the screen's list of shown types (most recent last), dropping the other
        variants of its family and the single VU, then sets paramId (one of
        Drak_ParamId::screenMeterTypes) to the new list. */
    void pushScreenMeterType (int paramId, int type);

    void setNonAutomatableValue (juce::QvParamsManager::NonAutomatableParamListener* excluded,
                                 int id,
                                 const juce::var& value) override;

    /** Also keeps a change of "ENGAGE" in the current snapshot, so a saved state holds it. */
    void setValue (juce::QvParamsManager::AutomatableParamListener* source, int index, float value) override;

    /** "copy", "undo" and "redo"; false for every other command. */
    bool handleCommand (const juce::QvCommand& command) override;

    /** Applies the current snapshot to "ENGAGE". */
    void handleAsyncUpdate() override;

    /** State-load completion: once every barrier has delivered, the load is over. */
    void timerCallback() override;

    //==============================================================================
    /** Selects a snapshot (0..31) and requests its application on the message thread. */
    void selectSnapshot (int index);

    SnapshotStore& getSnapshots() noexcept { return snapshots; }
    const SnapshotStore& getSnapshots() const noexcept { return snapshots; }
    Kestrel2UndoManager& getUndoHistory() noexcept { return undoHistory; }
    juce::QvSettingsFile* getSettingsFile() const noexcept { return settingsFile; }

    /** The hand-over of a saved parameter, or null (unsaved ids and the meter slots have none). */
    juce::ThreadBarierNonAutomatableParameter* getBarrier (int id) const;

    /** Marks the start of a state load; the 100 ms completion timer ends it. */
    void beginStateLoad();
    bool isStateLoading() const noexcept { return stateLoading.load(); }
    bool isApplyingSnapshotZero() const noexcept { return applyingSnapshotZero.load(); }
    void setApplyingSnapshotZero (bool applying) noexcept { applyingSnapshotZero.store (applying); }

    /** Applies a saved state (host state or preset file) on any thread. Returns false, changing
        nothing, for data that is not exactly one well-formed tree of the hub's type.

        Everything a host can see is in place when it returns: the identity, the snapshots,
        "ENGAGE" (snapshot 0, which becomes the current one) and, through the barriers' pending
        values, what a state saved right after would hold. Parameters reach their listeners when
        the barriers deliver on the message thread. The message thread's own work (the undo
        history and the manager's listeners of "ENGAGE", the saved meter-slot bindings) runs at
        once when called there, otherwise shortly after; by then it follows what the host set
        meanwhile. */
    bool loadStateFromData (const void* data, size_t sizeInBytes);

    /** What a state saved now holds for the id (any thread): a value a load handed over and not
        yet delivered, else the current one. */
    juce::var getValueForSaving (int id) const;

    /** What a state saved now holds for snapshot n (any thread): the current snapshot holds what
        the host sees of "ENGAGE", which a host change reaches before the message thread does. */
    float getSnapshotValueForSaving (int n) const;

    /** The registry's instance ids (any thread); without a registry, the id the last state load
        brought, 0 before any. */
    juce::int32 getInstanceId() const;
    juce::int32 getSavedInstanceId() const;

    /** The node registry as a state load and a save use it. Each hook may be empty. */
    struct RegistryHooks
    {
        std::function<juce::int32()> getInstanceId;
        std::function<juce::int32()> getSavedInstanceId;
        /** Any thread: stores the saved id, label and colour and reopens the segment by force. */
        std::function<void (juce::int32 id, const juce::String& label, juce::uint32 argb)>
            restoreSavedInstance;
        /** Message thread: hands a saved meter-slot binding to the recall. */
        std::function<void (int paramId, const juce::NodeEntry& entry)> restoreSavedNodeIdConnection;
    };

    /** Installed on the message thread before any state load. */
    RegistryHooks registryHooks;

    Drak_PluginInstance* getProcessor() const noexcept { return processor; }

    /** The node registry, known before it is built and used only later. */
    void setNodesManager (Drak_NodesManager* registry) noexcept { nodesManager = registry; }
    Drak_NodesManager* getNodesManager() const noexcept { return nodesManager; }

    /** Brackets a batch of parameter changes for the hardware link, which sets them when the
        processor takes its hold on it and acts on its bridge while one exists (begin raises its
        pause flag; end clears its configuration-sent flag, then the pause flag). A state load
        begins one batch of its own and ends it once all its values are delivered. Either may be
        empty; both are set before any state call and called from any thread. */
    std::function<void()> onHardwareBatchBegin;
    std::function<void()> onHardwareBatchEnd;

private:
    static constexpr int stateLoadPollMs = 100;

    void writeSettingThrough (int id, const juce::var& value);
    void applyVuVariant (int id, const juce::var& value);
    void applyScreenMeterTypes (juce::QvParamsManager::NonAutomatableParamListener* excluded,
                                int id,
                                const juce::var& value);
    void applySnapshot();
    void setInternal (int id, const juce::var& value);
    juce::var initialValue (int id) const;

    /** What a state load leaves to the message thread. */
    struct MessageThreadPart
    {
        std::vector<std::pair<int, juce::var>> bindings; // meter-slot id, node entry value
        float engage = 1.0f; // the loaded snapshot 0, for a load made on the message thread
        bool engageFromHostParameter = false; // a load elsewhere: what the host now sees wins
    };

    /** Carries the message-thread parts of loads made on other threads, in order. */
    class StateLoadFinisher : public juce::AsyncUpdater
    {
    public:
        explicit StateLoadFinisher (Drak_ParamsManager& owner) : manager (owner) {}
        ~StateLoadFinisher() override { cancelPendingUpdate(); }

        void post (MessageThreadPart part);
        void handleAsyncUpdate() override;

    private:
        Drak_ParamsManager& manager;
        juce::SpinLock lock;
        std::vector<MessageThreadPart> pending; // guarded by lock
    };

    void finishStateLoad (const MessageThreadPart& part);
    void applySavedParameter (int id, const juce::var& value, MessageThreadPart& part);
    juce::QvDawParameter* getEngageParameter() const;

    Drak_PluginInstance* processor = nullptr;
    Drak_NodesManager* nodesManager = nullptr;
    juce::QvSettingsFile* settingsFile = nullptr;
    Kestrel2UndoManager undoHistory;
    juce::QvParamsManager::AutomatableListenerHandle undoHistoryRegistration;
    SnapshotStore snapshots;
    std::map<int, std::unique_ptr<juce::ThreadBarierNonAutomatableParameter>> barriers;
    std::atomic<bool> applyingSnapshotZero { false };
    std::atomic<bool> stateLoading { false };
    std::atomic<int> loadsInFlight { 0 }; // loads whose message-thread part has not run yet
    int hardwareBatchesOfLoads = 0; // message thread: loads finished whose batch is still open
    std::atomic<juce::int32> instanceIdWithoutRegistry { 0 };
    StateLoadFinisher stateLoadFinisher { *this };

    JUCE_DECLARE_NON_COPYABLE (Drak_ParamsManager)
};
