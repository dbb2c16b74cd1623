#pragma once

#include "QvNeuMorphComponent.h"

/** The clip diode at the end of a K-meter bar: a small red LED, dark (a faint cylinder at its
    brightness) or lit (solid), whose shadow layer is a red glow of 5 px shown only while lit.

    The K-meter lights it (brightness 1, glow shown) when its bar reaches full scale or its
    channel's OVER count rises, and resetClip darkens it again. Message thread only.
*/
class Drak_ClippDiode
    : public juce::QvNeuMorphComponent<juce::Qv_ComponentWithHint<juce::Component>,
                                       juce::NeuMorphVariant::outer>
{
public:
    static constexpr float darkBrightness = 0.2f;

    Drak_ClippDiode();

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Path getShape (int blurRadius, int spread) override;

    /** Lit at full brightness with its glow; nothing changes while it is lit already. */
    void lightUp();
    /** Dark at brightness 0.2, glow hidden. */
    void resetClip();

    bool isLit() const noexcept { return lit; }
    float getBrightness() const noexcept { return brightness; }

private:
    bool lit = false;
    float brightness = darkBrightness;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_ClippDiode)
};
