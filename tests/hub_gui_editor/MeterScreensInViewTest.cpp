// The K-meter, levels and LED-bar screens as the screen view shows them: the view builds them for
// their types, renders their previews for the dock, and draws them, bound and with their panels.

#include "QvGuiTestHarness.h"
#include "ViewTestSupport.h"

#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/node_link/NodeEntry.h"

#include <functional>

namespace
{
using namespace viewtest;
using namespace qvtest::gui;

// Wraps one screen type with type-erased checks and accessors, so one test body runs over three
// unrelated screen classes.
struct Case
{
    int type;
    const char* name;
    std::function<bool (juce::Component*)> isScreen;
    std::function<QVTL_SettingsTab&(juce::Component&)> tabOf;
    std::function<juce::QvVBlankComponentAnimator&(juce::Component&)> animatorOf;
    int slotId;
};

// The tab and animator accessors use dynamic_cast to a reference, which throws std::bad_cast if
// the component is not a Screen.
template <typename Screen>
Case caseOf (int type, const char* name, int slotId)
{
    return { type,
             name,
             [] (juce::Component* c) { return dynamic_cast<Screen*> (c) != nullptr; },
             [] (juce::Component& c) -> QVTL_SettingsTab& { return dynamic_cast<Screen&> (c).tab; },
             [] (juce::Component& c) -> juce::QvVBlankComponentAnimator&
             { return dynamic_cast<Screen&> (c).animator; },
             slotId };
}

struct MeterScreensInView : ViewFixture
{
    void SetUp() override
    {
        ViewFixture::SetUp();
        hub.getNodesManager().openSharedMemory (false);
    }

    // An entry naming this hub's own instance as a stereo node. Binding a slot to it shows the
    // hub's name on the screen.
    juce::var hubEntry()
    {
        juce::NodeEntry e;
        e.nodeId = (juce::int32) hub.getNodesManager().getInstanceId();
        e.isStereo = 1;
        return e.toVar();
    }

    // The types are 3, 4 and 15. The levels screen is bound through its first left slot.
    const Case cases[3] = { caseOf<QVTL_KmtrScr> (3, "kmeter", ParamId::kMeterSlot.left),
                            caseOf<QVTL_LevelsScr> (4, "levels", ParamId::levelsSlots.left.at (0)),
                            caseOf<QVTL_DorrScr> (15, "ledbar", ParamId::ledBarSlot.left) };
};

TEST_F (MeterScreensInView, TheViewShowsEachAndHandsItsPreviewToTheDock)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        showList ({ 0, 16, c.type });
        auto& v = makeView();
        ASSERT_TRUE (c.isScreen (v.getScreen()));
        EXPECT_EQ (v.getScreen()->getBounds(), juce::Rectangle<int> (0, 0, 800, 480));

        renderPreviews();
        const auto& previews = v.getThumbnails();
        ASSERT_EQ (previews.count (c.type), 1u);
        const auto& preview = previews.at (c.type);
        EXPECT_EQ (preview.getBounds(), juce::Rectangle<int> (0, 0, 132, 79));
        EXPECT_EQ (shownScreen()->mPreviewImage, preview) << "the live screen renders its own";
        // Something in the preview differs by more than 40 from its corner pixel, so it is not one
        // flat colour.
        EXPECT_FALSE (inkBounds (preview, pixelAt (preview, 1, 1), 40).isEmpty()) << "not a blank picture";
        // The dock lists the shown list without its leading 0.
        EXPECT_EQ (v.getDock().getOrder(), (std::vector<int> { 16, c.type }));
    }
}

TEST_F (MeterScreensInView, Render)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // the registry binds a node to all single-slot meters of a screen at once: unbind them
        set (c.slotId, juce::NodeEntry().toVar());
        showList ({ 0, c.type });
        auto& v = makeView();
        auto& screen = *v.getScreen();
        const juce::String name = juce::String ("view_") + c.name;

        const auto unbound = render (v);
        writeRender (unbound, name);

        set (c.slotId, hubEntry());
        const auto bound = render (v);
        writeRender (bound, name + "_bound");
        // More than 50 pixels differ (tolerance 8) once the slot is bound.
        EXPECT_GT (countDifferences (unbound, bound, 8), 50) << "the hub's name on the slot";

        auto& tab = c.tabOf (screen);
        // The pointer enters the screen first, then the tab button is clicked. Pumping and
        // finishing the animator leave the panel fully open before the render.
        ScreenPointer { screen, tab }.enter (mouseEvent (screen, { 400.0f, 240.0f }));
        tab.button.triggerClick();
        qvtest::pumpPending();
        finishAll (c.animatorOf (screen));

        const auto open = render (v);
        writeRender (open, name + "_panel");

        // the editor's smallest and largest scales
        for (const auto scale : { 0.5f, 2.0f })
        {
            const auto scaled = v.createComponentSnapshot (v.getLocalBounds(), true, scale);
            writeRender (scaled, name + "_panel_x" + juce::String (scale, 1));
            // The snapshot scales the 800-pixel view, for example 0.5 gives 400 and 2.0 gives
            // 1600.
            EXPECT_EQ (scaled.getWidth(), juce::roundToInt (800.0f * scale));
        }
        EXPECT_EQ (tab.button.getX(), 0);
        // More than 5000 near-black pixels in the strip under the panel's top edge mark its title
        // bar.
        EXPECT_GT (countColour (open, { 180, 60, 440, 40 }, juce::Colour (0xff090909), 4), 5000)
            << "title bar";
    }
}
} // namespace
