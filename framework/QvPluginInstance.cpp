/*
 * Adapts a parameter manager to JUCE's AudioProcessor. The constructor hands the manager's
 * automatable parameters to the host and claims its empty owner slot. processBlock then tells
 * AudioPrepareListeners, on the message thread, that audio is running. The listener list is
 * guarded by one lock, and the weak-reference master made at construction lets posted calls detect
 * a destroyed processor. Programs, state and MIDI handling are fixed stubs.
 */
#include "QvPluginInstance.h"

#include "QvDawParameter.h"

namespace juce
{
QvPluginInstance::QvPluginInstance (std::unique_ptr<QvParamsManager> manager,
                                    const BusesProperties& buses,
                                    const String& name)
    : AudioProcessor (buses), paramsManager (std::move (manager)), productName (name)
{
    jassert (paramsManager != nullptr);

    // An owner already set on the manager is kept.
    if (paramsManager->owner == nullptr)
        paramsManager->owner = this;

    for (int i = 0; i < paramsManager->getNumAutomatableParameters(); ++i)
        addParameter (paramsManager->getAutomatableParameter (i)->parameter);

    // Made here, before any other thread can see the object, so that sendPreparedToPlay only
    // takes references to an existing master and never creates it concurrently.
    masterReference.getSharedPointer (this);
}

QvPluginInstance::~QvPluginInstance()
{
    // Clearing the master first makes any call still queued by sendPreparedToPlay find a null
    // reference and do nothing.
    masterReference.clear();

    {
        const ScopedLock sl (preparedListenersLock);
        preparedListeners.clear();
    }

    // The host parameters outlive the manager (the JUCE base deletes them); make sure none of
    // them still has an update queued for it.
    for (auto* parameter : getParameters())
        if (auto* dawParameter = dynamic_cast<QvDawParameter*> (parameter))
            dawParameter->cancelPendingUpdate();

    // The manager is reset last, once the listeners and any queued parameter updates are gone.
    paramsManager.reset();
}

void QvPluginInstance::sendPreparedToPlay()
{
    MessageManager::callAsync (
        [weakThis = WeakReference<QvPluginInstance> (this)]
        {
            // This runs later on the message thread, and a processor deleted in between is
            // skipped.
            if (auto* processor = weakThis.get())
                processor->callAudioPrepareListeners();
        });
}

void QvPluginInstance::callAudioPrepareListeners()
{
    const ScopedLock sl (preparedListenersLock);

    // Listeners run under the lock, so adding or removing one from another thread waits until the
    // round is finished.
    QvParamsManager::callListeners (preparedListeners,
                                    static_cast<AudioPrepareListener*> (nullptr),
                                    [this] (AudioPrepareListener& l) { l.audioPrepared (*this); });
}

void QvPluginInstance::addAudioPrepareListener (AudioPrepareListener* listener)
{
    const ScopedLock sl (preparedListenersLock);

    // A null listener is ignored, and a listener already present is not added twice.
    if (listener != nullptr)
        preparedListeners.addIfNotAlreadyThere (listener);
}

void QvPluginInstance::removeAudioPrepareListener (AudioPrepareListener* listener)
{
    const ScopedLock sl (preparedListenersLock);
    preparedListeners.removeAllInstancesOf (listener);
}

//==============================================================================
const String QvPluginInstance::getName() const { return productName; }

void QvPluginInstance::prepareToPlay (double, int) {}

void QvPluginInstance::releaseResources() {}

// Every block posts one message, so listeners hear audioPrepared repeatedly while audio runs,
// rather than once per prepareToPlay.
void QvPluginInstance::processBlock (AudioBuffer<float>&, MidiBuffer&) { sendPreparedToPlay(); }

double QvPluginInstance::getTailLengthSeconds() const { return 0.0; }

bool QvPluginInstance::acceptsMidi() const { return false; }

bool QvPluginInstance::producesMidi() const { return true; }

bool QvPluginInstance::isMidiEffect() const { return false; }

int QvPluginInstance::getNumPrograms() { return 1; }

int QvPluginInstance::getCurrentProgram() { return 0; }

void QvPluginInstance::setCurrentProgram (int) {}

const String QvPluginInstance::getProgramName (int) { return {}; }

void QvPluginInstance::changeProgramName (int, const String&) {}

void QvPluginInstance::getStateInformation (MemoryBlock&) {}

void QvPluginInstance::getCurrentProgramStateInformation (MemoryBlock&) {}

void QvPluginInstance::setStateInformation (const void*, int) {}

void QvPluginInstance::setCurrentProgramStateInformation (const void*, int) {}

void QvPluginInstance::clearOutputChannelsAboveMainInput (AudioBuffer<float>& buffer) const noexcept
{
    // A buffer already flagged as cleared needs no work.
    if (buffer.hasBeenCleared())
        return;

    const auto* input = getBus (true, 0);
    const auto first = input != nullptr ? input->getNumberOfChannels() : 0;
    // Example: a stereo input with six outputs clears channels 2 to 5; with no input bus, every
    // output channel is cleared.
    const auto end = jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = first; channel < end; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

} // namespace juce
