/*
 * Holds the automatable and non-automatable record tables and routes each change to the listeners
 * of one record, synchronously and in registration order. Automatable records pass the source on
 * so a listener can skip its own change, and only the outermost begin and end of a gesture are
 * reported. A non-automatable value is swapped under valueLock before every listener but the
 * excluded one is told. Registrations go through each record's QvListenerRegistry and come back as
 * handles. The destructor adds any registrations still held to a process-wide counter. A record's
 * timer closes its gesture through closeGesture, the same path endChangeGesture takes, with no
 * source.
 */
#include "QvParamsManager.h"

#include "QvDawParameter.h"

namespace juce
{
void QvParamsManager::AutomatableParamListener::automatableParamValueChanged (
    AutomatableParamListener* source,
    int paramId,
    float value)
{
    // The source is the listener that made the change, so it is not told about its own value; a
    // null source reaches every listener.
    if (source != this)
        onAutomatableParamValueChanged (paramId, value);
}

void QvParamsManager::AutomatableParamListener::automatableParamGestureChanged (
    AutomatableParamListener* source,
    int paramId,
    bool starting)
{
    if (source != this)
        onAutomatableParamGestureChanged (paramId, starting);
}

//==============================================================================
QvParamsManager::AutomatableParameter::AutomatableParameter (QvParamsManager& owner,
                                                             AudioProcessorParameter* hostParameter,
                                                             int index)
    : parameter (hostParameter), manager (&owner), paramId (index)
{
}

// The timer is stopped so it cannot call closeGesture on a record being destroyed.
QvParamsManager::AutomatableParameter::~AutomatableParameter() { stopTimer(); }

void QvParamsManager::AutomatableParameter::timerCallback()
{
    // The timer only ever closes one gesture per start; a null source means every listener,
    // including the one that opened the gesture, hears the end.
    stopTimer();
    gestureEndPending = false;
    manager->closeGesture (*this, nullptr);
}

//==============================================================================
QvParamsManager::QvParamsManager (QvPluginInstance* ownerProcessor) : owner (ownerProcessor) {}

namespace
{
    // Summed over every manager destroyed in this process and read back through
    // getRegistrationsLeftAtDestruction.
    std::atomic<int> registrationsLeftAtDestruction { 0 };
}

QvParamsManager::~QvParamsManager()
{
    // A handle that outlives the manager is harmless (it finds its record gone), but a processor
    // whose own registrations are still here when its manager goes has lost track of one.
    registrationsLeftAtDestruction += countListenerRegistrations();

    nonAutomatableParameters.clear();

    // last first
    while (! automatableParameters.isEmpty())
        automatableParameters.removeLast();
}

void QvParamsManager::setValue (AutomatableParamListener* source, int index, float newValue)
{
    // OwnedArray returns null for an index outside the table, so a bad index is ignored here and
    // in the other lookups.
    auto* record = automatableParameters[index];
    if (record == nullptr)
        return;

    // Stored before any listener runs, and the lambda re-reads it at each call, so a listener that
    // sets the value again makes later listeners see the newer one.
    record->value = newValue;

    callListeners (record->listeners,
                   static_cast<AutomatableParamListener*> (nullptr),
                   [record, source] (AutomatableParamListener& l)
                   { l.automatableParamValueChanged (source, record->paramId, record->value); });
}

void QvParamsManager::beginChangeGesture (AutomatableParamListener* source, int index)
{
    auto* record = automatableParameters[index];
    if (record == nullptr)
        return;

    // Post-increment: with two nested begins the depth goes 0 to 1 and is reported, then 1 to 2
    // silently; the matching ends go 2 to 1 silently, then 1 to 0 and are reported.
    if (record->gestureDepth++ != 0)
        return;

    callListeners (record->listeners,
                   static_cast<AutomatableParamListener*> (nullptr),
                   [record, source] (AutomatableParamListener& l)
                   { l.automatableParamGestureChanged (source, record->paramId, true); });
}

void QvParamsManager::endChangeGesture (AutomatableParamListener* source, int index)
{
    if (auto* record = automatableParameters[index])
        closeGesture (*record, source);
}

void QvParamsManager::closeGesture (AutomatableParameter& record, AutomatableParamListener* source)
{
    // an unbalanced end leaves the depth at -1, so the next begin is not reported either
    if (record.gestureDepth-- != 1)
        return;

    callListeners (record.listeners,
                   static_cast<AutomatableParamListener*> (nullptr),
                   [&record, source] (AutomatableParamListener& l)
                   { l.automatableParamGestureChanged (source, record.paramId, false); });
}

void QvParamsManager::setNonAutomatableValue (NonAutomatableParamListener* excluded,
                                              int index,
                                              const var& newValue)
{
    auto* record = nonAutomatableParameters[index];
    if (record == nullptr)
        return;

    // Swapped under the value lock and released outside it, so a host thread saving the state
    // never copies a value while it is being freed.
    var incoming (newValue);
    {
        const SpinLock::ScopedLockType lock (valueLock);
        record->value.swapWith (incoming);
    }

    // A listener may set this parameter again from its callback; the later listeners then get the
    // newer value, because each call takes a fresh copy of the record's value.
    callListeners (record->listeners,
                   excluded,
                   [record, index] (NonAutomatableParamListener& l)
                   {
                       const var current (record->value);
                       l.nonAutomatableParamValueChanged (index, current);
                   });
}

//==============================================================================
void QvParamsManager::addAutomatableParameter (AudioProcessorParameter* parameter)
{
    if (parameter == nullptr)
        return;

    // The index is the count before adding, so indices stay dense in the order parameters are
    // added.
    auto* record =
        automatableParameters.add (new AutomatableParameter (*this, parameter, automatableParameters.size()));

    // Only a QvDawParameter provides a starting value; any other parameter starts its record at 0.
    if (auto* dawParameter = dynamic_cast<QvDawParameter*> (parameter))
        record->value = dawParameter->getPlainValue();

    // addOwn counts no registration, so the parameter is neither reported as left over nor
    // released by a handle.
    if (auto* listener = dynamic_cast<AutomatableParamListener*> (parameter))
        record->listeners.addOwn (listener);
}

void QvParamsManager::addNonAutomatableParameter (const var& initialValue)
{
    auto* record = nonAutomatableParameters.add (new NonAutomatableParameter());
    record->value = initialValue;
}

var QvParamsManager::getNonAutomatableValue (int index) const
{
    if (auto* record = nonAutomatableParameters[index])
    {
        const SpinLock::ScopedLockType lock (valueLock);
        return record->value;
    }

    return var (-1);
}

float QvParamsManager::getValue (int index) const
{
    // Read without valueLock; automatable values are used on the message thread only.
    if (auto* record = automatableParameters[index])
        return record->value;

    return 0.0f;
}

QvParamsManager::NonAutomatableListenerHandle
    QvParamsManager::NonAutomatableParameter::addListener (NonAutomatableParamListener* listener,
                                                           int index,
                                                           bool skipInitialCall)
{
    // add fails only for a null listener, which gets an empty handle.
    if (! listeners.add (listener))
        return {};

    // The handle exists before the initial call, so the registration is already in force while the
    // listener runs.
    NonAutomatableListenerHandle handle (*this, *listener);

    if (! skipInitialCall)
    {
        // The listener gets its own copy, so setting the parameter from inside the callback does
        // not change the value it was handed.
        const var current (value);
        listener->nonAutomatableParamValueChanged (index, current);
    }

    return handle;
}

QvParamsManager::NonAutomatableListenerHandle
    QvParamsManager::addNonAutomatableParamListener (NonAutomatableParamListener* listener,
                                                     int index,
                                                     bool skipInitialCall)
{
    if (auto* record = nonAutomatableParameters[index])
        return record->addListener (listener, index, skipInitialCall);

    return {};
}

QvParamsManager::AutomatableListenerHandle
    QvParamsManager::addAutomatableParamListener (AutomatableParamListener* listener, int index)
{
    // A null record or a null listener both give an empty handle, and nothing is registered.
    if (auto* record = automatableParameters[index]; record != nullptr && record->listeners.add (listener))
        return { *record, *listener };

    return {};
}

// Own listeners count zero, so only registrations made through handles are summed.
int QvParamsManager::countListenerRegistrations() const noexcept
{
    int n = 0;

    for (auto* record : nonAutomatableParameters)
        n += record->listeners.countRegistrations();

    for (auto* record : automatableParameters)
        n += record->listeners.countRegistrations();

    return n;
}

int QvParamsManager::getRegistrationsLeftAtDestruction() noexcept
{
    return registrationsLeftAtDestruction.load();
}

} // namespace juce
