/*
 * Implements the spectrum component. The constructor binds one screen's four non-automatable
 * parameters and its two spectrum readers, and parameter changes update the source, the scale or
 * the two display flags. refresh, called by the refresh attachment, turns each record into a bars
 * path and a peak-marker path. resized lays out the bar area and band backgrounds and rescales the
 * stored bar tops and markers. paint hands it all to QVTL_BandRuller. The per-band arrays and the
 * two paths are shared by refresh, resized and paint.
 */
#include "QVTL_RtaComponent.h"

#include "QvMeterFiniteLevel.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <algorithm>

namespace
{
namespace ParamId = Drak_ParamId;

constexpr size_t scaleBlockBytes = 9;
constexpr float markerFallPerFrame = 0.03125f;
} // namespace

// Any non-zero screen index means screen 1, so the parameter ids and the spectrum pipeline are
// always those of screen 0 or screen 1.
QVTL_RtaComponent::QVTL_RtaComponent (Drak_PluginInstance& processor, int screenIndex)
    : params (processor.getDrakParamsManager())
    , registry (processor.getNodesManager())
    , screen (screenIndex != 0 ? 1 : 0)
    , slotId (ParamId::spectrumSlot.of (screen))
    , colourId (ParamId::spectrumScaleColour.of (screen))
    , showPeaksId (ParamId::spectrumShowPeaks.of (screen))
    , scaleId (ParamId::spectrumScale.of (screen))
    , source (Source::readerOf (processor.getFftPipeline()),
              Source::readerOf (processor.getNodesManager().getSpectrumPipeline (screen).getTypedUpdater()))
{
    // Bands and smoothed levels start at the floor, so the first frames rise from the bottom.
    record.bands.assign ((size_t) numBands, floorDb);
    smoothed.fill (floorDb);
    setName ("RTA new view");
    setOpaque (true); // it fills its whole area: nothing behind it need be drawn
    ruler.markDirty();

    registrations = { params.addNonAutomatableParamListener (this, slotId),
                      params.addNonAutomatableParamListener (this, scaleId),
                      params.addNonAutomatableParamListener (this, showPeaksId),
                      params.addNonAutomatableParamListener (this, colourId) };

    // Settles the attachment for the starting state; visibilityChanged calls update() again later.
    refreshAttachment.update();
}

QVTL_RtaComponent::~QVTL_RtaComponent() = default;

void QVTL_RtaComponent::setClock (const juce::qv::dsp_meter::MClock& clockToUse)
{
    // Restarts the frame-time base, so the next frame time is not measured across two different
    // clocks.
    clock = &clockToUse;
    lastRefreshMs = nowMs();
}

double QVTL_RtaComponent::nowMs() const noexcept { return clock->now() * 1000.0; }

//==============================================================================
void QVTL_RtaComponent::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // Only the four registered ids lead to a repaint; any other index returns first.
    if (index == slotId)
        source.followSlot (value, registry);
    else if (index == scaleId)
        applyScale (value);
    else if (index == showPeaksId)
        showPeaks = (bool) value;
    else if (index == colourId)
        gradientColours = (bool) value;
    else
        return;

    repaint();
}

void QVTL_RtaComponent::applyScale (const juce::var& value)
{
    // Host state and presets carry this block: a scale that would divide by zero or turn the
    // bars upside down is ignored like a block of the wrong size.
    const auto* block = value.getBinaryData();
    if (block == nullptr || block->getSize() != scaleBlockBytes)
        return;

    const auto* bytes = static_cast<const juce::int8*> (block->getData());
    // The bytes are signed, so each end lies between -128 and 127 dB. For example, 6 in byte 0 and
    // -60 in byte 8 give a -60 to +6 dB scale. refresh divides by the minimum.
    const float maximum = bytes[0], minimum = bytes[scaleBlockBytes - 1];
    if (! (minimum < 0.0f && minimum < maximum))
        return;

    ruler.dbMinimum = minimum;
    ruler.dbMaximum = maximum;
    ruler.markDirty();
}

//==============================================================================
juce::Rectangle<float> QVTL_RtaComponent::bandBox (int band, float top, float height) const noexcept
{
    return QVTL_BandRuller::bandSlot (barArea, numBands, band, top, height);
}

void QVTL_RtaComponent::refresh()
{
    // A record holding fewer bands leaves the rest at the floor.
    record.bands.assign ((size_t) numBands, floorDb);
    source.read (record);

    const double now = nowMs();
    // Milliseconds since the previous frame; only the hold timer uses it.
    const auto dt = (float) (now - lastRefreshMs);
    lastRefreshMs = now;

    barsPath.clear();
    peaksPath.clear();
    const float pitch = barArea.getWidth() / (float) numBands, barWidth = pitch - 2.0f;
    const float top = barArea.getY(), bottom = barArea.getBottom(), areaHeight = barArea.getHeight();

    for (int band = 0; band < numBands; ++band)
    {
        const auto i = (size_t) band;
        const float level = juce::qv::finiteMeterLevel (record[i], floorDb, ceilingDb);
        // Half-way smoothing: a band at -60 dB reading -20 dB shows -40, then -30, then -25.
        smoothed[i] += (level - smoothed[i]) * 0.5f;

        const float x = (float) band * pitch + barArea.getX() + 1.0f;
        // Maps a level to pixels with 0 dB at the top. With a minimum of -60 and a height of 240,
        // -30 dB lands 120 below the top; levels above 0 dB land above the top.
        float y = smoothed[i] * areaHeight / ruler.dbMinimum + top;
        // Above the top, the bar fills the whole area and the marker position moves a marker
        // height above it.
        if (y < top)
        {
            barTops[i] = top;
            barsPath.addRectangle (x, top, barWidth, areaHeight);
            y = top - markerHeight;
        }
        else if (y < bottom)
        {
            // the marker takes the 4 pixels above the bar, which ends at the area's bottom
            barTops[i] = y + markerHeight;
            if (barTops[i] < bottom)
                barsPath.addRectangle (x, barTops[i], barWidth, bottom - barTops[i]);
        }
        else
        {
            // Below the bottom there is no bar, and the marker position rests on the bottom.
            barTops[i] = bottom + markerHeight;
            y = bottom;
        }

        // Smaller y is higher. A level at or above the marker moves the marker there and restarts
        // its hold.
        if (y <= peaks[i])
        {
            peaks[i] = y;
            holdElapsedMs[i] = 0.0f;
        }
        else if (holdElapsedMs[i] < holdTimeMs)
        {
            holdElapsedMs[i] += dt;
        }
        else
        {
            // Once the hold is over, the marker falls 1/32 of its remaining distance each frame,
            // never past the bottom. From 64 pixels above the bottom it drops 2, then 1.9375.
            peaks[i] = std::min (peaks[i] + (bottom - peaks[i]) * markerFallPerFrame, bottom);
        }
        peaksPath.addRectangle (x, peaks[i], barWidth, markerHeight);
    }

    // the bars and the markers, which rest up to a marker's height beyond the area
    repaint (barArea.expanded (0.0f, markerHeight).getSmallestIntegerContainer());
}

//==============================================================================
void QVTL_RtaComponent::visibilityChanged()
{
    // On becoming visible while detached, the frame time restarts, so hidden time does not count
    // toward any hold, and the record returns to the floor. This is checked before update()
    // changes the attachment.
    if (isVisible() && ! refreshAttachment.isAttached())
    {
        lastRefreshMs = nowMs();
        record.bands.assign ((size_t) numBands, floorDb);
    }
    refreshAttachment.update();
}

// Sets every hold past its time, so each marker starts falling on the next refresh.
void QVTL_RtaComponent::mouseDown (const juce::MouseEvent&) { holdElapsedMs.fill (holdTimeMs + 1.0f); }

void QVTL_RtaComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    barArea = QVTL_BandRuller::barAreaFor (w, h);
    ruler.setSize (0, 0, w, h);

    QVTL_BandRuller::makeBandBackgrounds (backgroundsPath, barArea, numBands);
    barGradient = QVTL_BandRuller::barGradient (barArea);

    const float bottom = barArea.getBottom();
    // The first layout rests every marker on the bottom and draws no bars.
    if (! laidOutOnce)
    {
        barTops.fill (bottom);
        peaks.fill (bottom - markerHeight);
        barsPath.clear();
        peaksPath.clear();
        for (int band = 0; band < numBands; ++band)
            peaksPath.addRectangle (bandBox (band, bottom - markerHeight, markerHeight));
        laidOutOnce = true;
        return;
    }

    // Later layouts scale the stored bar tops and markers by (h - 38) / 252. A height of 290 gives
    // 1; 542 gives 2.
    const float scale = ((float) h - 38.0f) / 252.0f;
    barsPath.clear();
    peaksPath.clear();
    for (int band = 0; band < numBands; ++band)
    {
        const auto i = (size_t) band;
        barTops[i] *= scale;
        peaks[i] *= scale;
        // A band gets a bar only while its top lies above the bottom.
        if (barTops[i] < bottom)
            barsPath.addRectangle (bandBox (band, barTops[i], bottom - barTops[i]));
        peaksPath.addRectangle (bandBox (band, peaks[i], markerHeight));
    }
    repaint();
}

void QVTL_RtaComponent::paint (juce::Graphics& g)
{
    QVTL_BandRuller::paintBandMeter (g,
                                     getLocalBounds(),
                                     pictures,
                                     ruler,
                                     backgroundsPath,
                                     barsPath,
                                     gradientColours,
                                     barGradient,
                                     [this] (juce::Graphics& pg)
                                     {
                                         // Markers are filled only while the show-peaks parameter
                                         // is on; refresh keeps moving them either way.
                                         if (showPeaks)
                                         {
                                             pg.setColour (QVTL_MeterColours[QVTL_MeterColourId::scaleText]);
                                             QVTL_BandRuller::fillIfVisible (pg, peaksPath);
                                         }
                                     });
}
