// The screen view with the loudness and correlation screens: a loudness variant changes the shown
// screen in place, a loudness preview shows its own variant, and the correlation panel's band
// count replaces the screen.

#include "QvGuiTestHarness.h"
#include "ViewTestSupport.h"

#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_LufsScr.h"

#include <limits>

namespace
{
using namespace viewtest;
using namespace qvtest::gui;

using ScreenViewVariants = ViewFixture;

TEST_F (ScreenViewVariants, ALoudnessVariantRelaysTheShownScreenInPlace)
{
    showList ({ 0, 2, 5 });
    auto& v = makeView();
    auto* shown = dynamic_cast<QVTL_LufsScr*> (v.getScreen());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->mLufsScreenType, 5);
    EXPECT_EQ (shown->mScreenType, 7);

    for (const auto& [variant, type] :
         { std::pair (2, 7), std::pair (1, 6), std::pair (3, 8), std::pair (0, 5) })
    {
        SCOPED_TRACE (variant);
        set (ParamId::lufsVariant.left, variant);
        EXPECT_EQ (v.getScreen(), shown) << "the same screen object";
        EXPECT_EQ (shown->mLufsScreenType, type);
        EXPECT_EQ (shown->display.isVisible(), type == 5 || type == 7);
        EXPECT_EQ (v.getAppliedType(), type);
        EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 2, type }));
    }

    // a screen built for a stored variant shows it from the start
    set (ParamId::screenMeterTypes.left, list ({ 0, 2 }));
    set (ParamId::lufsVariant.left, 1);
    showList ({ 0, 2, 6 });
    auto* rebuilt = dynamic_cast<QVTL_LufsScr*> (v.getScreen());
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->mLufsScreenType, 6);
    EXPECT_FALSE (rebuilt->display.isVisible());
}

TEST_F (ScreenViewVariants, ALoudnessPreviewShowsItsOwnVariant)
{
    // the loudness type is not shown: its preview comes from a temporary screen
    showList ({ 0, 6, 2 });
    auto& v = makeView();
    ASSERT_TRUE (v.isTimerRunning (~6));
    v.timerCallback (~6);
    ASSERT_EQ (v.getThumbnails().count (6), 1u);
    const auto preview = v.getThumbnails().at (6);

    auto pictureOf = [this] (int type)
    {
        auto screen = Drak_ScreenView::createScreen (type, 0, services);
        auto& loudness = dynamic_cast<QVTL_LufsScr&> (*screen);
        loudness.setLufsScreenType (type);
        loudness.createSnapshot (loudness.mPreviewImage, { 0, 0, Drak_ScreenView::previewWidth, 40 });
        return loudness.mPreviewImage;
    };

    EXPECT_EQ (countDifferences (preview, pictureOf (6), 2), 0);
    EXPECT_GT (countDifferences (preview, pictureOf (5), 8), 200) << "not the layout of type 5";
    writeRender (preview, "view_preview_lufs_6");
}

TEST_F (ScreenViewVariants, AScreenSqueezedOverTheOpenDockKeepsItsLayout)
{
    showList ({ 0, 9, 10, 1, 5 });
    auto& v = makeView();
    renderPreviews();

    v.mouseDown (mouseEvent (v, { 400.0f, 470.0f }));
    qvtest::pumpPending();
    finishAll (animator);
    ASSERT_EQ (v.getHolder().getHeight(), 380);

    const auto image = render (v);
    writeRender (image, "view_lufs_over_open_dock");
    // the screen is drawn 380 / 480 high: its readouts end above the dock
    auto* shown = dynamic_cast<QVTL_LufsScr*> (v.getScreen());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->integratedGroup.getBounds(), juce::Rectangle<int> (17, 250, 350, 215));
    EXPECT_EQ (v.getScreen()->getBoundsInParent().getBottom(), 380);
}

TEST_F (ScreenViewVariants, TheBandCountSwitchReplacesTheCorrelationScreen)
{
    showList ({ 0, 10 });
    auto& v = makeView();
    auto* thirty = dynamic_cast<QVTL_CorrScrMB<0>*> (v.getScreen());
    ASSERT_NE (thirty, nullptr);

    // opened, then "10"
    thirty->tab.button.triggerClick();
    qvtest::pumpPending();
    ASSERT_TRUE (thirty->tab.isPanelOpen());
    auto& bandCount = thirty->panel.getSwitch (2);
    click (bandCount, bandCount.getSegment (1).getCentre());
    EXPECT_EQ ((int) get (ParamId::correlationVariant.left), 1);
    EXPECT_EQ (v.getScreen(), thirty) << "replaced only after the switch's own call";

    qvtest::pumpPending();
    auto* ten = dynamic_cast<QVTL_CorrScrMB<1>*> (v.getScreen());
    ASSERT_NE (ten, nullptr);
    EXPECT_EQ (v.getAppliedType(), 11);
    EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, 11 }));
    EXPECT_FALSE (ten->tab.isPanelOpen());
    EXPECT_FALSE (ten->panel.isVisible());
    EXPECT_EQ (ten->panel.getSwitch (2).getSelectedIndex(), 1) << "\"10\"";
    EXPECT_EQ (ten->getRecord().bands.size(), 10u);
}

// A state may bring any int as a variant (the parameters keep no range): one that names no screen
// of the shown family changes nothing, at either end of the int.
TEST_F (ScreenViewVariants, AVariantThatNamesNoScreenOfTheFamilyChangesNothing)
{
    struct Case
    {
        const char* family;
        int variantId, shownType, shownVariant;
    };

    for (const auto& c : { Case { "correlation", ParamId::correlationVariant.left, 11, 1 },
                           Case { "loudness", ParamId::lufsVariant.left, 6, 1 } })
    {
        for (const auto variant : { -1, 4, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
        {
            SCOPED_TRACE (testing::Message() << c.family << " variant " << variant);
            set (c.variantId, c.shownVariant);
            showList ({ 0, c.shownType });
            auto& v = makeView();
            auto* shown = v.getScreen();

            set (c.variantId, variant);
            qvtest::pumpPending();

            EXPECT_EQ (v.getScreen(), shown);
            EXPECT_EQ (v.getAppliedType(), c.shownType);
            EXPECT_EQ (ints (get (ParamId::screenMeterTypes.left)), (std::vector<int> { 0, c.shownType }));
        }
    }
}
} // namespace
