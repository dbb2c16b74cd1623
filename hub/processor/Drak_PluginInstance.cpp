/*
 * Runs the hub's audio processor, which feeds a fixed set of meter pipelines (K-meter, levels,
 * loudness, spectrum, three correlations, LED-bar, three VUs), drives the node link and polls for
 * a hardware link. The constructor wires the parameter manager, its registry hooks, the command
 * listener and the parameter listeners, then starts the auto-connect timer. prepareToPlay keeps
 * node-link and worker processing off while it sizes every pipeline, rebuilds both screens'
 * routing on the message thread, then turns processing back on. Parameter changes reach
 * nonAutomatableParamValueChanged and are applied per screen (0 or 1). The destructor unhooks
 * listeners and registry hooks before members are destroyed.
 */
#include "Drak_PluginInstance.h"

#include "Drak_HubState.h"
#include "Drak_ParamsManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "shared_names/LoudnessPlayState.h"
#include "shared_names/MeterTypeBits.h"

namespace
{
namespace ParamId = Drak_ParamId;
using juce::qv::LoudnessPlayState;
namespace MeterType = juce::qv::MeterType;

// The processor listens to these from construction on, in this order; the routing adds and
// removes the settings of the pipelines it runs.
constexpr int constructionListenerIds[] = {
    ParamId::screenMeterType.left, ParamId::screenMeterType.right, ParamId::lufsPlay.left,
    ParamId::lufsPlay.right,       ParamId::lufsAutoPlay.left,     ParamId::lufsAutoPlay.right,
    ParamId::spectrumScale.left,   ParamId::spectrumScale.right,   ParamId::vuStyle
};
} // namespace

// paramsManager is cast from the manager handed to the base class, and later initialisers read it,
// so it must come before them in declaration order.
Drak_PluginInstance::Drak_PluginInstance()
    : juce::QvPluginInstance (std::make_unique<Drak_ParamsManager> (this),
                              makeBusesProperties(),
                              "QV Dialrack")
    , paramsManager (&static_cast<Drak_ParamsManager&> (getParamsManager()))
    , isConnectedBarrier (paramsManager, ParamId::isConnected)
    , preparedBarrier (paramsManager, ParamId::preparedToPlay)
    , channelAudition (*paramsManager)
    , lufsPlayBarrierLeft (paramsManager, ParamId::lufsPlay.left, RealtimeHandOver::yes)
    , lufsPlayBarrierRight (paramsManager, ParamId::lufsPlay.right, RealtimeHandOver::yes)
    , nodesManager (registryOwner, *paramsManager)
    , clockProcessorLeft (*this, 0)
    , clockProcessorRight (*this, 1)
{
    // Push order of the audio path: K-meter, levels, loudness, spectrum, the three
    // correlations, LED-bar, first VU.
    audioPathCaptures = { &kmtrPipeline.getCapture(),       &levelPipeline.getCapture(),
                          &lufsPipeline.getCapture(),       &fftPipeline.getCapture(),
                          &correlPipelines[0].getCapture(), &correlPipelines[1].getCapture(),
                          &correlPipelines[2].getCapture(), &dorrPipeline.getCapture(),
                          &vuPipelines[0].getCapture() };

    // The hooks capture this, which is why the destructor resets them before the processor goes
    // away.
    paramsManager->setNodesManager (&nodesManager);
    auto& hooks = paramsManager->registryHooks;
    hooks.getInstanceId = [this] { return (juce::int32) nodesManager.getInstanceId(); };
    hooks.getSavedInstanceId = [this] { return (juce::int32) nodesManager.getSavedInstanceId(); };
    hooks.restoreSavedInstance = [this] (juce::int32 id, const juce::String& label, juce::uint32 argb)
    { nodesManager.restoreSavedInstance ((juce::uint32) id, label, argb); };
    hooks.restoreSavedNodeIdConnection = [this] (int paramId, const juce::NodeEntry& entry)
    { nodesManager.restoreSavedNodeIdConnection (paramId, entry); };

    // Both stay off until prepareToPlay has sized every pipeline.
    setNodeLinkProcessing (false);
    meterWorker.disableProcessing();

    // All three correlations integrate over the same 100 but split into 30, 10 and 3 bands.
    for (auto& p : correlPipelines)
        p.setIntegrationTime (100.0f);

    correlPipelines[0].setBandCount (30);
    correlPipelines[1].setBandCount (10);
    correlPipelines[2].setBandCount (3);

    // Each screen's table starts with an empty request in the no-meter slot and in every meter
    // type's slot.
    for (auto& requests : internalMeterRequests)
    {
        requests[MeterType::noMeterSlot] = InternalMeterRequest {};
        for (const auto bit : MeterType::all)
            requests[bit] = InternalMeterRequest {};
    }

    // Default label, kept until the host's track name or a restored identity replaces it.
    setInstanceLabel ("Dialrack");

    showPresetMessage = [] (const juce::String& title, const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message); };

    // May come back null; timerCallback and the destructor both check for that.
    hardwareLink = Drak_HardwareLink::open (*this);

    // Registered first, so every later listener (editor components) sees a command before it.
    addCommandListener (paramsManager);

    // The registrations are kept in constructionListeners so removeParameterListeners can drop
    // them by clearing it.
    constructionListeners.reserve (std::size (constructionListenerIds));
    for (const auto listenedId : constructionListenerIds)
        constructionListeners.push_back (paramsManager->addNonAutomatableParamListener (this, listenedId));

    // Polling starts at once, but each tick returns early until shouldBeConnected is true.
    startTimer (autoConnectTimerId, autoConnectIntervalMs);
}

Drak_PluginInstance::~Drak_PluginInstance()
{
    beginDestruction();

    // The bridge first: detaching it may restart the auto-connect timer.
    if (hardwareLink != nullptr)
        hardwareLink->releaseBridges();

    stopTimer (autoConnectTimerId);

    hardwareLink.reset();

    // Listeners come off before the registry hooks are reset, so no callback runs against a
    // half-torn-down processor.
    removeCommandListener (paramsManager);

    removeParameterListeners();

    // a state load may still come (the host's thread): it must find no hook into the registry
    paramsManager->registryHooks = {};
    paramsManager->setNodesManager (nullptr);

    // The clocks, the node registry, the barriers, the worker (stopped with its time-out) and the pipelines go in
    // reverse order of declaration.
}

// Drops the construction registrations and, for every screen, every group of setting registrations
// the routing added.
void Drak_PluginInstance::removeParameterListeners()
{
    constructionListeners.clear();

    for (auto& screen : settingListeners)
        for (auto& registrations : screen)
            registrations.clear();
}

//==============================================================================
void Drak_PluginInstance::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Processing stays off for the whole reconfiguration and is re-enabled only after all
    // pipelines are prepared.
    setNodeLinkProcessing (false);
    meterWorker.disableProcessing();
    preparedBlockSize.store (samplesPerBlock);

    const auto layout = getBusesLayout();
    const int inChannels = layout.getMainInputChannels();
    const int outChannels = layout.getMainOutputChannels();
    // totalOut counts channels across all output buses, not only the main one; with a stereo main
    // and a stereo aux it is 4, while levelPipeline below is capped at 2 main channels.
    int totalOut = 0;
    for (const auto& bus : layout.outputBuses)
        totalOut += bus.size();

    prepareNodeLink (sampleRate, samplesPerBlock, inChannels);

    // Spectrum, correlations and loudness read the main input channels; K-meter, the first VU and
    // LED-bar read all outputs.
    fftPipeline.prepare (samplesPerBlock, inChannels, sampleRate);
    for (auto& p : correlPipelines)
        p.prepare (samplesPerBlock, inChannels, sampleRate);
    lufsPipeline.prepare (samplesPerBlock, inChannels, sampleRate);
    kmtrPipeline.prepare (samplesPerBlock, totalOut, sampleRate);
    vuPipelines[0].prepare (samplesPerBlock, totalOut, sampleRate);
    // The second and third VU pipelines are prepared as mono.
    vuPipelines[1].prepare (samplesPerBlock, 1, sampleRate);
    vuPipelines[2].prepare (samplesPerBlock, 1, sampleRate);
    levelPipeline.prepare (samplesPerBlock, juce::jmin (outChannels, 2), sampleRate);
    dorrPipeline.prepare (samplesPerBlock, totalOut, sampleRate);

    // The routing registers parameter listeners, which the parameter manager only allows on
    // the message thread; a host that prepares elsewhere gets it there shortly after.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        rebuildBothScreens();
    }
    else
    {
        // The weak reference makes the queued rebuild a no-op if the processor is destroyed before
        // the message thread runs it.
        juce::MessageManager::callAsync (
            [weakThis = juce::WeakReference<juce::QvPluginInstance> (this)]
            {
                if (auto* processor = weakThis.get())
                    static_cast<Drak_PluginInstance*> (processor)->rebuildBothScreens();
            });
    }

    setNodeLinkProcessing (true);
    meterWorker.enableProcessing();

    // Set last, so anything watching preparedToPlay sees it only once preparation is complete.
    preparedBarrier.setValue (true);
}

void Drak_PluginInstance::releaseResources()
{
    setNodeLinkProcessing (false);
    meterWorker.disableProcessing();
    preparedBarrier.setValue (false);
}

void Drak_PluginInstance::rebuildBothScreens()
{
    // Left screen is index 0, right is index 1.
    rebuildInternalPipelines (0);
    rebuildInternalPipelines (1);
}

void Drak_PluginInstance::prepareNodeLink (double sampleRate, int samplesPerBlock, int inChannels)
{
    nodesManager.configurePipelines (sampleRate, samplesPerBlock, inChannels);
    nodesManager.openSharedMemory (false);
}

void Drak_PluginInstance::setNodeLinkProcessing (bool enabled)
{
    nodesManager.setProcessingEnabled (enabled);
}

bool Drak_PluginInstance::RegistryOwner::isHubEditorOpen() const
{
    // every editor the factory made, also one a wrapper builds without making it the active one
    return processor.getNumOpenEditors() > 0;
}

void Drak_PluginInstance::RegistryOwner::pushScreenMeterType (int typesParamId, int type)
{
    processor.getDrakParamsManager().pushScreenMeterType (typesParamId, type);
}

//==============================================================================
juce::AudioProcessorEditor* Drak_PluginInstance::createEditor()
{
    // The opener may refuse to build an editor; then any stored pendingCommand stays stored.
    auto* editor = editorOpener.open (*this, *paramsManager);
    if (editor == nullptr)
        return nullptr;

    // A stored command is posted only once an editor exists to receive it.
    if (pendingCommand != nullptr)
        postCommand (std::move (pendingCommand));

    return editor;
}

void Drak_PluginInstance::registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::ReaderThreadId id) noexcept
{
    // Applies the registration to the engine of each pipeline forEachOwnPipeline visits.
    forEachOwnPipeline ([id] (auto& pipeline) { pipeline.getEngine().registerReaderThread (id); });
}

void Drak_PluginInstance::unregisterReaderThreadOnOwnPipelines (
    juce::qv::dsp_meter::ReaderThreadId id) noexcept
{
    forEachOwnPipeline ([id] (auto& pipeline) { pipeline.getEngine().unregisterReaderThread (id); });
}

//==============================================================================
void Drak_PluginInstance::updateTrackProperties (const TrackProperties& properties)
{
    setInstanceLabel (properties.name);
    // Marks the label as coming from the host; restoreInstanceIdentity clears this again.
    labelFromHost.store (true);
}

juce::String Drak_PluginInstance::getInstanceLabel() const
{
    const juce::SpinLock::ScopedLockType lock (instanceLabelLock);
    return instanceLabel;
}

void Drak_PluginInstance::setInstanceLabel (const juce::String& newLabel)
{
    // Copy outside the lock, swap inside it, release the old text outside it again.
    juce::String incoming (newLabel);
    {
        const juce::SpinLock::ScopedLockType lock (instanceLabelLock);
        // After the swap incoming holds the old label, which is freed when it goes out of scope
        // after the lock is released.
        instanceLabel.swapWith (incoming);
    }
}

void Drak_PluginInstance::restoreInstanceIdentity (const juce::String& label, juce::uint32 argb)
{
    // A label restored from saved state is not marked as host-provided.
    labelFromHost.store (false);
    setInstanceLabel (label);
    setInstanceColour (argb);
}

//==============================================================================
void Drak_PluginInstance::saveState (juce::MemoryBlock& destData)
{
    // the own colour as the registry reports it for the hub's id: always opaque
    const Drak_HubState::Identity identity { paramsManager->getInstanceId(),
                                             getInstanceLabel(),
                                             (juce::int32) (getInstanceColour() | 0xff000000u) };

    // The identity's colour is forced opaque before saving, so 0x00336699 is written as
    // 0xff336699.
    destData = Drak_HubState::toBinary (Drak_HubState::createTree (*paramsManager, identity));
}

void Drak_PluginInstance::loadState (const void* data, int sizeInBytes)
{
    // Begin and end are always paired, even when the data is null or empty and nothing is loaded.
    beginHardwareBatch();

    if (data != nullptr && sizeInBytes > 0)
        paramsManager->loadStateFromData (data, (size_t) sizeInBytes);

    endHardwareBatch();
}

void Drak_PluginInstance::beginHardwareBatch()
{
    // The batch callbacks are optional and are only called when set.
    if (paramsManager->onHardwareBatchBegin)
        paramsManager->onHardwareBatchBegin();
}

void Drak_PluginInstance::endHardwareBatch()
{
    if (paramsManager->onHardwareBatchEnd)
        paramsManager->onHardwareBatchEnd();
}

//==============================================================================
void Drak_PluginInstance::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    switch (index)
    {
        case ParamId::screenMeterType.left:
        case ParamId::screenMeterType.right:
        {
            // The screen is derived from which id of the left/right pair fired; only that screen's
            // routing is rebuilt.
            const int screen = ParamId::screenOf (ParamId::screenMeterType, index);
            screenMeterType[(size_t) screen].store ((int) value);
            rebuildInternalPipelines (screen);
            break;
        }

        case ParamId::lufsPlay.left:
        case ParamId::lufsPlay.right:
        {
            const auto screen = screenIndex (ParamId::screenOf (ParamId::lufsPlay, index));
            const int state = (int) value;
            // Example: paused to playing keeps the running measurement, while stopped or ready to
            // playing resets it first.
            const int previous = lufsPlayState[screen].load();
            auto& engine = lufsPipeline.getEngine();

            // Playing from ready or stopped starts a new measurement; from paused it resumes. The
            // engine's reset is a request the worker carries out at its next pass.
            if (state == toInt (LoudnessPlayState::playing)
                && (previous == toInt (LoudnessPlayState::ready)
                    || previous == toInt (LoudnessPlayState::stopped)))
                engine.reset();

            // The play state is stored for the screen before the engine is told about it.
            lufsPlayState[screen].store (state);
            engine.setRequestedPlayState (state);
            break;
        }

        case ParamId::lufsAutoPlay.left:
        case ParamId::lufsAutoPlay.right:
            lufsAutoPlay[screenIndex (ParamId::screenOf (ParamId::lufsAutoPlay, index))].store ((bool) value);
            break;

        default:
            // Every other id is treated as a meter setting and routed by applyMeterSetting.
            applyMeterSetting (index, value);
            break;
    }
}

void Drak_PluginInstance::timerCallback (int timerId)
{
    if (timerId != autoConnectTimerId)
        return;

    auto& params = *paramsManager;

    // Returns with the timer still running, so polling resumes as soon as shouldBeConnected turns
    // true.
    if (! (bool) params.getNonAutomatableValue (ParamId::shouldBeConnected))
        return;

    // Stopped during the attempt; every path below except a successful attach restarts it.
    stopTimer (autoConnectTimerId);

    // Already connected or no link to try: keep polling without attempting.
    if ((bool) params.getNonAutomatableValue (ParamId::isConnected) || hardwareLink == nullptr)
    {
        startTimer (autoConnectTimerId, autoConnectIntervalMs);
        return;
    }

    // A stored serial of 0 means no unit has been chosen yet.
    const auto chosen = (juce::int64) params.getNonAutomatableValue (ParamId::connectedDeviceSn);
    const auto result = hardwareLink->autoConnect (chosen);

    switch (result.outcome)
    {
        case Drak_HardwareLink::AutoConnect::attached:
            // The first unit found when none was chosen is remembered by storing its connection
            // id.
            if (chosen == 0)
                params.setNonAutomatableValue (nullptr,
                                               ParamId::connectedDeviceSn,
                                               (juce::int64) result.connectionId);
            // Returns without restarting the timer, so polling stays off until hardwareDetached
            // restarts it.
            return;

        case Drak_HardwareLink::AutoConnect::chooseUnit:
            // Several units were found with none chosen, so the editor is asked to show the device
            // selector and polling continues.
            postCommand (std::make_unique<juce::QvCommand> (juce::QvCommandIds::showDeviceSelector));
            break;

        case Drak_HardwareLink::AutoConnect::searching:
            break;
    }

    startTimer (autoConnectTimerId, autoConnectIntervalMs);
}

void Drak_PluginInstance::hardwareDetached()
{
    // Clears the connected flag and resumes auto-connect polling.
    isConnectedBarrier.setValue (false);
    startTimer (autoConnectTimerId, autoConnectIntervalMs);
}
