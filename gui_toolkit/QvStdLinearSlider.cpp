/*
 * Draws a linear slider through a look-and-feel that keeps its shapes as cached paths. resized()
 * takes the track thickness from getSliderLayout, rebuilds the track and ring paths and marks both
 * caches invalid. drawLinearSlider and drawLabel then rebuild the bar and the text path only when
 * the slider value differs from the one they last built for. getSliderLayout puts a value box, at
 * least 14 pixels on each side, left of a horizontal track or below a vertical one.
 */
#include "QvStdLinearSlider.h"

#include "QvDrawing.h"

namespace juce
{
namespace
{
    bool sameCachedValue (double a, double b) noexcept
    {
        // A relative comparison: 0.5 against 0.5 counts as equal, while invalidCache (-1e6)
        // against 0 differs by 1e6, far above epsilon times 1e6, which forces a rebuild.
        return std::abs (a - b) <= std::numeric_limits<double>::epsilon() * jmax (std::abs (a), std::abs (b));
    }

    void fillIfNotEmpty (Graphics& g, const Path& path, Colour colour)
    {
        if (path.isEmpty())
            return;

        g.setColour (colour);
        g.fillPath (path);
    }
} // namespace

QvStdLinearSlider::QvStdLinearSlider_LAF::QvStdLinearSlider_LAF (QvStdLinearSlider& ownerSlider,
                                                                 bool isHorizontal)
    : owner (ownerSlider), horizontal (isHorizontal)
{
}

QvStdLinearSlider::QvStdLinearSlider_LAF::~QvStdLinearSlider_LAF() = default;

Slider::SliderLayout QvStdLinearSlider::QvStdLinearSlider_LAF::getSliderLayout (Slider& slider)
{
    const int w = slider.getWidth();
    const int h = slider.getHeight();
    const int n = roundToInt ((float) (horizontal ? w : h) / 5.25f);
    const int boxLength = jmax (n, 14);
    // The box length is the slider length over 5.25, at least 14, and a box widened to 14 is
    // centred on its nominal length. Example: width 105 gives a 20-pixel box and a track from x
    // 24; width 42 gives n 8, a 14-pixel box starting at x -3 and a track from x 18.
    const int lengthInset = n < 14 ? (14 - n) / 2 : 0;

    Slider::SliderLayout layout;

    if (horizontal)
    {
        layout.textBoxBounds = { -lengthInset, h < 14 ? -((14 - h) / 2) : 0, boxLength, jmax (h, 14) };
        const int x = jmin (w, boxLength + 4);
        layout.sliderBounds = { x, 0, w - x, h };
    }
    else
    {
        layout.textBoxBounds = { w < 14 ? -((14 - w) / 2) : 0,
                                 h - boxLength - lengthInset,
                                 jmax (w, 14),
                                 boxLength };
        layout.sliderBounds = { 0, 0, w, h - jmin (h, boxLength + 4) };
    }

    return layout;
}

void QvStdLinearSlider::QvStdLinearSlider_LAF::drawLinearSlider (Graphics& g,
                                                                 int x,
                                                                 int y,
                                                                 int width,
                                                                 int height,
                                                                 float,
                                                                 float,
                                                                 float,
                                                                 Slider::SliderStyle,
                                                                 Slider& slider)
{
    const auto value = slider.getValue();

    if (! sameCachedValue (value, barCacheValue))
    {
        barCacheValue = value;

        const auto range = slider.getRange();
        const auto p = (float) ((value - range.getStart()) / (range.getEnd() - range.getStart()));
        const auto b = barThickness;
        const auto s = scale;
        const auto T = trackThickness;

        barPath.clear();
        if (horizontal)
        {
            // The bar starts 2s inside the track and is p * (width - T) + b long; since b = T -
            // 4s, p 0 gives a circle of diameter b and p 1 gives width - 4s, leaving 2s at each
            // end. Example: width 80, T 20 and s 1 give b 16 and, at p 0.5, a 46-pixel bar.
            barPath.addRoundedRectangle ((float) x + 2.0f * s,
                                         (float) y + 2.0f * s,
                                         p * ((float) width - T) + b,
                                         b,
                                         b * 0.5f);
        }
        else
        {
            // A vertical bar grows upward from the bottom of the track, which getSliderLayout
            // places at y 0.
            const auto length = p * ((float) height - T) + b;
            barPath.addRoundedRectangle ((float) x + 2.0f * s,
                                         (float) height - 2.0f * s - length,
                                         b,
                                         length,
                                         b * 0.5f);
        }
    }

    fillIfNotEmpty (g, trackPath, trackColour);
    fillIfNotEmpty (g, ringPath, ringColour);
    fillIfNotEmpty (g, barPath, barColour);
}

void QvStdLinearSlider::QvStdLinearSlider_LAF::drawLabel (Graphics& g, Label& label)
{
    const auto value = owner.getValue();
    const auto boxW = (float) label.getWidth();
    const auto boxH = (float) label.getHeight();

    if (! sameCachedValue (value, textCacheValue))
    {
        textCacheValue = value;

        // The font height is 0.95 * scale of the box's thickness across the text: its height when
        // horizontal, its width when the text is rotated.
        const auto font = getLabelFont (label).withHeight (0.95f * scale * (horizontal ? boxH : boxW));
        label.setFont (font);

        qv::addTextToPath (textPath,
                           font,
                           owner.getTextFromValue (value),
                           Justification::centred,
                           true,
                           0.0f,
                           0.0f,
                           horizontal ? boxW : boxH,
                           horizontal ? boxH : boxW,
                           Font::getDefaultMinimumHorizontalScaleFactor());

        // Rotating by -90 degrees sends (x, y) to (y, -x), and the shift by boxH makes that (y,
        // boxH - x): the start of the text lands at the bottom of the box and it runs upward.
        if (! horizontal) // reads upwards
            textPath.applyTransform (
                AffineTransform::rotation (-MathConstants<float>::halfPi).translated (0.0f, boxH));
    }

    // While the label is being edited its editor shows the text, so only an outline is drawn, and
    // only when the label is enabled.
    if (! label.isBeingEdited())
    {
        fillIfNotEmpty (g, textPath, textColour);
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (Label::outlineColourId));
        g.drawRect (label.getLocalBounds());
    }
}

Label* QvStdLinearSlider::QvStdLinearSlider_LAF::createSliderTextBox (Slider& slider)
{
    return LookAndFeel_V4::createSliderTextBox (slider);
}

QvStdLinearSlider::QvStdLinearSlider (const String& name, bool isHorizontal)
    : QvSlider (name), horizontal (isHorizontal), sliderLookAndFeel (*this, isHorizontal)
{
    sliderLookAndFeel.barCacheValue = QvStdLinearSlider_LAF::invalidCache;
    sliderLookAndFeel.textCacheValue = QvStdLinearSlider_LAF::invalidCache;

    setSliderStyle (horizontal ? LinearHorizontal : LinearVertical);
    setTextBoxStyle (horizontal ? TextBoxLeft : TextBoxBelow, true, 0, 0);
    setSliderSnapsToMousePosition (false);
    setLookAndFeel (&sliderLookAndFeel);
}

// Detaches the member look-and-feel before it is destroyed along with this slider.
QvStdLinearSlider::~QvStdLinearSlider() { setLookAndFeel (nullptr); }

void QvStdLinearSlider::resized()
{
    QvSlider::resized();

    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    auto& laf = sliderLookAndFeel;
    const auto r = laf.getSliderLayout (*this).sliderBounds.toFloat();
    const auto s = laf.scale;
    const auto T = horizontal ? r.getHeight() : r.getWidth();

    laf.trackThickness = T;
    // The bar is 4s thinner than the track, leaving 2s on each side.
    laf.barThickness = T - 4.0f * s;

    laf.trackPath.clear();
    laf.trackPath.addRoundedRectangle (r, T * 0.5f);

    Path ring;
    // Reduced by half the stroke width so that the s-wide stroke lies wholly inside the track.
    ring.addRoundedRectangle (r.reduced (s * 0.5f), (T - s) * 0.5f);
    PathStrokeType (s, PathStrokeType::mitered, PathStrokeType::butt).createStrokedPath (laf.ringPath, ring);

    // A new size changes the bar and text geometry even at the same value, so both are rebuilt on
    // the next paint.
    laf.barCacheValue = QvStdLinearSlider_LAF::invalidCache;
    laf.textCacheValue = QvStdLinearSlider_LAF::invalidCache;
    repaint();
}

} // namespace juce
