// A display refresh repaints only what it changed, and a change that the refresh does not redraw
// (a new scale, a new type, a new text) repaints itself: the LED bars, the level bars, the
// loudness bars and readouts.

#include "HubMeterFixture.h"
#include "QvGuiTestHarness.h"

#include "hub/gui/meters/QVTL_DorroughComponent.h"
#include "hub/gui/meters/QVTL_LevelsComponent.h"
#include "hub/gui/meters/QVTL_LufsBasicComponent.h"
#include "hub/gui/meters/QVTL_LufsComponent.h"

namespace
{
namespace ParamId = Drak_ParamId;

using qvtest::gui::Logged;

// An empty subclass that gives these tests their own suite name on the shared hub fixture.
class RefreshRepaint : public qvtest::HubMeterFixture
{
};
} // namespace

TEST_F (RefreshRepaint, LedBarsRepaintTheirLedsOnlyWhenACountChanges)
{
    // Set before the meter is built, so the meter starts with LED bar type 1.
    set (ParamId::ledBarType.left, 1);
    QVTL_DorroughComponent meter (hub, 0);
    meter.setBounds (0, 0, 766, 296);
    float level = -10.0f;
    // The callback reads level by reference, so changing level changes what the next refresh sees.
    meter.getDataSource().mUpdateCallback = [&level] (QVTL_DorroughComponent::Record& r)
    { r.peak[0] = r.peak[1] = level; };
    // Forty refreshes at -10 dB happen before logging starts, so the logged refresh begins from a
    // display already showing that level.
    for (int i = 0; i < 40; ++i)
        meter.refresh();

    Logged log (meter);
    meter.refresh();
    EXPECT_TRUE (log->areas.isEmpty()) << "the same LEDs lit";

    level = 0.0f;
    meter.refresh();
    // Rising to 0 dB lights more LEDs, so this refresh must repaint something.
    ASSERT_FALSE (log->areas.isEmpty());
    const auto repainted = log->areas.getBounds();
    EXPECT_LT (repainted.getHeight(), meter.getHeight()) << "the LEDs, not the bezel";
    // The first and last LED of bar 0 both fall inside the repainted bounds.
    for (int led : { 0, 39 })
        EXPECT_TRUE (repainted.contains (meter.getLedOutline (0, led).getBounds().getCentre().toInt()))
            << led;

    log->areas.clear();
    // This repaint comes from the parameter change alone, without a refresh, and covers the whole
    // meter.
    set (ParamId::ledBarType.left, 3); // the layout and its picture change
    EXPECT_EQ (log->areas.getBounds(), meter.getLocalBounds());
}

TEST_F (RefreshRepaint, ALevelBarRepaintsTheStretchBetweenItsOldAndNewLevel)
{
    QVTL_LevelsComponent levels (hub, 0);
    levels.setBounds (0, 0, 770, 450);
    // A 42 dB range spans the full bar height, which yAt relies on below.
    levels.setScaleRange (42);
    auto& slot = levels.getSlot (3);
    QVTL_LevelsComponent::Record record;
    for (int c = 0; c < 2; ++c)
    {
        record.level[c] = -30.0f;
        record.peakHold[c] = -120.0f;
        record.peakMax[c] = -6.0f;
    }
    // Every slot copies the same record, so one change reaches all slots.
    for (int k = 0; k < QVTL_LevelsComponent::numSlots; ++k)
        levels.getSource (k).mUpdateCallback = [&record] (QVTL_LevelsComponent::Record& r) { r = record; };
    // The first refresh draws the starting state before the log begins, so the logged refresh has
    // something to compare against.
    levels.refresh();

    Logged log (levels);
    levels.refresh();
    EXPECT_TRUE (log->areas.isEmpty()) << "nothing changed";

    record.level[0] = -20.0f; // every slot reads it; look at one
    levels.refresh();
    // The bar is given in slot coordinates, so the slot's position is added to get meter
    // coordinates.
    const auto bar = (slot.getBar (0) + slot.getPosition().toFloat());
    // 0 dB is the bar top and -42 dB its bottom. For example -21 dB lands at half the bar height.
    const auto yAt = [&] (float db) { return bar.getY() + db * bar.getHeight() / -42.0f; };
    const auto x = (int) bar.getCentreX();
    // -25 dB lies between the old top at -30 and the new top at -20.
    EXPECT_TRUE (log->areas.containsPoint ({ x, (int) yAt (-25.0f) })) << "between the old and new top";
    EXPECT_FALSE (log->areas.containsPoint ({ x, (int) yAt (-35.0f) })) << "below both tops";
    // A change of level alone leaves the value label untouched. The next step shows that a change
    // of peakMax repaints it.
    EXPECT_FALSE (log->areas.containsPoint ({ x, (int) slot.getValueLabel (0).getCentreY() }))
        << "the value did not change";

    record.peakMax[0] = -3.0f;
    levels.refresh();
    EXPECT_TRUE (log->areas.containsPoint (
        (slot.getValueLabel (0).getCentre() + slot.getPosition().toFloat()).toInt()));
}

TEST_F (RefreshRepaint, LoudnessRefreshRepaintsBarsAndMaximaAndAScaleChangeRepaintsAll)
{
    // A shared parent lets one log catch repaints of both the meter and the short-term group.
    juce::Component screen;
    screen.setBounds (0, 0, 800, 480);
    QVTL_LufsBasicComponent groupA ("INTEGRATED"), groupB ("SHORT"), groupC ("RANGE");
    QVTL_LufsComponent meter (0, hub, groupA, groupB, groupC);
    meter.setBounds (0, 0, 800, 480);
    // The group's box is given in the group's own frame, so the group's top-left is added below to
    // get screen coordinates.
    groupB.setBounds (380, 250, 195, 215);
    screen.addAndMakeVisible (meter);
    screen.addAndMakeVisible (groupB);
    meter.getDataSource().mUpdateCallback = [] (QVTL_LufsComponent::Record& r)
    {
        r.integrationTimeReached = 1;
        r.momentary = -19.0f;
        r.shortTerm = -21.0f;
    };

    Logged log (screen);
    meter.refresh();
    EXPECT_FALSE (log->areas.containsPoint ({ 400, 60 })) << "above the bars: the scale stays";
    EXPECT_TRUE (log->areas.containsPoint ({ 300, 120 })) << "momentary bar";
    EXPECT_TRUE (log->areas.containsPoint ({ 300, 200 })) << "true-peak bar";
    EXPECT_TRUE (log->areas.containsPoint (meter.getMomentaryMaximumBox().getCentre()));
    EXPECT_TRUE (log->areas.containsPoint (groupB.getBounds().getTopLeft()
                                           + groupB.getBox (QVTL_LufsBasicComponent::main).getCentre()))
        << "a new short-term text";

    log->areas.clear();
    // The same record again produces the same short-term text, so its box is not repainted.
    meter.refresh();
    EXPECT_FALSE (log->areas.containsPoint (groupB.getBounds().getTopLeft()
                                            + groupB.getBox (QVTL_LufsBasicComponent::main).getCentre()))
        << "the same text";

    log->areas.clear();
    meter.renderBackground(); // a new EBU scale or relative setting
    // The meter sits at the screen's origin, so its bounds are also the repainted area in screen
    // coordinates.
    EXPECT_EQ (log->areas.getBounds(), meter.getBounds());
}
