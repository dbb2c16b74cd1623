/*
 * A small red clip LED whose shape is its whole bounds and whose shadow layer is a red glow.
 * Painting uses withBrightness on alpha: dark shows a vertical gradient, lit a solid fill. lightUp
 * and resetClip switch state, brightness and neu state, then repaint.
 */
#include "Drak_ClippDiode.h"

#include "gui_toolkit/QVTL_Colours.h"

namespace
{
juce::Colour withBrightness (juce::Colour colour, int fullAlpha, float brightness)
{
    // Scales alpha: fullAlpha 255 at brightness 0.2 gives 51; capped at 255.
    return colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) fullAlpha * brightness)));
}
} // namespace

Drak_ClippDiode::Drak_ClippDiode()
{
    auto& layer = getShadowLayer();
    layer.lightShadow.colour = QVTL_MeterColours[QVTL_MeterColourId::diodeRed];
    layer.darkShadow.colour = QVTL_MeterColours[QVTL_MeterColourId::diodeRed];
    setNeuState (0);
    layer.setVisible (false);
    setOpaque (false);
}

void Drak_ClippDiode::resized()
{
    auto& layer = getShadowLayer();
    layer.spread = 0;
    layer.blurRadius = 5;
    layer.offset = 0;
}

juce::Path Drak_ClippDiode::getShape (int, int)
{
    juce::Path shape;
    shape.addRectangle (getLocalBounds().toFloat());
    return shape;
}

void Drak_ClippDiode::paint (juce::Graphics& g)
{
    const auto c = withBrightness (QVTL_MeterColours[QVTL_MeterColourId::diodeRed], 255, brightness);
    if (lit)
    {
        g.fillAll (c);
        return;
    }

    // Dim ends reach at most alpha 0x80; at 0.2 brightness they get 26 against the band's 51.
    const auto end = withBrightness (QVTL_MeterColours[QVTL_MeterColourId::diodeRedDim], 0x80, brightness);
    juce::ColourGradient gradient (end, 0.0f, 0.0f, end, 0.0f, (float) getHeight(), false);
    gradient.addColour (0.2, c);
    gradient.addColour (0.8, c);
    g.setGradientFill (gradient);
    g.fillAll();
}

void Drak_ClippDiode::lightUp()
{
    // Repeated calls while lit cause no repaint.
    if (lit)
        return;

    lit = true;
    brightness = 1.0f;
    setNeuState (1);
    repaint();
}

void Drak_ClippDiode::resetClip()
{
    brightness = darkBrightness;
    setNeuState (0);
    getShadowLayer().setVisible (false);
    lit = false;
    repaint();
}
