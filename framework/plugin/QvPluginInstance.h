#pragma once

#include "framework/core/QvParamsManager.h"
#include "framework/plugin/QvHostCallLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace juce
{
namespace detail
{
    /** The first base of QvPluginInstance, so that its lock is the last thing a processor's
        destruction gives up. */
    struct QvDestructionLock
    {
        QvHostCallLock destructionLock { QvHostCallLock::Start::unlocked };
    };
} // namespace detail

/** The processor base of every plug-in of the suite. It owns the plug-in's parameter manager,
    publishes the manager's automatable parameters to the host (automatable index i becomes host
    parameter i), names the product and offers a message-thread notification that processing has
    been prepared.

    Thread contract: sendPreparedToPlay may be called from any thread and returns at once; the
    listeners always run on the message thread under preparedListenersLock, which registration
    also takes. The state calls may come from any host thread while the plug-in's message thread
    runs (every Linux wrapper has one) and never wait for it: with an editor open, a VST2 host
    runs the plug-in's messages only inside an idle call that waits for the very thread saving
    the state. What a save reads and a load writes is guarded on its own (the manager's value
    lock, the hand-overs to the message thread, atomics, the node registry's segment lock). The
    destruction holds the message thread between two messages (QvHostCallLock), so no timer,
    asynchronous update or parameter delivery runs on what it frees; JUCE's own VST2 and VST3
    wrappers on Linux hold it around a destruction as well. Everything else follows JUCE's
    AudioProcessor rules.
*/
class QvPluginInstance
    : private detail::QvDestructionLock
    , public AudioProcessor
{
public:
    class AudioPrepareListener
    {
    public:
        virtual ~AudioPrepareListener() = default;

        /** Message thread, once per sendPreparedToPlay. */
        virtual void audioPrepared (QvPluginInstance& processor) = 0;
    };

    /** Takes ownership of the manager, whose automatable parameters must already be added.
        productName is what getName returns. */
    QvPluginInstance (std::unique_ptr<QvParamsManager> manager,
                      const BusesProperties& buses,
                      const String& productName);
    ~QvPluginInstance() override;

    QvParamsManager& getParamsManager() const noexcept { return *paramsManager; }

    /** Any thread; posts one notification to the message thread and returns. A notification still
        queued when the processor goes is dropped. */
    void sendPreparedToPlay();

    void addAudioPrepareListener (AudioPrepareListener* listener);
    void removeAudioPrepareListener (AudioPrepareListener* listener);

    //==============================================================================
    const String getName() const override;

    /** isSupportedLayout: every plug-in of the suite accepts the same layouts. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** A main input and output of exactly mono to mono, mono to stereo or stereo to stereo, with
        the side-chain disabled or exactly stereo. Channel sets are compared whole, so a
        two-channel set that is not stereo (centre and LFE, for instance) is refused. */
    static bool isSupportedLayout (const BusesLayout& layout);

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Every concrete processor overrides this; the base only signals that processing runs. */
    void processBlock (AudioBuffer<float>& buffer, MidiBuffer& midiMessages) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    /** One program, named "Default". */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const String getProgramName (int index) override;
    void changeProgramName (int index, const String& newName) override;

    /** The one state of the plug-in (saveState and loadState), from any host thread. */
    void getStateInformation (MemoryBlock& destData) final;
    void getCurrentProgramStateInformation (MemoryBlock& destData) final;
    void setStateInformation (const void* data, int sizeInBytes) final;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) final;

protected:
    /** The state calls of a concrete processor, on any host thread beside the message thread;
        the base's save nothing and load nothing. */
    virtual void saveState (MemoryBlock& destData);
    virtual void loadState (const void* data, int sizeInBytes);

    /** The first statement of every concrete processor's destructor: holds the message thread
        from there until the base is gone (a destruction on the message thread holds nothing). */
    void beginDestruction() { destructionLock.acquire(); }

    /** The buses of every plug-in of the suite: input "Input" (stereo, enabled), output "Output"
        (stereo, enabled), input "Sidechain" (stereo, disabled by default; never read). */
    static BusesProperties makeBusesProperties();

    /** Audio thread. The bypassed path of both plug-ins: clears the output channels that the main
        input does not feed (from its channel count up to the total output count), unless the
        buffer is already marked clear; the channels below pass unchanged. */
    void clearOutputChannelsAboveMainInput (AudioBuffer<float>& buffer) const noexcept;

    /** Audio thread. The buffer's main-input channels as a buffer of their own that refers to the
        host's samples (nothing is copied; the pointer list lives inline up to 31 channels). */
    AudioBuffer<float> mainInputView (AudioBuffer<float>& buffer) const noexcept;

private:
    void callAudioPrepareListeners();

    std::unique_ptr<QvParamsManager> paramsManager;
    Array<AudioPrepareListener*> preparedListeners;
    CriticalSection preparedListenersLock; // recursive, priority inheritance on POSIX
    const String productName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QvPluginInstance)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvPluginInstance)
};

} // namespace juce
