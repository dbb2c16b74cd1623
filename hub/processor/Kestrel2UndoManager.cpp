/*
 * Keeps a bounded undo history of the automatable parameters, each step a vector of floats indexed
 * by parameter id. Every value change overwrites the current step. A gesture start after a quiet
 * interval first copies the current step into a new one, dropping any redo steps and, past
 * maxSteps, the oldest step. Undo and redo only move the current index and write parameter 0's
 * stored value back through the params manager, with gesture recording muted meanwhile. They then
 * republish the can-undo and can-redo flags.
 */
#include "Kestrel2UndoManager.h"

#include "hub/params/Drak_ParamIds.h"

Kestrel2UndoManager::Kestrel2UndoManager (juce::QvParamsManager& paramsManager)
    : manager (&paramsManager)
    , canUndoBarrier (&paramsManager, Drak_ParamId::canUndo)
    , canRedoBarrier (&paramsManager, Drak_ParamId::canRedo)
    , steps (1)
{
    // Starting the quiet interval at construction means a gesture within 500 ms of creation adds
    // no step.
    lastEventMs = now();
}

void Kestrel2UndoManager::setClock (Clock newClock)
{
    clock = std::move (newClock);
    lastEventMs = now();
}

juce::int64 Kestrel2UndoManager::now() const
{
    // Without an injected clock the reading comes from JUCE's approximate millisecond counter.
    return clock ? clock() : (juce::int64) juce::Time::getApproximateMillisecondCounter();
}

void Kestrel2UndoManager::setCurrentStepValue (int paramId, float value)
{
    if (paramId < 0)
        return;

    auto& step = steps[(size_t) currentStep];

    // A step grows on demand: writing id 5 into a 2-value step resizes it to 6, and the new slots
    // start at 0. Other steps keep their size, and getStepValue reads their missing slots as 0.
    if ((size_t) paramId >= step.size())
        step.resize ((size_t) paramId + 1, 0.0f);

    step[(size_t) paramId] = value;
}

float Kestrel2UndoManager::getStepValue (int step, int paramId) const
{
    if (step < 0 || step >= getNumSteps() || paramId < 0)
        return 0.0f;

    const auto& values = steps[(size_t) step];
    return (size_t) paramId < values.size() ? values[(size_t) paramId] : 0.0f;
}

void Kestrel2UndoManager::onAutomatableParamValueChanged (int paramId, float value)
{
    // also while undo or redo applies a step: the value lands in the step it came from
    setCurrentStepValue (paramId, value);
}

void Kestrel2UndoManager::onAutomatableParamGestureChanged (int, bool starting)
{
    // moveTo sets suspended, so the gesture it sends through the manager neither opens a step nor
    // cuts off the redo steps.
    if (suspended)
        return;

    const auto t = now();

    // The new step copies the values before the change: the change itself arrives after the
    // gesture start and lands in the new current step.
    if (gestureDepth == 0 && t - lastEventMs > minStepIntervalMs)
    {
        // Recording after an undo discards every step past the current one.
        steps.erase (steps.begin() + currentStep + 1, steps.end());
        auto copy = steps[(size_t) currentStep];
        steps.push_back (std::move (copy));
        ++currentStep;

        // At 34 steps the oldest is dropped, and the index is lowered so it still names the same
        // step.
        if (steps.size() > (size_t) maxSteps)
        {
            steps.erase (steps.begin());
            --currentStep;
        }
    }

    lastEventMs = t;
    // Depth counts starts minus ends. While it is not 0, including after an unmatched end, no new
    // step is opened.
    gestureDepth += starting ? 1 : -1;
    publishFlags();
}

bool Kestrel2UndoManager::undo()
{
    if (currentStep == 0)
        return false;

    moveTo (currentStep - 1);
    return true;
}

bool Kestrel2UndoManager::redo()
{
    if (! canRedo())
        return false;

    moveTo (currentStep + 1);
    return true;
}

void Kestrel2UndoManager::moveTo (int step)
{
    suspended = true;
    currentStep = step;
    // Only parameter 0 is written back, and only when parameters exist and its live value differs.
    const auto value = getStepValue (currentStep, 0);

    if (manager->getNumAutomatableParameters() > 0 && value != manager->getValue (0))
    {
        manager->beginChangeGesture (nullptr, 0);
        manager->setValue (nullptr, 0, value);
        manager->endChangeGesture (nullptr, 0);
    }

    suspended = false;
    publishFlags();
}

void Kestrel2UndoManager::publishFlags()
{
    // On the message thread the flags are set directly; from any other thread they go through the
    // barriers.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        manager->setNonAutomatableValue (nullptr, Drak_ParamId::canUndo, canUndo());
        manager->setNonAutomatableValue (nullptr, Drak_ParamId::canRedo, canRedo());
        return;
    }

    canUndoBarrier.setValue (canUndo());
    canRedoBarrier.setValue (canRedo());
}
