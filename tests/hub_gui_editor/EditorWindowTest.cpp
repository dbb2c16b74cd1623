// The hub's editor window: its size modes and scale, the corner, the layout of its bands, the
// pointer flag, and what it leaves behind when it closes.

#include "EditorTestSupport.h"

#include <limits>

using namespace editortest;
using qvtest::gui::dragEvent;

namespace
{
// Band flags, the size mode the window must choose for them, and its unscaled height. Heights are
// the 423 base (menu 25 + main view 398) plus 250 for the chooser, 100 for the strip and 40 for
// the hints. For example, mode 8 is 423 + 250 + 100 + 40 = 813, and mode 6 is 423 + 100 + 40 =
// 563.
struct ModeCase
{
    bool chooser, snapshots, hints;
    int mode, height;
};

// every combination of the three bands
constexpr ModeCase modeCases[] = {
    { false, false, false, 1, 423 }, { true, false, false, 2, 673 }, { true, true, false, 3, 773 },
    { true, false, true, 4, 713 },   { false, true, false, 5, 523 }, { false, true, true, 6, 563 },
    { false, false, true, 7, 463 },  { true, true, true, 8, 813 },
};

class EditorWindow : public EditorFixture
{
protected:
    // Writes only the stored values. It must run before openEditor so the new window picks its
    // mode from them.
    void showBands (const ModeCase& c)
    {
        set (ParamId::meterChooserPanelOpened, c.chooser);
        set (ParamId::snapshotVisible, c.snapshots);
        set (ParamId::hintsVisible, c.hints);
    }

    // The aspect ratio is locked to 1224 : the mode's height, and the width runs from 612 to 2448,
    // scales 0.5 to 2. scaled() uses nearbyint, which under the default rounding mode sends ties
    // to the even neighbour. So mode 2's minimum height is scaled(673, 0.5) = 336.5 → 336, and
    // mode 1's is 211.5 → 212.
    void expectLimitsOf (const ModeCase& c)
    {
        auto* constrainer = editor().getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1224.0 / c.height);
        EXPECT_EQ (constrainer->getMinimumWidth(), 612);
        EXPECT_EQ (constrainer->getMinimumHeight(), scaled (c.height, 0.5));
        EXPECT_EQ (constrainer->getMaximumWidth(), 2448);
        EXPECT_EQ (constrainer->getMaximumHeight(), 2 * c.height);
    }
};

// The window reports its scale through editor parameters 1 and 3, and ten times the scale through
// parameter 2. The stored value itself must come back unchanged.
TEST_F (EditorWindow, OpensInTheModeOfItsBandsAtTheStoredScale)
{
    // scales at which every mode fits the test display (1920 x 1080)
    for (const auto scale : { 1.0, 1.25 })
    {
        for (const auto& c : modeCases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << " at " << scale);
            showBands (c);
            set (ParamId::editorSize, scale);

            auto& ed = openEditor();
            EXPECT_EQ (ed.getSizeMode(), c.mode);
            EXPECT_EQ (ed.getWidth(), scaled (1224, scale));
            EXPECT_EQ (ed.getHeight(), scaled (c.height, scale));
            expectLimitsOf (c);
            EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), scale);
            EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (1), scale);
            EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (2), 10.0 * scale);
            EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (3), scale);
        }
    }
}

// The fixture stores scale 1.0 and hints off, and the other band parameters keep their defaults:
// chooser opened, strip hidden. That gives mode 2.
TEST_F (EditorWindow, DefaultsOpenMode2WithTheCornerHidden)
{
    auto& ed = openEditor();

    EXPECT_EQ (ed.getSizeMode(), 2);
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));
    expectLimitsOf (modeCases[1]);
    EXPECT_FALSE (ed.getResizeCorner().isVisible());
    // Of the five editor parameters, 0 is the resize-gesture flag (see the corner test), 1 the
    // scale, and 4 holds nothing (void).
    EXPECT_EQ (ed.getScaleParameterIndex(), 1);
    EXPECT_EQ (ed.getNumEditorParameters(), 5);
    EXPECT_FALSE ((bool) ed.getEditorParameter (0));
    EXPECT_TRUE (ed.getEditorParameter (4).isVoid());
    // Resizing is left to the window's own corner, which keeps the mode's aspect ratio.
    EXPECT_FALSE (ed.isResizable()) << "the host may not resize it";
}

TEST_F (EditorWindow, AStoredScaleTheWindowCannotTakeOpensItAtOneAndStoresOne)
{
    // Out of range (2.5 above 2, 0.49 below 0.5, zero, negative), not finite (NaN, infinity),
    // void, and a string. The string "1.5" is rejected too, even though 1.5 as a number is
    // accepted in the next test.
    const juce::var unusable[] = { 2.5,         std::numeric_limits<double>::quiet_NaN(),
                                   0.0,         -1.0,
                                   0.49,        std::numeric_limits<double>::infinity(),
                                   juce::var(), juce::var ("1.5") };

    for (const auto& stored : unusable)
    {
        SCOPED_TRACE (stored.toString());
        set (ParamId::editorSize, stored);

        auto& ed = openEditor();
        EXPECT_EQ (ed.getSizeMode(), 2);
        EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));
        // The chooser is laid out in unscaled units under a scale transform, so its y is 25 + 398
        // = 423 whatever the scale.
        EXPECT_EQ (ed.getChooser().getY(), 423) << "the chooser inside the window";
        // The fallback is written back to the parameter, so the next open reads 1.0 rather than
        // the unusable value.
        EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), 1.0);
        EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (1), 1.0);
    }
}

TEST_F (EditorWindow, AnUnusableScaleArrivingLaterKeepsTheSizeWhileTheLimitsFollowTheMode)
{
    set (ParamId::editorSize, 1.5);
    auto& ed = openEditor();
    // 1224 × 1.5 = 1836, and 673 × 1.5 = 1009.5 → 1010 under ties-to-even.
    ASSERT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1836, 1010));

    set (ParamId::editorSize, 2.5);
    // An unusable value written while the window is open is ignored. Both the size and the
    // reported scale stay at 1.5.
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1836, 1010));
    EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (1), 1.5) << "the window's scale stays";

    // a band shown in the same state load: the next mode at the window's own scale
    set (ParamId::hintsVisible, true);
    // The hint band switches to mode 4 (chooser and hints). The height is recomputed at the
    // window's own 1.5: 713 × 1.5 = 1069.5 → 1070.
    EXPECT_EQ (ed.getSizeMode(), 4);
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1836, scaled (713, 1.5)));
    expectLimitsOf (modeCases[3]);

    // a usable one is taken
    set (ParamId::editorSize, 0.5);
    // 0.5 is inside the range, so it is applied: 612 wide and 356.5 → 356 high.
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 612, scaled (713, 0.5)));
}

TEST_F (EditorWindow, TheCornerResizesAlongTheModesAspectAndMarksTheGesture)
{
    auto& ed = openEditor();
    auto& corner = ed.getResizeCorner();

    EXPECT_FALSE (corner.isVisible());
    // Entering the window both shows the corner and writes mouseOverEditor true. The corner starts
    // hidden.
    ed.mouseEnter (qvtest::gui::mouseEvent (ed, { 600.0f, 300.0f }));
    EXPECT_TRUE (corner.isVisible()) << "shown while the pointer is over the window";
    EXPECT_TRUE ((bool) get (ParamId::mouseOverEditor));

    const juce::Point<float> at (10.0f, 10.0f);
    // Editor parameter 0 is true from mouseDown until mouseUp, across every drag event in between.
    corner.mouseDown (dragEvent (corner, at, at));
    EXPECT_TRUE ((bool) ed.getEditorParameter (0));
    // Dragging 612 px right from width 1224 gives 1836, scale 1.5. The mode-2 aspect then fixes
    // the height at 1010, and the 30 x 30 corner moves to the new bottom right.
    corner.mouseDrag (dragEvent (corner, at, at + juce::Point<float> (612.0f, 0.0f)));
    EXPECT_TRUE ((bool) ed.getEditorParameter (0)) << "still dragging";
    corner.mouseUp (dragEvent (corner, at, at + juce::Point<float> (612.0f, 0.0f)));
    EXPECT_FALSE ((bool) ed.getEditorParameter (0));

    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1836, 1010));
    EXPECT_DOUBLE_EQ ((double) get (ParamId::editorSize), 1.5);
    EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (1), 1.5);
    EXPECT_EQ (corner.getBounds(), juce::Rectangle<int> (1836 - 30, 1010 - 30, 30, 30));

    // x −5 lies outside the window, so leaving hides the corner again.
    ed.mouseExit (qvtest::gui::mouseEvent (ed, { -5.0f, 300.0f }));
    EXPECT_FALSE (corner.isVisible());
}

TEST_F (EditorWindow, LaysOutItsBandsForEveryModeAndScale)
{
    for (const auto scale : { 1.0, 0.5 })
    {
        for (const auto& c : modeCases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << " at " << scale);
            showBands (c);
            set (ParamId::editorSize, scale);
            auto& ed = openEditor();

            const auto W = ed.getWidth(), H = ed.getHeight();
            // At 0.5 the menu is 12.5 → 12 high and the strip 50.
            const auto menu = scaled (25, scale), strip = scaled (100, scale);
            EXPECT_EQ (ed.getMenuBar().getBounds(), juce::Rectangle<int> (0, 0, W, menu));
            // The strip is laid out under the menu even in modes without it; only its visibility
            // follows the flag.
            EXPECT_EQ (ed.getSnapshotStrip().getBounds(), juce::Rectangle<int> (0, menu, W, strip));
            EXPECT_EQ (ed.getSnapshotStrip().isVisible(), c.snapshots);
            // The main view always sits under the strip when one is shown, otherwise under the
            // menu, and it is 398 units high (199 at 0.5).
            EXPECT_EQ (ed.getMainView().getBounds(),
                       juce::Rectangle<int> (0, c.snapshots ? menu + strip : menu, W, scaled (398, scale)));
            // The hint bar is pinned to the bottom 40 units, whether or not it is visible.
            EXPECT_EQ (ed.getHintBar().getBounds(),
                       juce::Rectangle<int> (0, H - scaled (40, scale), W, scaled (40, scale)));
            EXPECT_EQ (ed.getHintBar().isVisible(), c.hints);

            // The chooser's y is in unscaled units. Opened, it starts under the main view: 25 +
            // 398 = 423, or 523 with the strip. Closed, it sits 250 (its own height) higher, at
            // 173 or 273. Its transform then maps it into window pixels.
            const int chooserY = c.chooser ? (c.snapshots ? 523 : 423) : (c.snapshots ? 273 : 173);
            EXPECT_EQ (ed.getChooser().getBounds(), juce::Rectangle<int> (0, chooserY, 1224, 250));
            EXPECT_EQ (ed.getChooser().getTransform(), juce::AffineTransform::scale ((float) scale));
            EXPECT_EQ (ed.getChooser().isVisible(), c.chooser);
            EXPECT_EQ (ed.getChooser().getComponentID(), "DRAK_CHOOSER");

            // the main view's views and frame scale to its width
            const auto s = (float) W / 1942.0f;
            EXPECT_EQ (ed.getMainView().getView (1).getTransform(), juce::AffineTransform::scale (s));
            EXPECT_EQ (ed.getMainView().getView (1).getBounds(), juce::Rectangle<int> (1030, 48, 800, 480));
        }
    }
}

TEST_F (EditorWindow, TheSnapshotStripMovesTheMainViewAndTheChooserDown)
{
    auto& ed = openEditor();
    ASSERT_EQ (ed.getSizeMode(), 2);
    // changeCallback starts empty; the window does not set it.
    EXPECT_FALSE (ed.getSnapshotStrip().changeCallback) << "nothing set until an owner sets it";

    // the strip's owner hears each change once the strip is in its new state
    std::vector<int> statesHeard;
    ed.getSnapshotStrip().changeCallback = [&] { statesHeard.push_back (ed.getSnapshotStrip().stripState); };

    // Showing the strip grows the window by 100 to mode 3 (773) and pushes the main view down to
    // 125 and the chooser to 523.
    set (ParamId::snapshotVisible, true);
    EXPECT_EQ (ed.getSizeMode(), 3);
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 773));
    EXPECT_EQ (ed.getMainView().getY(), 125);
    EXPECT_EQ (ed.getChooser().getY(), 523);
    // State 0 is shown, with the inner strip at the origin. State 1 is hidden, with the inner
    // strip invisible and moved up its own 100-unit height to −100.
    EXPECT_EQ (ed.getSnapshotStrip().stripState, 0);
    EXPECT_EQ (ed.getSnapshotStrip().getStrip().getPosition(), juce::Point<int> (0, 0));

    set (ParamId::snapshotVisible, false);
    EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));
    EXPECT_EQ (ed.getSnapshotStrip().stripState, 1);
    EXPECT_FALSE (ed.getSnapshotStrip().getStrip().isVisible());
    EXPECT_EQ (ed.getSnapshotStrip().getStrip().getY(), -100);
    // The callback runs after each state change, so it reads 0 and then 1.
    EXPECT_EQ (statesHeard, (std::vector<int> { 0, 1 }));
}

TEST_F (EditorWindow, MovingFromTheMenuBarIntoTheMainViewWritesThePointerFlagOffAndOnAgain)
{
    auto& ed = openEditor();
    auto& menu = ed.getMenuBar();
    auto& view = ed.getMainView().getView (0);

    // Records each write to mouseOverEditor, converted to bool.
    struct PointerWrites : juce::QvParamsManager::NonAutomatableParamListener
    {
        void nonAutomatableParamValueChanged (int, const juce::var& v) override
        {
            values.push_back ((bool) v);
        }
        std::vector<bool> values;
    } writes;
    auto handle = params.addNonAutomatableParamListener (&writes, ParamId::mouseOverEditor, true);

    // the window hears its children's enter and exit as a nested mouse listener
    ed.mouseEnter (qvtest::gui::mouseEvent (menu, { 5.0f, 5.0f }));
    ed.mouseExit (qvtest::gui::mouseEvent (menu, { 5.0f, 30.0f }));
    ed.mouseEnter (qvtest::gui::mouseEvent (view, { 5.0f, 5.0f }));
    ed.mouseEnter (qvtest::gui::mouseEvent (view, { 6.0f, 5.0f }));

    EXPECT_EQ (writes.values, (std::vector<bool> { true, false, true }))
        << "an enter while inside writes nothing";
}

TEST_F (EditorWindow, TheAudioPlayerHidesTheMainViewAndTheVersionCommandEndsHere)
{
    auto& ed = openEditor();

    set (ParamId::openAudioPlayer, true);
    EXPECT_FALSE (ed.getMainView().isVisible());
    set (ParamId::openAudioPlayer, false);
    EXPECT_TRUE (ed.getMainView().isVisible());

    // handleCommand returns true only for a command the window consumes; the device-selector
    // command is left for others.
    EXPECT_TRUE (ed.handleCommand (juce::QvCommand ("Set version to initial")));
    EXPECT_FALSE (ed.handleCommand (juce::QvCommand ("showDeviceSelector")));
}

TEST_F (EditorWindow, ClosesCleanlyAndOpensAgain)
{
    // Opening a window must add parameter-listener registrations, and closing it must remove every
    // one. Two rounds show that a reopened window behaves the same.
    const auto registrationsBefore = params.countListenerRegistrations();

    for (int round = 0; round < 2; ++round)
    {
        auto& ed = openEditor();
        EXPECT_EQ (hub.getNumOpenEditors(), 1);
        EXPECT_GT (params.countListenerRegistrations(), registrationsBefore);
        EXPECT_EQ (ed.getBounds(), juce::Rectangle<int> (0, 0, 1224, 673));

        closeEditor();
        EXPECT_EQ (hub.getNumOpenEditors(), 0);
        EXPECT_EQ (params.countListenerRegistrations(), registrationsBefore) << "round " << round;
    }

    // the command queue no longer offers anything to the window
    hub.postCommand (std::make_unique<juce::QvCommand> ("Set version to initial"));
    qvtest::pumpPending();
}

//==============================================================================
struct ReaderSlots
{
    /** Every pipeline the window draws from, as its publish buffer's reader index of a thread. */
    static std::vector<int> indicesOf (Drak_PluginInstance& hub, juce::qv::dsp_meter::ReaderThreadId thread)
    {
        // Eleven hub pipelines (LUFS, K-meter, FFT, three correlation, three VU, level, Dorr)
        // plus, per screen, 4 VU cells, 8 level slots, 3 correlation resolutions and one each of
        // loudness, K-meter, spectrum and LED bar. That is 19 × 2 = 38 node pipelines, 49 buffers
        // in all.
        std::vector<int> out;
        // Hub pipelines expose their buffer through the engine, node pipelines through their typed
        // updater; otherwise both lambdas do the same.
        auto own = [&] (auto& pipeline)
        { out.push_back (pipeline.getEngine().getPublishBuffer().readerIndex (thread)); };
        own (hub.getLufsPipeline());
        own (hub.getKmtrPipeline());
        own (hub.getFftPipeline());
        for (int i = 0; i < 3; ++i)
            own (hub.getCorrelPipeline (i));
        for (int i = 0; i < 3; ++i)
            own (hub.getVuPipeline (i));
        own (hub.getLevelPipeline());
        own (hub.getDorrPipeline());

        auto& nodes = hub.getNodesManager();
        auto fed = [&] (auto& pipeline)
        { out.push_back (pipeline.getTypedUpdater().getPublishBuffer().readerIndex (thread)); };
        for (int screen = 0; screen < 2; ++screen)
        {
            for (int cell = 0; cell < 4; ++cell)
                fed (nodes.getVuPipeline (screen, cell));
            for (int slot = 0; slot < 8; ++slot)
                fed (nodes.getLevelPipeline (screen, slot));
            for (int resolution = 0; resolution < 3; ++resolution)
                fed (nodes.getCorrelationPipeline (screen, resolution));
            fed (nodes.getLoudnessPipeline (screen));
            fed (nodes.getKMeterPipeline (screen));
            fed (nodes.getSpectrumPipeline (screen));
            fed (nodes.getLedBarPipeline (screen));
        }
        return out;
    }
};

TEST_F (EditorWindow, TheMessageThreadReadsEveryPipelineWhileTheWindowIsOpen)
{
    const auto messageThread = juce::qv::dsp_meter::currentReaderThreadId();
    ASSERT_EQ (ReaderSlots::indicesOf (hub, messageThread).size(), 11u + 38u);

    // another reader already holds slot A of the levels: the window takes slot B there
    auto& levels = hub.getLevelPipeline().getEngine().getPublishBuffer();
    // The test reader takes the first slot (index 0) of the level buffer, so the window's
    // registration lands in index 1.
    ASSERT_TRUE (levels.registerReader (0x1111));

    // both slots of the left K-meter's node pipeline are taken: the window reads it unblended
    auto& kmeter = hub.getNodesManager().getKMeterPipeline (0).getTypedUpdater().getPublishBuffer();
    // Two registrations fill the left K-meter buffer, which the assertions show has two reader
    // slots. The window's registration there fails and reads as −1.
    ASSERT_TRUE (kmeter.registerReader (0x2222));
    ASSERT_TRUE (kmeter.registerReader (0x3333));

    openEditor();
    const auto open = ReaderSlots::indicesOf (hub, messageThread);
    // Of the 49 buffers, only the full K-meter one lacks a slot for the message thread.
    EXPECT_EQ (std::count (open.begin(), open.end(), -1), 1) << "every pipeline but the full one";
    EXPECT_EQ (levels.readerIndex (messageThread), 1);
    EXPECT_EQ (kmeter.readerIndex (messageThread), -1);

    closeEditor();
    const auto closed = ReaderSlots::indicesOf (hub, messageThread);
    // After closing, the message thread holds no slot anywhere, while the test readers keep theirs
    // at their original indices.
    EXPECT_EQ (std::count (closed.begin(), closed.end(), -1), (long) closed.size());
    EXPECT_EQ (levels.readerIndex (0x1111), 0) << "the other reader keeps its slot";
    EXPECT_EQ (kmeter.readerIndex (0x3333), 1);

    // The test readers are removed so that later tests see the buffers' slots free.
    levels.unregisterReader (0x1111);
    kmeter.unregisterReader (0x2222);
    kmeter.unregisterReader (0x3333);
}
} // namespace
