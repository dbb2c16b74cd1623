/*
 * Wraps JUCE's processor around an owned parameter manager: the constructor claims an unowned
 * manager and publishes its automatable parameters in manager order, and it creates the
 * weak-reference master before any other thread can see the object. sendPreparedToPlay posts only
 * a weak reference to the message thread, so a notification that arrives after destruction has
 * begun finds nothing to call. The destructor holds the destruction lock before anything else,
 * clears the master, empties the listener list and cancels queued host-parameter updates before
 * the manager is freed. The four state calls reduce to the virtual saveState and loadState. Two
 * audio-thread helpers work on the main-input channels of a host buffer.
 */
#include "QvPluginInstance.h"

#include "framework/core/QvDawParameter.h"

namespace juce
{
QvPluginInstance::QvPluginInstance (std::unique_ptr<QvParamsManager> manager,
                                    const BusesProperties& buses,
                                    const String& name)
    : AudioProcessor (buses), paramsManager (std::move (manager)), productName (name)
{
    jassert (paramsManager != nullptr);

    // Only a manager without an owner is claimed; one that already names an owner keeps it.
    if (paramsManager->owner == nullptr)
        paramsManager->owner = this;

    // Host parameter indices follow the order of these calls, so automatable index i becomes host
    // index i.
    for (int i = 0; i < paramsManager->getNumAutomatableParameters(); ++i)
        addParameter (paramsManager->getAutomatableParameter (i)->parameter);

    // Made here, before any other thread can see the object, so that sendPreparedToPlay only
    // takes references to an existing master and never creates it concurrently.
    masterReference.getSharedPointer (this);
}

QvPluginInstance::~QvPluginInstance()
{
    // a processor that did not begin its destruction itself is at least held from here on
    beginDestruction();
    // From here on every WeakReference captured by sendPreparedToPlay reads null, so a
    // notification still in the queue calls nobody.
    masterReference.clear();

    {
        // The list is only ever touched under this lock, emptying included.
        const ScopedLock sl (preparedListenersLock);
        preparedListeners.clear();
    }

    // The host parameters outlive the manager (the JUCE base deletes them); make sure none of
    // them still has an update queued for it.
    for (auto* parameter : getParameters())
        if (auto* dawParameter = dynamic_cast<QvDawParameter*> (parameter))
            dawParameter->cancelPendingUpdate();

    // Freed here, after every queued parameter update is cancelled, rather than later with the
    // other members.
    paramsManager.reset();
}

void QvPluginInstance::sendPreparedToPlay()
{
    // Example: a block processed just before destruction posts this call, the call runs after the
    // master is cleared, get() returns null and no listener is called.
    MessageManager::callAsync (
        [weakThis = WeakReference<QvPluginInstance> (this)]
        {
            if (auto* processor = weakThis.get())
                processor->callAudioPrepareListeners();
        });
}

void QvPluginInstance::callAudioPrepareListeners()
{
    // The lock is recursive, so a listener that registers or unregisters from inside audioPrepared
    // takes it again on the same thread instead of deadlocking.
    const ScopedLock sl (preparedListenersLock);

    // A null exclusion leaves every listener in the call, because null is never stored in the
    // list.
    QvParamsManager::callListeners (preparedListeners,
                                    static_cast<AudioPrepareListener*> (nullptr),
                                    [this] (AudioPrepareListener& l) { l.audioPrepared (*this); });
}

void QvPluginInstance::addAudioPrepareListener (AudioPrepareListener* listener)
{
    const ScopedLock sl (preparedListenersLock);

    // Null is refused and a listener already present is not added twice, so each one hears a
    // notification once.
    if (listener != nullptr)
        preparedListeners.addIfNotAlreadyThere (listener);
}

void QvPluginInstance::removeAudioPrepareListener (AudioPrepareListener* listener)
{
    const ScopedLock sl (preparedListenersLock);
    // Removing a listener that was never added leaves the list unchanged.
    preparedListeners.removeAllInstancesOf (listener);
}

//==============================================================================
const String QvPluginInstance::getName() const { return productName; }

AudioProcessor::BusesProperties QvPluginInstance::makeBusesProperties()
{
    // The side-chain is declared stereo but starts disabled, so a host that never enables it has
    // only the main input to feed.
    return BusesProperties()
        .withInput ("Input", AudioChannelSet::stereo(), true)
        .withOutput ("Output", AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", AudioChannelSet::stereo(), false);
}

bool QvPluginInstance::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isSupportedLayout (layouts);
}

bool QvPluginInstance::isSupportedLayout (const BusesLayout& layout)
{
    const auto mono = AudioChannelSet::mono();
    const auto stereo = AudioChannelSet::stereo();

    // One or two inputs and exactly one output; anything else fails before the channel sets are
    // looked at.
    if (layout.inputBuses.size() < 1 || layout.inputBuses.size() > 2 || layout.outputBuses.size() != 1)
        return false;

    const auto& in = layout.inputBuses.getReference (0);
    const auto& out = layout.outputBuses.getReference (0);

    // Example: mono in with stereo out passes; stereo in with mono out fails here.
    if (! ((in == mono && (out == mono || out == stereo)) || (in == stereo && out == stereo)))
        return false;

    // A second input passes only when it is disabled or exactly stereo, so a mono side-chain is
    // refused.
    return layout.inputBuses.size() == 1 || layout.inputBuses.getReference (1).isDisabled()
           || layout.inputBuses.getReference (1) == stereo;
}

void QvPluginInstance::prepareToPlay (double, int) {}

void QvPluginInstance::releaseResources() {}

// Each processed block posts one notification, so listeners hear once per block and not once per
// prepareToPlay.
void QvPluginInstance::processBlock (AudioBuffer<float>&, MidiBuffer&) { sendPreparedToPlay(); }

double QvPluginInstance::getTailLengthSeconds() const { return 0.0; }

bool QvPluginInstance::acceptsMidi() const { return false; }

bool QvPluginInstance::producesMidi() const { return true; }

bool QvPluginInstance::isMidiEffect() const { return false; }

int QvPluginInstance::getNumPrograms() { return 1; }

int QvPluginInstance::getCurrentProgram() { return 0; }

void QvPluginInstance::setCurrentProgram (int) {}

// Validators and hosts list the one program by name; an empty name reads as a fault.
const String QvPluginInstance::getProgramName (int) { return "Default"; }

void QvPluginInstance::changeProgramName (int, const String&) {}

void QvPluginInstance::getStateInformation (MemoryBlock& destData) { saveState (destData); }

// Both program-state calls go through the full-state calls, so a program's state and the plug-in's
// state are the same bytes.
void QvPluginInstance::getCurrentProgramStateInformation (MemoryBlock& destData)
{
    getStateInformation (destData);
}

void QvPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    loadState (data, sizeInBytes);
}

void QvPluginInstance::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

void QvPluginInstance::saveState (MemoryBlock&) {}

void QvPluginInstance::loadState (const void*, int) {}

void QvPluginInstance::clearOutputChannelsAboveMainInput (AudioBuffer<float>& buffer) const noexcept
{
    // A buffer marked clear holds only zeros already.
    if (buffer.hasBeenCleared())
        return;

    const auto* input = getBus (true, 0);
    // Without a main input bus first is 0 and every output channel is cleared. Example: mono
    // input, stereo output gives first 1 and end 2, so channel 1 is cleared while channel 0 keeps
    // the input.
    const auto first = input != nullptr ? input->getNumberOfChannels() : 0;
    // Bounded by the buffer's own channel count, so a buffer with fewer channels than outputs is
    // never indexed past its last channel.
    const auto end = jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = first; channel < end; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

AudioBuffer<float> QvPluginInstance::mainInputView (AudioBuffer<float>& buffer) const noexcept
{
    const auto* input = getBus (true, 0);
    const int channels = jmin (input != nullptr ? input->getNumberOfChannels() : 0, buffer.getNumChannels());
    // Bounded by the buffer so the view never names more channels than the host passed; example: a
    // stereo main input with a one-channel buffer gives a one-channel view.
    return AudioBuffer<float> (buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples());
}

} // namespace juce
