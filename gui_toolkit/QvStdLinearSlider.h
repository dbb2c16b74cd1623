#pragma once

#include "QVTL_Colours.h"
#include "QvSlider.h"

namespace juce
{
/** The standard linear slider: a pill-shaped black track with a thin coloured ring, a value bar
    growing from the track's start, and the value written beside it (left of a horizontal
    slider, below a vertical one, reading upwards) as glyph outlines. It draws through its own
    look-and-feel; the bar and the text are rebuilt only when the value changes or the slider is
    resized, the track only on a resize.

    Thread contract: message thread only.
*/
class QvStdLinearSlider : public QvSlider
{
public:
    class QvStdLinearSlider_LAF : public LookAndFeel_V4
    {
    public:
        QvStdLinearSlider_LAF (QvStdLinearSlider& owner, bool horizontal);
        ~QvStdLinearSlider_LAF() override;

        void drawLabel (Graphics& g, Label& label) override;
        void drawLinearSlider (Graphics& g,
                               int x,
                               int y,
                               int width,
                               int height,
                               float sliderPos,
                               float minSliderPos,
                               float maxSliderPos,
                               Slider::SliderStyle style,
                               Slider& slider) override;
        Label* createSliderTextBox (Slider& slider) override;
        Slider::SliderLayout getSliderLayout (Slider& slider) override;

        QvStdLinearSlider& owner;
        const bool horizontal;
        float scale = 1.0f;
        float trackThickness = 0.0f;
        float barThickness = 0.0f;
        double barCacheValue = invalidCache;
        double textCacheValue = invalidCache;
        Colour barColour { QVTL_MeterColours[QVTL_MeterColourId::meter] };
        Colour trackColour { 0xff000000 };
        Colour ringColour { QVTL_MeterColours[QVTL_MeterColourId::meter] };
        Colour textColour { QVTL_MeterColours[QVTL_MeterColourId::meter] };
        Path trackPath, barPath, ringPath, textPath;

        static constexpr double invalidCache = -1.0e6;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvStdLinearSlider_LAF)
    };

    QvStdLinearSlider (const String& name, bool isHorizontal);
    ~QvStdLinearSlider() override;

    /** Rebuilds track and ring for the new size and invalidates the bar and text, which the next
        paint rebuilds. Nothing happens at a size of 0. */
    void resized() override;

    QvStdLinearSlider_LAF& getSliderLookAndFeel() noexcept { return sliderLookAndFeel; }

private:
    const bool horizontal;
    QvStdLinearSlider_LAF sliderLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvStdLinearSlider)
};

} // namespace juce
