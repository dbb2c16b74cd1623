// The screen factory: which type builds what, and the preview of a screen built without a size.

#include "ViewTestSupport.h"

#include "hub/gui/editor/Drak_MeterTypesPanel.h"
#include "hub/gui/editor/Drak_ScreenTypeTable.h"
#include "hub/gui/screens/QVTL_ClockScr.h"
#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_IntroScr.h"
#include "hub/gui/screens/QVTL_KmtrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"
#include "hub/gui/screens/QVTL_LufsScr.h"
#include "hub/gui/screens/QVTL_MetroScr.h"
#include "hub/gui/screens/QVTL_MsgScr.h"
#include "hub/gui/screens/QVTL_RtaScr.h"
#include "hub/gui/screens/QVTL_ServiceScr.h"
#include "hub/gui/screens/QVTL_VuScr.h"
#include "shared_names/ScreenType.h"

#include <functional>
#include <set>

namespace
{
using namespace viewtest;

using ScreenFactory = ViewFixture;

template <typename Screen>
bool is (juce::Component* c)
{
    return dynamic_cast<Screen*> (c) != nullptr;
}

TEST_F (ScreenFactory, BuildsTheScreenOfEachTypeAndNothingForOthers)
{
    // null: a type without a screen here (the view builds the single VU itself)
    const std::function<bool (juce::Component*)> none;
    std::map<int, std::function<bool (juce::Component*)>> expected;
    for (int type = -1; type <= juce::qv::numScreenTypes; ++type)
        expected[type] = none;
    expected[0] = is<QVTL_IntroScr>;
    expected[1] = is<QVTL_ClockScr>;
    expected[2] = is<QVTL_MetroScr>;
    expected[3] = is<QVTL_KmtrScr>;
    expected[4] = is<QVTL_LevelsScr>;
    for (int type = 5; type <= 8; ++type)
        expected[type] = is<QVTL_LufsScr>;
    expected[9] = is<QVTL_RtaScr>;
    expected[10] = is<QVTL_CorrScrMB<0>>;
    expected[11] = is<QVTL_CorrScrMB<1>>;
    expected[12] = is<QVTL_CorrScrMB<2>>;
    expected[15] = is<QVTL_DorrScr>;
    expected[16] = is<QVTL_MsgScr>;
    expected[17] = is<QVTL_ServiceScr>;
    // a quad of the left screen's slots whichever side asks: it serves previews only
    expected[14] = [] (juce::Component* c)
    {
        auto* vu = dynamic_cast<QVTL_VuScr*> (c);
        return vu != nullptr && vu->mScreenIndex == 0 && vu->mVariant == 4 && ! vu->hasPartner();
    };

    for (const auto& [type, isExpectedClass] : expected)
    {
        for (int side : { 0, 1 })
        {
            SCOPED_TRACE ("type " + juce::String (type) + ", side " + juce::String (side));
            const auto screen = Drak_ScreenView::createScreen (type, side, services);

            if (! isExpectedClass)
            {
                EXPECT_EQ (screen, nullptr);
                continue;
            }

            ASSERT_NE (screen, nullptr);
            EXPECT_TRUE (isExpectedClass (screen.get()));
            auto* screenInterface = Drak_ScreenView::interfaceOf (screen.get());
            ASSERT_NE (screenInterface, nullptr);
            // one loudness screen class stands for the four loudness types
            EXPECT_EQ (screenInterface->mScreenType, type >= 5 && type <= 8 ? 7 : type);
            EXPECT_FALSE (screenInterface->mPreviewImage.isValid());
            EXPECT_FALSE (screen->isVisible());
            EXPECT_EQ (screen->getParentComponent(), nullptr);
            EXPECT_TRUE (screen->getBounds().isEmpty());
        }
    }
}

TEST_F (ScreenFactory, AScreenWithoutASizeRendersItsPreviewAtTheDesignSize)
{
    // every type with a screen class of its own; the VU screen's preview rule is its own
    for (int type = 0; juce::qv::isScreenType (type); ++type)
    {
        if (juce::qv::isVuScreen (juce::qv::toScreenType (type)))
            continue;

        SCOPED_TRACE (type);
        const auto screen = Drak_ScreenView::createScreen (type, 0, services);
        auto* preview = Drak_ScreenView::interfaceOf (screen.get());
        ASSERT_NE (preview, nullptr);

        preview->createSnapshot (preview->mPreviewImage, { 0, 0, 66, 40 });
        EXPECT_EQ (screen->getBounds(), juce::Rectangle<int> (0, 0, 800, 480));
        EXPECT_EQ (preview->mPreviewImage.getWidth(), 132) << "800 x 0.165";
        EXPECT_EQ (preview->mPreviewImage.getHeight(), 79) << "480 x 0.165";

        // a laid-out screen keeps its size; the scale follows the thumbnail's width
        screen->setSize (400, 240);
        const auto before = preview->mPreviewImage;
        preview->createSnapshot (preview->mPreviewImage, { 0, 0, 100, 10 });
        EXPECT_EQ (screen->getWidth(), 400);
        EXPECT_EQ (preview->mPreviewImage.getWidth(), 100);
        EXPECT_EQ (preview->mPreviewImage.getHeight(), 60);
        EXPECT_TRUE (before.isValid()) << "the old picture is released, not changed";
        EXPECT_EQ (before.getWidth(), 132);
    }
}

TEST (ScreenTypeTable, EachFamilyHasOneTilePictureAndThePaletteEachPlaceOnce)
{
    using juce::qv::describe;
    using juce::qv::toScreenType;

    std::set<int> places;
    for (int type = 0; juce::qv::isScreenType (type); ++type)
    {
        SCOPED_TRACE (type);
        const auto& entry = Drak_ScreenTypeTable::of (type);
        const auto family = juce::qv::toInt (describe (toScreenType (type)).family);
        const auto& familyTile = Drak_ScreenTypeTable::of (family).tile;

        // a type shares its family's picture, so a dragged variant looks like the family's tile
        ASSERT_EQ (entry.tile.has_value(), familyTile.has_value());
        if (entry.tile)
        {
            EXPECT_EQ (entry.tile->cacheKey, familyTile->cacheKey);
        }

        if (entry.palette)
        {
            EXPECT_TRUE (entry.tile.has_value()) << "a palette tile shows a picture";
            EXPECT_TRUE (places.insert (entry.palette->position).second) << "one type per place";
        }
    }

    // every place of the palette is taken, and no place outside it
    ASSERT_EQ ((int) places.size(), Drak_MeterTypesPanel::numTiles);
    EXPECT_EQ (*places.begin(), 0);
    EXPECT_EQ (*places.rbegin(), Drak_MeterTypesPanel::numTiles - 1);

    for (const int outside : { -1, juce::qv::numScreenTypes })
    {
        const auto& entry = Drak_ScreenTypeTable::of (outside);
        EXPECT_TRUE (entry.build == nullptr && ! entry.tile && ! entry.palette) << outside;
    }
}
} // namespace
