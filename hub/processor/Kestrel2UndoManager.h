#pragma once

#include "framework/core/QvParamsManager.h"
#include "framework/core/ThreadBarierNonAutomatableParameter.h"

#include <functional>
#include <vector>

/** Undo history of the automatable parameters: a list of steps, each a copy of every automatable
    value, recorded when a change gesture starts and at most one new step per quiet interval.

    Thread contract: message thread, except that a host-state load may push a value (and with it a
    gesture) from the loading thread; there is no lock, so such a load must not race the message
    thread's use of the history. "CAN UNDO" and "CAN REDO" are published directly on the message
    thread and handed over to it from any other thread, so their listeners (the editor's buttons)
    always run on the message thread.
*/
class Kestrel2UndoManager : public juce::QvParamsManager::AutomatableParamListener
{
public:
    /** Milliseconds of JUCE's approximate counter; tests replace it. */
    using Clock = std::function<juce::int64()>;

    static constexpr int minStepIntervalMs = 500;
    static constexpr int maxSteps = 33;

    explicit Kestrel2UndoManager (juce::QvParamsManager& manager);

    /** Replaces the clock and restarts the quiet interval from its current reading. */
    void setClock (Clock newClock);

    /** Writes one value into the current step without recording anything. */
    void setCurrentStepValue (int paramId, float value);

    /** Both are taken even when there is nothing to move to; return whether the step moved. */
    bool undo();
    bool redo();

    int getNumSteps() const noexcept { return (int) steps.size(); }
    int getCurrentStep() const noexcept { return currentStep; }
    float getStepValue (int step, int paramId) const;
    bool canUndo() const noexcept { return currentStep > 0; }
    bool canRedo() const noexcept { return currentStep + 1 < getNumSteps(); }

    void onAutomatableParamValueChanged (int paramId, float value) override;
    void onAutomatableParamGestureChanged (int paramId, bool starting) override;

private:
    using Step = std::vector<float>;

    juce::int64 now() const;
    void moveTo (int step);
    void publishFlags();

    juce::QvParamsManager* manager = nullptr;
    juce::ThreadBarierNonAutomatableParameter canUndoBarrier, canRedoBarrier;
    Clock clock;
    int gestureDepth = 0;
    bool suspended = false;
    int currentStep = 0;
    juce::int64 lastEventMs = 0;
    std::vector<Step> steps; // oldest first

    JUCE_DECLARE_NON_COPYABLE (Kestrel2UndoManager)
};
