/*
 * Draws the level meters of one screen as eight side-by-side slots under a shared white dB scale,
 * and feeds them once per frame. The constructor gives every slot a source holding two readers:
 * the hub's own level pipeline and the node pipeline of that screen slot. It then creates the
 * MeterSlot children. refresh reads each source into values, gates every level with
 * finiteMeterLevel and hands the record to the slot's show, which repaints only the stretches that
 * changed. resized lays the slots out and rebuilds the scale path that paintOverChildren fills
 * over them. setScaleRange must reach every slot, because bar positions and repaint areas divide
 * by scaleMinimum.
 */
#include "QVTL_LevelsComponent.h"

#include "QvMeterFiniteLevel.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvDrawing.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cstdlib>
#include <limits>

namespace
{
namespace ParamId = Drak_ParamId;

// Reset parameter ids of the screen's slots in slot order. getResetParamId indexes this array
// directly, so a slot index must lie in 0..numSlots-1.
std::array<int, QVTL_LevelsComponent::numSlots> resetIdsOf (int screen)
{
    std::array<int, QVTL_LevelsComponent::numSlots> ids {};
    for (int k = 0; k < QVTL_LevelsComponent::numSlots; ++k)
        ids[(size_t) k] = ParamId::levelReset.of (screen).at (k);
    return ids;
}

/** Appends the text's outlines, fitted centred on one line into the box. */
void addCentredText (juce::Path& path,
                     const juce::Font& font,
                     const juce::String& text,
                     juce::Rectangle<float> box)
{
    // Glyphs are appended rather than replacing the path: setValueText and updateBadges clear
    // their paths first, while renderScale clears scalePath once and then gathers every label into
    // it.
    juce::qv::addTextToPath (path,
                             font,
                             text,
                             juce::Justification::centred,
                             false,
                             box.getX(),
                             box.getY(),
                             box.getWidth(),
                             box.getHeight(),
                             0.0f);
}
} // namespace

//==============================================================================
QVTL_LevelsComponent::QVTL_LevelsComponent (Drak_PluginInstance& processor, int screen)
    : rightScreen (screen != 0)
    , resetParamIds (resetIdsOf (screen))
    , params (processor.getDrakParamsManager())
{
    auto& registry = processor.getNodesManager();
    sources.reserve (numSlots);

    // setInternalMeterSlot later chooses which of the two readers a source uses. Because the
    // vector was reserved for numSlots, adding the eight never reallocates.
    for (int k = 0; k < numSlots; ++k)
        sources.emplace_back (Source::readerOf (processor.getLevelPipeline()),
                              Source::readerOf (registry.getLevelPipeline (screen, k).getTypedUpdater()));

    // Slots are created after rightScreen is set, since each MeterSlot picks its screen's
    // parameters through owner.isRightScreen().
    for (int k = 0; k < numSlots; ++k)
    {
        slots[(size_t) k] = std::make_unique<MeterSlot> (*this, processor, k);
        addAndMakeVisible (*slots[(size_t) k]);
    }
}

QVTL_LevelsComponent::~QVTL_LevelsComponent() = default;

// Slots get equal integer widths: an 803-pixel component gives 100-pixel slots and leaves 3 pixels
// unused on the right. The scale is rebuilt afterwards because it reads the slots' positions and
// bar rectangles; a scaleMinimum of -84 passes 84.
void QVTL_LevelsComponent::resized()
{
    const auto w = getWidth() / numSlots;
    for (int k = 0; k < numSlots; ++k)
        slots[(size_t) k]->setBounds (k * w, 0, w, getHeight());

    renderScale ((int) std::abs (scaleMinimum));
}

void QVTL_LevelsComponent::paintOverChildren (juce::Graphics& g)
{
    if (scalePath.isEmpty() || g.getClipBounds().isEmpty())
        return;

    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (scalePath);
}

void QVTL_LevelsComponent::setScaleRange (int rangeDb)
{
    // the range comes from a saved parameter: 0 (and the one int without a magnitude) would
    // divide the bar heights by zero
    auto range = std::llabs ((long long) rangeDb);
    // Example: -42 gives 42. INT_MIN, taken as long long, gives 2147483648, which is above the int
    // maximum and falls back to 84.
    if (range == 0 || range > std::numeric_limits<int>::max())
        range = defaultRange;

    // Stored negative because a slot maps a level to a bar offset as dB * height / scaleMinimum;
    // with range 42, a -42 dB level lands at the bar bottom.
    scaleMinimum = -(float) range;
    for (auto& slot : slots)
        slot->setScaleMinimum (scaleMinimum);

    renderScale ((int) range);
}

// A slot outside 0..numSlots-1 is ignored, here and in the two setters below.
void QVTL_LevelsComponent::setInternalMeterSlot (int slot, bool internal)
{
    if (juce::isPositiveAndBelow (slot, numSlots))
        sources[(size_t) slot].setIsInternalMeasurement (internal);
}

void QVTL_LevelsComponent::setTrackName (int slot, const juce::String& text)
{
    if (juce::isPositiveAndBelow (slot, numSlots))
        slots[(size_t) slot]->setTrackName (text);
}

void QVTL_LevelsComponent::setTrackColour (int slot, juce::Colour colour)
{
    if (juce::isPositiveAndBelow (slot, numSlots))
        slots[(size_t) slot]->setTrackColour (colour);
}

void QVTL_LevelsComponent::refresh()
{
    for (int k = 0; k < numSlots; ++k)
    {
        auto& record = values[(size_t) k];
        sources[(size_t) k].read (record);

        for (int c = 0; c < Record::numChannels; ++c)
        {
            // Gating before show matters: show finds changes with !=, and a NaN compares unequal
            // to itself, so it would count as a change on every frame.
            record.level[c] = juce::qv::finiteMeterLevel (record.level[c], floorDb, ceilingDb);
            record.peakHold[c] = juce::qv::finiteMeterLevel (record.peakHold[c], floorDb, ceilingDb);
            record.peakMax[c] = juce::qv::finiteMeterLevel (record.peakMax[c], floorDb, ceilingDb);
        }

        slots[(size_t) k]->show (record);
    }
    // Each slot repaints what changed in it; the scale over them is drawn with them.
}

// Range 42 steps by 6 (0dB, -6 down to -42) and range 21 by 3. Any other range steps by 12, so the
// default 84 gives -12 down to -84. Every range yields eight labels.
juce::StringArray QVTL_LevelsComponent::scaleLabels (int rangeDb)
{
    const auto step = rangeDb == 42 ? 6 : (rangeDb == 21 ? 3 : 12);
    juce::StringArray labels { "0dB" };
    for (int i = 1; i <= 7; ++i)
        labels.add (juce::String (-step * i));
    return labels;
}

// Draws eight rows from the top of slot 0's first bar to its bottom in seven equal steps, so a
// 700-pixel bar gets a row every 100 pixels. Slot 0 stands for all slots, since MeterSlot::resized
// gives every bar the same top and height.
void QVTL_LevelsComponent::renderScale (int rangeDb)
{
    scalePath.clear();

    const auto& first = *slots[0];
    const auto top = (float) first.getY() + first.getBar (0).getY();
    const auto step = first.getBar (0).getHeight() / 7.0f;
    const auto labels = scaleLabels (rangeDb);
    const juce::Font font (12.6f);

    // a bar's edges in component coordinates
    const auto firstBarLeft = [this] (int k)
    { return (float) slots[(size_t) k]->getX() + slots[(size_t) k]->getBar (0).getX(); };
    const auto lastBarRight = [this] (int k)
    {
        const auto& slot = *slots[(size_t) k];
        return (float) slot.getX() + slot.getBar (slot.isStereo() ? 1 : 0).getRight();
    };

    for (int i = 0; i <= 7; ++i)
    {
        const auto y = top + (float) i * step;

        // Labels go in the gaps between slots 1 and 2, 3 and 4, and 5 and 6, each in a 14-pixel
        // box centred on the row.
        for (int left = 1; left < numSlots - 1; left += 2)
        {
            const auto x0 = lastBarRight (left), x1 = firstBarLeft (left + 1);
            addCentredText (scalePath, font, labels[i], { x0, y - 7.0f, x1 - x0, 14.0f });
        }

        // Each row's tick spans a pair of slots (0-1, 2-3, 4-5, 6-7), from one pixel left of the
        // first bar to one pixel right of the last, 0.28 pixels tall. A stereo slot's last bar is
        // its second.
        for (int left = 0; left < numSlots; left += 2)
        {
            const auto x0 = firstBarLeft (left) - 1.0f, x1 = lastBarRight (left + 1) + 1.0f;
            scalePath.addRectangle (x0, y - 0.14f, x1 - x0, 0.28f);
        }
    }
}

//==============================================================================
QVTL_LevelsComponent::MeterSlot::MeterSlot (QVTL_LevelsComponent& ownerToUse,
                                            Drak_PluginInstance& hub,
                                            int index)
    : DragAndDropTarget_Meter (
        hub,
        juce::qv::meterSlotHolderOf (ParamId::levelsSlots.of (ownerToUse.isRightScreen() ? 1 : 0).at (index)))
    , owner (ownerToUse)
    , nodeEntryParamId (ParamId::screenNodeEntry.of (ownerToUse.isRightScreen() ? 1 : 0))
    , slotIndex (index)
{
    removeButton->setHasOutline (true);
    // the name tile changes only with the name, the colour or the layout: kept as a picture
    descLabel->setBufferedToImage (true);

    // registered again, now that this class's hook is in place
    size_t n = 0;
    // An id below zero is skipped and leaves its handle empty; n advances only when a registration
    // is made.
    for (const auto id : { nameParamId, stereoParamId, colourParamId, nodeEntryParamId })
        if (id >= 0)
            slotRegistrations[n++] = params.addNonAutomatableParamListener (this, id);
}

// Released here in the body, which runs before any member is destroyed, so the handles go before
// the state that parameterHook uses.
QVTL_LevelsComponent::MeterSlot::~MeterSlot()
{
    for (auto& r : slotRegistrations)
        r.reset();
}

juce::String QVTL_LevelsComponent::MeterSlot::getDisplayName (const juce::String& text)
{
    return text.substring (0, 9);
}

bool QVTL_LevelsComponent::MeterSlot::isOverOwnControl (juce::Point<int> point)
{
    for (const auto& box : valueLabels)
        if (box.toNearestInt().contains (point))
            return true;

    return DragAndDropTarget_Meter::isOverOwnControl (point);
}

void QVTL_LevelsComponent::MeterSlot::mouseDown (const juce::MouseEvent& e)
{
    const auto y = e.getEventRelativeTo (this).getPosition().y;
    // Only the value strip acts: a press with y up to 19 flips the reset parameter, and one at 20
    // or more does nothing. Flipping between true and false makes every press a change.
    if (y > valueStripHeight - 1)
        return;

    // the change is the request, not the value
    const auto id = owner.getResetParamId (slotIndex);
    params.setNonAutomatableValue (nullptr, id, ! (bool) params.getNonAutomatableValue (id));
}

// The colour and stereo branches ignore ids below zero. The colour arrives as an integer and is
// made opaque, so 0x00336699 becomes 0xff336699.
void QVTL_LevelsComponent::MeterSlot::parameterHook (int index, const juce::var& value)
{
    // The name tile and the bars show the track's colour alike: after the drop target has put
    // the colour on the tile, the slot takes it as its track colour (tile tint and bars).
    if (index == colourParamId && colourParamId >= 0)
        setTrackColour (juce::Colour ((juce::uint32) (juce::int64) value | 0xff000000u));

    // Relays out only on an actual change of channel count, and only once the slot has a size,
    // because resized places the bars from its width and height.
    if (index == stereoParamId && stereoParamId >= 0)
    {
        const auto nowStereo = (bool) value;
        if (nowStereo != stereo)
        {
            stereo = nowStereo;
            if (getWidth() != 0 && getHeight() != 0)
                resized();
        }
    }

    // u is the node bound to this slot and t the node bound to the whole screen. The main badge
    // shows when u is nonzero and registry.isOwnId(u); the screen badge shows when u is nonzero
    // and equals t. A zero id therefore shows neither.
    if (index == slotParamId || index == nodeEntryParamId)
    {
        const auto u =
            (juce::uint32) juce::NodeEntry::fromVar (params.getNonAutomatableValue (slotParamId)).nodeId;
        const auto t =
            (juce::uint32) juce::NodeEntry::fromVar (params.getNonAutomatableValue (nodeEntryParamId)).nodeId;
        updateBadges (u != 0 && registry.isOwnId (u), u != 0 && u == t);
    }
}

//==============================================================================
void QVTL_LevelsComponent::MeterSlot::resized()
{
    DragAndDropTarget_Meter::resized();

    const auto W = (float) getWidth(), H = (float) getHeight();
    // Bars are centred: a 100-pixel slot with barWidth 48 gives e = 26. In stereo, two 23-pixel
    // bars with a 2-pixel gap fill the same 48 pixels. Bars start at y 21, below the value strip,
    // and are H - 55 tall.
    const auto e = (W - (float) barWidth) / 2.0f;
    const auto barHeight = H - 55.0f;

    if (stereo)
    {
        const auto half = (W - 2.0f) / 2.0f;
        valueLabels[0] = { 1.0f, 1.0f, half, 20.0f };
        valueLabels[1] = { 1.0f + half, 1.0f, half, 20.0f };
        bars[0] = { e, 21.0f, 23.0f, barHeight };
        bars[1] = { e + 25.0f, 21.0f, 23.0f, barHeight };
    }
    else
    {
        valueLabels[0] = { 1.0f, 1.0f, W - 2.0f, 20.0f };
        bars[0] = { e, 21.0f, (float) barWidth, barHeight };
    }

    // Gradients and their pictures depend on the bar x positions, the value texts on the box sizes
    // and the badges on W and H, so all are rebuilt after each layout.
    makeGradients();

    if (W > 0.0f)
    {
        setValueText (0, maxima[0]);
        setValueText (1, maxima[1]);
    }

    updateBadges (main, screen);
}

void QVTL_LevelsComponent::MeterSlot::makeGradients()
{
    const auto e = ((float) getWidth() - (float) barWidth) / 2.0f;

    // Each gradient runs across the bar: transparent at both edges, and at innerAlpha from 20% to
    // 80% of the width.
    const auto make = [this] (float x0, float x1, juce::uint8 innerAlpha)
    {
        juce::ColourGradient g (colour.withAlpha ((juce::uint8) 0),
                                x0,
                                0.0f,
                                colour.withAlpha ((juce::uint8) 0),
                                x1,
                                0.0f,
                                false);
        g.addColour (0.2, colour.withAlpha (innerAlpha));
        g.addColour (0.8, colour.withAlpha (innerAlpha));
        return g;
    };

    for (int c = 0; c < 2; ++c)
    {
        const auto x0 = stereo ? e + (float) c * 25.0f : e;
        const auto x1 = stereo ? x0 + 23.0f : e + (float) barWidth;
        // The lit gradient uses the track colour's own alpha, so with the initial fully
        // transparent colour the lit bar shows nothing; the background gradient uses 0x40.
        // Invalidating the pictures makes the next paintBar render them again.
        litGradients[(size_t) c] = make (x0, x1, colour.getAlpha());
        backgroundGradients[(size_t) c] = make (x0, x1, (juce::uint8) 0x40);
        litPictures[(size_t) c].invalidate();
        backgroundPictures[(size_t) c].invalidate();
    }
}

// Example: -95 gives -inf, 91 gives +inf, exactly 90 gives 90.0, and -12.34 gives -12.3.
juce::String QVTL_LevelsComponent::MeterSlot::valueText (float v)
{
    if (std::abs (v) > 90.0f)
        return v < 0.0f ? "-inf" : "+inf";

    return juce::String (v, 1);
}

void QVTL_LevelsComponent::MeterSlot::setValueText (int channel, float valueDb)
{
    auto& path = valueTexts[(size_t) channel];
    const auto box = valueLabels[(size_t) channel];
    // The counter rises even when the box is empty. The path is cleared first, so an empty box
    // keeps no stale text.
    ++valueTextBuilds;
    path.clear();

    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;

    // With a 20-pixel box this gives 19.2-pixel bold type at 0 dB and above, and 16-pixel plain
    // type below.
    const auto atOrAboveZero = valueDb >= 0.0f;
    const juce::Font font (box.getHeight() * (atOrAboveZero ? 0.96f : 0.8f),
                           atOrAboveZero ? juce::Font::bold : juce::Font::plain);
    addCentredText (path, font, valueText (valueDb), box);
}

void QVTL_LevelsComponent::MeterSlot::show (const Record& record)
{
    // Only what changed is repainted: the stretch of a bar between its old and new lit top,
    // the old and new places of its hold mark, and a value whose text or colour changed.
    juce::RectangleList<float> changed;
    // Maps dB to a y inside the bar, clamped to its height. With height 700 and scaleMinimum -84,
    // -12 dB lies 100 pixels below the top; anything above 0 dB sits at the top and anything below
    // -84 at the bottom. The extra 4 covers the hold mark, and one pixel above and below covers
    // rounding.
    const auto barSpan = [this] (size_t i, float fromDb, float toDb, float extra)
    {
        const auto bar = bars[i];
        const auto at = [&] (float db)
        { return bar.getY() + juce::jlimit (0.0f, bar.getHeight(), db * bar.getHeight() / scaleMinimum); };
        const auto y0 = juce::jmin (at (fromDb), at (toDb)), y1 = juce::jmax (at (fromDb), at (toDb)) + extra;
        return juce::Rectangle<float> (bar.getX(), y0, bar.getWidth(), y1 - y0).expanded (0.0f, 1.0f);
    };

    for (int c = 0; c < Record::numChannels; ++c)
    {
        const auto i = (size_t) c;
        // Every channel of the record is tracked even when the slot is mono; only paint decides
        // whether the second bar is drawn.
        if (levels[i] != record.level[c])
            changed.add (barSpan (i, levels[i], record.level[c], 0.0f));
        if (holds[i] != record.peakHold[c])
            changed.add (barSpan (i, holds[i], record.peakHold[c], 4.0f));
        levels[i] = record.level[c];
        holds[i] = record.peakHold[c];

        const bool clip = record.clip[c] != 0;
        // A clip change alone repaints the value box so its colour changes; the text path is
        // rebuilt only for a new maximum.
        if (record.peakMax[c] != maxima[i] || clips[i] != clip)
            changed.add (valueLabels[i]);

        if (record.peakMax[c] != maxima[i])
        {
            maxima[i] = record.peakMax[c];
            setValueText (c, maxima[i]);
        }

        clips[i] = clip;
    }

    // Each area is rounded out to whole pixels and grown by one, so antialiased edges are redrawn
    // too.
    for (const auto& area : changed)
        repaint (area.getSmallestIntegerContainer().expanded (1));
}

// Stores the flags and rebuilds all six paths, which stay empty for a badge that is off; paint
// skips a badge whose fill is empty.
void QVTL_LevelsComponent::MeterSlot::updateBadges (bool showMain, bool showScreen)
{
    main = showMain;
    screen = showScreen;

    for (auto* p : { &mainFill, &mainOutline, &mainText, &screenFill, &screenOutline, &screenText })
        p->clear();

    if (main || screen)
    {
        const juce::Font font (18.0f);
        const auto W = (float) getWidth(), H = (float) getHeight();

        const auto build =
            [&] (const juce::String& text, float y, juce::Path& fill, juce::Path& outline, juce::Path& glyphs)
        {
            // Each badge is 20 pixels high and 1.2 times its text width, centred across the slot
            // with 5-pixel corners. Its outline is a 1-pixel stroke of the fill.
            const auto width = font.getStringWidthFloat (text) * 1.2f;
            const juce::Rectangle<float> box ((W - width) / 2.0f, y, width, 20.0f);
            fill.addRoundedRectangle (box, 5.0f);
            juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                .createStrokedPath (outline, fill);
            addCentredText (glyphs, font, text, box);
        };

        // The screen badge sits 56 pixels above the bottom. The main badge takes that place when
        // it shows alone, and moves 28 pixels higher when both show.
        if (screen)
            build ("screen", H - 56.0f, screenFill, screenOutline, screenText);
        if (main)
            build ("main", screen ? H - 84.0f : H - 56.0f, mainFill, mainOutline, mainText);
    }

    repaint();
}

void QVTL_LevelsComponent::MeterSlot::setTrackName (const juce::String& text)
{
    trackName = text.substring (0, 8);
    trackNameLabel.setText (trackName, juce::dontSendNotification);
}

void QVTL_LevelsComponent::MeterSlot::setTrackColour (juce::Colour c)
{
    // The tile background, normal and while editing, gets the colour at alpha 0x40, while the
    // bound entry keeps the full ARGB value.
    colour = c;
    descLabel->setColour (juce::Label::backgroundColourId, c.withAlpha ((juce::uint8) 0x40));
    descLabel->setColour (juce::Label::backgroundWhenEditingColourId, c.withAlpha ((juce::uint8) 0x40));
    boundEntry.colour = c.getARGB();

    // the label's colour as it shows over the dark screen colour
    const auto screenColour = QVTL_GuiColours[QVTL_GuiColourId::screenBackground];
    // Blends a quarter of the label colour over three quarters of the screen colour, matching the
    // 0x40 tile alpha: red 200 over 0 gives 200 + ((-200 * 191) >> 8) = 50. textColourFor then
    // picks the text colour from that blend.
    const auto over = [] (int s, int d) { return (juce::uint8) (s + (((d - s) * 191) >> 8)); };
    const juce::Colour shown (over (c.getRed(), screenColour.getRed()),
                              over (c.getGreen(), screenColour.getGreen()),
                              over (c.getBlue(), screenColour.getBlue()));
    labelTextColour = textColourFor (shown);
    descLabel->setColour (juce::Label::textColourId, labelTextColour);

    // Relaying out rebuilds the gradients in the new colour; this is skipped while the slot has no
    // size.
    if (getWidth() != 0 && getHeight() != 0)
        resized();

    repaint();
}

//==============================================================================
void QVTL_LevelsComponent::MeterSlot::paintBar (juce::Graphics& g, int channel)
{
    const auto c = (size_t) channel;
    const auto bar = bars[c];
    const auto h = bar.getHeight();

    // the gradients run across the bar, alike on every row: drawn once into pictures of the bar
    const auto barArea = bar.getSmallestIntegerContainer();
    const auto scale = juce::qv::QvScaledPicture::scaleOf (g);
    for (auto [picture, barGradient] : { std::pair { &backgroundPictures[c], &backgroundGradients[c] },
                                         std::pair { &litPictures[c], &litGradients[c] } })
    {
        // a plain variable: clang before 16 cannot capture a structured binding
        const auto* gradient = barGradient;
        // A picture is rendered only when it does not fit the bar's pixel area and scale, and
        // makeGradients invalidates both after each layout or colour change. Otherwise a frame
        // only blits them.
        if (! picture->fits (barArea, scale))
            picture->render (barArea,
                             scale,
                             [this, c, gradient, bar, barArea] (juce::Graphics& pg)
                             {
                                 pg.addTransform (
                                     juce::AffineTransform::translation ((float) -barArea.getX(),
                                                                         (float) -barArea.getY()));
                                 if (gradient == &litGradients[c]) // the lit bar shows over the background
                                 {
                                     pg.setGradientFill (backgroundGradients[c]);
                                     pg.fillRect (bar);
                                 }
                                 pg.setGradientFill (*gradient);
                                 pg.fillRect (bar);
                             });
    }

    // The unlit part above, the lit part from its top, split on a whole pixel of the component:
    // each pixel is blitted once, where a clip of the fractional edge would cost as much as the
    // gradient did. The lit gradient lies over the background one in its picture.
    const auto offset = levels[c] * h / scaleMinimum;
    // Example: a level of -21 dB with height 700 and scaleMinimum -84 gives offset 175, so the lit
    // part starts at the rounded y of bar.y + 175. A level at or above 0 dB lights the whole bar;
    // one at or below the minimum shows only background.
    const auto top =
        offset <= 0.0f ? barArea.getY()
        : offset < h
            ? juce::jlimit (barArea.getY(), barArea.getBottom(), juce::roundToInt (bar.getY() + offset))
            : barArea.getBottom();
    for (auto [picture, part] : { std::pair { &backgroundPictures[c], barArea.withBottom (top) },
                                  std::pair { &litPictures[c], barArea.withTop (top) } })
    {
        if (part.isEmpty())
            continue;
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (part);
        picture->draw (g, barArea);
    }

    // The 4-pixel hold mark is drawn unless the hold lies at or below the scale minimum; a hold
    // above 0 dB is pinned to the bar top.
    const auto holdOffset = holds[c] * h / scaleMinimum;
    if (holdOffset < h)
    {
        g.setColour (QVTL_MeterColours[QVTL_MeterColourId::white]);
        g.fillRect (bar.getX(), bar.getY() + juce::jmax (0.0f, holdOffset), bar.getWidth(), 4.0f);
    }

    g.setColour (clips[c] ? QVTL_MeterColours[QVTL_MeterColourId::meterRed] : juce::Colours::white);
    g.fillPath (valueTexts[c]);
}

void QVTL_LevelsComponent::MeterSlot::paint (juce::Graphics& g)
{
    paintBar (g, 0);
    if (stereo)
        paintBar (g, 1);

    // Bars are painted first; the badges are skipped when nothing is left to repaint.
    if (g.getClipBounds().isEmpty())
        return;

    // Badges are near-opaque black with a white outline and white text, and main is drawn before
    // screen.
    const auto badge = [&g] (const juce::Path& fill, const juce::Path& outline, const juce::Path& text)
    {
        if (fill.isEmpty())
            return;
        g.setColour (juce::Colour (0xdd000000));
        g.fillPath (fill);
        g.setColour (juce::Colour (0xddffffff));
        g.fillPath (outline);
        g.fillPath (text);
    };

    if (main)
        badge (mainFill, mainOutline, mainText);
    if (screen)
        badge (screenFill, screenOutline, screenText);
}
