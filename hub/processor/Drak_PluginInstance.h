#pragma once

#include "ChannelAudition.h"
#include "Drak_HardwareLink.h"
#include "QVTL_ClockProcessor.h"
#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_FFT.h"
#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/MPipeline_LEVEL.h"
#include "dsp_meter/MPipeline_LUFS.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "dsp_meter/MWorkerThread.h"
#include "framework/core/CommandManager.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"
#include "framework/plugin/QvEditorOpener.h"
#include "framework/plugin/QvPluginInstance.h"
#include "hub/node_link/Drak_NodesManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Drak_ParamsManager;

/** The hub's audio processor: the object the host creates when it loads "QV Dialrack". It owns
    the parameter manager, the hub's own measurement pipelines and their worker "Qv Meter Worker",
    the node registry (the segment, its reader thread and the node-fed pipelines), the two screen
    clocks, its hold on the hardware link (Drak_HardwareLink) and the editors it creates.

    The hub measures its own main input like a node: a pipeline runs only while a screen shows its
    meter type and binds a meter slot of that type to the hub (setInternalMeterRequest); the audio
    thread feeds exactly the pipelines in the two per-screen masks that the routing publishes.

    Thread contract: processBlock and processBlockBypassed run on the host's audio thread; they do
    not allocate (a main input of 32 channels or more would, and no accepted layout has one), take
    no lock, make no system call and never wait; a play-state change is two atomic stores that the
    message thread picks up (real-time barriers). prepareToPlay and
    releaseResources may come from any thread the host uses; they hand the routing and parameter
    "IS DRAK PREPARED TO PLAY" to the message thread. updateTrackProperties may come from any
    thread; the label is guarded by a lock. The state calls may come from any host thread (see
    there). Everything else runs on the message thread.
*/
class Drak_PluginInstance
    : public juce::QvPluginInstance
    , public juce::CommandManager
    , public juce::MultiTimer
    , public juce::QvParamsManager::NonAutomatableParamListener
    , public juce::QvParamsManager::AutomatableParamListener
{
public:
    static constexpr int numScreens = 2;
    static constexpr int autoConnectTimerId = 0;
    static constexpr int autoConnectIntervalMs = 1000;

    /** Which of the hub's own meter types a screen asks for: the index, within its type, of the
        slot bound to the hub (-1 none) and the bound entry's stereo flag. */
    struct InternalMeterRequest
    {
        std::int32_t source = -1;
        bool stereo = false;
    };

    using InternalMeterRequests = std::unordered_map<std::uint16_t, InternalMeterRequest>;

    Drak_PluginInstance();
    ~Drak_PluginInstance() override;

    Drak_ParamsManager& getDrakParamsManager() const noexcept { return *paramsManager; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::QvPluginInstance::processBlock;
    using juce::QvPluginInstance::processBlockBypassed;

    /** Builds the hub's editor window. The editor library sits on top of this one, so it installs
        its factory once per process (the plug-in entry point does); without one the hub has no
        editor. */
    using EditorOpener = juce::QvEditorOpener<Drak_PluginInstance, Drak_ParamsManager>;
    using EditorFactory = EditorOpener::Factory;
    static void setEditorFactory (EditorFactory factory) noexcept { EditorOpener::install (factory); }

    bool hasEditor() const override { return EditorOpener::isInstalled(); }
    /** A new editor, kept in the list of open editors until it goes; null without a factory. A
        "showDeviceSelector" kept for the next editor is posted again. */
    juce::AudioProcessorEditor* createEditor() override;

    void updateTrackProperties (const TrackProperties& properties) override;

    /** True when the main output bus carries more than one channel. */
    bool isOutputStereo() const;
    /** True when the main input bus carries more than one channel. */
    bool isInputStereo() const;

    //==============================================================================
    /** Message thread. Stores the request of a screen (any value other than 0 means the right
        screen) for one meter-type bit (juce::qv::MeterType), then rebuilds that screen's routing. */
    void setInternalMeterRequest (std::uint16_t meterTypeBit, int screen, int source, bool stereo);

    /** Message thread. Recomputes which own pipelines run for the screen's requests and shown
        types, registers or removes the listeners of the settings of the pipelines it starts or
        stops, and publishes the screen's mask for the audio path. */
    void rebuildInternalPipelines (int screen);

    const InternalMeterRequests& getInternalMeterRequests (int screen) const noexcept
    {
        return internalMeterRequests[screenIndex (screen)];
    }

    /** Any thread: the meter types whose own pipeline the audio thread feeds for the screen. */
    std::uint16_t getInternalMeterMask (int screen) const noexcept
    {
        return internalMeterMask[screenIndex (screen)].load (std::memory_order_relaxed);
    }

    //==============================================================================
    /** The hub's own label, as shown and published like a node label. Any thread. */
    juce::String getInstanceLabel() const;
    void setInstanceLabel (const juce::String& newLabel);
    bool isLabelFromHost() const noexcept { return labelFromHost.load(); }

    /** A state load gives the hub its saved label and colour back; the host may name it again
        later. Any thread. */
    void restoreInstanceIdentity (const juce::String& label, juce::uint32 argb);

    /** The hub's own colour (32-bit ARGB), written by the node registry. Any thread. */
    juce::uint32 getInstanceColour() const noexcept { return instanceColour.load(); }
    void setInstanceColour (juce::uint32 argb) noexcept { instanceColour.store (argb); }

    /** True while the host transport was last seen playing by the play-state hand-over. */
    bool isHostPlaying() const noexcept { return hostPlaying.load(); }
    int getLufsPlayState (int screen) const noexcept { return lufsPlayState[screenIndex (screen)].load(); }
    bool isLufsAutoPlay (int screen) const noexcept { return lufsAutoPlay[screenIndex (screen)].load(); }

    int getPreparedBlockSize() const noexcept { return preparedBlockSize.load(); }

    /** Lets the device layer's thread set parameter "IS CONNECTED". */
    juce::ThreadBarierNonAutomatableParameter& getIsConnectedBarrier() noexcept { return isConnectedBarrier; }

    /** The hardware bridge lost its unit (unplugged, closed or detached): "IS CONNECTED" becomes
        false and the auto-connect step runs again in autoConnectIntervalMs. Any thread. */
    void hardwareDetached();

    /** The processor's hold on the hardware link; null when the process installed none. */
    Drak_HardwareLink* getHardwareLink() const noexcept { return hardwareLink.get(); }

    const ChannelAudition& getChannelAudition() const noexcept { return channelAudition; }

    /** The node registry: the node list, the node-fed pipelines and the hub's own node id. */
    Drak_NodesManager& getNodesManager() noexcept { return nodesManager; }

    //==============================================================================
    // The hub's own pipelines, for readers (editor meters, the hardware link).
    using LufsPipeline = juce::qv::dsp_meter::MPipeline_LUFS<2>;
    using KmtrPipeline = juce::qv::dsp_meter::MPipeline_KMTR<2, 2>;
    using FftPipeline = juce::qv::dsp_meter::MPipeline_FFT<2>;
    using CorrelPipeline = juce::qv::dsp_meter::MPipeline_Correl_WMB<2>;
    using VuPipeline = juce::qv::dsp_meter::MPipeline_VU_dbfs<2, 2>;
    using LevelPipeline = juce::qv::dsp_meter::MPipeline_LEVEL<2>;
    using DorrPipeline = juce::qv::dsp_meter::MPipeline_Dorr<2, 2>;
    using MeterWorker = juce::qv::dsp_meter::MWorkerThread<2>;

    LufsPipeline& getLufsPipeline() noexcept { return lufsPipeline; }
    KmtrPipeline& getKmtrPipeline() noexcept { return kmtrPipeline; }
    FftPipeline& getFftPipeline() noexcept { return fftPipeline; }
    CorrelPipeline& getCorrelPipeline (int index) noexcept
    {
        return correlPipelines[(size_t) juce::jlimit (0, 2, index)];
    }
    VuPipeline& getVuPipeline (int index) noexcept
    {
        return vuPipelines[(size_t) juce::jlimit (0, 2, index)];
    }
    LevelPipeline& getLevelPipeline() noexcept { return levelPipeline; }
    DorrPipeline& getDorrPipeline() noexcept { return dorrPipeline; }

    /** Registers (or clears) a reader thread on every own pipeline: the editor for the message
        thread, the hardware link for its device thread. */
    void registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::ReaderThreadId id) noexcept;
    void unregisterReaderThreadOnOwnPipelines (juce::qv::dsp_meter::ReaderThreadId id) noexcept;

    /** Called by an editor that goes. */
    void removeOpenEditor (juce::AudioProcessorEditor* editor) { editorOpener.close (editor); }
    int getNumOpenEditors() const noexcept { return editorOpener.getNumOpen(); }

    //==============================================================================
    //==============================================================================
    // Preset files: the host state in a file of its own. Message thread.
    static constexpr const char* presetExtension = ".qvrp";
    static constexpr const char* presetPattern = "*.qvrp";
    static constexpr const char* legacyPresetType = "KESTREL_1_2_0";

    /** "Audio/Presets/Quorvane/QV Dialrack/" in the user's application-data folder, or the folder
        set by setPresetFolderOverride (tests). Not created here. */
    static juce::File getPresetFolder();
    static void setPresetFolderOverride (const juce::File& folder);

    std::unique_ptr<juce::FileChooser> createPresetChooser (const juce::String& title,
                                                            const juce::File& folder) const;

    /** One level of the preset tree: the sub-folders that hold a preset somewhere below them,
        then the folder's own presets, each sorted by full path with case ignored. */
    struct PresetFolder
    {
        juce::File folder;
        std::vector<PresetFolder> subfolders;
        juce::Array<juce::File> presets;

        /** Every preset of the tree: each sub-folder's (to any depth) before the folder's own. */
        juce::Array<juce::File> presetsInOrder() const;
    };

    /** The preset tree below the folder. Each real folder is listed once: a folder reached again
        (through a link back into the tree, or a second link to the same folder) is left out.
        A missing folder gives an empty tree. */
    static PresetFolder scanPresetFolder (const juce::File& folder);

    /** Appends the presets of the folder's tree, in its order. */
    static void findPresetFiles (const juce::File& folder, juce::Array<juce::File>& result);

    /** Writes the host state to the chosen file with its extension replaced by ".qvrp", through a
        hidden "_temp" sibling that replaces the target only after a complete, checked write.
        Returns whether the target now holds the state (nothing is reported to the user). */
    bool savePresetFile (const juce::File& chosen);

    enum class PresetLoadResult
    {
        loaded,
        unreadable, // no file, too large, or not a tree stream: nothing is said
        otherType // a tree of another product or version: the user is told
    };

    PresetLoadResult loadPresetFile (const juce::String& path);

    /** Reads an earlier-format settings file. Only its root type is recognised: its contents have
        no known mapping onto this table, so it changes no parameter, but the hardware bracket
        still runs. Returns whether the file was of that format. */
    bool loadDrak1Preset (const juce::File& chosen);

    /** Shows the "could not be opened" message (title, text); an asynchronous message box unless
        replaced. */
    std::function<void (const juce::String&, const juce::String&)> showPresetMessage;

    //==============================================================================
    // Commands that no listener took. Message thread.
    static constexpr const char* savePresetCommand = "Save hidden preset";
    static constexpr const char* loadPresetCommand = "Load hidden preset";
    static constexpr const char* loadDrak1PresetCommand = "Load Drak 1 preset";

    /** The preset commands, "resetPreset", "paste", "pasteToAll", "revertHardwareSettings",
        "resetKMeterClips" (a Drak_ScreenCommand) and "showDeviceSelector" (kept until an editor
        exists); any other command is left to be deleted unused. */
    void commandFallback (std::unique_ptr<juce::QvCommand>& command) override;

    /** The K-meter click of a screen: the K-meter response that the screen reads (the hub's own
        when its slot binds the hub, else the slot's node updater) releases its held values and
        restarts its OVER counts from 0, at the start of that source's next pass. */
    void resetKMeterClips (int screen);

    /** What a preset command asks the user for. */
    struct PresetChooserRequest
    {
        juce::String title;
        juce::File folder;
        juce::String pattern;
        int flags = 0;
    };

    /** Receives the chosen file on the message thread; an empty file when the user cancelled. */
    using PresetChosenCallback = std::function<void (const juce::File&)>;

    /** Shows a preset command's chooser. Left empty, a real asynchronous chooser is kept as the
        processor's one chooser; tests replace it so no window opens. */
    std::function<void (const PresetChooserRequest&, PresetChosenCallback)> launchPresetChooser;

    /** Installed while a hardware bridge exists: raises its revert request, so the unit gets
        back the settings it first reported. */
    std::function<void()> requestHardwareRevert;

    bool hasPendingCommand() const noexcept { return pendingCommand != nullptr; }

    //==============================================================================
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;
    void onAutomatableParamValueChanged (int, float) override {}
    void onAutomatableParamGestureChanged (int, bool) override {}

    /** Timer 0, the auto-connect step (message thread; the device chooser calls it directly):
        while "SHOULD BE CONNECTED" is set and "IS CONNECTED" is not, attaches the hardware bridge
        to the unit "CONNECTED DEV SN" names, or with none named (0) to the one free unit, whose
        identifier it then stores; several free units post "showDeviceSelector". The timer stays
        stopped once a bridge is attached, and ticks every second otherwise. */
    void timerCallback (int timerId) override;

protected:
    /** The host state: written on the host's thread from plain copies of the values; restored on
        any thread, bracketed for the hardware link (Drak_ParamsManager::loadStateFromData). The
        base holds the message thread meanwhile. */
    void saveState (juce::MemoryBlock& destData) override;
    void loadState (const void* data, int sizeInBytes) override;

private:
    friend struct Drak_PluginInstanceTestAccess;

    static constexpr int numAudioPathTypes = 9;

    static size_t screenIndex (int screen) noexcept { return screen != 0 ? 1 : 0; }

    void onHostPlayState (int screen) noexcept;
    void applyMeterSetting (int index, const juce::var& value);
    void openPresetChooser (const PresetChooserRequest& request, PresetChosenCallback onChosen);
    void beginHardwareBatch();
    void endHardwareBatch();
    static bool readPresetTree (const juce::File& file, juce::MemoryBlock& bytes, juce::ValueTree& tree);
    /** Releases every parameter registration of the processor itself. */
    void removeParameterListeners();
    void rebuildBothScreens();

    // The registry's part of prepare and release: its updaters, its segment and its reader thread.
    void prepareNodeLink (double sampleRate, int blockSize, int inChannels);
    void setNodeLinkProcessing (bool enabled);

    /** Every own pipeline, in construction order. */
    template <typename Fn>
    void forEachOwnPipeline (Fn&& fn)
    {
        fn (lufsPipeline);
        fn (kmtrPipeline);
        fn (fftPipeline);
        for (auto& p : correlPipelines)
            fn (p);
        for (auto& p : vuPipelines)
            fn (p);
        fn (levelPipeline);
        fn (dorrPipeline);
    }

    Drak_ParamsManager* paramsManager = nullptr;

    juce::String instanceLabel;
    mutable juce::SpinLock instanceLabelLock; // the host may report the track on any thread
    std::atomic<juce::uint32> instanceColour { 0 };
    std::atomic<bool> labelFromHost { false };
    EditorOpener editorOpener;

    juce::ThreadBarierNonAutomatableParameter isConnectedBarrier;
    juce::ThreadBarierNonAutomatableParameter preparedBarrier;
    std::unique_ptr<juce::QvCommand> pendingCommand;
    std::unique_ptr<juce::FileChooser> presetChooser;
    std::array<std::atomic<std::int32_t>, numScreens> screenMeterType {};

    ChannelAudition channelAudition;

    LufsPipeline lufsPipeline;
    KmtrPipeline kmtrPipeline;
    FftPipeline fftPipeline;
    std::array<CorrelPipeline, 3> correlPipelines;
    std::array<VuPipeline, 3> vuPipelines;
    LevelPipeline levelPipeline;
    DorrPipeline dorrPipeline;

    MeterWorker meterWorker;

    std::array<InternalMeterRequests, numScreens> internalMeterRequests;
    std::array<std::atomic<std::uint16_t>, numScreens> internalMeterMask {};

    // Private to processBlock: each screen's last-seen mask and the flags derived from it, in
    // the order of audioPathCaptures.
    struct AudioPathCache
    {
        std::uint16_t lastMask = 0;
        std::array<bool, numAudioPathTypes> feeds {};
    };
    std::array<AudioPathCache, numScreens> audioPathCache {};
    std::array<juce::qv::dsp_meter::AudioCapture*, numAudioPathTypes> audioPathCaptures {};

    std::array<std::atomic<bool>, numScreens> lufsAutoPlay {};
    using RealtimeHandOver = juce::ThreadBarierNonAutomatableParameter::RealtimeHandOver;
    juce::ThreadBarierNonAutomatableParameter lufsPlayBarrierLeft; // fed by the audio thread
    juce::ThreadBarierNonAutomatableParameter lufsPlayBarrierRight;
    std::array<std::atomic<std::int32_t>, numScreens> lufsPlayState {};
    std::atomic<bool> hostPlaying { false };
    std::atomic<int> preparedBlockSize { 0 };

    /** The processor as the node registry sees it. */
    class RegistryOwner final : public Drak_NodeRegistryOwner
    {
    public:
        explicit RegistryOwner (Drak_PluginInstance& owner) : processor (owner) {}

        juce::String getInstanceLabel() const override { return processor.getInstanceLabel(); }
        void setInstanceLabel (const juce::String& label) override { processor.setInstanceLabel (label); }
        juce::uint32 getInstanceColour() const noexcept override { return processor.getInstanceColour(); }
        void setInstanceColour (juce::uint32 argb) noexcept override { processor.setInstanceColour (argb); }
        bool isLabelFromHost() const noexcept override { return processor.isLabelFromHost(); }
        void setLabelFromHost (bool fromHost) noexcept override { processor.labelFromHost.store (fromHost); }
        bool isOutputStereo() const override { return processor.isOutputStereo(); }
        void setInternalMeterRequest (juce::uint16 bit, int screen, int source, bool stereo) override
        {
            processor.setInternalMeterRequest (bit, screen, source, stereo);
        }
        bool isHubEditorOpen() const override;
        void pushScreenMeterType (int typesParamId, int type) override;

    private:
        Drak_PluginInstance& processor;
    };

    RegistryOwner registryOwner { *this };
    Drak_NodesManager nodesManager;

    QVTL_ClockProcessor clockProcessorLeft;
    QVTL_ClockProcessor clockProcessorRight;

    std::unique_ptr<Drak_HardwareLink> hardwareLink;

    using ListenerHandle = juce::QvParamsManager::NonAutomatableListenerHandle;

    // The processor's own registrations: those made at construction, and per screen and
    // meter-type bit number those the routing makes for the settings of a pipeline it runs.
    std::vector<ListenerHandle> constructionListeners;
    std::array<std::array<std::vector<ListenerHandle>, 16>, numScreens> settingListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_PluginInstance)
};
