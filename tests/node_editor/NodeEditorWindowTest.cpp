/*
 * Drives the node's editor window as a host would open it: the stored scale it opens at, the
 * resize corner that shows on hover and keeps the ratio while dragged, the main menu with and
 * without Shift and its commands, closing with the menu open, the processor's bookkeeping of open
 * editors, JUCE's shutdown in a child process, and snapshots at two scales. Each case pairs open()
 * with close(), so every check runs on a newly made editor, and sets parameters through the
 * fixture's get and set on the node's non-automatable values.
 */
#include "AllocationCounter.h"
#include "NodeEditorTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace juce;
using namespace qvtest::gui;
using nodetest::EditorFixture;
namespace Id = DrakNodeParamId;

namespace
{
// Base order fixes construction order: LinkTest is built before EditorFixture makes the node and
// is destroyed after it.
struct NodeEditorWindow
    : nodetest::LinkTest
    , EditorFixture
{
};

// Records every command it is offered and declines each one by returning false.
struct CommandRecorder : juce::CommandListener
{
    bool handleCommand (const juce::QvCommand& command) override
    {
        seen.add (command.identifier);
        return false;
    }

    StringArray seen;
};
} // namespace

TEST_F (NodeEditorWindow, OpensAtTheStoredScale)
{
    struct Case
    {
        double stored;
        int width, height, corner;
        double scale;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // At scale 1 the window is 512 x 366 with a 20-pixel corner, and all three scale together: 1.5
    // gives 768 x 549 x 30, and 0.25 gives 128 x 92 x 5 with 91.5 rounded up. NaN, infinity, zero,
    // negative, 1e9 and 16.5 are refused and open at scale 1.
    const Case cases[] = {
        { 1.0, 512, 366, 20, 1.0 },   { 1.5, 768, 549, 30, 1.5 },  { 2.0, 1024, 732, 40, 2.0 },
        { 3.0, 1536, 1098, 60, 3.0 }, // outside the drag limits, applied as stored
        { 0.5, 256, 183, 10, 0.5 },   { 0.25, 128, 92, 5, 0.25 },  { nan, 512, 366, 20, 1.0 },
        { inf, 512, 366, 20, 1.0 },   { 0.0, 512, 366, 20, 1.0 },  { -1.0, 512, 366, 20, 1.0 },
        { 1e9, 512, 366, 20, 1.0 },   { 16.5, 512, 366, 20, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // The stored scale has to be set before open(), since the editor reads it when it is made.
        set (Id::editorSize, c.stored);
        auto& ed = open();

        EXPECT_EQ (ed.getWidth(), c.width);
        EXPECT_EQ (ed.getHeight(), c.height);
        EXPECT_EQ (ed.getResizeCorner().getBounds(),
                   Rectangle<int> (c.width - c.corner, c.height - c.corner, c.corner, c.corner));
        EXPECT_FALSE (ed.getResizeCorner().isVisible()) << "hidden until the mouse enters";
        // Editor parameter 1 is width over 512 and parameter 2 ten times that, so a 768-wide
        // window gives 1.5 and 15.0.
        EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (1), c.width / 512.0);
        EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (2), 10.0 * c.width / 512.0);
        // A refused stored value is written back as 1.0, the scale the window actually opened at.
        EXPECT_DOUBLE_EQ ((double) get (Id::editorSize), c.width / 512.0);
        // The main view keeps its unscaled 512 x 341 bounds below the 25-pixel bar, and only its
        // transform scales it; at 2.0 it covers 0, 50, 1024, 682 in its parent.
        EXPECT_EQ (ed.getMainView().getBounds(), Rectangle<int> (0, 25, 512, 341));
        EXPECT_EQ (ed.getMainView().getBoundsInParent(),
                   Rectangle<int> (0, 25, 512, 341).transformedBy (AffineTransform::scale ((float) c.scale)));
        close();
    }
}

TEST_F (NodeEditorWindow, TheCornerShowsWhileTheMouseIsOverTheWindow)
{
    set (Id::editorSize, 1.5);
    auto& ed = open();
    EXPECT_FALSE ((bool) get (Id::isMouseOverEditor));

    auto& label = ed.getMainView().getNameLabel();
    // Entering over a child label still counts as over the editor; at scale 1.5 the shown corner
    // is 30 wide.
    ed.mouseEnter (mouseEvent (label, { 5.0f, 5.0f }));
    EXPECT_TRUE ((bool) get (Id::isMouseOverEditor));
    EXPECT_TRUE (ed.getResizeCorner().isVisible());
    EXPECT_EQ (ed.getResizeCorner().getWidth(), 30);

    ed.mouseExit (mouseEvent (label, { 5.0f, 5.0f }));
    EXPECT_FALSE ((bool) get (Id::isMouseOverEditor));
    EXPECT_FALSE (ed.getResizeCorner().isVisible());
}

TEST_F (NodeEditorWindow, DraggingTheCornerKeepsTheRatioAndTheNextEditorOpensThere)
{
    auto& ed = open();
    auto& corner = ed.getResizeCorner();
    const Point<float> at (10.0f, 10.0f);

    // Drags may pull in any direction, but the window always keeps the 512:366 ratio within a
    // pixel and stays between scales 0.5 and 2.0.
    const auto keepsTheRatio = [this, &ed]
    {
        const int w = ed.getWidth(), h = ed.getHeight();
        EXPECT_NEAR (w, h * 512.0 / 366.0, 1.0) << w << " x " << h;
        EXPECT_TRUE (w >= 256 && w <= 1024 && h >= 183 && h <= 732) << w << " x " << h;
        EXPECT_DOUBLE_EQ ((double) get (Id::editorSize), w / 512.0) << "each resize writes the scale";
        EXPECT_DOUBLE_EQ ((double) ed.getEditorParameter (1), w / 512.0);
    };

    // Every drag event carries the mouse-down point, so each offset below is measured from where
    // the drag began, not from the previous drag.
    corner.mouseDown (dragEvent (corner, at, at));
    EXPECT_TRUE ((bool) ed.getEditorParameter (0)) << "a drag is in progress";

    // Pulling 256 pixels right from 512 gives 768 wide, and the ratio gives 768 * 366 / 512 = 549
    // high.
    corner.mouseDrag (dragEvent (corner, at, at + Point<float> (256.0f, 0.0f)));
    EXPECT_EQ (ed.getBounds(), Rectangle<int> (0, 0, 768, 549));
    for (const auto offset :
         { Point<float> (128.0f, 500.0f), Point<float> (-300.0f, 10.0f), Point<float> (37.0f, -90.0f) })
    {
        corner.mouseDrag (dragEvent (corner, at, at + offset));
        keepsTheRatio();
    }
    // Pulls far out and far in clamp at scale 2.0 (1024 x 732) and 0.5 (256 x 183).
    corner.mouseDrag (dragEvent (corner, at, at + Point<float> (2000.0f, 2000.0f)));
    EXPECT_EQ (ed.getBounds(), Rectangle<int> (0, 0, 1024, 732)) << "the largest size";
    corner.mouseDrag (dragEvent (corner, at, at + Point<float> (-2000.0f, -2000.0f)));
    EXPECT_EQ (ed.getBounds(), Rectangle<int> (0, 0, 256, 183)) << "the smallest size";
    corner.mouseDrag (dragEvent (corner, at, at + Point<float> (100.0f, 30.0f)));
    keepsTheRatio();
    const auto last = ed.getBounds();

    // Releasing ends the drag, which editor parameter 0 reports.
    corner.mouseUp (dragEvent (corner, at, at));
    EXPECT_FALSE ((bool) ed.getEditorParameter (0));

    close();
    // Each resize wrote the scale, so the next editor opens at the bounds where the drag stopped.
    auto& next = open();
    EXPECT_EQ (next.getBounds(), last);
}

TEST_F (NodeEditorWindow, MenuItemsWithAndWithoutShift)
{
    auto& bar = open().getMenuBar();
    EXPECT_EQ (bar.getNumChildComponents(), 1) << "the main-menu button alone";
    // The bar holds the main-menu button alone, 25 x 25 at its top-left.
    EXPECT_EQ (bar.getListButton (QvMainMenu::menuButton).getBounds(), Rectangle<int> (0, 0, 25, 25));

    struct Item
    {
        int id;
        String text;
        bool enabled, separator;
    };
    const auto itemsOf = [] (const PopupMenu& menu)
    {
        std::vector<Item> items;
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isSeparator });
        }
        return items;
    };

    for (const bool shift : { false, true })
    {
        SCOPED_TRACE (shift ? "with Shift" : "without Shift");
        // Replacing currentModifiers injects the Shift state, so no real keyboard is read.
        bar.currentModifiers = [shift] { return shift ? ModifierKeys::shiftModifier : 0; };
        bar.openMenu();
        ASSERT_NE (bar.getOpenMenu(), nullptr);
        const auto items = itemsOf (*bar.getOpenMenu());
        // The menu is dismissed and pending messages pumped so that no menu window is left for the
        // next round.
        PopupMenu::dismissAllActiveMenus();
        qvtest::pumpPending();

        // Without Shift only the disabled version item, id 100, is listed; with Shift an enabled
        // item 302 and a separator come before it.
        ASSERT_EQ (items.size(), shift ? 3u : 1u);
        const auto& version = items.back();
        EXPECT_EQ (version.id, 100);
        EXPECT_EQ (version.text, "Plugin version: 1.0.0.19");
        EXPECT_FALSE (version.enabled);
        if (shift)
        {
            EXPECT_EQ (items[0].id, 302);
            EXPECT_EQ (items[0].text, "Set version string to 1.0.0");
            EXPECT_TRUE (items[0].enabled);
            EXPECT_TRUE (items[1].separator);
        }
    }
}

TEST_F (NodeEditorWindow, TheEditorTakesTheSetVersionCommandAndNothingChanges)
{
    // The recorder is registered before the editor opens, so it is offered the commands the editor
    // declines.
    CommandRecorder earlier; // registered before the editor: offered what the editor declines
    node->addCommandListener (&earlier);
    auto& ed = open();
    const auto stateBefore = [this]
    {
        MemoryBlock b;
        node->getStateInformation (b);
        return b;
    }();

    // 302 is the Shift-only item, 100 the disabled version item, and 0 what a dismissed menu
    // returns.
    ed.getMenuBar().handleMenuResult (302);
    ed.getMenuBar().handleMenuResult (100);
    ed.getMenuBar().handleMenuResult (0);
    node->postCommand (std::make_unique<QvCommand> ("another"));
    // The wait must finish before the checks, or they could run before the queue is delivered.
    ASSERT_TRUE (qvtest::pumpUntil ([this] { return node->getNumQueuedCommands() == 0; }));

    // Only the posted "another" reaches the recorder; the editor takes the command from 302, and
    // neither 100 nor 0 passes one on.
    EXPECT_EQ (earlier.seen, StringArray ({ "another" }));
    MemoryBlock stateAfter;
    node->getStateInformation (stateAfter);
    // The saved state is byte for byte the same, so handling these changed nothing stored.
    EXPECT_EQ (stateAfter, stateBefore);
    node->removeCommandListener (&earlier);
}

TEST_F (NodeEditorWindow, ClosingWithTheMenuOpenDropsItsLateResult)
{
    // The desktop's window count before opening is the baseline that closing must bring back.
    const int windowsBefore = Desktop::getInstance().getNumComponents();
    auto& ed = open();
    // On the desktop, the editor and its menu get real windows that closing must remove.
    ed.addToDesktop (0);
    ed.setVisible (true);
    ed.getMenuBar().currentModifiers = [] { return ModifierKeys::shiftModifier; };
    // The click opens the menu asynchronously, so the next line waits for it.
    ed.getMenuBar().getListButton (QvMainMenu::menuButton).triggerClick();
    ASSERT_TRUE (qvtest::pumpUntil ([&ed] { return ed.getMenuBar().getOpenMenu() != nullptr; }));
    // The menu may be on screen or, when another process on the shared display holds the focus,
    // dismissed again already; either way closing must leave nothing behind.
    qvtest::pumpPending();

    close();
    EXPECT_TRUE (qvtest::pumpUntil ([windowsBefore]
                                    { return Desktop::getInstance().getNumComponents() == windowsBefore; }))
        << "no window of the editor or its menu is left";
    // No command from the menu's late result is left queued, and the processor holds no open
    // editor.
    EXPECT_EQ (node->getNumQueuedCommands(), 0);
    EXPECT_EQ (node->getNumOpenEditors(), 0);
}

TEST_F (NodeEditorWindow, TheProcessorKeepsItsOpenEditorsAndClosingLeavesNoListener)
{
    // The listener count taken before opening is the baseline for after closing.
    const int registrations = params().countListenerRegistrations();
    auto& ed = open();
    EXPECT_EQ (node->getNumOpenEditors(), 1);
    EXPECT_TRUE (node->hasEditor());
    // Opening the picker adds its own window and listeners, which closing must also remove.
    ed.getMainView().openColourPicker (Colour (0xff98cfc9));
    ASSERT_NE (ed.getMainView().getPickerWindow(), nullptr);

    close();
    EXPECT_EQ (node->getNumOpenEditors(), 0);
    EXPECT_EQ (params().countListenerRegistrations(), registrations);
    EXPECT_EQ (node->getActiveEditor(), nullptr);

    // nothing of the editor hears these any more
    for (int index : { Id::isMouseOverEditor, Id::editorSize, Id::instanceLabel, Id::instanceColour })
        set (index, index == Id::instanceLabel ? var ("after") : var (1));
    // The set-version command is posted after closing and must be drained without any editor to
    // take it.
    node->postCommand (std::make_unique<QvCommand> (DrakNode_MenuBar::setVersionCommand));
    qvtest::pumpPending();
    EXPECT_EQ (node->getNumQueuedCommands(), 0);
}

// A host unloads the plug-in once JUCE has shut down: whatever the shutdown makes and keeps is lost
// with the binary, on every unload. The child process mirrors a plug-in's life in one process.
TEST_F (NodeEditorWindow, JuceShutsDownAfterTheWindowWithoutKeepingAnythingItMade)
{
    // The threadsafe style runs the child as a fresh run of the test binary, so the child starts
    // without the state the parent holds.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // std::_Exit skips destructors and exit handlers, so the child's exit code is set by the
    // kept-allocation count alone.
    EXPECT_EXIT (
        {
            auto& ed = open();
            ed.createComponentSnapshot (ed.getLocalBounds()); // painted, as a host's window is
            close();
            node.reset();

            const auto kept = qvtest::allocationsKeptBy ([] { shutdownJuce_GUI(); });
            std::fprintf (stderr, "JUCE's shutdown kept %ld allocations it made\n", kept);
            std::_Exit (kept == 0 ? 0 : 1);
        },
        testing::ExitedWithCode (0),
        "");
}

TEST_F (NodeEditorWindow, RendersAtScalesOneAndTwo)
{
    // The label is set so the name box has text for the pixel count below.
    set (Id::instanceLabel, "Lead Vocal");
    for (const double scale : { 1.0, 2.0 })
    {
        set (Id::editorSize, scale);
        auto& ed = open();
        // Entering shows the corner, so it is painted in red in the snapshot.
        ed.mouseEnter (mouseEvent (ed, { 5.0f, 5.0f }));
        const auto image = ed.createComponentSnapshot (ed.getLocalBounds());
        // String (scale, 1) names the files "node_editor_scale_1.0" and "node_editor_scale_2.0".
        writeRender (image, "node_editor_scale_" + String (scale, 1));

        EXPECT_EQ (image.getWidth(), roundToInt (512 * scale));
        // the corner in red in the bottom-right, the window colour at the top-right of the view
        const int w = image.getWidth(), h = image.getHeight();
        // The pixel two in from the bottom-right corner lies inside the resize corner at either
        // scale.
        EXPECT_TRUE (sameColour (pixelAt (image, w - 2, h - 2), Colours::red));
        // the name drawn in its colour inside its box
        const auto nameBox =
            Rectangle<int> (58, 124 + 25, 226, 84).transformedBy (AffineTransform::scale ((float) scale));
        // More than 50 pixels within 40 of the label colour must be found in the box.
        EXPECT_GT (countColour (image, nameBox, Colour (0xfffcf5e2), 40), 50);
        close();
    }
}
