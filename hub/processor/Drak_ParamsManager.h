#pragma once

#include "Drak_ParamIds.h"
#include "Kestrel2UndoManager.h"
#include "QvSettingsFile.h"
#include "framework/CommandManager.h"
#include "framework/QvParamsManager.h"
#include "framework/ThreadBarierNonAutomatableParameter.h"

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
}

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
    static constexpr int numSnapshots = 32;

    /** The snapshots of "ENGAGE" and the clipboard of "copy". */
    struct SnapshotStore
    {
        float clipboardValue = 0.0f;
        std::array<float, numSnapshots> snapshotValues;
        bool clipboardValid = false;
        int currentSnapshot = 0;

        SnapshotStore() { snapshotValues.fill (1.0f); }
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
        nothing, for data that is not a well-formed tree of the hub's type. Parameters arrive
        through the barriers; the snapshots, the saved meter-slot bindings and "ENGAGE" are applied
        on the message thread, at once when called there, otherwise shortly after. */
    bool loadStateFromData (const void* data, size_t sizeInBytes);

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

    /** Brackets a batch of parameter changes for the hardware link: the processor installs them
        while a bridge exists (begin raises its pause flag; end clears its configuration-sent flag,
        then the pause flag). Either may be empty. */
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
        std::array<std::optional<float>, numSnapshots> snapshotValues;
        std::vector<std::pair<int, juce::var>> bindings; // meter-slot id, node entry value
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
    std::atomic<juce::int32> instanceIdWithoutRegistry { 0 };
    StateLoadFinisher stateLoadFinisher { *this };

    JUCE_DECLARE_NON_COPYABLE (Drak_ParamsManager)
};
