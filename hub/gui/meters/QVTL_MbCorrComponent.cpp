/*
 * Turns a multiband correlation record into a path of bars, one per band, painted over a band
 * ruler through QVTL_BandRuller. updateBands smooths each band and rebuilds barsPath with addBar.
 * resized recomputes the bar area, ruler, backgrounds and gradient and rescales the stored bar
 * ends, and paint only draws what those two built. A colour parameter toggles the gradient flag
 * handed to the painter.
 */
#include "QVTL_MbCorrComponent.h"

#include "QvCorrelationReading.h"

#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <cmath>

namespace
{
// Bars closer than this many pixels to the centre line are left out after a resize.
constexpr float visibleFromCentre = 0.001f;
} // namespace

// Any screen index other than 0 is taken as screen 1.
template <int Mode>
QVTL_MbCorrComponent<Mode>::QVTL_MbCorrComponent (Drak_PluginInstance& processor, int screenIndex)
    : screen (screenIndex != 0 ? 1 : 0)
    , colourId (Drak_ParamId::correlationScaleColour.of (screen))
    , params (processor.getDrakParamsManager())
{
    setName ("Correlation new view");
    setOpaque (true); // it fills its whole area: nothing behind it need be drawn
    registration = params.addNonAutomatableParamListener (this, colourId);
}

template <int Mode>
QVTL_MbCorrComponent<Mode>::~QVTL_MbCorrComponent() = default;

template <int Mode>
void QVTL_MbCorrComponent<Mode>::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // Indexes that screenOf places on no screen are ignored.
    if (Drak_ParamId::screenOf (Drak_ParamId::correlationScaleColour, index) < 0)
        return;

    gradientColours = (bool) value;
    repaint();
}

template <int Mode>
void QVTL_MbCorrComponent<Mode>::addBar (int band, float end)
{
    // With 30 bands on 690 px the pitch is 23 px, so each bar is 20.7 px wide and starts 1.15 px
    // into its slot. top and bottom order the end and the centre and clip both to the area, so a
    // bar grows up or down from the centre.
    const float pitch = barArea.getWidth() / (float) numBars;
    const float c = centreLine();
    const float top = juce::jmax (barArea.getY(), juce::jmin (end, c));
    const float bottom = juce::jmin (barArea.getBottom(), juce::jmax (end, c));
    barsPath.addRectangle ((float) band * pitch + barArea.getX() + 0.05f * pitch,
                           top,
                           0.9f * pitch,
                           bottom - top);
}

template <int Mode>
void QVTL_MbCorrComponent<Mode>::updateBands (const Record& record)
{
    barsPath.clear();
    const size_t held = record.bands.size();
    for (int band = 0; band < numBars; ++band)
    {
        const auto i = (size_t) band;
        const float reading = i < held ? juce::qv::correlationReading (record.bands[i]) : 0.0f;
        // Halfway smoothing: a band at 0.2 with a reading of 0.6 moves to 0.4; bands the record
        // lacks decay toward 0.
        smoothed[i] += (reading - smoothed[i]) * 0.5f;
        // +1 maps to the area's top, 0 to its centre and -1 to its bottom: with y 8 and height
        // 200, a band at 0.4 ends at 0.6 × 100 + 8 = 68.
        barEnds[i] = (1.0f - smoothed[i]) * barArea.getHeight() * 0.5f + barArea.getY();
        addBar (band, barEnds[i]);
    }
}

template <int Mode>
void QVTL_MbCorrComponent<Mode>::resized()
{
    barArea = QVTL_BandRuller::barAreaFor (getWidth(), getHeight());
    ruler.setSize (0, 0, getWidth(), getHeight());
    QVTL_BandRuller::makeBandBackgrounds (backgroundsPath, barArea, numBars);
    barGradient = QVTL_BandRuller::barGradient (barArea);

    if (! laidOutOnce)
    {
        barEnds.fill (centreLine());
        barsPath.clear();
        laidOutOnce = true;
        return;
    }

    // A height of 290 gives a scale of 1 and 164 gives 0.5; smoothed is untouched, so the next
    // updateBands recomputes the ends from it.
    const float scale = ((float) getHeight() - 38.0f) / 252.0f;
    barsPath.clear();
    for (int band = 0; band < numBars; ++band)
    {
        auto& end = barEnds[(size_t) band];
        end *= scale;
        if (std::abs (end - centreLine()) > visibleFromCentre)
            addBar (band, end);
    }
    repaint();
}

template <int Mode>
void QVTL_MbCorrComponent<Mode>::paint (juce::Graphics& g)
{
    QVTL_BandRuller::paintBandMeter (g,
                                     getLocalBounds(),
                                     pictures,
                                     ruler,
                                     backgroundsPath,
                                     barsPath,
                                     gradientColours,
                                     barGradient);
}

template class QVTL_MbCorrComponent<0>;
template class QVTL_MbCorrComponent<1>;
template class QVTL_MbCorrComponent<2>;
