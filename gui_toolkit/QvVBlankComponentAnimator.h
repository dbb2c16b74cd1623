#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace juce
{
/** A snapshot of a component that moves and fades in its place; the component is hidden while
    the proxy shows and made visible again when the proxy goes. */
class QvProxyComponent : public Component
{
public:
    explicit QvProxyComponent (Component& componentToStandIn);
    ~QvProxyComponent() override;

    void paint (Graphics& g) override;
    std::unique_ptr<AccessibilityHandler> createAccessibilityHandler() override;

private:
    Component::SafePointer<Component> animated;
    Component::SafePointer<Component> joinedParent;
    Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvProxyComponent)
};

/** Moves, resizes and fades components, one step per display refresh of the animated component's
    window (a VBlankAttachment), along a straight line with a speed profile, a quadratic curve or
    a circular arc. Starts, ends and cancellations are broadcast as action messages
    ("AnimStart: <component ID>", "AnimEnd: ...", "AnimCancelled: ..."); a 100 ms timer collects
    finished tasks.

    Thread contract: message thread only. A step may call back into the animator through
    component listeners (a cancel from inside setBounds); the step then stops without touching
    its deleted task.
*/
class QvVBlankComponentAnimator
    : public ActionBroadcaster
    , public Timer
{
public:
    class InternalAnimationTask : private ComponentListener
    {
    public:
        explicit InternalAnimationTask (Component& componentToAnimate);
        ~InternalAnimationTask() override;

        /** The path a task moves along. */
        enum PathMode
        {
            quadraticCurve = 0,
            circularArc = 1,
            straightLine = 2 // with the speed profile
        };

        /** One step at the given millisecond counter (the display refresh passes the real one). */
        void step (uint32 nowMs);

        /** Its timing from now: the duration, the speed profile and where it starts from. */
        void restart (Component& c,
                      const Rectangle<int>& finalBounds,
                      int durationMs,
                      float finalAlpha,
                      double startSpeedToUse,
                      double endSpeedToUse);

        /** The path from its start to its destination (see animateComponent). */
        void choosePath (bool straightPath, float curvature);

        PathMode mode = straightLine;
        WeakReference<Component> component;
        std::unique_ptr<QvProxyComponent> proxy;
        Rectangle<int> startBounds, destination, currentBounds;
        double destinationAlpha = 1.0;
        int elapsedMs = 0, totalMs = 1;
        double startSpeed = 0.0, midSpeed = 0.0, endSpeed = 0.0;
        double lastProgress = 0.0;
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
        double alpha = 1.0;
        bool isMoving = false, isChangingAlpha = false;
        Point<float> controlPoint;
        Point<float> centre;
        float radius = 0.0f, startAngle = 0.0f, sweep = 0.0f;
        uint32 lastTimeMs = 0;
        std::atomic<bool> busy { true };
        std::unique_ptr<VBlankAttachment> attachment;
        std::function<void()> onStartCallback, onEndCallback;

    private:
        void finish (WeakReference<InternalAnimationTask>& self);

        /** JUCE's attachment does not notice its component's deletion: it goes first, and the
            task counts as finished, so the next timer tick collects it. */
        void componentBeingDeleted (Component& c) override;

        JUCE_DECLARE_WEAK_REFERENCEABLE (InternalAnimationTask)
        JUCE_DECLARE_NON_COPYABLE (InternalAnimationTask)
    };

    QvVBlankComponentAnimator();
    ~QvVBlankComponentAnimator() override;

    /** Cancels nothing but replaces a running task of the component: its target and timing start
        afresh (no second "AnimStart"). A null component does nothing; a duration below 1 counts
        as 1 ms. straightPath with curvature 0 moves in a line following the speed profile;
        another curvature bends the path sideways by that many pixels; straightPath false moves
        along a circular arc whose radius is at least |curvature| (its sign picks the side).
        Alpha always follows the speed profile. */
    void animateComponent (Component* component,
                           const Rectangle<int>& finalBounds,
                           int durationMs,
                           bool useProxyComponent,
                           bool straightPath,
                           float finalAlpha,
                           double startSpeed,
                           double endSpeed,
                           float curvature);

    /** Stops and deletes the component's task where it stands and broadcasts "AnimCancelled: ";
        nothing for a component without a task. */
    void cancelAnimation (Component* component);

    /** Deletes every task (last first) and stops the timer; broadcasts nothing. */
    void cancelAllAnimations();

    /** The kinds of action message, as getAnimationEventType numbers them. */
    enum AnimationEvent
    {
        animStart = 0,
        animEnd = 1,
        animCancelled = 2,
        animAllCancelled = 3,
        animSequenceStart = 4,
        animSequenceEnd = 5,
        otherMessage = 6
    };

    /** The message's kind, by its beginning ("AnimStart", "AnimEnd", ...): an AnimationEvent. */
    static int getAnimationEventType (const String& message);

    /** The running tasks, for owners that reverse or continue a slide they cancel. */
    const OwnedArray<InternalAnimationTask>& getTasks() const noexcept { return tasks; }
    InternalAnimationTask* findTask (const Component* component) const noexcept;

    /** Collects finished tasks: removes each and broadcasts "AnimEnd: ". */
    void timerCallback() override;

private:
    /** The component's running task, or a new one (announced with "AnimStart: "). */
    InternalAnimationTask& taskFor (Component& component);

    OwnedArray<InternalAnimationTask> tasks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvVBlankComponentAnimator)
};

} // namespace juce
