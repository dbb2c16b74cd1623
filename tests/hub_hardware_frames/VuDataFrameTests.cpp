/*
 * Checks the VU data frame, where each needle is a 3-byte record holding its tip as 10-bit x and
 * y. The tip comes from a pivot, a length and an angle set by the style and the screen type.
 * Geometry is taken when the group is built or when followScreen reports a change, and a needle
 * only moves when its next level arrives.
 */
#include "FramesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace framestest;

const double inf = std::numeric_limits<double>::infinity();

struct Tip
{
    // A needle tip in pixels.
    int x, y;
};

Tip tipOf (const HidNaPrms_VuData& group, int needle)
{
    // Needle records are 3 bytes each. The 24-bit word holds x in bits 0-9 and y in bits 10-19,
    // and the top four bits must be zero.
    const auto* bytes = static_cast<const uint8_t*> (group.getHidFrame()) + 3 * needle;
    const int word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
    EXPECT_EQ (word >> 20, 0);
    return { word & 0x3FF, (word >> 10) & 0x3FF };
}

/** A VU data group built while the screens show this type and the style parameter holds this
    style, with one needle's level set. */
Tip tipAfterBuild (int screenType, int style, int needle, double levelDb)
{
    auto manager = makeDefaultTable();
    set (*manager, 16, screenType);
    set (*manager, 17, screenType);
    set (*manager, 351, style);
    HidNaPrms_VuData group (*manager);
    set (*manager, 352 + needle, levelDb);
    group.updateHidFrameIfChanged();
    return tipOf (group, needle);
}

TEST (VuDataFrame, TipsByStyleAndLayout)
{
    struct Case
    {
        const char* what;
        int screenType, style, needle;
        double levelDb;
        Tip tip;
    };

    // Type 13 shows one meter and type 14 shows four. The dBFS face stops at +6 dB, so +20 dB and
    // +inf give the same tip. NaN gives the same tip as -100 dB, and a style above 3 is drawn as
    // PPM.
    const Case cases[] = {
        { "PPM at -100 dB, four meters, needle 0", 14, 0, 0, -100.0, { 94, 134 } },
        { "first VU face at 0 dB, one meter", 13, 1, 0, 0.0, { 508, 122 } },
        { "second VU face at -100 dB, four meters", 14, 2, 0, -100.0, { 69, 109 } },
        { "first VU face at 0 dB, four meters, needle 1", 14, 1, 1, 0.0, { 654, 61 } },
        { "dBFS at +6 dB", 14, 3, 2, 6.0, { 200 + 142, 480 - 119 } },
        { "dBFS beyond its end", 14, 3, 2, 20.0, { 200 + 142, 480 - 119 } },
        { "right screen needle 7 at the bottom", 14, 0, 7, -100.0, { 494, 374 } },
        { "a style above 3 counts as PPM", 14, 4, 0, -100.0, { 94, 134 } },
        { "NaN reads as the bottom", 14, 1, 0, std::nan (""), tipAfterBuild (14, 1, 0, -100.0) },
        { "minus infinity", 14, 2, 0, -inf, { 69, 109 } },
        { "plus infinity", 14, 3, 2, inf, { 200 + 142, 480 - 119 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto tip = tipAfterBuild (c.screenType, c.style, c.needle, c.levelDb);
        EXPECT_EQ (tip.x, c.tip.x);
        EXPECT_EQ (tip.y, c.tip.y);
    }
}

TEST (VuDataFrame, TheFirstRecordBytesOfTheBottomPpmTip)
{
    auto manager = makeDefaultTable();
    set (*manager, 351, 0);
    HidNaPrms_VuData group (*manager);
    group.updateHidFrameIfChanged();
    EXPECT_EQ (frameHex (group, 0, 3), "5E 18 02"); // 94 + 1024 * 134
}

TEST (VuDataFrame, AScreenTypeChangeMovesTheNeedleAtItsNextLevel)
{
    auto manager = makeDefaultTable();
    set (*manager, 16, 14);
    set (*manager, 351, 1);
    HidNaPrms_VuData group (*manager);

    set (*manager, 353, 0.0);
    group.updateHidFrameIfChanged();
    EXPECT_EQ (tipOf (group, 1).x, 654); // pivot (600, 240), length 187
    EXPECT_EQ (tipOf (group, 1).y, 61);

    // followScreen returns true only when the geometry changes, so the repeated call returns
    // false.
    EXPECT_TRUE (group.followScreen (0, 13, 1));
    EXPECT_FALSE (group.followScreen (0, 13, 1));
    EXPECT_FALSE (group.updateHidFrameIfChanged()); // nothing moves before a level arrives

    // An int 0 counts as a different value from the double 0.0, so the frame is rebuilt with the
    // one-meter geometry.
    set (*manager, 353, 0); // the same level as an integer is a new value
    EXPECT_TRUE (group.updateHidFrameIfChanged());
    EXPECT_EQ (tipOf (group, 1).x, 508); // pivot (400, 480), length 374
    EXPECT_EQ (tipOf (group, 1).y, 122);

    // The right screen's needles kept their geometry.
    set (*manager, 357, 0.0);
    group.updateHidFrameIfChanged();
    // Needle 5 belongs to the right screen, which was not switched, so it keeps pivot x 600 and
    // reaches x 654.
    EXPECT_EQ (tipOf (group, 5).x, 600 + 54);
}

TEST (VuDataFrame, GeometryByStyleAndScreenType)
{
    // Four-meter lengths by style. With a single meter each length is doubled, and the pivot moves
    // from (600, 480) to (400, 480).
    const float lengths[] = { 150.0f, 187.0f, 185.0f, 185.0f };
    for (int style = 0; style < 4; ++style)
    {
        HidVuData::HidTranslator quad, single;
        HidVuData::updateVuGeometryAndStyle (quad, 355, 14, style);
        HidVuData::updateVuGeometryAndStyle (single, 355, 13, style);
        EXPECT_EQ (quad.length, lengths[style]);
        EXPECT_EQ (single.length, 2.0f * lengths[style]);
        EXPECT_EQ (quad.pivotX, 600);
        EXPECT_EQ (quad.pivotY, 480);
        EXPECT_EQ (single.pivotX, 400);
        EXPECT_EQ (single.pivotY, 480);
    }
}

// tipFor places the tip at pivot + length * (sin, -cos) of the angle. At a right angle x is 1000 +
// 300 = 1300, which wraps to 10 bits. At angle 0, y is 100 - 300 = -200, which wraps as well.
TEST (VuDataFrame, TipsWrapToTenBits)
{
    HidVuData::HidTranslator translator;
    translator.pivotX = 1000;
    translator.pivotY = 100;
    translator.length = 300.0f;

    translator.getVuAngle = [] (float) { return juce::MathConstants<float>::halfPi; };
    EXPECT_EQ (HidVuData::tipFor (translator, 0.0f), (1300 & 0x3FF) + 1024 * 100);

    translator.getVuAngle = [] (float) { return 0.0f; };
    EXPECT_EQ (HidVuData::tipFor (translator, 0.0f), 1000 + 1024 * ((100 - 300) & 0x3FF));
}
} // namespace
