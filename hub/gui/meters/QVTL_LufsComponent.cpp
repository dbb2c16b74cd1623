/*
 * Shows one screen's loudness measurement. Each refresh reads a record from the data source and
 * clamps it with makeFinite. It then copies the bar and maximum values and, once the integration
 * time is reached, pushes changed texts into the three groups. The static scale is rendered into a
 * scaled picture whenever the size, target or display scale changes; paint blits it and draws the
 * two bars and the maxima on top. The slot and target parameters are followed through a listener,
 * and a click on a maximum clears it and flips that maximum's reset trigger parameter.
 */
#include "QVTL_LufsComponent.h"

#include "QvMeterFiniteLevel.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cmath>

namespace
{
namespace ParamId = Drak_ParamId;

// The 28 ticks, 0 to 27, split barLength into 27 gaps of about 25.2 px: tick 0 sits at barX and
// tick 27 at the bar's end.
constexpr int numTicks = 28;
constexpr float designWidth = 800.0f;
// 27 dB over the 27 tick gaps gives one dB per tick, with tick 0 at -25 and tick 27 at +2.
constexpr double truePeakTop = 2.0, truePeakBottom = -25.0;

/** A scale number: whole numbers without decimals, others with one; "+" only where asked. */
juce::String scaleNumber (float value, bool plusSign)
{
    // Example: -17.0 gives "-17", 1.5 gives "1.5", and 2.0 with plusSign gives "+2".
    const auto rounded = std::round (value);
    const auto body =
        std::abs (value - rounded) < 0.001f ? juce::String ((int) rounded) : juce::String (value, 1);
    return plusSign && value > 0.0f ? "+" + body : body;
}

juce::String oneDecimal (float value) { return juce::String (value, 1); }
} // namespace

// Any non-zero screenIndex becomes screen 1, and every parameter id is taken for that screen.
QVTL_LufsComponent::QVTL_LufsComponent (int screenIndex,
                                        Drak_PluginInstance& processor,
                                        QVTL_LufsBasicComponent& integratedGroup,
                                        QVTL_LufsBasicComponent& shortTermGroup,
                                        QVTL_LufsBasicComponent& rangeGroup)
    : params (processor.getDrakParamsManager())
    , registry (processor.getNodesManager())
    , screen (screenIndex != 0 ? 1 : 0)
    , ids { ParamId::lufsSlotA.of (screen),          ParamId::resetLufsTruePeak.of (screen),
            ParamId::resetLufsMomentary.of (screen), ParamId::lufsEbuScale.of (screen),
            ParamId::lufsShowRelative.of (screen),   ParamId::lufsTarget.of (screen) }
    , source (Source::readerOf (processor.getLufsPipeline()),
              Source::readerOf (processor.getNodesManager().getLoudnessPipeline (screen).getTypedUpdater()))
    , groupA (integratedGroup)
    , groupB (shortTermGroup)
    , groupC (rangeGroup)
{
    setOpaque (true); // its scale fills its whole area: nothing behind it need be drawn
    // Only the slot and the target are followed. The EBU scale and relative setting are read only
    // when the background is drawn, so a change to them shows after the next renderBackground.
    registrations = { params.addNonAutomatableParamListener (this, ids.slot),
                      params.addNonAutomatableParamListener (this, ids.target) };
    refreshAttachment.update();
}

QVTL_LufsComponent::~QVTL_LufsComponent() = default;

void QVTL_LufsComponent::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == ids.slot)
    {
        // A new slot value rebinds the source through the node registry.
        source.followSlot (value, registry);
    }
    else if (index == ids.target)
    {
        // The var is read as a double, and a non-finite target falls back to -23. The target moves
        // bar 1 and, while relative values are off, every scale label, so the background is drawn
        // again.
        const auto t = (float) (double) value;
        target = std::isfinite (t) ? t : -23.0f;
        renderBackground();
        repaint();
    }
}

//==============================================================================
void QVTL_LufsComponent::refresh()
{
    // Levels are made finite before any comparison below, because a NaN never equals itself and
    // would count as changed every frame.
    source.read (record);
    makeFinite (record);

    // The bars and maxima follow every frame; only the group texts wait for the integration time.
    shownTruePeak = record.truePeak;
    shownTruePeakMax = record.maxTruePeak;
    shownMomentary = record.momentary;
    shownMomentaryMax = record.maxMomentary;

    if (record.integrationTimeReached != 0)
    {
        // showWarning is called only when the warning actually changes.
        const bool warning = record.targetWarningHold != 0;
        if (warning != shownWarning)
        {
            shownWarning = warning;
            groupA.showWarning (warning);
        }

        if (record.shortTerm != shownShortTerm)
        {
            shownShortTerm = record.shortTerm;
            // Short-term below -70 shows "---": -72.3 gives "---", while -18.04 gives "-18.0".
            groupB.setText (QVTL_LufsBasicComponent::main,
                            shownShortTerm >= -70.0f ? oneDecimal (shownShortTerm) : "---");
        }
        if (record.loudnessRange != shownRange)
        {
            shownRange = record.loudnessRange;
            // The -1 "none yet" range, or anything below 0, shows "---".
            groupC.setText (QVTL_LufsBasicComponent::main,
                            shownRange >= 0.0f ? oneDecimal (shownRange) : "---");
        }
        if (record.integrated != shownIntegrated)
        {
            shownIntegrated = record.integrated;
            groupA.setText (QVTL_LufsBasicComponent::main, oneDecimal (shownIntegrated));
        }
        if (record.aboveShortMaxCount != shownOverLimit)
        {
            shownOverLimit = record.aboveShortMaxCount;
            groupB.setText (QVTL_LufsBasicComponent::topLeft, juce::String ((juce::uint64) shownOverLimit));
        }
        if (record.belowShortMinCount != shownUnderLimit)
        {
            shownUnderLimit = record.belowShortMinCount;
            groupB.setText (QVTL_LufsBasicComponent::bottomLeft,
                            juce::String ((juce::uint64) shownUnderLimit));
        }
        if (record.minIntegrated != shownIntegratedMin)
        {
            shownIntegratedMin = record.minIntegrated;
            groupA.setText (QVTL_LufsBasicComponent::bottomLeft, oneDecimal (shownIntegratedMin));
        }
        if (record.maxIntegrated != shownIntegratedMax)
        {
            shownIntegratedMax = record.maxIntegrated;
            groupA.setText (QVTL_LufsBasicComponent::topLeft, oneDecimal (shownIntegratedMax));
        }
    }

    // Only what a refresh changes: the two bars and the two maxima over the static scale (the
    // groups repaint the texts they are given).
    for (const int y : { bar1Y, bar2Y })
        repaint (barX, y, barLength, barHeight);
    repaint (momentaryMaxBox);
    repaint (truePeakMaxBox);
}

void QVTL_LufsComponent::makeFinite (Record& r) noexcept
{
    using juce::qv::finiteMeterLevel;
    // truePeak is a double and is clamped through float.
    r.truePeak = finiteMeterLevel ((float) r.truePeak, floorLevel, ceilingLevel);
    for (float* level : { &r.momentary,
                          &r.shortTerm,
                          &r.integrated,
                          &r.maxTruePeak,
                          &r.maxMomentary,
                          &r.lastIntegrated,
                          &r.minIntegrated,
                          &r.maxIntegrated })
        *level = finiteMeterLevel (*level, floorLevel, ceilingLevel);
    // The range's floor is -1 rather than floorLevel, so "none yet" survives the clamp.
    r.loudnessRange = finiteMeterLevel (r.loudnessRange, -1.0f, ceilingLevel);
}

//==============================================================================
void QVTL_LufsComponent::resetAll()
{
    clearMomentaryMaximum();
    resetBasicB();
    resetBasicA();
    resetBasicC();
    clearTruePeakMaximum();
}

void QVTL_LufsComponent::resetBasicA()
{
    // Resetting the shown values to these sentinels makes the next record differ, so refresh
    // writes fresh texts over the "---". The minimum starts at the ceiling and the maximum at the
    // floor.
    shownIntegrated = floorLevel;
    shownIntegratedMin = ceilingLevel;
    shownIntegratedMax = floorLevel;
    groupA.showWarning (false);
    for (auto text : { QVTL_LufsBasicComponent::main,
                       QVTL_LufsBasicComponent::bottomLeft,
                       QVTL_LufsBasicComponent::topLeft })
        groupA.setText (text, "---");
    groupA.repaint();
}

void QVTL_LufsComponent::resetBasicB()
{
    shownTruePeakMax = floorLevel;
    shownMomentaryMax = floorLevel;
    shownShortTerm = floorLevel;
    // The counts return to 0 and their texts to "0", so a record still counting 0 leaves them as
    // they are.
    shownUnderLimit = shownOverLimit = 0;
    groupB.setText (QVTL_LufsBasicComponent::main, "---");
    groupB.setText (QVTL_LufsBasicComponent::topLeft, "0");
    groupB.setText (QVTL_LufsBasicComponent::bottomLeft, "0");
    groupB.repaint();
}

void QVTL_LufsComponent::resetBasicC()
{
    // -1 matches makeFinite's "none yet", so a record without a range keeps "---".
    shownRange = -1.0f;
    groupC.setText (QVTL_LufsBasicComponent::main, "---");
    groupC.repaint();
}

void QVTL_LufsComponent::setBarRange (float minimumLu, float maximumLu) noexcept
{
    // There is no repaint here: the new range shows at the next paint.
    bar1Min = minimumLu;
    bar1Max = maximumLu;
}

void QVTL_LufsComponent::clearTruePeakMaximum()
{
    shownTruePeak = floorLevel;
    shownTruePeakMax = floorLevel;
    repaint();
}

void QVTL_LufsComponent::clearMomentaryMaximum()
{
    shownMomentary = floorLevel;
    shownMomentaryMax = floorLevel;
    repaint();
}

//==============================================================================
juce::String QVTL_LufsComponent::maximumText (float m)
{
    // Example: 150 gives "+INF", -3.456 gives "-3.46" and 1.5 gives "+1.50".
    if (std::abs (m) >= ceilingLevel)
        return m > 0.0f ? "+INF" : "-INF";
    return (m > 0.0f ? "+" : "") + juce::String (m, 2);
}

float QVTL_LufsComponent::momentaryBarLength (float momentary,
                                              float targetLufs,
                                              float minimumLu,
                                              float maximumLu) noexcept
{
    // Worked: momentary -20 at target -23 is 3 LU, and over -36 to 18 that is 39 / 54 of 680,
    // about 491 px. At or above the top the bar is full; at or below the bottom it is empty.
    const float lu = momentary - targetLufs;
    if (lu >= maximumLu)
        return (float) barLength;
    if (lu > minimumLu)
        return (lu - minimumLu) / (maximumLu - minimumLu) * (float) barLength;
    return 0.0f;
}

float QVTL_LufsComponent::truePeakBarLength (double truePeak) noexcept
{
    // Worked: -1 dBTP is 24 / 27 of 680, about 604 px.
    if (truePeak >= truePeakTop)
        return (float) barLength;
    if (truePeak > truePeakBottom)
        return (float) ((truePeak - truePeakBottom) / (truePeakTop - truePeakBottom)) * (float) barLength;
    return 0.0f;
}

float QVTL_LufsComponent::getBar1Length() const noexcept
{
    return momentaryBarLength (shownMomentary, target, bar1Min, bar1Max);
}

juce::String QVTL_LufsComponent::momentaryLabel (int tick, int ebuScale, bool relative, float targetLufs)
{
    // EBU scale 0 runs ticks 0 to 27 over -18 to +9 LU in steps of 1; any other value runs them
    // over -36 to +18 in steps of 2, matching the default bar range. Tick 1 reads -17 LU, or -40
    // LUFS at target -23 with relative values off.
    const float u0 = ebuScale == 0 ? -17.0f : -34.0f, step = ebuScale == 0 ? 1.0f : 2.0f;
    const float lu = u0 + (float) (tick - 1) * step;
    return scaleNumber (relative ? lu : lu + targetLufs, false);
}

juce::String QVTL_LufsComponent::truePeakLabel (int tick)
{
    // The labelled ticks read -24, -21, -18, -15, -12, -10 and every dB from -8 to +2. Tick 25 is
    // "0", and only ticks 26 and 27 get a "+".
    const bool labelled = tick == 1 || tick == 4 || tick == 7 || tick == 10 || tick == 13 || tick == 15
                          || (tick >= 17 && tick < numTicks);
    return labelled ? scaleNumber ((float) (tick - 25), true) : juce::String();
}

//==============================================================================
void QVTL_LufsComponent::renderBackground()
{
    background.render (
        getLocalBounds(),
        backgroundScale,
        [this] (juce::Graphics& g) { drawBackground (g); },
        true);
    repaint();
}

void QVTL_LufsComponent::drawBackground (juce::Graphics& g) const
{
    // Both settings are read at draw time, so the picture reflects them as of its last render.
    const bool relative = (bool) params.getNonAutomatableValue (ids.showRelative);
    const int ebuScale = (int) params.getNonAutomatableValue (ids.ebuScale);

    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    // Design coordinates are scaled by width / 800: at 400 px wide, s = 0.5.
    const float s = (float) getWidth() / designWidth;
    auto scaled = [s] (float x, float y, float bw, float bh)
    { return juce::Rectangle<float> (x * s, y * s, bw * s, bh * s); };

    const auto text = juce::Colours::white.withAlpha ((juce::uint8) 0xd9);
    g.setColour (text);
    g.setFont (16.0f * s);
    g.drawText ("M", scaled (5, 110, 45, 25), juce::Justification::centredRight);
    g.drawText ("dBTP", scaled (5, 190, 45, 25), juce::Justification::centredRight);

    // Tick positions are in design units and are scaled where they are drawn.
    auto tickX = [] (int i) { return (float) barX + (float) i * (float) barLength / (float) (numTicks - 1); };
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x59));
    for (int i = 0; i < numTicks; ++i)
        for (float y : { 110.0f, 190.0f })
            g.fillRect (juce::Rectangle<float> (tickX (i) * s, y * s, s, 25.0f * s));

    g.setColour (text);
    g.setFont (13.0f * s);
    for (int i = 0; i < numTicks; ++i)
    {
        // The 40-unit label box is shifted left by about 20.5, so it sits roughly centred on its
        // tick.
        const float boxX = tickX (i) - 40.0f / 1.95f;
        // Momentary labels go only on the odd ticks, 1 to 27.
        if (i % 2 == 1)
            g.drawText (momentaryLabel (i, ebuScale, relative, target),
                        scaled (boxX, 137, 40, 20),
                        juce::Justification::centredTop);
        if (const auto label = truePeakLabel (i); label.isNotEmpty())
            g.drawText (label, scaled (boxX, 163, 40, 20), juce::Justification::centredBottom);
    }
}

void QVTL_LufsComponent::paint (juce::Graphics& g)
{
    // the scale is drawn at the scale it is shown at, and only blitted here
    if (const auto scale = juce::qv::QvScaledPicture::scaleOf (g);
        ! background.fits (getLocalBounds(), scale))
    {
        // The picture is rendered again only when it does not fit the bounds or the display scale,
        // as after a move to a display of another scale. The scale is kept so that calls to
        // renderBackground from elsewhere use it.
        backgroundScale = scale;
        renderBackground();
    }
    background.draw (g, getLocalBounds());

    g.setColour (QVTL_MeterColours[QVTL_MeterColourId::meter].withAlpha ((juce::uint8) 0xbf));
    // The bars are drawn in unscaled pixels from barX, over the blitted scale.
    g.fillRect (juce::Rectangle<float> ((float) barX, (float) bar1Y, getBar1Length(), (float) barHeight));
    g.fillRect (juce::Rectangle<float> ((float) barX, (float) bar2Y, getBar2Length(), (float) barHeight));

    g.setColour (juce::Colours::white);
    g.setFont (textFontHeight);
    g.drawFittedText (maximumText (shownMomentaryMax),
                      momentaryMaxBox,
                      juce::Justification::centredLeft,
                      1,
                      1.0f);
    g.drawFittedText (maximumText (shownTruePeakMax),
                      truePeakMaxBox,
                      juce::Justification::centredLeft,
                      1,
                      1.0f);
}

void QVTL_LufsComponent::resized()
{
    // Both boxes start 5 px past the bar end at 740, level with their bars.
    momentaryMaxBox = { 745, bar1Y, 50, barHeight };
    truePeakMaxBox = { 745, bar2Y, 50, barHeight };
    textFontHeight = 12.0f;
    renderBackground();
}

void QVTL_LufsComponent::visibilityChanged()
{
    // Every show or hide clears all readouts and maxima before the refresh attachment is updated.
    resetAll();
    refreshAttachment.update();
}

void QVTL_LufsComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    if (truePeakMaxBox.contains (at))
    {
        // The shown maximum clears at once, and the measurement's own reset goes through the
        // trigger parameter. A click outside both boxes only repaints.
        shownTruePeakMax = floorLevel;
        toggleTrigger (ids.truePeakReset);
    }
    else if (momentaryMaxBox.contains (at))
    {
        shownMomentaryMax = floorLevel;
        toggleTrigger (ids.momentaryReset);
    }
    repaint();
}

void QVTL_LufsComponent::toggleTrigger (int id)
{
    // A trigger is a flipped boolean: each click changes the stored value, whichever state it was
    // in, so its listeners see a change every time.
    params.setNonAutomatableValue (nullptr, id, ! (bool) params.getNonAutomatableValue (id));
}
