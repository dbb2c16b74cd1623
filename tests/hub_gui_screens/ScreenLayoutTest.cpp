// The named places of the screens hold their design values; the screens' own tests check that each
// screen lays its parts out at them.

#include "hub/gui/screens/QVTL_CorrScrMB.h"
#include "hub/gui/screens/QVTL_ScreenLayout.h"

#include <gtest/gtest.h>

namespace
{
TEST (ScreenLayout, NamedPlacesKeepTheirDesignValues)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> place, design;
    };
    const Case cases[] = {
        { "meter (K-meter, LED bar)", QVTL_ScreenLayout::meterArea(), { 17, 92, 766, 296 } },
        { "display (levels, spectrum)", QVTL_ScreenLayout::displayArea(), { 15, 15, 770, 450 } },
        { "correlation bars", QVTL_CorrScrMB<0>::barsArea(), { 15, 15, 770, 370 } },
        { "correlation chart", QVTL_CorrScrMB<0>::chartArea(), { 115, 90, 560, 380 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.place, c.design) << c.name;
}
} // namespace
