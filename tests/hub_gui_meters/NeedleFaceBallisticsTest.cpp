/*
 * Tests the needle meter faces, which ease each level toward its input by half the remaining
 * distance per call, starting from -181. The eased level is turned into an angle through the
 * style's needle law, which holds the needle at the face's stops. The dbfs face adds hold and RMS
 * needles that ease the same way, plus peak and RMS texts formatted against a lower limit.
 * makeFace, feed and the style list come from the support header.
 */
#include "NeedleFaceSupport.h"

#include <cmath>
#include <limits>

using namespace qvtest::faces;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Maps a style to the law its needle is expected to follow. dbfs and any other style fall through
// to the dbfs law.
float lawOf (vu::StyleId style, float levelDb)
{
    switch (style)
    {
        case vu::ppm:
            return QVTL_NeedleLaw::ppm (levelDb);
        case vu::vu1:
            return QVTL_NeedleLaw::vu1 (levelDb);
        case vu::vu2:
            return QVTL_NeedleLaw::vu2 (levelDb);
        case vu::dbfs:
        default:
            return QVTL_NeedleLaw::dbfs (levelDb);
    }
}
} // namespace

// Starting from S = -181 with L = 47: the first call gives (-181 + 47) / 2 = -67 and the second
// -67 + (47 + 67) / 2 = -10. -67 is below every style's lower stop, so the needle stays at the
// left stop after the first call.
TEST (NeedleFaceBallistics, EachRefreshGoesHalfTheRemainingWay)
{
    for (auto style : allStyles)
    {
        auto face = makeFace (style);
        ASSERT_EQ (face->getSmoothedLevel(), -181.0f) << styleName (style);
        ASSERT_EQ (face->getNeedleAngle(), face->getStops().minAngle) << styleName (style);

        // S + (L - S) / 2, then S + 3 (L - S) / 4, and the needle stands where the law puts it
        face->setLevel (47.0f);
        EXPECT_EQ (face->getSmoothedLevel(), -67.0f) << styleName (style);
        EXPECT_EQ (face->getNeedleAngle(), face->getStops().minAngle) << styleName (style);
        face->setLevel (47.0f);
        EXPECT_EQ (face->getSmoothedLevel(), -10.0f) << styleName (style);
        EXPECT_EQ (face->getNeedleAngle(), lawOf (style, -10.0f)) << styleName (style);
    }
}

TEST (NeedleFaceBallistics, DbfsHoldAndRmsNeedlesSmoothAndFollowTheDbfsLaw)
{
    // Both extra needles start at the dbfs left stop, as if at -181.
    QVTL_DbfsMeterComponent face;
    EXPECT_EQ (face.getHoldAngle(), QVTL_NeedleLaw::dbfsStops.minAngle);
    EXPECT_EQ (face.getRmsAngle(), QVTL_NeedleLaw::dbfsStops.minAngle);

    // -46 lies below the dbfs lower stop, so the hold needle is still at its left stop after two
    // calls.
    face.setHoldLevel (-1.0f); // from -181: -91, then -46
    face.setRmsLevel (19.0f); // from -181: (-181 + 19) / 2, then -181 + 3 (19 + 181) / 4
    face.setHoldLevel (-1.0f);
    face.setRmsLevel (19.0f);
    EXPECT_FLOAT_EQ (face.getHoldAngle(), QVTL_NeedleLaw::dbfs (-46.0f)); // left stop
    EXPECT_FLOAT_EQ (face.getRmsAngle(), QVTL_NeedleLaw::dbfs (-31.0f));

    // the main needle did not move with them
    EXPECT_EQ (face.getNeedleAngle(), QVTL_NeedleLaw::dbfsStops.minAngle);
}

// resetPeak sends a VU face's eased level back to -181, so the next input of 0 only reaches -90.5.
// That is below every lower stop, so the needle sits at its left stop for that frame and rises on
// the later ones.
TEST (NeedleFaceBallistics, AfterResetAVuNeedleRestsOneFrameAtItsLeftStop)
{
    for (auto style : { vu::ppm, vu::vu1, vu::vu2 })
    {
        auto face = makeFace (style);
        feed (*face, 0.0f, 40);
        ASSERT_GT (face->getNeedleAngle(), face->getStops().minAngle + 0.5f) << styleName (style);

        face->resetPeak();
        face->setLevel (0.0f); // (-181 + 0) / 2 lies below every lower stop
        EXPECT_FLOAT_EQ (face->getSmoothedLevel(), -90.5f) << styleName (style);
        EXPECT_EQ (face->getNeedleAngle(), face->getStops().minAngle) << styleName (style);

        feed (*face, 0.0f, 10);
        EXPECT_GT (face->getNeedleAngle(), face->getStops().minAngle) << styleName (style);
    }
}

// On the dbfs face, resetPeak clears both texts to "-inf" but does not restart the easing. The
// next frame leaves the main needle where it was and puts the hold and RMS needles at the laws of
// -3 and -12, which is where 40 frames had brought them.
TEST (NeedleFaceBallistics, DbfsResetClearsTheTextsAndLeavesTheNeedlesMoving)
{
    QVTL_DbfsMeterComponent face;
    for (int i = 0; i < 40; ++i)
    {
        face.setLevel (-6.0f);
        face.setHoldLevel (-3.0f);
        face.setRmsLevel (-12.0f);
    }
    face.setPeakText (-2.5f);
    face.setRmsText (-14.25f);
    ASSERT_EQ (face.getPeakText(), "-2.5");

    const float needleBefore = face.getNeedleAngle();
    face.resetPeak();
    EXPECT_EQ (face.getPeakText(), "-inf");
    EXPECT_EQ (face.getRmsText(), "-inf");

    face.setLevel (-6.0f);
    face.setHoldLevel (-3.0f);
    face.setRmsLevel (-12.0f);
    EXPECT_FLOAT_EQ (face.getNeedleAngle(), needleBefore);
    EXPECT_FLOAT_EQ (face.getHoldAngle(), QVTL_NeedleLaw::dbfs (-3.0f));
    EXPECT_FLOAT_EQ (face.getRmsAngle(), QVTL_NeedleLaw::dbfs (-12.0f));
    // The peak text stays "-inf" until setPeakText is called again, even though levels keep
    // arriving.
    EXPECT_EQ (face.getPeakText(), "-inf") << "until a new value arrives";
}

// A NaN level is read as the -181 floor, so the needle eases down and every angle stays finite,
// while NaN texts show "-inf". Two infinite inputs put the needle at the right stop and the peak
// text at "+inf". Forty finite frames then bring the eased level back to -3 within float
// tolerance, so neither kind of value leaves a needle or a text stuck.
TEST (NeedleFaceBallistics, NonFiniteLevelsNeverStickANeedleOrAText)
{
    for (auto style : allStyles)
    {
        auto face = makeFace (style);
        auto* dbfs = dynamic_cast<QVTL_DbfsMeterComponent*> (face.get());
        const auto& stops = face->getStops();

        auto feedAll = [&] (float level, float text)
        {
            face->setLevel (level);
            face->setHoldLevel (level);
            face->setPeakText (text);
            face->setRmsLevel (level);
            face->setRmsText (text);
        };

        for (int i = 0; i < 40; ++i)
            feedAll (-3.0f, -2.0f);

        feedAll (notANumber, notANumber);
        EXPECT_TRUE (std::isfinite (face->getNeedleAngle())) << styleName (style);
        EXPECT_TRUE (std::isfinite (face->getSmoothedLevel())) << styleName (style);
        EXPECT_LT (face->getNeedleAngle(), lawOf (style, -3.0f)) << "NaN reads as the floor";
        if (dbfs != nullptr)
        {
            EXPECT_TRUE (std::isfinite (dbfs->getHoldAngle()));
            EXPECT_TRUE (std::isfinite (dbfs->getRmsAngle()));
            EXPECT_EQ (dbfs->getPeakText(), "-inf");
            EXPECT_EQ (dbfs->getRmsText(), "-inf");
        }

        feedAll (inf, inf);
        feedAll (inf, inf);
        EXPECT_EQ (face->getNeedleAngle(), stops.maxAngle) << styleName (style);
        if (dbfs != nullptr)
        {
            EXPECT_EQ (dbfs->getPeakText(), "+inf");
        }

        // finite values again: the needle comes back to them and the texts show them
        for (int i = 0; i < 40; ++i)
            feedAll (-3.0f, -2.0f);
        EXPECT_FLOAT_EQ (face->getSmoothedLevel(), -3.0f) << styleName (style);
        EXPECT_FLOAT_EQ (face->getNeedleAngle(), lawOf (style, -3.0f)) << styleName (style);
        if (dbfs != nullptr)
        {
            EXPECT_FLOAT_EQ (dbfs->getHoldAngle(), QVTL_NeedleLaw::dbfs (-3.0f));
            EXPECT_FLOAT_EQ (dbfs->getRmsAngle(), QVTL_NeedleLaw::dbfs (-3.0f));
            EXPECT_EQ (dbfs->getPeakText(), "-2.0");
            EXPECT_EQ (dbfs->getRmsText(), "-2.0");
        }
    }
}

// Values are shown with one decimal and a sign, so 0 reads "-0.0" and 12.96 rounds to "+13.0".
// Values at or below the cut show "-inf". The cases put the RMS cut between -39.9 and -40.0 and
// the peak cut between -170.0 and -170.1.
TEST (NeedleFaceText, ValueFormat)
{
    struct TextCase
    {
        float value, limit;
        const char* expected;
    };

    const float peak = QVTL_DbfsMeterComponent::peakTextLimitDb,
                rms = QVTL_DbfsMeterComponent::rmsTextLimitDb;
    const TextCase cases[] = {
        { -181.0f, peak, "-inf" },   { 0.0f, peak, "-0.0" },    { 3.21f, peak, "+3.2" },
        { -39.9f, rms, "-39.9" },    { -40.0f, rms, "-inf" },   { -45.0f, rms, "-inf" },
        { -170.0f, peak, "-170.0" }, { -170.1f, peak, "-inf" }, { 12.96f, peak, "+13.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QVTL_DbfsMeterComponent::formatValue (c.value, c.limit), c.expected) << c.value;

    // the face formats its peak text with the peak limit and its RMS text with the RMS one
    QVTL_DbfsMeterComponent face;
    // -45 is above the peak cut but at or below the RMS cut, so the two texts show it differently.
    face.setPeakText (-45.0f);
    face.setRmsText (-45.0f);
    EXPECT_EQ (face.getPeakText(), "-45.0");
    EXPECT_EQ (face.getRmsText(), "-inf");
}
