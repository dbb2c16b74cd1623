#pragma once

#include "QvFftRuller.h"
#include "QvScaledPicture.h"

#include <array>
#include <functional>

/** The rulers of the 30-band meters: the third-octave band names under the bars, alternating
    between two rows, five value rows labelled at both edges and five grid lines across the bar
    area. The name boxes sit on a 23-pixel pitch from x 35, which matches a 690-pixel bar area at
    x 40, so the meters are laid out 770 wide.

    Thread contract: as QvFftRuller (message thread; atomic dirty flags).
*/
class QVTL_BandRuller : public juce::qv::gui_meter::QvFftRuller
{
public:
    static constexpr int numBands = 30;
    static constexpr int numRows = 5;

    /** 25 Hz to 20 kHz, the meters' label and grid colours, flags raised. */
    QVTL_BandRuller();

    void createLabelsPath (juce::Path& path) override;
    void createGridPath (juce::Path& path) override;

    /** The box of band name i, for a ruler of the given height. */
    static juce::Rectangle<float> bandNameBox (int band, float rulerHeight) noexcept;
    /** The centre line of value row k (0 at the top). */
    static float rowY (int row, float rulerHeight) noexcept;
    static const char* bandName (int band) noexcept;

    /** The row labels, top to bottom. */
    virtual std::array<juce::String, numRows> rowTexts() const = 0;

    //==============================================================================
    // The band meters' common layout over this ruler.

    /** The bar area of a band meter of size w x h: (40, 8, w - 80, h - 38). */
    static juce::Rectangle<float> barAreaFor (int w, int h) noexcept;
    /** Band i's slot within the area (bands of equal pitch, 95 % wide) between top and
        top + slotHeight. */
    static juce::Rectangle<float>
        bandSlot (juce::Rectangle<float> area, int numBars, int band, float top, float slotHeight) noexcept;
    /** Red at the top, yellow from a quarter to half way down, green at the bottom. */
    static juce::ColourGradient barGradient (juce::Rectangle<float> area);
    /** One translucent slot per band over the whole area height. */
    static void makeBandBackgrounds (juce::Path& path, juce::Rectangle<float> area, int numBars);
    /** The meters' background, band slots and bars (gradient or flat), before the scale. */
    static void paintBands (juce::Graphics& g,
                            const juce::Path& backgrounds,
                            const juce::Path& bars,
                            bool useGradient,
                            const juce::ColourGradient& gradient);

    /** What a band meter keeps as pictures at the scale it is shown at: the static layer
        (background, band slots, labels) and its bar gradient. */
    struct Pictures
    {
        juce::qv::QvScaledPicture staticLayer, gradient;
    };

    /** paintBands and then the ruler, as a band meter paints, with what a refresh leaves alike
        kept in pictures: the static layer is drawn again when the ruler's labels are stale or
        the size or scale changed, the gradient when its place does. The labels lie beside the
        bar area, so bars drawn over the picture hide none of them. */
    static void paintBandMeter (juce::Graphics& g,
                                juce::Rectangle<int> area,
                                Pictures& pictures,
                                QVTL_BandRuller& ruler,
                                const juce::Path& backgrounds,
                                const juce::Path& bars,
                                bool useGradient,
                                const juce::ColourGradient& gradient,
                                const std::function<void (juce::Graphics&)>& overBars = {});
};

/** The spectrum's ruler: "0 dB" and four rows by the dB minimum (rounded): down to -96, to -48,
    or to -24. */
class QVTL_RtaRuller : public QVTL_BandRuller
{
public:
    std::array<juce::String, numRows> rowTexts() const override;
};

/** The multiband correlation's ruler: +1 to -1 in steps of 0.5, whatever the range. */
class QVTL_MultiBandCorrelRuller : public QVTL_BandRuller
{
public:
    std::array<juce::String, numRows> rowTexts() const override;
};
