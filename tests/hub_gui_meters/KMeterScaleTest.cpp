// The K-meter's dB law and its inverse, the ruler's ticks and numbers, and the texts of held
// values and OVER counts.

#include "K_MeterDbToDimensionTranslator.h"
#include "K_MeterRullerHorizontal.h"
#include "QVTL_KMeterComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A law for the given mode over a 660-pixel bar, the length every case below assumes.
K_MeterDbToDimensionTranslator lawFor (int mode)
{
    K_MeterDbToDimensionTranslator law;
    law.mode = mode;
    law.length = 660.0f;
    return law;
}

TEST (KMeterDbLaw, MapsLevelsAlongTheBarByMode)
{
    struct Case
    {
        int mode;
        float db, position;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The law is linear from -24 dB to each mode's full scale: mode 0 spans 36 dB, so 0 dB sits at
    // 24/36 of 660, 440, and +4 dB at 28/36, 513.333; mode 1 spans 38 dB (0 dB at 7920/19); mode 2
    // spans 44 dB (0 dB at 360); mode 7 maps like mode 2; +inf maps to the end and -inf and NaN to
    // the start.
    const Case cases[] = {
        { 0, -30.0f, 0.0f },  { 0, -24.0f, 0.0f },
        { 0, 0.0f, 440.0f },  { 0, 4.0f, 513.333f },
        { 0, 12.0f, 660.0f }, { 0, 25.0f, 660.0f },
        { 1, -24.0f, 0.0f },  { 1, 0.0f, 7920.0f / 19.0f },
        { 1, 14.0f, 660.0f }, { 1, 13.0f, 660.0f - 660.0f / 38.0f },
        { 2, -24.0f, 0.0f },  { 2, 0.0f, 360.0f },
        { 2, 20.0f, 660.0f }, { 2, 21.0f, 660.0f },
        { 7, 0.0f, 360.0f },  { 7, 20.0f, 660.0f },
        { 7, -30.0f, 0.0f },  { 0, inf, 660.0f },
        { 0, -inf, 0.0f },    { 0, std::nanf (""), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (lawFor (c.mode).dbToDimension (c.db), c.position, 0.001f)
            << "mode " << c.mode << ", " << c.db << " dB";
}

TEST (KMeterDbLaw, InverseReturnsTheLevelAndClampsOutsideTheBar)
{
    for (const int mode : { 0, 1, 2, 7 })
    {
        const auto law = lawFor (mode);
        // Round trips in 0.5 dB steps from -24 dB up to full scale, within 1e-4 dB.
        for (float db = -24.0f; db <= law.getFullScaleDb(); db += 0.5f)
            EXPECT_NEAR (law.dimensionToDb (law.dbToDimension (db)), db, 1.0e-4f) << "mode " << mode;

        // Positions before the bar clamp to -24 dB and positions past it to the mode's full scale.
        EXPECT_FLOAT_EQ (law.dimensionToDb (-5.0f), -24.0f);
        EXPECT_FLOAT_EQ (law.dimensionToDb (700.0f), law.getFullScaleDb());
    }
    EXPECT_FLOAT_EQ (lawFor (0).dimensionToDb (1000.0f), 12.0f);
    EXPECT_FLOAT_EQ (lawFor (1).dimensionToDb (1000.0f), 14.0f);
    EXPECT_FLOAT_EQ (lawFor (7).dimensionToDb (1000.0f), 20.0f);
}

TEST (KMeterRuler, TicksEveryTwoDecibelsAndNumbersByMode)
{
    struct Case
    {
        int mode, ticks;
        const char* texts;
    };
    // One tick per 2 dB from -24 dB to full scale: 36/2+1 gives 19 for mode 0, 20 for mode 1 and
    // 23 for mode 2; numbers step by 4 dB up to 4 and by 2 dB after, with 0 labelled "0(85)".
    const Case cases[] = {
        { 0, 19, "-24 -20 -16 -12 -8 -4 0(85) 4 6 8 10 12" },
        { 1, 20, "-24 -20 -16 -12 -8 -4 0(85) 4 6 8 10 12 14" },
        { 2, 23, "-24 -20 -16 -12 -8 -4 0(85) 4 6 8 10 12 14 16 18 20" },
        { 7, 0, "-24 -20 -16 -12 -8 -4 0(85) 4 6 8 10 12" }, // drawn as K-20 without ticks
    };

    for (const auto& c : cases)
    {
        auto law = lawFor (c.mode);
        K_MeterRullerHorizontal ruler (law);
        ruler.mode = c.mode;
        const auto ticks = ruler.tickPositions();
        EXPECT_EQ (ticks.size(), c.ticks) << "mode " << c.mode;
        // Mode 7 has no ticks, so first and last are only checked when ticks exist.
        if (! ticks.isEmpty())
        {
            EXPECT_FLOAT_EQ (ticks.getFirst(), 0.0f);
            EXPECT_FLOAT_EQ (ticks.getLast(), 660.0f);
        }
        using Strip = K_MeterRullerHorizontal::RullerTextComponentHorizontal;
        EXPECT_EQ (Strip::textsForMode (c.mode).joinIntoString (" "), c.texts) << "mode " << c.mode;
    }
}

TEST (KMeterTexts, HeldValuesAndOverCounts)
{
    struct HeldCase
    {
        float db;
        const char* text;
    };
    // From -66 dB downwards the held text is "---"; above it one decimal is shown, so 12.04 shows
    // as "12.0".
    for (const auto& c : { HeldCase { -66.0f, "---" },
                           HeldCase { -140.0f, "---" },
                           HeldCase { -65.9f, "-65.9" },
                           HeldCase { 0.0f, "0.0" },
                           HeldCase { 12.04f, "12.0" } })
        EXPECT_EQ (QVTL_KMeterComponent::heldText (c.db), c.text) << c.db;

    struct CountCase
    {
        std::uint64_t count;
        const char* text;
    };
    // Counts up to 9999 are written out in full; from 10000 on they show a mantissa rounded to
    // three decimals and a power of ten, up to the uint64 maximum.
    for (const auto& c : { CountCase { 0, "0" },
                           CountCase { 9999, "9999" },
                           CountCase { 10000, "1.000*10^4" },
                           CountCase { 123456, "1.235*10^5" },
                           CountCase { 18446744073709551615ull, "1.845*10^19" } })
        EXPECT_EQ (QVTL_KMeterComponent::overCountText (c.count), c.text) << c.count;
}
} // namespace
