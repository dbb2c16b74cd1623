// The chooser panel's opening and closing: the window grows before the slide and shrinks after it,
// a reversal takes as long as the part it undoes, and a change from elsewhere jumps.

#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
// Each test opens the editor, drives the chooser button, and checks the window, the panel's place
// and the pending slide or timer. The chooser's closed place is y 173, its height 250 above 423,
// so the main view hides it. Its open place is y 423, directly below.
class ChooserTransition : public EditorFixture
{
protected:
    // The animator's running task for the chooser panel, or null when no slide is under way.
    juce::QvVBlankComponentAnimator::InternalAnimationTask* slide()
    {
        return editor().getAnimator().findTask (&chooser());
    }

    bool timerPending() { return editor().isTimerRunning (Drak_PluginEditor::chooserTimerId); }

    // Calls the chooser timer's callback by hand, so the test decides when the wait before the
    // slide or the shrink ends. The assert stops only this helper, and the test then goes on with
    // its next checks.
    void tick()
    {
        ASSERT_TRUE (timerPending());
        editor().timerCallback (Drak_PluginEditor::chooserTimerId);
    }
};

// Closed, the window is 423 high. Opening adds the panel's 250 (423 + 250 = 673) before any
// movement, and the panel moves only once the timer fires.
TEST_F (ChooserTransition, AnOpeningGrowsTheWindowFirstAndSlidesThePanel250MsLater)
{
    set (ParamId::meterChooserPanelOpened, false);
    auto& ed = openEditor();
    ASSERT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 423));
    const auto mainView = ed.getMainView().getBounds();

    pressChooserButton (true);
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));
    EXPECT_EQ (ed.getSizeMode(), 2);
    EXPECT_TRUE (chooser().isVisible());
    EXPECT_EQ (chooser().getY(), 173) << "still under the main view";
    EXPECT_EQ (ed.getMainView().getBounds(), mainView);
    EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), 1.0);
    EXPECT_FALSE (ed.isInChooserTransition());
    EXPECT_EQ (slide(), nullptr);
    EXPECT_EQ (ed.getTimerInterval (Drak_PluginEditor::chooserTimerId), 250);

    tick();
    EXPECT_FALSE (timerPending());
    ASSERT_NE (slide(), nullptr);
    EXPECT_EQ (slide()->totalMs, 250);
    EXPECT_EQ (slide()->destination, juce::Rectangle<int> (0, 423, 1224, 250));

    finishAll (ed.getAnimator());
    EXPECT_EQ (chooser().getBounds(), juce::Rectangle<int> (0, 423, 1224, 250));
    EXPECT_FALSE (timerPending()) << "the end of an opening starts nothing";
}

// With the snapshot shown the window is 523 high closed, 773 open. The closing slide ends at 523 -
// 250 = 273, and the shrink waits for one more timer tick.
TEST_F (ChooserTransition, AClosingSlidesUnderTheMainViewAndEndsInTheShrink)
{
    set (ParamId::snapshotVisible, true);
    auto& ed = openEditor();
    ASSERT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 773));

    pressChooserButton (false);
    ASSERT_NE (slide(), nullptr);
    EXPECT_EQ (slide()->totalMs, 250);
    EXPECT_EQ (slide()->destination, juce::Rectangle<int> (0, 273, 1224, 250));
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 773)) << "the window waits for the slide";

    finishAll (ed.getAnimator());
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 773));
    tick();

    EXPECT_FALSE (chooser().isVisible());
    EXPECT_EQ (ed.getSizeMode(), 5);
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 523));
    EXPECT_EQ (chooser().getY(), 273);
    EXPECT_FALSE (timerPending());
}

// Reversing after 100 ms of the closing slide gives a slide of 100 ms, the time already spent, not
// the full 250.
TEST_F (ChooserTransition, OpeningAgainAfter100MsOfClosingSlidesBackIn100Ms)
{
    auto& ed = openEditor();

    pressChooserButton (false);
    stepTo (ed.getAnimator(), chooser(), 100);
    const auto halfWay = chooser().getY();
    ASSERT_LT (halfWay, 423);
    ASSERT_GT (halfWay, 173);

    pressChooserButton (true);
    ASSERT_NE (slide(), nullptr);
    EXPECT_EQ (slide()->totalMs, 100);
    EXPECT_EQ (slide()->destination, juce::Rectangle<int> (0, 423, 1224, 250));

    // Delivers what the cancelled slide posted, to show that it neither arms the shrink timer nor
    // resizes the open window.
    qvtest::pumpPending(); // the cancelled slide's message
    EXPECT_FALSE (timerPending());
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));

    finishAll (ed.getAnimator());
    EXPECT_EQ (chooser().getY(), 423);
    EXPECT_FALSE (timerPending());
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));
}

// 60 ms into the opening slide, closing slides back in 60 ms. The final tick then shrinks the
// window to 423.
TEST_F (ChooserTransition, ClosingDuringTheOpeningSlideReturnsInTheTimeItRan)
{
    set (ParamId::meterChooserPanelOpened, false);
    auto& ed = openEditor();

    pressChooserButton (true);
    tick();
    stepTo (ed.getAnimator(), chooser(), 60);

    pressChooserButton (false);
    ASSERT_NE (slide(), nullptr);
    EXPECT_EQ (slide()->totalMs, 60);
    EXPECT_EQ (slide()->destination, juce::Rectangle<int> (0, 173, 1224, 250));

    finishAll (ed.getAnimator());
    tick();
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 423));
    EXPECT_FALSE (chooser().isVisible());
}

TEST_F (ChooserTransition, AChangeFromAStateLoadJumps)
{
    auto& ed = openEditor();

    for (const auto opened : { false, true })
    {
        SCOPED_TRACE (opened);
        // During a state load the panel is placed at once, with no slide and no timer.
        params.beginStateLoad();
        set (ParamId::meterChooserPanelOpened, opened);

        EXPECT_EQ (slide(), nullptr);
        EXPECT_FALSE (timerPending());
        EXPECT_EQ (chooser().isVisible(), opened);
        EXPECT_EQ (chooser().getY(), opened ? 423 : 173);
        EXPECT_EQ (ed.getHeight(), opened ? 673 : 423);
        // Waits for the load to finish so that the next pass starts a fresh one.
        qvtest::pumpUntil ([this] { return ! params.isStateLoading(); });
    }
}
} // namespace
