/*
 * Animates components one display refresh at a time, optionally through a QvProxyComponent that
 * stands in as a scaled snapshot while the real component is hidden. animateComponent finds or
 * creates the component's task (taskFor), resets its timing and speed profile (restart), makes the
 * proxy if asked, and picks the path shape (choosePath). Each refresh of the component's window
 * calls step, which moves and fades the proxy or the component. finish snaps everything to the
 * targets and clears busy. The 100 ms timer deletes every task whose busy flag is clear and
 * broadcasts "AnimEnd: ", so busy is the state that step, finish and the timer share.
 */
#include "QvVBlankComponentAnimator.h"

#include <cmath>

namespace juce
{
//==============================================================================
QvProxyComponent::QvProxyComponent (Component& c) : animated (&c)
{
    setWantsKeyboardFocus (false);
    setBounds (c.getBounds());
    setTransform (c.getTransform());
    setAlpha (c.getAlpha());
    // The proxy takes no focus and lets clicks fall through to whatever lies beneath, starting
    // with the same bounds, transform and alpha as the component.
    setInterceptsMouseClicks (false, false);

    // Joining the component's parent puts the proxy's bounds in the same coordinates; a desktop
    // component instead gets its own desktop window with the same style flags, and that window
    // ignores key presses.
    if (auto* parent = c.getParentComponent())
    {
        parent->addAndMakeVisible (this);
        joinedParent = parent;
    }
    else if (c.isOnDesktop() && c.getPeer() != nullptr)
    {
        addToDesktop (c.getPeer()->getStyleFlags() | ComponentPeer::windowIgnoresKeyPresses);
    }

    float scale = 1.0f;
    if (auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (c.getScreenBounds()))
        scale = (float) display->scale;
    // Snapshot resolution is display scale times the component's own scale factor, e.g. 2.0 and
    // 1.5 give a 3x image that paint scales down to the bounds.
    scale *= Component::getApproximateScaleFactorForComponent (&c);

    image = c.createComponentSnapshot (c.getLocalBounds(), false, scale);

    // Only a visible component is swapped: the proxy is placed directly behind it, then the
    // component is hidden.
    if (c.isVisible())
    {
        setVisible (true);
        toBehind (&c);
        c.setVisible (false);
    }
}

QvProxyComponent::~QvProxyComponent()
{
    // Only a proxy that is still showing hides and detaches itself and shows the animated
    // component again, if that still exists.
    if (isShowing())
    {
        setVisible (false);

        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
        else if (isOnDesktop())
            removeFromDesktop();

        if (animated != nullptr)
            animated->setVisible (true);
    }
}

void QvProxyComponent::paint (Graphics& g)
{
    g.setOpacity (1.0f);
    // The snapshot is stretched to the proxy's current bounds, e.g. a 200x100 image in 100x50
    // bounds draws at scale 0.5; jmax keeps an empty image from dividing by zero.
    g.drawImageTransformed (
        image,
        AffineTransform::scale ((float) getWidth() / (float) jmax (1, image.getWidth()),
                                (float) getHeight() / (float) jmax (1, image.getHeight())),
        false);
}

std::unique_ptr<AccessibilityHandler> QvProxyComponent::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

//==============================================================================
QvVBlankComponentAnimator::InternalAnimationTask::InternalAnimationTask (Component& c)
    : component (&c), lastTimeMs (Time::getMillisecondCounter())
{
    // Each refresh of the component's window runs one step at the current millisecond counter.
    attachment = std::make_unique<VBlankAttachment> (&c, [this] { step (Time::getMillisecondCounter()); });
    c.addComponentListener (this);
}

QvVBlankComponentAnimator::InternalAnimationTask::~InternalAnimationTask()
{
    // The attachment goes first, so no step can run while the task is torn down; the proxy goes
    // last, after the end callback.
    attachment.reset();

    if (auto* c = component.get())
        c->removeComponentListener (this);

    if (onEndCallback)
        onEndCallback();

    proxy.reset();
}

void QvVBlankComponentAnimator::InternalAnimationTask::componentBeingDeleted (Component& c)
{
    attachment.reset();
    c.removeComponentListener (this);
    // Clearing busy makes the next timer tick collect the task.
    busy.exchange (false);
}

void QvVBlankComponentAnimator::InternalAnimationTask::step (uint32 nowMs)
{
    // Turns null if something called during this step deletes the task.
    WeakReference<InternalAnimationTask> self (this);

    // Unsigned subtraction keeps dt right across a counter wrap.
    const auto dt = (int) (nowMs - lastTimeMs);
    lastTimeMs = nowMs;

    Component* moving = proxy != nullptr ? static_cast<Component*> (proxy.get()) : component.get();
    if (moving == nullptr)
        return finish (self);

    elapsedMs += dt;
    // p is the fraction of time used, e.g. 50 of 200 ms gives 0.25.
    const auto p = (double) elapsedMs / (double) totalMs;
    if (p < 0.0 || p >= 1.0)
        return finish (self);

    // Distance fraction: two parabolic halves through the start, mid and end speeds.
    const auto f = p < 0.5 ? p * (startSpeed + p * (midSpeed - startSpeed))
                           : 0.5 * (startSpeed + 0.5 * (midSpeed - startSpeed))
                                 + (p - 0.5) * (midSpeed + (p - 0.5) * (endSpeed - midSpeed));
    // delta is the share of the remaining distance to cover now: with lastProgress 0.5 and f 0.75,
    // delta is 0.5, halfway from the current value to the target, which lands at 75% of the whole.
    const auto delta = (f - lastProgress) / (1.0 - lastProgress);
    lastProgress = f;

    // Also a step that is not a number (a degenerate speed profile) ends the task at once.
    if (! (delta < 1.0) || ! std::isfinite (delta))
        return finish (self);

    bool stillMoving = false;

    if (isMoving)
    {
        Rectangle<int> next;

        if (mode == straightLine)
        {
            // Edges are kept in doubles so sub-pixel progress survives between steps; only the
            // bounds are rounded.
            left += (destination.getX() - left) * delta;
            top += (destination.getY() - top) * delta;
            right += (destination.getRight() - right) * delta;
            bottom += (destination.getBottom() - bottom) * delta;
            next = { roundToInt (left),
                     roundToInt (top),
                     roundToInt (right - left),
                     roundToInt (bottom - top) };
        }
        else
        {
            // Curved paths ignore the speed profile and use a cubic ease-in-out of time: q 0.25
            // gives 0.0625, q 0.75 gives 0.9375.
            const auto q = jlimit (0.0, 1.0, (double) elapsedMs / (double) totalMs);
            const auto a = (float) (q < 0.5 ? 4.0 * q * q * q : 1.0 - std::pow (2.0 - 2.0 * q, 3.0) / 2.0);
            const auto s = startBounds.getPosition().toFloat();
            const auto t = destination.getPosition().toFloat();

            // Either a quadratic Bezier through controlPoint or a point on the circle at
            // startAngle plus sweep times a; width and height grow linearly with a.
            const auto position =
                mode == quadraticCurve
                    ? s * ((1.0f - a) * (1.0f - a)) + controlPoint * (2.0f * (1.0f - a) * a) + t * (a * a)
                    : centre
                          + Point<float> (radius * std::cos (startAngle + sweep * a),
                                          radius * std::sin (startAngle + sweep * a));

            const auto w = (float) startBounds.getWidth()
                           + a * (float) (destination.getWidth() - startBounds.getWidth());
            const auto h = (float) startBounds.getHeight()
                           + a * (float) (destination.getHeight() - startBounds.getHeight());
            next = { roundToInt (position.x), roundToInt (position.y), roundToInt (w), roundToInt (h) };
        }

        currentBounds = next;

        // Bounds already equal to the destination leave stillMoving false, so finish applies them.
        if (next != destination)
        {
            moving->setBounds (next);
            // The task was deleted inside setBounds, so no member may be touched.
            if (self == nullptr)
                return; // a listener cancelled the animation from inside setBounds

            stillMoving = true;
        }
    }

    bool nowBusy = stillMoving;

    // A changing alpha keeps the task busy until time runs out or delta stops being below 1.
    if (isChangingAlpha)
    {
        alpha += (destinationAlpha - alpha) * delta;
        moving->setAlpha ((float) alpha);
        nowBusy = true;
    }
    else if (! stillMoving)
    {
        return finish (self);
    }

    // The timer reads busy to decide whether the task is done.
    busy.exchange (nowBusy);
    if (auto* c = component.get())
        c->repaint();
}

void QvVBlankComponentAnimator::InternalAnimationTask::finish (WeakReference<InternalAnimationTask>& self)
{
    if (auto* c = component.get())
    {
        // Targets are applied to the real component, also when a proxy did the moving.
        c->setAlpha ((float) destinationAlpha);

        if (isMoving)
        {
            currentBounds = destination;
            c->setBounds (destination);
            if (self == nullptr)
                return;
        }

        // After a proxy run the component shows again only when its final alpha is above zero; the
        // proxy itself lives until the task is deleted.
        if (proxy != nullptr)
            c->setVisible (destinationAlpha > 0.0);
    }

    busy.exchange (false);

    if (auto* c = component.get())
        c->repaint();
}

//==============================================================================
QvVBlankComponentAnimator::QvVBlankComponentAnimator() = default;

QvVBlankComponentAnimator::~QvVBlankComponentAnimator()
{
    // Tasks are deleted last first; their destructors run any end callbacks.
    for (int i = tasks.size(); --i >= 0;)
        tasks.remove (i);

    stopTimer();
}

QvVBlankComponentAnimator::InternalAnimationTask*
    QvVBlankComponentAnimator::findTask (const Component* component) const noexcept
{
    for (int i = tasks.size(); --i >= 0;)
        if (tasks.getUnchecked (i)->component.get() == component)
            return tasks.getUnchecked (i);

    return nullptr;
}

QvVBlankComponentAnimator::InternalAnimationTask& QvVBlankComponentAnimator::taskFor (Component& component)
{
    if (auto* task = findTask (&component))
    {
        // A reused task drops its end callback, so the replaced run's callback never runs.
        task->onEndCallback = nullptr;
        return *task;
    }

    auto* task = new InternalAnimationTask (component);
    if (task->onStartCallback)
        task->onStartCallback();
    tasks.add (task);
    // Only a new task broadcasts a start.
    sendActionMessage ("AnimStart: " + component.getComponentID());
    return *task;
}

void QvVBlankComponentAnimator::InternalAnimationTask::restart (Component& c,
                                                                const Rectangle<int>& finalBounds,
                                                                int durationMs,
                                                                float finalAlpha,
                                                                double startSpeedToUse,
                                                                double endSpeedToUse)
{
    elapsedMs = 0;
    // At least 1 ms, so step never divides by zero.
    totalMs = jmax (1, durationMs);
    lastProgress = 0.0;
    destination = finalBounds;
    destinationAlpha = finalAlpha;
    startBounds = currentBounds = c.getBounds();
    isMoving = finalBounds != startBounds;
    // A NaN alpha on either side compares unequal, so the alpha still steps.
    isChangingAlpha = ! ((double) c.getAlpha() == (double) finalAlpha); // NaN counts as different
    left = startBounds.getX();
    top = startBounds.getY();
    right = startBounds.getRight();
    bottom = startBounds.getBottom();
    alpha = c.getAlpha();

    // k scales the speeds so the distance fraction reaches exactly 1 at the end: start 0 and end 0
    // give k 2 (speeds 0, 2, 0); start 1 and end 1 give k 1, a constant speed where f equals p.
    const auto k = 4.0 / (startSpeedToUse + endSpeedToUse + 2.0);
    startSpeed = jmax (0.0, startSpeedToUse * k);
    midSpeed = k;
    endSpeed = jmax (0.0, endSpeedToUse * k);
}

void QvVBlankComponentAnimator::InternalAnimationTask::choosePath (bool straightPath, float curvature)
{
    const auto s = startBounds.getPosition().toFloat();
    const auto d = destination.getPosition().toFloat() - s;
    const auto mid = s + d * 0.5f;
    const auto length = d.getDistanceFromOrigin();

    if (straightPath)
    {
        if (curvature == 0.0f || std::abs (curvature) <= std::numeric_limits<float>::min())
        {
            mode = straightLine;
        }
        else
        {
            mode = quadraticCurve;
            // Dividing by the chord length makes the control point sit curvature pixels to the
            // side of the midpoint.
            const auto bend = length > 0.001f ? curvature / length : 1.0f;
            controlPoint = mid + Point<float> (-d.y, d.x) * bend;
        }
        return;
    }

    // The radius is at least half the chord so the circle can pass through both ends.
    const auto r = jmax (length * 0.5f, std::abs (curvature));

    if (r > 1.0e6f || ! std::isfinite (r) || length < 0.0001f)
    {
        mode = straightLine;
        return;
    }

    mode = circularArc;
    radius = r;
    // Distance from the chord's midpoint to the centre: a chord of 100 with radius 130 gives 120;
    // radius 50 gives 0, a half circle.
    const auto h = std::sqrt (jmax (0.0f, r * r - (length * 0.5f) * (length * 0.5f)));
    const Point<float> normal (-d.y / length, d.x / length);
    centre = curvature >= 0.0f ? mid + normal * h : mid - normal * h;

    const auto from = s - centre;
    const auto to = s + d - centre;
    startAngle = std::atan2 (from.y, from.x);
    const auto endAngle = std::atan2 (to.y, to.x);

    // the shorter way round; a half circle turns by -pi
    auto turn = std::fmod (endAngle - startAngle + MathConstants<float>::pi, MathConstants<float>::twoPi);
    // fmod keeps the dividend's sign, so negative results are lifted into 0..2pi before the shift
    // to -pi..pi.
    if (turn < 0.0f)
        turn += MathConstants<float>::twoPi;
    sweep = turn - MathConstants<float>::pi;
}

void QvVBlankComponentAnimator::animateComponent (Component* component,
                                                  const Rectangle<int>& finalBounds,
                                                  int durationMs,
                                                  bool useProxyComponent,
                                                  bool straightPath,
                                                  float finalAlpha,
                                                  double startSpeed,
                                                  double endSpeed,
                                                  float curvature)
{
    if (component == nullptr)
        return;

    auto& t = taskFor (*component);
    t.restart (*component, finalBounds, durationMs, finalAlpha, startSpeed, endSpeed);

    // The old proxy goes first; its destructor shows the component again, so a new snapshot
    // captures it.
    t.proxy.reset();
    if (useProxyComponent)
        t.proxy = std::make_unique<QvProxyComponent> (*component);
    // Also shows a component that an earlier proxy run left hidden.
    component->setVisible (! useProxyComponent);

    t.choosePath (straightPath, curvature);

    if (! isTimerRunning())
        startTimer (100);
}

void QvVBlankComponentAnimator::cancelAnimation (Component* component)
{
    auto* task = findTask (component);
    if (task == nullptr)
        return;

    // The ID is read before the task is deleted.
    const auto id = component != nullptr ? component->getComponentID() : String();
    tasks.removeObject (task);

    if (tasks.isEmpty())
        stopTimer();

    sendActionMessage ("AnimCancelled: " + id);
}

void QvVBlankComponentAnimator::cancelAllAnimations()
{
    if (tasks.isEmpty())
        return;

    for (int i = tasks.size(); --i >= 0;)
        tasks.remove (i);

    stopTimer();
}

int QvVBlankComponentAnimator::getAnimationEventType (const String& message)
{
    static const char* const names[] = { "AnimStart",        "AnimEnd",           "AnimCancelled",
                                         "AnimAllCancelled", "AnimSequenceStart", "AnimSequenceEnd" };

    for (int i = 0; i < (int) std::size (names); ++i)
        if (message.startsWith (names[i]))
            return i;

    return otherMessage;
}

void QvVBlankComponentAnimator::timerCallback()
{
    if (tasks.isEmpty())
    {
        stopTimer();
        return;
    }

    // The list can change while the loop runs, so it walks a copy and skips any task already gone.
    const Array<InternalAnimationTask*> snapshot (tasks.begin(), tasks.size());

    for (auto* task : snapshot)
    {
        if (! tasks.contains (task) || task->busy.load())
            continue;

        // The ID is read before the task is deleted.
        String message ("AnimEnd: ");
        if (auto* c = task->component.get())
            message << c->getComponentID();

        tasks.removeObject (task);
        sendActionMessage (message);
    }

    if (tasks.isEmpty())
        stopTimer();
}

} // namespace juce
