/*
 * Tests an animator that moves a child box inside a 1200 x 800 parent. Each animation task is
 * stepped directly with chosen times instead of waiting for display refreshes. The fixture starts
 * every test with the box at (0, 100, 50, 30) and records each string the animator broadcasts.
 * animate starts a move and returns the box's task, and stepTo advances that task to a chosen
 * elapsed time. The tests cover speed profiles, curved and arc paths, degenerate durations,
 * restarting a move, cancelling, event parsing, a deleted component and cancelling from inside a
 * step. Broadcasts reach the listener only when the message loop runs, so each test pumps the loop
 * before comparing messages.
 */
#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"
#include "gui_toolkit/QvVBlankComponentAnimator.h"

#include <cmath>

using namespace juce;
using namespace qvtest::gui;
using Task = QvVBlankComponentAnimator::InternalAnimationTask;

namespace
{
// Keeps every broadcast in arrival order, so a test can compare the whole sequence, for example
// "AnimStart: box" followed by "AnimEnd: box".
struct Messages : ActionListener
{
    void actionListenerCallback (const String& message) override { received.add (message); }
    StringArray received;
};

struct AnimatorTest : ::testing::Test
{
    // The box's component ID is the text after the prefix in each message. The parent's size
    // leaves room for the 1000 px moves.
    AnimatorTest()
    {
        parent.setSize (1200, 800);
        parent.addAndMakeVisible (box);
        box.setBounds (0, 100, 50, 30);
        box.setComponentID ("box");
        animator.addActionListener (&messages);
    }

    // The destructor body runs before any member is destroyed, so the listener is removed while
    // both the animator and messages still exist.
    ~AnimatorTest() override { animator.removeActionListener (&messages); }

    // The fourth argument to animateComponent is always false here. The returned reference relies
    // on findTask giving the box's task straight after animateComponent.
    Task& animate (Rectangle<int> target,
                   int durationMs,
                   bool straight,
                   float alpha,
                   double s,
                   double e,
                   float curve)
    {
        animator.animateComponent (&box, target, durationMs, false, straight, alpha, s, e, curve);
        return *animator.findTask (&box);
    }

    // Steps the task as if ms milliseconds had passed since it was (re)started.
    static void stepTo (Task& task, int ms) { task.step (task.lastTimeMs + (uint32) (ms - task.elapsedMs)); }

    // Members are destroyed in reverse order: messages, then the animator, then the box and its
    // parent. So the animator goes before the box it may still point at.
    Component parent, box;
    QvVBlankComponentAnimator animator;
    Messages messages;
};
} // namespace

TEST_F (AnimatorTest, StraightMovesFollowTheSpeedProfile)
{
    struct Case
    {
        double startSpeed, endSpeed;
        int ms, x; // x of a 1000 px move over 1000 ms
    };
    // With start and end speed 0, p = 250 / 1000 = 0.25 gives 2 * 0.25^2 = 0.125 of 1000 px, which
    // is 125. At 750 ms the mirror 1 - 0.125 gives 875. The rows with speeds 1 and 0 expect 333,
    // 667 and 917.
    const Case cases[] = {
        { 0, 0, 250, 125 }, { 0, 0, 500, 500 }, { 0, 0, 750, 875 }, // 2p^2, then symmetric
        { 1, 0, 250, 333 }, { 1, 0, 500, 667 }, { 1, 0, 750, 917 }, // linear, then slowing to 0
    };

    for (const auto& c : cases)
    {
        // The previous case left the box part-way along its move, so each case starts again from x
        // 0.
        box.setBounds (0, 100, 50, 30);
        auto& task = animate ({ 1000, 100, 50, 30 }, 1000, true, 1.0f, c.startSpeed, c.endSpeed, 0.0f);
        // A straight move with zero curvature uses mode 2. The next test shows mode 0 for a curve
        // and mode 1 for an arc.
        EXPECT_EQ (task.mode, 2);
        stepTo (task, c.ms / 2); // two steps reach the same place as one
        stepTo (task, c.ms);
        EXPECT_EQ (box.getX(), c.x) << c.startSpeed << "," << c.endSpeed << " at " << c.ms;
        // Removes the task, so the next animate call builds a fresh one with elapsed time 0.
        animator.cancelAllAnimations();
    }
}

TEST_F (AnimatorTest, CurvedAndArcPathsFollowTheEasedTime)
{
    // 200 px to the right with curvature 40: control point 40 below the middle, so half-way the
    // path is 20 px below the line.
    auto& curve = animate ({ 200, 100, 50, 30 }, 1000, true, 1.0f, 0.0, 0.0, 40.0f);
    // With straight true but a non-zero curvature, the task uses mode 0, a curve.
    EXPECT_EQ (curve.mode, 0);
    stepTo (curve, 500);
    // At 500 of 1000 ms the eased progress is 2 * 0.5^2 = 0.5. The quadratic curve from (0, 100)
    // through (100, 140) to (200, 100) has y = 0.25 * 100 + 0.5 * 140 + 0.25 * 100 = 120 at that
    // point.
    EXPECT_EQ (box.getPosition(), Point<int> (100, 120));
    animator.cancelAllAnimations();

    box.setBounds (0, 100, 50, 30);
    auto& arc = animate ({ 200, 100, 50, 30 }, 1000, false, 1.0f, 0.0, 0.0, 10.0f);
    // With straight false the task uses mode 1, an arc. Its centre is the midpoint of the top-left
    // corners (0, 100) and (200, 100), so the radius is 100.
    EXPECT_EQ (arc.mode, 1);
    EXPECT_NEAR (std::abs (arc.sweep), MathConstants<float>::pi, 1.0e-5f) << "a half circle";
    EXPECT_EQ (arc.centre, Point<float> (100.0f, 100.0f));
    stepTo (arc, 500);
    // Half the sweep of pi puts the box's corner at the top or bottom of the circle, 100 px from
    // the centre. That is why x equals the centre's 100.
    EXPECT_NEAR (box.getPosition().toFloat().getDistanceFrom (arc.centre), 100.0f, 1.0f);
    EXPECT_EQ (box.getX(), 100);
}

TEST_F (AnimatorTest, ZeroDurationAndDegenerateProfilesFinishAtTheFirstStep)
{
    auto& instant = animate ({ 300, 200, 60, 40 }, 0, true, 0.5f, 0.0, 0.0, 0.0f);
    // A duration of 0 is stored as 1 ms, so the step at 1 ms is the final one.
    EXPECT_EQ (instant.totalMs, 1);
    stepTo (instant, 0);
    stepTo (instant, 1);
    // The final step sets the full destination, including the new size of 60 x 40.
    EXPECT_EQ (box.getBounds(), Rectangle<int> (300, 200, 60, 40));
    EXPECT_FALSE (instant.busy.load());
    animator.cancelAllAnimations();

    // start + end speed = -2: the profile's step is not a number
    auto& broken = animate ({ 10, 10, 50, 30 }, 1000, true, 0.25f, -1.0, -1.0, 0.0f);
    // Only 100 of 1000 ms have passed, yet the task ends at once at its destination and target
    // alpha.
    stepTo (broken, 100);
    EXPECT_EQ (box.getBounds(), Rectangle<int> (10, 10, 50, 30));
    EXPECT_NEAR (box.getAlpha(), 0.25f, 0.01f);
    EXPECT_FALSE (broken.busy.load());
}

TEST_F (AnimatorTest, ReanimatingKeepsOneTaskAndUnchangedTargetsEndAtTheNextTick)
{
    animate ({ 500, 100, 50, 30 }, 1000, true, 1.0f, 0.0, 0.0, 0.0f);
    auto& again = animate ({ 0, 400, 50, 30 }, 400, true, 1.0f, 0.0, 0.0, 0.0f);
    // The second call replaces the first move's target and restarts its time, and the task count
    // stays at 1.
    EXPECT_EQ (animator.getTasks().size(), 1);
    EXPECT_EQ (again.destination, Rectangle<int> (0, 400, 50, 30));
    EXPECT_EQ (again.elapsedMs, 0);
    animator.cancelAllAnimations();
    // Delivers the queued broadcasts. Only one start arrives, although animate was called twice.
    qvtest::pumpPending();
    EXPECT_EQ (messages.received, StringArray ("AnimStart: box"))
        << "one start, and no message for cancelling all";

    messages.received.clear();
    // The target equals the current bounds and alpha, so there is nothing to move.
    auto& still = animate (box.getBounds(), 300, true, box.getAlpha(), 0.0, 0.0, 0.0f);
    // One 16 ms step of a 300 ms move is enough to finish it.
    stepTo (still, 16);
    EXPECT_FALSE (still.busy.load());
    // Calling timerCallback directly removes the finished task and queues its end message without
    // waiting for the timer.
    animator.timerCallback();
    EXPECT_TRUE (animator.getTasks().isEmpty());
    qvtest::pumpUntil ([this] { return messages.received.size() == 2; });
    EXPECT_EQ (messages.received, StringArray ("AnimStart: box", "AnimEnd: box"));
}

TEST_F (AnimatorTest, CancellingBroadcastsOnlyForARunningTask)
{
    Component other;
    // The other component has no task, so this call broadcasts nothing. The expected list
    // therefore holds only the box's two messages.
    animator.cancelAnimation (&other);
    animate ({ 500, 100, 50, 30 }, 1000, true, 1.0f, 0.0, 0.0, 0.0f);
    animator.cancelAnimation (&box);
    qvtest::pumpUntil ([this] { return messages.received.size() == 2; });
    EXPECT_EQ (messages.received, StringArray ("AnimStart: box", "AnimCancelled: box"));
    EXPECT_TRUE (animator.getTasks().isEmpty());
}

TEST_F (AnimatorTest, EventTypesByPrefix)
{
    // Parsing looks only at the prefix and is case-sensitive. "AnimSequenceEnd!" still gives 5,
    // "animEnd" gives 6, and "Anim" alone or an empty string also gives 6.
    const std::pair<const char*, int> cases[] = {
        { "AnimStart: a", 0 },
        { "AnimEnd: ", 1 },
        { "AnimEnd: anything", 1 },
        { "AnimCancelled: x", 2 },
        { "AnimAllCancelled", 3 },
        { "AnimSequenceStart", 4 },
        { "AnimSequenceEnd!", 5 },
        { "Anim", 6 },
        { "", 6 },
        { "animEnd", 6 },
    };
    for (const auto& [message, type] : cases)
        EXPECT_EQ (QvVBlankComponentAnimator::getAnimationEventType (message), type) << message;
}

TEST_F (AnimatorTest, ComponentDeletedMidwayEndsWithoutItsIdentifier)
{
    auto doomed = std::make_unique<Component>();
    doomed->setComponentID ("doomed");
    parent.addAndMakeVisible (*doomed);
    doomed->setBounds (0, 0, 10, 10);
    // This component has no task yet, so the single entry in getTasks() below is its task.
    animator.animateComponent (doomed.get(), { 100, 0, 10, 10 }, 1000, false, true, 1.0f, 0.0, 0.0, 0.0f);
    auto* task = animator.getTasks().getFirst();
    stepTo (*task, 100);
    // The task counts as finished as soon as its component is deleted, before any further step.
    doomed.reset();
    EXPECT_FALSE (task->busy.load())
        << "no display refresh reaches a deleted component: it counts as finished";

    stepTo (*task, 200); // a step that still arrives finds nothing to move
    EXPECT_FALSE (task->busy.load());
    animator.timerCallback();
    qvtest::pumpUntil ([this] { return messages.received.size() == 2; });
    // The end message has an empty identifier after the prefix because the component it would name
    // no longer exists.
    EXPECT_EQ (messages.received, StringArray ("AnimStart: doomed", "AnimEnd: "));
}

TEST_F (AnimatorTest, AListenerCancellingDuringAStepIsSafe)
{
    // Cancels the animation of whichever component moves, from inside the move notification that
    // the step's setBounds call sends.
    struct Canceller : ComponentListener
    {
        explicit Canceller (QvVBlankComponentAnimator& a) : animator (a) {}
        void componentMovedOrResized (Component& c, bool, bool) override { animator.cancelAnimation (&c); }
        QvVBlankComponentAnimator& animator;
    } canceller (animator);

    auto& task = animate ({ 500, 100, 50, 30 }, 1000, true, 0.5f, 0.0, 0.0, 0.0f);
    box.addComponentListener (&canceller);
    stepTo (task, 300); // the task is deleted inside setBounds; the step must not touch it
    box.removeComponentListener (&canceller);

    EXPECT_TRUE (animator.getTasks().isEmpty());
    qvtest::pumpUntil ([this] { return messages.received.size() == 2; });
    // Entry 0 is the start message, and the cancellation arrives second.
    EXPECT_EQ (messages.received[1], "AnimCancelled: box");
}

TEST_F (AnimatorTest, PlotOfPaths)
{
    // Positions of a 400 px move sampled every 50 ms: straight (speed 1, 0), curved (+60 and -60)
    // and an arc, for a person to look at.
    struct PathCase
    {
        bool straight;
        float curvature;
        double startSpeed;
        Colour colour;
    };
    const PathCase paths[] = { { true, 0.0f, 1.0, Colours::white },
                               { true, 60.0f, 0.0, Colours::orange },
                               { true, -60.0f, 0.0, Colours::cyan },
                               { false, 0.0f, 0.0, Colours::lime } };

    const auto plot = draw (
        500,
        440,
        [&] (Graphics& g)
        {
            for (const auto& p : paths)
            {
                // Each path starts from the same 4 x 4 box at (50, 220), so all four traces share
                // a start and an end point.
                box.setBounds (50, 220, 4, 4);
                animator.animateComponent (&box,
                                           { 450, 220, 4, 4 },
                                           1000,
                                           false,
                                           p.straight,
                                           1.0f,
                                           p.startSpeed,
                                           0.0,
                                           p.curvature);
                auto& task = *animator.findTask (&box);
                g.setColour (p.colour);
                // Takes 21 samples, from 0 to 1000 ms in 50 ms steps.
                for (int ms = 0; ms <= 1000; ms += 50)
                {
                    stepTo (task, ms);
                    // Each dot is the box's bounds widened by 2 px on every side.
                    g.fillEllipse (box.getBounds().toFloat().expanded (2.0f));
                }
                animator.cancelAllAnimations();
            }
        },
        Colour (0xff0b0909));

    writeRender (plot, "animator_paths");
    // Only the lime arc is checked: it must cover more than 100 pixels, which shows it was drawn.
    EXPECT_GT (countColour (plot, plot.getBounds(), Colours::lime), 100);
}
