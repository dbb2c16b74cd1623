/*
 * Draws a screen's LED meter as either two horizontal bars or one arc, depending on the type
 * parameter. Levels come through source, which is built from two readers, the Dorr pipeline and
 * the screen's LED bar pipeline. source is told through setIsInternalMeasurement whether the slot
 * binds the hub. refresh reads a record and smooths the peaks; updateLeds then turns each level
 * into a lit count and rebuilds the per-zone lit paths only when that count changes. resized lays
 * out outlines, labels, scale lines and gradients for the current type and table. The bezel, unlit
 * LEDs and scale go into staticLayer, which paint renders again only when it no longer fits,
 * before filling the lit paths on top.
 */
#include "QVTL_DorroughComponent.h"

#include "QvFftRuller.h"
#include "QvMeterFiniteLevel.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvDrawing.h"
#include "gui_toolkit/QvEmbeddedFaces.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cmath>
#include <vector>

namespace
{
namespace ParamId = Drak_ParamId;
using Table = QVTL_DorroughComponent::TypeTable;

constexpr int numLeds = QVTL_DorroughComponent::numLeds;
// Marks a cached count as unknown; no real count is negative, so the next update rebuilds.
constexpr int invalidCount = -1;

/** A scale label: its value and the LED it stands over. */
struct Mark
{
    // led is the LED a label is aligned to; it also decides whether the label is normal or hot.
    int value, led;
};

/** A small turn that centres a label whose figures are narrower or wider than the rest. */
struct Correction
{
    // A turn in radians, added when a mark's value matches.
    int value;
    float angle;
};

// Each row holds the bottom, middle and top levels in dB, then five LED boundaries that split the
// LEDs into zones. Types 1 to 3 take their row whole; row 0 also serves types 0 and 4 and lends
// its levels to any other type.
constexpr Table typeTables[] = {
    { -25.0f, -6.0f, 14.0f, { 12, 24, 27, 37, 40 } }, // 0 (and 4)
    { -36.0f, -17.0f, 3.0f, { 25, 36, 40, 40, 40 } }, // 1
    { -20.0f, -1.0f, 20.0f, { 10, 19, 22, 33, 40 } }, // 2
    { -39.0f, -20.0f, 0.0f, { 8, 18, 21, 31, 40 } }, // 3
};

// Label rows for the arc: types 1 and 2 use their own row and any other type uses row 0; each
// value sits over the LED listed with it.
const std::vector<Mark> arcMarks[] = {
    { { -23, 2 }, { -21, 4 }, { -19, 6 }, { -17, 8 }, { -15, 10 }, { -13, 12 }, { -11, 14 },
      { -9, 16 }, { -7, 18 }, { -5, 20 }, { -3, 22 }, { -1, 24 },  { 0, 25 },   { 1, 26 },
      { 2, 27 },  { 3, 28 },  { 4, 29 },  { 5, 30 },  { 6, 31 },   { 7, 32 },   { 8, 33 },
      { 9, 34 },  { 10, 35 }, { 12, 37 }, { 14, 39 } },
    { { -34, 2 },  { -32, 4 },  { -30, 6 },  { -28, 8 },  { -26, 10 }, { -24, 12 }, { -22, 14 }, { -20, 16 },
      { -18, 18 }, { -16, 20 }, { -14, 22 }, { -12, 24 }, { -10, 26 }, { -8, 28 },  { -6, 30 },  { -4, 32 },
      { -2, 34 },  { -1, 35 },  { 0, 36 },   { 1, 37 },   { 2, 38 },   { 3, 39 } },
    { { -18, 2 }, { -16, 4 }, { -14, 6 }, { -12, 8 }, { -10, 10 }, { -8, 12 }, { -6, 14 },
      { -4, 16 }, { -2, 18 }, { -1, 19 }, { 0, 20 },  { 1, 21 },   { 2, 22 },  { 3, 23 },
      { 4, 24 },  { 5, 25 },  { 6, 26 },  { 7, 27 },  { 8, 28 },   { 9, 29 },  { 11, 31 },
      { 13, 33 }, { 15, 35 }, { 17, 37 }, { 20, 39 } },
};

// Rows run parallel to arcMarks; within a row, a correction applies to every mark with the same
// value.
const std::vector<Correction> arcCorrections[] = {
    { { -1, -0.0070685833f }, { 10, 0.0047123893f } },
    { { -1, -0.0047123893f }, { -2, -0.011309735f }, { -4, -0.0056548673f } },
    { { -1, -0.0047123893f }, { -2, -0.0084823f }, { -4, -0.00424115f } },
};

struct GradientColours
{
    juce::uint32 base, highlight;
};
// Lit base and highlight colours, one row per zone 0 to 2.
constexpr GradientColours litColours[] = { { 0xff82c500, 0xffa7fc10 },
                                           { 0xffe8b101, 0xffffdb4c },
                                           { 0xffe10310, 0xffff4c3e } };
// Layout replaces zone 2's unlit highlight with redUnlitHighlightTwoBars or redUnlitHighlightArc
// before any gradient is built, so the zero in that row is never used.
constexpr GradientColours unlitColours[] = { { 0xff0c4102, 0xff2c4823 },
                                             { 0xff48440c, 0xff6f693c },
                                             { 0xff470c0c, 0 } };
constexpr juce::uint32 redUnlitHighlightTwoBars = 0xff5f2f2a, redUnlitHighlightArc = 0xff5f2b2a;

// The arc: its centre lies far below the meter; angles run clockwise from straight up.
constexpr float arcCentreY = 1210.0f;
constexpr float ledAngle = 0.27646017f / 19.5f;
constexpr float labelTurn = 0.0047123893f;
constexpr float arcGap = 0.0013823009f;

// LED 0 turns by -19.5 steps, LED 19 by -0.5 and LED 20 by +0.5, each measured to the LED's
// centre.
float ledTurn (float led) noexcept { return (led - 20.0f + 0.5f) * ledAngle; }

juce::Font scaleFont()
{
    // The typeface is made once on first use and shared by every later call.
    static const auto face = juce::qv::EmbeddedFaces::createTypeface ("D-DIN Condensed", "Regular");
    return juce::Font (face).withHeight (26.0f);
}

/** A radial gradient with its base colour at both ends and the given stops between. */
juce::ColourGradient ledGradient (juce::Point<float> centre,
                                  juce::Point<float> edge,
                                  GradientColours colours,
                                  std::initializer_list<std::pair<double, bool>> stops)
{
    const juce::Colour base (colours.base), highlight (colours.highlight);
    // The final true makes the gradient radial, with the base colour at the centre and at the
    // edge; each stop inserts base or highlight at its fraction of the radius.
    juce::ColourGradient gradient (base, centre, base, edge, true);
    for (const auto& [position, lit] : stops)
        gradient.addColour (position, lit ? highlight : base);
    return gradient;
}

// Halves the distance to the reading and returns the new state: from -20 toward -10 it moves to
// -15, then to -12.5 on the next identical reading.
float smoothToward (float& state, float reading) noexcept { return state += (reading - state) * 0.5f; }
} // namespace

//==============================================================================
QVTL_DorroughComponent::QVTL_DorroughComponent (Drak_PluginInstance& processorToUse, int screenIndex)
    : params (processorToUse.getDrakParamsManager())
    , registry (processorToUse.getNodesManager())
    , screen (screenIndex != 0 ? 1 : 0)
    , ids { ParamId::ledBarSlot.of (screen),
            ParamId::ledBarConfigName.of (screen),
            ParamId::ledBarConfigRgb.of (screen),
            ParamId::ledBarType.of (screen) }
    , source (
          Source::readerOf (processorToUse.getDorrPipeline()),
          Source::readerOf (processorToUse.getNodesManager().getLedBarPipeline (screen).getTypedUpdater()))
{
    // All four ids are registered, but nonAutomatableParamValueChanged acts only on type and slot,
    // so name and colour notifications change nothing.
    registrations = { params.addNonAutomatableParamListener (this, ids.slot),
                      params.addNonAutomatableParamListener (this, ids.name),
                      params.addNonAutomatableParamListener (this, ids.colour),
                      params.addNonAutomatableParamListener (this, ids.type) };

    setOpaque (true); // it fills its whole area: nothing behind it need be drawn
    // The attachment is updated here and again from visibilityChanged.
    refreshAttachment.update();
}

QVTL_DorroughComponent::~QVTL_DorroughComponent() = default;

//==============================================================================
void QVTL_DorroughComponent::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == ids.type)
        applyType ((int) value);
    else if (index == ids.slot)
        followSlot (value);
}

void QVTL_DorroughComponent::applyType (int newType)
{
    type = newType;
    if (newType >= 1 && newType <= 3)
    {
        table = typeTables[newType];
    }
    else
    {
        // any other type keeps the boundaries it had
        const auto& fallback = typeTables[0];
        table.bottom = fallback.bottom;
        table.middle = fallback.middle;
        table.top = fallback.top;
        // Types 0 and 4 also take row 0's boundaries; any other unknown type resets only the three
        // levels.
        if (newType == 0 || newType == 4)
            table.boundaries = fallback.boundaries;
    }

    // resized rebuilds the layout for the new type and table, but it returns early while the
    // component has no size. The counts are therefore invalidated here as well, before the LEDs
    // are relit from the smoothed levels.
    resized();
    invalidateCounts();
    updateLeds (0, smoothed[0]);
    updateLeds (1, smoothed[1]);
    // Stores the new type and the slot's role through setIsInternalMeasurement, which for a
    // non-two-bar type also clears the bar 1 zone counts that updateLeds (1, ...) just set.
    followSlot (params.getNonAutomatableValue (ids.slot));
}

void QVTL_DorroughComponent::followSlot (const juce::var& slotValue)
{
    // an entry that does not read as one is the default: id 0, role 0
    const auto entry = juce::NodeEntry::fromVar (slotValue);
    // The entry's isStereo field becomes the channel role that refresh uses to mirror or pick
    // channels.
    setIsInternalMeasurement (registry.slotBindsHub (slotValue),
                              (int) params.getNonAutomatableValue (ids.type),
                              (int) entry.isStereo);
}

void QVTL_DorroughComponent::setIsInternalMeasurement (bool internal, int meterType, int role)
{
    source.setIsInternalMeasurement (internal);
    type = meterType;
    channelRole = role;
    // Outside the two-bar type, bar 1's zone counts are zeroed, and paint fills a lit path only
    // when its count is above zero, so nothing of bar 1 is drawn.
    if (type != twoBarType)
        zoneLitCounts[1] = {};
    repaint();
}

//==============================================================================
void QVTL_DorroughComponent::refresh()
{
    // updateLeds rebuilds zone paths only when an unlit count changes, so comparing these counts
    // alone decides the repaint.
    const auto countsBefore = unlitCounts;
    source.read (record);
    auto level = [] (float v)
    {
        // NaN and both infinities light nothing
        return juce::qv::finiteMeterLevel (std::isinf (v) ? Record::floorLevel : v,
                                           Record::floorLevel,
                                           ceilingDb);
    };
    const float left = level (record.peak[0]), right = level (record.peak[1]);

    if (type == twoBarType)
    {
        smoothToward (smoothed[0], left);
        // In two-bar mode, role 0 makes the second bar copy the first, so both show the left
        // channel.
        if (channelRole == 0)
            smoothed[1] = smoothed[0];
        else
            smoothToward (smoothed[1], right);
        updateLeds (0, smoothed[0]);
        updateLeds (1, smoothed[1]);
    }
    else
    {
        // On the arc, roles 0 and 2 show the left channel, role 3 the right, and any other role
        // the louder of the two.
        const float reading = channelRole == 0 || channelRole == 2 ? left
                              : channelRole == 3                   ? right
                                                                   : juce::jmax (left, right);
        smoothToward (smoothed[0], reading);
        updateLeds (0, smoothed[0]);
    }

    // the LEDs, and only when a count changed
    if (unlitCounts != countsBefore)
        repaint (ledArea);
}

// With row 0 (bottom -25, middle -6, top 14): -15.5 dB lights round(20 x 9.5 / 19) = 10 LEDs, and
// 4 dB lights round(20 + 20 x 10 / 20) = 30. Any level of 14 dB or more lights every LED, and
// anything below -25 or not finite lights none.
int QVTL_DorroughComponent::litCountFor (float v, const TypeTable& t) noexcept
{
    if (! std::isfinite (v) || v < t.bottom)
        return 0;
    if (v >= t.top)
        return numLeds;
    // The lower half of the scale maps onto the first 20 LEDs and the upper half onto the rest;
    // each half is linear and rounded to the nearest LED.
    if (v <= t.middle)
        return juce::jlimit (0, 20, (int) std::nearbyint (20.0f * (v - t.bottom) / (t.middle - t.bottom)));
    return juce::jlimit (20,
                         numLeds,
                         (int) std::nearbyint (20.0f + 20.0f * (v - t.middle) / (t.top - t.middle)));
}

// With row 0's boundaries {12, 24, 27, 37, 40}: LED 5 is zone 0, LED 15 zone 1, LED 25 zone 2, LED
// 30 zone 1 again, and LED 38 zone 2; the last boundary is not consulted.
int QVTL_DorroughComponent::zoneOf (int led, const TypeTable& t) noexcept
{
    const auto& b = t.boundaries;
    if (led < b[0])
        return 0;
    if (led < b[1] || (led >= b[2] && led < b[3]))
        return 1;
    return 2;
}

bool QVTL_DorroughComponent::isNormalRange (int led) const noexcept
{
    const auto& b = table.boundaries;
    // The same test as zone 0 or 1 in zoneOf, on the current table; labels over such LEDs go into
    // normalLabels.
    return led < b[1] || (led >= b[2] && led < b[3]);
}

void QVTL_DorroughComponent::updateLeds (int bar, float levelDb)
{
    // Any nonzero bar means bar 1.
    const auto b = (size_t) (bar != 0 ? 1 : 0);
    const int n = litCountFor (levelDb, table);
    // Nothing is rebuilt when the lit count is unchanged; invalidateCounts forces a rebuild by
    // storing -1.
    if (numLeds - n == unlitCounts[b])
        return;
    unlitCounts[b] = numLeds - n;

    // The stroked borders of every lit LED are gathered into one path, which paint draws over the
    // lit fills.
    litBorders[b].clear();
    for (int led = 0; led < n; ++led)
        litBorders[b].addPath (ledBorders[b][(size_t) led]);

    const auto& bounds = table.boundaries;
    auto lit = [n] (int boundary) { return juce::jmin (n, boundary); };
    // With n = 30 and {12, 24, 27, 37, 40}: zone 0 gets 12, zone 1 gets (24 - 12) + (30 - 27) =
    // 15, and zone 2 gets (27 - 24) + (30 - 30) = 3, together 30.
    const std::array<int, numZones> counts {
        lit (bounds[0]),
        (lit (bounds[1]) - lit (bounds[0])) + (lit (bounds[3]) - lit (bounds[2])),
        (lit (bounds[2]) - lit (bounds[1])) + (lit (bounds[4]) - lit (bounds[3]))
    };

    for (size_t zone = 0; zone < (size_t) numZones; ++zone)
    {
        // Zones whose count is unchanged keep their path; each rebuilt zone adds one to
        // litPathRebuilds.
        if (counts[zone] == zoneLitCounts[b][zone])
            continue;

        zoneLitCounts[b][zone] = counts[zone];
        auto& path = litPaths[b][zone];
        path.clear();
        for (int led = 0; led < n; ++led)
            if (zoneOf (led, table) == (int) zone)
                path.addPath (ledOutlines[b][(size_t) led]);
        ++litPathRebuilds;
    }
}

void QVTL_DorroughComponent::invalidateCounts() noexcept
{
    for (auto& counts : zoneLitCounts)
        counts.fill (invalidCount);
    unlitCounts.fill (invalidCount);
}

//==============================================================================
void QVTL_DorroughComponent::visibilityChanged() { refreshAttachment.update(); }

void QVTL_DorroughComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // With no area there is nothing to lay out, and the previous paths are kept.
    if (w < 1 || h < 1)
        return;

    for (auto* path : { &normalLabels, &hotLabels, &borderPath, &normalLines, &hotLines })
        path->clear();
    labelOutlines.clear();
    for (size_t bar = 0; bar < 2; ++bar)
    {
        for (auto& outline : ledOutlines[bar])
            outline.clear();
        for (auto& path : unlitPaths[bar])
            path.clear();
        for (auto& path : litPaths[bar])
            path.clear();
    }

    // The arc layout fills only bar 0's outlines, leaving bar 1's empty.
    if (type == twoBarType)
        layOutTwoBars ((float) w);
    else
        layOutArc ((float) w);

    ledArea = {};
    for (size_t bar = 0; bar < 2; ++bar)
        for (int led = 0; led < numLeds; ++led)
        {
            const auto& outline = ledOutlines[bar][(size_t) led];
            // Unlit outlines are grouped by zone so the static layer can fill each zone with its
            // own gradient.
            unlitPaths[bar][(size_t) zoneOf (led, table)].addPath (outline);
            borderPath.addPath (outline);
            // Empty outlines, such as bar 1 on the arc, stay out of ledArea, which covers every
            // drawn LED grown by two pixels and bounds refresh's repaints.
            if (! outline.isEmpty())
                ledArea = ledArea.getUnion (outline.getBounds().getSmallestIntegerContainer().expanded (2));
        }

    const juce::PathStrokeType thin (1.0f), scaleLine (2.0f);
    juce::Path stroked;
    // Borders and scale lines are swapped for their stroked outlines, so every path in the static
    // layer is filled rather than stroked.
    thin.createStrokedPath (stroked, borderPath);
    borderPath.swapWithPath (stroked);
    for (size_t bar = 0; bar < 2; ++bar)
        for (int led = 0; led < numLeds; ++led)
            thin.createStrokedPath (ledBorders[bar][(size_t) led], ledOutlines[bar][(size_t) led]);
    for (auto* lines : { &normalLines, &hotLines })
    {
        scaleLine.createStrokedPath (stroked, *lines);
        lines->swapWithPath (stroked);
    }

    invalidateCounts();
    // The LEDs restart unlit: at table.bottom, litCountFor gives 0, and the invalidated counts
    // force every zone path to be rebuilt empty.
    updateLeds (0, table.bottom);
    updateLeds (1, table.bottom);
    staticLayer.invalidate(); // drawn again by the next paint, at its scale
    repaint();
}

void QVTL_DorroughComponent::drawBezel (juce::Graphics& g, int w) const
{
    // drawn in the pixels of a picture twice the component's size
    juce::Graphics::ScopedSaveState state (g);
    // The half scale lets the bezel be given in coordinates twice the component's size: a width w
    // gives outlines up to 2w wide.
    g.addTransform (juce::AffineTransform::scale (0.5f));
    const int w2 = 2 * w;
    const float fw2 = (float) w2;
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::panelBackground]);

    juce::Path outer;
    // Heights are fixed: the outer frame is 440 units tall from y 60, which is 220 component
    // pixels from y 30.
    outer.addRoundedRectangle (45.0f, 60.0f, fw2 - 90.0f, 440.0f, 14.0f);
    juce::qv::drawShadowForPathWithMode ({ juce::Colours::black, { 18, 18 }, 40, 0 }, g, outer, true);
    g.setColour (juce::Colours::black);
    g.fillPath (outer);

    juce::Path plate;
    // jmax keeps the plate's width at zero or more when w is under 47.
    plate.addRoundedRectangle (47.0f, 62.0f, juce::jmax (fw2 - 94.0f, 0.0f), 436.0f, 12.0f);
    g.setColour (juce::Colour (0xff515a61));
    g.fillPath (plate);

    juce::Path rim;
    rim.addRoundedRectangle (90.0f, 110.0f, juce::jmax (fw2 - 180.0f, 0.0f), 340.0f, 38.0f);
    g.setColour (juce::Colour (0xff020103));
    g.strokePath (rim, juce::PathStrokeType (2.0f));

    const float ringWidth = fw2 - 200.0f;
    juce::Path ringShape, ring;
    ringShape.addRoundedRectangle (100.0f, 120.0f, ringWidth, 320.0f, 28.0f);
    juce::PathStrokeType (20.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (ring, ringShape);
    // The ring's gradient runs from the darker colour near the top to the lighter one near the
    // bottom, offset sideways by ringWidth / 2.2 from each side.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff343434),
                                             90.0f + ringWidth / 2.2f,
                                             110.0f,
                                             juce::Colour (0xff878787),
                                             110.0f + ringWidth - ringWidth / 2.2f,
                                             450.0f,
                                             false));
    g.fillPath (ring);

    juce::Path window;
    window.addRoundedRectangle (110.0f, 130.0f, juce::jmax (fw2 - 220.0f, 0.0f), 300.0f, 18.0f);
    g.setColour (juce::Colour (0xff030203));
    g.fillPath (window);
    // The shadow is cast by a second rectangle equal to the window, after the window is filled.
    juce::Path windowShadow;
    windowShadow.addRoundedRectangle (110.0f, 130.0f, fw2 - 220.0f, 300.0f, 18.0f);
    juce::qv::drawShadowForPath ({ juce::Colours::black, { 4, 4 }, 40, 2 }, g, windowShadow);
}

void QVTL_DorroughComponent::addLabel (const juce::String& text,
                                       juce::Rectangle<float> box,
                                       int led,
                                       const juce::AffineTransform& t)
{
    juce::Path glyphs;
    juce::qv::addTextToPath (glyphs,
                             scaleFont(),
                             text,
                             juce::Justification::centred,
                             true,
                             box.getX(),
                             box.getY(),
                             box.getWidth(),
                             box.getHeight(),
                             1.0f);
    // The transform turns arc labels to their LED; two-bar labels pass the identity.
    glyphs.applyTransform (t);
    (isNormalRange (led) ? normalLabels : hotLabels).addPath (glyphs);
    // Each label's glyph path is also kept in labelOutlines, which resized clears with the other
    // paths.
    labelOutlines.push_back (std::move (glyphs));
}

void QVTL_DorroughComponent::layOutTwoBars (float w)
{
    const float rows[] = { 94.0f, 156.4f };
    for (size_t bar = 0; bar < 2; ++bar)
        for (int led = 0; led < numLeds; ++led)
            ledOutlines[bar][(size_t) led].addRoundedRectangle (74.0f + 15.5f * (float) led,
                                                                rows[bar],
                                                                11.5f,
                                                                26.0f,
                                                                1.3f);

    // Labels sit over every second LED: LED 0 reads -39, LED 2 reads -37, and so on, two dB per
    // two LEDs; "0" is then added over LED 39.
    for (int value = -39, led = 0; led < numLeds; value += 2, led += 2)
        addLabel (juce::String (value),
                  { 15.5f * (float) led + 70.0f - 11.0f, 125.2f, 40.0f, 26.0f },
                  led,
                  {});
    addLabel ("0", { 15.5f * 39.0f + 70.0f, 125.2f, 40.0f, 26.0f }, 39, {});

    const auto& b = table.boundaries;
    // e(k) is the right edge of LED k - 1: e(24) = 23 x 15.5 + 85.5 = 442, the end of LED 23.
    auto e = [] (int k) { return (float) (k - 1) * 15.5f + 85.5f; };
    auto segment = [] (juce::Path& path, float from, float to, float y)
    {
        // An empty or reversed range draws nothing, for example no middle normal run when b[2]
        // equals b[3].
        if (to > from)
        {
            path.startNewSubPath (from, y);
            path.lineTo (to, y);
        }
    };
    // Lines run just above and below each bar; the first bar spans y 94 to 120 and the second y
    // 156.4 to 182.4.
    for (const float y : { 91.0f, 123.0f, 153.4f, 185.4f })
    {
        // Normal lines cover the LEDs before b[1] and from b[2] to b[3], and hot lines cover the
        // rest, each kept a pixel clear of the boundary edges.
        segment (normalLines, 73.0f, e (b[1]) - 1.0f, y);
        segment (normalLines, e (b[2]) + 1.0f, e (b[3]) - 1.0f, y);
        segment (hotLines, e (b[1]) + 1.0f, e (b[2]) - 1.0f, y);
        segment (hotLines, e (b[3]) + 1.0f, e (b[4]) + 1.0f, y);
    }

    // The centre lies far below, so the bands are nearly horizontal across the bars. On the
    // 5100-pixel radius, the stops at 0.99490196 and 0.997451 fall near y 116 and y 103 in the
    // first bar, and 0.98364705 and 0.9861961 near y 173.4 and y 160.4 in the second.
    const juce::Point<float> centre (w / 2.0f, 5190.0f), edge (w / 2.0f, 90.0f);
    for (size_t zone = 0; zone < (size_t) numZones; ++zone)
    {
        auto unlit = unlitColours[zone];
        if (zone == 2)
            unlit.highlight = redUnlitHighlightTwoBars;
        const std::initializer_list<std::pair<double, bool>> stops { { 0.98364705, false },
                                                                     { 0.9861961, true },
                                                                     { 0.9887451, false },
                                                                     { 0.99490196, false },
                                                                     { 0.997451, true } };
        unlitGradients[zone] = ledGradient (centre, edge, unlit, stops);
        litGradients[zone] = ledGradient (centre, edge, litColours[zone], stops);
    }
}

void QVTL_DorroughComponent::layOutArc (float w)
{
    // The arc's centre is 4 pixels right of the middle, at y 1210.
    const float cx = w / 2.0f + 4.0f;
    auto turn = [cx] (float angle) { return juce::AffineTransform::rotation (angle, cx, arcCentreY); };

    for (int led = 0; led < numLeds; ++led)
    {
        juce::Path outline;
        // Every LED starts as the same rectangle at y 110 to 136 and is turned about the arc
        // centre, so its ends lie at radii 1100 and 1074.
        outline.addRoundedRectangle (cx - 5.75f, 110.0f, 11.5f, 26.0f, 1.3f);
        outline.applyTransform (turn (ledTurn ((float) led)));
        ledOutlines[0][(size_t) led] = outline;
    }

    const juce::Rectangle<float> box (cx - 25.75f, 81.4f, 40.0f, 26.0f);
    // The first label shows the table's bottom level as an integer, over LED 0, with no extra
    // label turn.
    addLabel (juce::String ((int) table.bottom), box, 0, turn (ledTurn (0.0f)));

    const size_t row = type == 1 || type == 2 ? (size_t) type : 0;
    for (const auto& mark : arcMarks[row])
    {
        // Labels turn a further labelTurn beyond their LED, plus any corrections for their value.
        float angle = ledTurn ((float) mark.led) + labelTurn;
        for (const auto& c : arcCorrections[row])
            if (c.value == mark.value)
                angle += c.angle;
        addLabel (juce::String (mark.value), box, mark.led, turn (angle));
    }

    const auto& b = table.boundaries;
    // a(k) is the angle between LEDs k - 1 and k, whose centres lie at k - 20.5 and k - 19.5
    // steps.
    auto a = [] (int k) { return (float) (k - 20) * ledAngle; };
    auto arc = [cx] (juce::Path& path, float from, float to)
    {
        // Radii 1103 and 1071 put each arc 3 pixels beyond the outer and inner ends of the LEDs.
        for (const float radius : { 1103.0f, 1071.0f })
            path.addCentredArc (cx, arcCentreY, radius, radius, 0.0f, from, to, true);
    };
    // Type 1's {25, 36, 40, 40, 40} has no split: the normal arc runs up to LED 36 and the hot arc
    // from 36 to 40, with no closing gap and no second pair.
    const bool split = b[2] < b[3];
    arc (normalLines, a (0), a (b[1]) - arcGap);
    arc (hotLines, a (b[1]) + arcGap, a (b[2]) - (split ? arcGap : 0.0f));
    if (split)
    {
        arc (normalLines, a (b[2]) + arcGap, a (b[3]) - arcGap);
        arc (hotLines, a (b[3]) + arcGap, a (b[4]));
    }

    // The radius is 1225 from y 1335: base at the LEDs' inner end (y 136), highlight near y 123,
    // and base again at their outer end (y 110).
    const juce::Point<float> centre (w / 2.0f, 1335.0f), edge (w / 2.0f, 110.0f);
    for (size_t zone = 0; zone < (size_t) numZones; ++zone)
    {
        auto unlit = unlitColours[zone];
        if (zone == 2)
            unlit.highlight = redUnlitHighlightArc;
        const std::initializer_list<std::pair<double, bool>> stops { { 0.9787755, false },
                                                                     { 0.98938775, true } };
        unlitGradients[zone] = ledGradient (centre, edge, unlit, stops);
        litGradients[zone] = ledGradient (centre, edge, litColours[zone], stops);
    }
}

void QVTL_DorroughComponent::drawStaticLayer (juce::Graphics& g) const
{
    // The layer holds everything that does not change with the level: background, bezel, unlit
    // LEDs by zone, black borders, scale lines and labels.
    g.fillAll (juce::Colour (0xff070707));
    drawBezel (g, getWidth());

    auto fill = [&g] (const juce::Path& path) { juce::qv::gui_meter::QvFftRuller::fillIfVisible (g, path); };
    for (size_t zone = 0; zone < (size_t) numZones; ++zone)
    {
        g.setGradientFill (unlitGradients[zone]);
        for (const auto& bar : unlitPaths)
            fill (bar[zone]);
    }

    g.setColour (juce::Colours::black);
    fill (borderPath);
    g.setColour (juce::Colour (0xffbcca25));
    fill (normalLines);
    g.setColour (juce::Colour (0xffc85642));
    fill (hotLines);
    // Hot labels share the hot line colour.
    fill (hotLabels);
    g.setColour (juce::Colour (0xffdddddd));
    fill (normalLabels);
}

void QVTL_DorroughComponent::paint (juce::Graphics& g)
{
    // The layer is rendered again only when fits reports a mismatch with the bounds or display
    // scale; resized invalidates it.
    if (const auto scale = juce::qv::QvScaledPicture::scaleOf (g);
        ! staticLayer.fits (getLocalBounds(), scale))
        staticLayer.render (
            getLocalBounds(),
            scale,
            [this] (juce::Graphics& sg) { drawStaticLayer (sg); },
            true);
    staticLayer.draw (g, getLocalBounds());

    // the lit LEDs over their unlit look, and their borders over them; lines and labels lie
    // beside the LEDs
    auto fill = [&g] (const juce::Path& path) { juce::qv::gui_meter::QvFftRuller::fillIfVisible (g, path); };
    for (size_t zone = 0; zone < (size_t) numZones; ++zone)
    {
        g.setGradientFill (litGradients[zone]);
        // A zone is filled only for bars whose count in that zone is positive.
        for (size_t bar = 0; bar < 2; ++bar)
            if (zoneLitCounts[bar][zone] > 0)
                fill (litPaths[bar][zone]);
    }

    g.setColour (juce::Colours::black);
    // The borders of lit LEDs go last, so they sit over the lit gradients.
    for (const auto& border : litBorders)
        fill (border);
}
