#pragma once

#include "QvGuiTestHarness.h"
#include "dsp_meter/MeterTypes.h"
#include "hub/gui/meters/QVTL_DbfsMeterComponent.h"
#include "hub/gui/meters/QVTL_NeedleFaces.h"
#include "hub/gui/meters/QVTL_PpmMeterComponent.h"
#include "hub/gui/meters/QVTL_Vu1MeterComponent.h"
#include "hub/gui/meters/QVTL_Vu2MeterComponent.h"

#include <memory>

namespace qvtest::faces
{
namespace vu = juce::qv::dsp_meter::vu;

constexpr vu::StyleId allStyles[] = { vu::ppm, vu::vu1, vu::vu2, vu::dbfs };

/** The face of a VU style, as the VU screen picks it. */
inline std::unique_ptr<QVTL_AnalogMeterInterface> makeFace (vu::StyleId style)
{
    return QVTL_NeedleFaces::make (style);
}

inline const char* styleName (vu::StyleId style)
{
    static const char* names[] = { "ppm", "vu1", "vu2", "dbfs" };
    return names[juce::jlimit (0, 3, (int) style)];
}

/** Sized and rendered as the VU screen does it. */
inline std::unique_ptr<QVTL_AnalogMeterInterface> makeRenderedFace (vu::StyleId style)
{
    auto face = makeFace (style);
    face->setSize (380, juce::roundToInt (380.0f * face->getAspectRatio()));
    face->renderFace();
    return face;
}

/** Feeds the same level into the main needle for a number of display refreshes. */
inline void feed (QVTL_AnalogMeterInterface& face, float levelDb, int refreshes)
{
    for (int i = 0; i < refreshes; ++i)
        face.setLevel (levelDb);
}

/** Where the tip of an upright needle ends up when the needle is turned by angle. */
inline juce::Point<float> turnedAbout (juce::Point<float> pivot, juce::Point<float> p, float angle)
{
    return p.transformedBy (juce::AffineTransform::rotation (angle, pivot.x, pivot.y));
}

/** Clears the process-wide image cache of pictures no face holds, so a test starts without the
    pictures earlier tests of this process rendered. */
struct FreshImageCache : ::testing::Test
{
    void SetUp() override { juce::ImageCache::releaseUnusedImages(); }
};
} // namespace qvtest::faces
