// The hub's window in a size it did not ask for: a host that keeps its own window size gets the
// bands at the chosen scale (or smaller, to fit) and never a new stored scale; the corner still
// drags the laid-out area; a stored scale never opens a window larger than the display.

#include "EditorTestSupport.h"

using namespace editortest;
using qvtest::gui::dragEvent;

namespace
{
class EditorHostSize : public EditorFixture
{
protected:
    /** Every band and the corner lie inside the laid-out area at its top left, at the scale. */
    static void expectBandsInside (Drak_PluginEditor& ed, double scale)
    {
        const auto area = ed.getLayoutBounds();
        EXPECT_EQ (area.getPosition(), juce::Point<int>());
        EXPECT_TRUE (ed.getLocalBounds().contains (area));

        EXPECT_EQ (ed.getMenuBar().getBounds(),
                   juce::Rectangle<int> (0, 0, area.getWidth(), scaled (25, scale)));
        EXPECT_EQ (ed.getMainView().getWidth(), area.getWidth());
        EXPECT_TRUE (area.contains (ed.getMainView().getBounds()));
        EXPECT_EQ (ed.getHintBar().getBottom(), area.getBottom());
        EXPECT_EQ (ed.getResizeCorner().getBounds().getBottomRight(), area.getBottomRight());
        EXPECT_EQ (ed.getChooser().getTransform(), juce::AffineTransform::scale ((float) scale));

        if (ed.getChooser().isVisible())
            EXPECT_TRUE (area.contains (ed.getChooser().getBoundsInParent())) << "the chooser whole";
    }

    /** As a wrapper hands a host's size on: LV2's through the constrainer, VST2's and VST3's not. */
    static void hostSets (Drak_PluginEditor& ed, juce::Rectangle<int> size, bool throughConstrainer)
    {
        if (throughConstrainer)
            ed.setBoundsConstrained (size);
        else
            ed.setBounds (size);
    }
};

TEST (EditorScaleToFit, TakesTheLargestScaleUpToTheGivenOneAtWhichTheWindowFits)
{
    struct Case
    {
        float scale;
        int heightUnits, width, height;
        float fitted;
    };

    for (const auto& c : { Case { 1.0f, 423, 1224, 673, 1.0f },
                           Case { 1.5f, 673, 1224, 673, 1.0f },
                           Case { 1.0f, 673, 1000, 600, 1000.0f / 1224.0f },
                           Case { 1.0f, 673, 1224, 500, 500.0f / 673.0f },
                           Case { 1.590686f, 673, 1920, 1080, 1920.0f / 1224.0f },
                           Case { 2.0f, 813, 2560, 1440, 1440.0f / 813.0f } })
    {
        SCOPED_TRACE (testing::Message()
                      << c.scale << " for " << c.heightUnits << " in " << c.width << " x " << c.height);
        const auto s = Drak_PluginEditor::scaleToFit (c.scale, c.heightUnits, c.width, c.height);
        EXPECT_FLOAT_EQ (s, c.fitted);
        EXPECT_LE (scaled (1224, s), c.width);
        EXPECT_LE (scaled (c.heightUnits, s), c.height);
    }
}

TEST_F (EditorHostSize, ASizeTheWindowDidNotAskForKeepsTheChosenScaleAndEveryBandInView)
{
    struct Case
    {
        const char* what;
        bool chooser;
        double scale;
        juce::Rectangle<int> host;
        double shown;
    };

    const Case cases[] = {
        { "kept larger after the chooser closed", false, 1.0, { 1224, 673 }, 1.0 },
        { "wider", true, 1.0, { 1500, 673 }, 1.0 },
        { "larger in the window's own shape", true, 1.0, { 1836, 1010 }, 1.0 },
        { "smaller", true, 1.0, { 1000, 600 }, 1000.0 / 1224.0 },
        { "narrower than the chosen scale", false, 1.5, { 1224, 673 }, 1.0 },
    };

    for (const auto& c : cases)
    {
        for (const auto throughConstrainer : { true, false })
        {
            SCOPED_TRACE (testing::Message() << c.what << (throughConstrainer ? ", constrained" : ""));
            set (ParamId::meterChooserPanelOpened, c.chooser);
            set (ParamId::editorSize, c.scale);
            auto& ed = openEditor();
            const auto asked = ed.getBounds();

            hostSets (ed, c.host, throughConstrainer);

            EXPECT_EQ (ed.getBounds(), c.host) << "the host's size, not one of the window's shape";
            const auto units = c.chooser ? 673 : 423;
            EXPECT_EQ (ed.getLayoutBounds(),
                       juce::Rectangle<int> (scaled (1224, c.shown), scaled (units, c.shown)));
            expectBandsInside (ed, c.shown);
            EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (1), (double) (float) c.shown);
            EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), c.scale) << "nothing stored";

            // the next window asks for the chosen scale again
            auto& next = openEditor();
            EXPECT_EQ (next.getBounds(), asked);
            EXPECT_EQ (next.getLayoutBounds(), next.getLocalBounds());
        }
    }
}

// What a host that never shrinks its window does: the chooser closes, the window asks for the
// smaller mode, the host sets the larger size back; opening the chooser again fills that window.
TEST_F (EditorHostSize, TheChooserClosesAndOpensAgainInAWindowTheHostKeptLarge)
{
    auto& ed = openEditor();
    ASSERT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));

    pressChooserButton (false);
    finishAll (ed.getAnimator());
    ASSERT_TRUE (ed.isTimerRunning (Drak_PluginEditor::chooserTimerId));
    ed.timerCallback (Drak_PluginEditor::chooserTimerId);
    ASSERT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 423)) << "the window asks for mode 1";

    ed.setBoundsConstrained ({ 1224, 673 });
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));
    EXPECT_EQ (ed.getLayoutBounds(), juce::Rectangle<int> (0, 0, 1224, 423));
    expectBandsInside (ed, 1.0);
    EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), 1.0);

    pressChooserButton (true);
    EXPECT_EQ (ed.getSizeMode(), 2);
    EXPECT_EQ (ed.getLayoutBounds(), ed.getLocalBounds()) << "mode 2 at 1 is the host's window";
    ed.timerCallback (Drak_PluginEditor::chooserTimerId);
    finishAll (ed.getAnimator());
    EXPECT_EQ (chooser().getBounds(), juce::Rectangle<int> (0, 423, 1224, 250));
    expectBandsInside (ed, 1.0);
    EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), 1.0);
}

TEST_F (EditorHostSize, TheCornerDragsTheLaidOutAreaAndAHostSizeMeanwhileStoresNothing)
{
    set (ParamId::meterChooserPanelOpened, false);
    auto& ed = openEditor();
    ed.setBoundsConstrained ({ 1224, 673 });
    ASSERT_EQ (ed.getLayoutBounds(), juce::Rectangle<int> (0, 0, 1224, 423));

    auto& corner = ed.getResizeCorner();
    const juce::Point<float> at (10.0f, 10.0f), by (122.0f, 0.0f);
    corner.mouseDown (dragEvent (corner, at, at));
    corner.mouseDrag (dragEvent (corner, at, at + by));

    // from 1224 x 423 by 122 along the mode's aspect, not from the host's 1224 x 673
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1346, 465));
    EXPECT_EQ (ed.getLayoutBounds(), ed.getLocalBounds());
    const auto dragged = 1346.0 / 1224.0;
    EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), (double) (float) dragged);

    // the host sets its own size back while the button is still down
    ed.setBoundsConstrained ({ 1224, 673 });
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));
    EXPECT_EQ (ed.getLayoutBounds(), juce::Rectangle<int> (0, 0, 1224, 423));
    EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), (double) (float) dragged);
    corner.mouseUp (dragEvent (corner, at, at + by));
    EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), (double) (float) dragged);
}

TEST_F (EditorHostSize, AStoredScaleTooLargeForTheDisplayOpensAtTheLargestThatFits)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // room is left above the window for the host's title bar and menus
    const auto area = display->userArea.withTrimmedTop (Drak_PluginEditor::hostFrameHeight);

    struct Case
    {
        bool chooser, snapshots, hints;
        int height;
        double stored;
    };

    for (const auto& c : { Case { true, false, false, 673, 2.0 },
                           Case { true, false, false, 673, 1.590686321258545 },
                           Case { true, true, true, 813, 1.5 },
                           Case { false, false, false, 423, 2.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.height << " units at " << c.stored);
        set (ParamId::meterChooserPanelOpened, c.chooser);
        set (ParamId::snapshotVisible, c.snapshots);
        set (ParamId::hintsVisible, c.hints);
        set (ParamId::editorSize, c.stored);

        const auto fits =
            scaled (1224, c.stored) <= area.getWidth() && scaled (c.height, c.stored) <= area.getHeight();
        auto& ed = openEditor();

        EXPECT_LE (ed.getWidth(), area.getWidth());
        EXPECT_LE (ed.getHeight(), area.getHeight());
        EXPECT_EQ (ed.getLayoutBounds(), ed.getLocalBounds());
        EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), (double) (float) (ed.getWidth() / 1224.0));

        if (fits)
            EXPECT_EQ (ed.getWidth(), scaled (1224, c.stored));
        else // as large as the display lets it be along one side
            EXPECT_TRUE (ed.getWidth() == area.getWidth() || ed.getHeight() >= area.getHeight() - 1)
                << ed.getBounds().toString() << " in " << area.toString();
    }

    // on the suite's test display (1920 x 1080) the window once kept at 1.59 in mode 2 (1947 x 1071)
    // opens 1016 high, with 64 left for the host
    if (display->userArea == juce::Rectangle<int> (1920, 1080))
    {
        set (ParamId::snapshotVisible, false);
        set (ParamId::hintsVisible, false);
        set (ParamId::meterChooserPanelOpened, true);
        set (ParamId::editorSize, 1.590686321258545);
        EXPECT_EQ (openEditor().getBounds(), juce::Rectangle<int> (0, 0, 1848, 1016));
    }
}
} // namespace
