/*
 * Turns VU levels into needle tip positions for the eight needles of the VU data report, four per
 * screen. Each needle block holds a translator (curve, pivot and length) derived from its screen
 * type and style. The group keeps one type and one style per screen in atomics shared by that
 * screen's four blocks. followScreen updates them and marks the affected blocks outdated, so the
 * next conversion in each rebuilds the translator before computing the tip. The tip packs a 10-bit
 * x and a 10-bit y into 20 bits of the needle's 24-bit word.
 */
#include "HidNaPrms_VuData.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"
#include "shared_names/ScreenType.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr int singleVuScreenType = juce::qv::toInt (juce::qv::ScreenType::singleVu);

// A linear map in radians, clamped to fixed angles at both ends of the level range.
float ppmAngle (float v)
{
    if (v <= -22.5f)
        return -0.7853982f;
    if (v >= 6.0f)
        return 0.81382966f;
    return 0.056113258f * v + 0.47715014f;
}

float dbfsAngle (float v)
{
    if (v <= -40.0f)
        return -0.8545132f;
    if (v >= 6.0f)
        return 0.8733628f;
    return 0.03756252f * v + 0.64798754f;
}

// A piecewise map in the linear amplitude 10^(v/20); for example, v = 0 gives e = 1 and an angle
// of 1.2 + 5.376 = 6.576.
float firstVuAngle (float v)
{
    if (v <= -22.0f)
        return 5.54477f;
    if (v >= 3.2f)
        return 7.071045f;

    const auto e = std::pow (10.0f, v / 20.0f);
    if (v < -10.0f)
        return 0.94769996f * e + 5.45f;
    if (v < 0.0f)
        return 1.215f * e + 5.353f;
    return 1.2f * e + 5.376f;
}

// Four pieces split at -10, -5 and 0 dB; for example, v = -20 gives e = 0.1 and 0.0724 + 5.427 =
// 5.4994.
float secondVuAngle (float v)
{
    if (v <= -22.0f)
        return 5.4994f;
    if (v >= 3.2f)
        return 7.105015f;

    const auto e = std::pow (10.0f, v / 20.0f);
    if (v < -10.0f)
        return 0.724f * e + 5.427f;
    if (v < -5.0f)
        return 1.105f * e + 5.307f;
    if (v < 0.0f)
        return 1.386f * e + 5.151f;
    return 1.389f * e + 5.143f;
}

// One row per style: the needle length in the four-meter layout, the shortest length allowed, and
// the level-to-angle curve.
struct StyleRow
{
    float length; // four-meter layout
    float lowestLength;
    float (*curve) (float);
};

const StyleRow& styleRow (int style)
{
    static const StyleRow rows[] = {
        { 150.0f, 31.0f, ppmAngle },
        { 187.0f, 104.0f, firstVuAngle },
        { 185.0f, 60.0f, secondVuAngle },
        { 185.0f, 60.0f, dbfsAngle },
    };
    // Any style outside 0-3 falls back to row 0.
    return rows[juce::isPositiveAndBelow (style, 4) ? style : 0];
}
} // namespace

HidVuData::HidVuData (juce::QvParamsManager& manager,
                      HidConfig::VU_DATA_gpt& record,
                      int parameterIndex,
                      juce::Atomic<int>& screenTypeValue,
                      juce::Atomic<int>& styleValue)
    : HidFieldBlock (manager), index (parameterIndex), screenType (screenTypeValue), style (styleValue)
{
    // A needle whose index lies in the right-hand range belongs to screen 1; every other needle
    // belongs to screen 0.
    const int screen = ParamId::vuLevels.right.contains (index) ? 1 : 0;
    // Seeds the shared atomics from the current parameter values, so the first translator matches
    // them; all four blocks of a screen write the same atomics.
    screenType = HidValue::toInt (params.getNonAutomatableValue (ParamId::screenMeterType.of (screen)));
    style = HidValue::toInt (params.getNonAutomatableValue (ParamId::vuStyle)) & 3;
    updateVuGeometryAndStyle (translator, index, screenType.get(), style.get());

    auto* word = record.word;
    bind<IntKind> (
        index,
        [this] (int& out, const juce::var& value)
        {
            // The compare-exchange clears the flag only when it is set, so each raise causes one
            // rebuild, on the next conversion.
            auto outdated = (uint8_t) 1;
            if (geometryOutdated.compare_exchange_strong (outdated, 0))
                updateVuGeometryAndStyle (translator, index, screenType.get(), style.get());

            out = tipFor (translator, HidValue::toFloat (value));
        },
        [word] (char*, int tip) { HidFrameBytes::putBits (word, 0, 24, (uint64_t) tip & 0xFFFFF); });
}

void HidVuData::updateVuGeometryAndStyle (HidTranslator& translator, int index, int screenType, int style)
{
    const auto& row = styleRow (style);
    auto length = row.length;
    // The four-meter layout caps the length at 200; a single-VU screen doubles the pivot and the
    // length and allows up to 440.
    float highestLength = 200.0f;
    translator.getVuAngle = row.curve;
    translator.pivotX = 200;
    translator.pivotY = 240;

    if (screenType == singleVuScreenType)
    {
        translator.pivotX = 400;
        translator.pivotY = 480;
        length *= 2.0f;
        highestLength = 440.0f;
    }
    else
    {
        // The bottom centres of the four quarters of the screen, left to right, top to bottom.
        for (const auto& cells : { ParamId::vuLevels.left, ParamId::vuLevels.right })
        {
            if (! cells.contains (index))
                continue;

            const int cell = index - cells.first;
            // Cells 1 and 3 move the pivot right to x 600, and cells 2 and 3 move it down to y
            // 480, so cell 3 pivots at (600, 480).
            if (cell == 1 || cell == 3)
                translator.pivotX = 600;
            if (cell >= 2)
                translator.pivotY = 480;
        }
    }

    // The length is rounded half-even, then clamped between the row's shortest length and the
    // layout's cap; for example, style 1 on a single-VU screen gives 187 * 2 = 374, which lies
    // within 104-440.
    translator.length =
        juce::jlimit (row.lowestLength, highestLength, (float) HidValue::roundHalfEven (length));
}

int HidVuData::tipFor (const HidTranslator& translator, float levelDb) noexcept
{
    // A NaN level is the bottom of the scale; the curves clamp everything else to their ends.
    const auto angle = translator.getVuAngle (std::isnan (levelDb) ? -INFINITY : levelDb);
    // x is the pivot plus the horizontal reach and y the pivot minus the vertical reach, each kept
    // to 10 bits; for example, angle 0, pivot (200, 240) and length 150 give x 200, y 90 and a tip
    // of 200 + 1024 * 90 = 92360.
    const auto x =
        (translator.pivotX + HidValue::roundHalfEven (std::sin (angle) * translator.length)) & 0x3FF;
    const auto y =
        (translator.pivotY - HidValue::roundHalfEven (std::cos (angle) * translator.length)) & 0x3FF;
    return x + 1024 * y;
}

HidNaPrms_VuData::HidNaPrms_VuData (juce::QvParamsManager& manager) : HidFrameGroup (HidReportId::vuData)
{
    for (int k = 0; k < 8; ++k)
    {
        // Needles 0-3 use screen 0's type and style atomics, and needles 4-7 use screen 1's.
        const auto screen = (size_t) (k / 4);
        needles[(size_t) k] = &addBlock<HidVuData> (manager,
                                                    frame.needles[k],
                                                    ParamId::vuLevels.of ((int) screen).at (k % 4),
                                                    screenTypes[screen],
                                                    styles[screen]);

        static constexpr uint8_t startBytes[] = { 0x90, 0xC1, 0x03 };
        // Writes the start bytes over each needle record after its block is bound.
        std::memcpy (&frame.needles[k], startBytes, sizeof (startBytes));
    }

    // Resets the shared types and styles to 0 after the blocks have seeded them, so the first
    // followScreen call with a nonzero type or style reports a change.
    for (auto& value : screenTypes)
        value = 0;
    for (auto& value : styles)
        value = 0;
}

bool HidNaPrms_VuData::followScreen (int screen, int screenType, int style) noexcept
{
    // Any nonzero screen maps to index 1.
    const auto s = (size_t) (screen != 0);
    bool changed = false;
    if (screenTypes[s].get() != screenType)
    {
        screenTypes[s] = screenType;
        changed = true;
    }
    // The style is compared after masking to two bits, so styles 4 and 0 count as the same.
    if (styles[s].get() != (style & 3))
    {
        styles[s] = style & 3;
        changed = true;
    }

    // Only the four needles of the changed screen are marked, and each rebuilds its geometry on
    // its next conversion.
    if (changed)
        for (size_t k = 4 * s; k < 4 * s + 4; ++k)
            needles[k]->raiseGeometryOutdated();

    return changed;
}
