#pragma once

// Renders at the window scales the editor gives (0.5 to 2), and the check that a meter drawn at
// scale 2 shows what it shows at scale 1.

#include "QvGuiTestHarness.h"

namespace qvtest::scales
{
/** The component drawn as a window at that scale draws it (its pixels: size x scale). */
inline juce::Image renderAt (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB,
                       juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale),
                       true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

/** Each 2 x 2 block of pixels averaged: a render at scale 2 brought to the pixels of scale 1. */
inline juce::Image halved (const juce::Image& image)
{
    juce::Image out (juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, true);
    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x)
        {
            int sum[4] = {};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                {
                    const auto c = image.getPixelAt (2 * x + dx, 2 * y + dy);
                    sum[0] += c.getAlpha();
                    sum[1] += c.getRed();
                    sum[2] += c.getGreen();
                    sum[3] += c.getBlue();
                }
            out.setPixelAt (x,
                            y,
                            juce::Colour::fromRGBA ((juce::uint8) (sum[1] / 4),
                                                    (juce::uint8) (sum[2] / 4),
                                                    (juce::uint8) (sum[3] / 4),
                                                    (juce::uint8) (sum[0] / 4)));
        }
    return out;
}

/** Renders the meter at 0.5, 1 and 2, writes them as scale_<name>_<scale>.png for a person to
    look at, and checks that scale 2 shows what scale 1 shows: the same parts in the same places
    (edges and glyphs fall on other pixels at each scale; a part drawn at another place or size
    differs over far more pixels than that). */
inline void checkScales (juce::Component& meter, const juce::String& name)
{
    const auto atHalf = renderAt (meter, 0.5f);
    const auto atOne = renderAt (meter, 1.0f);
    const auto atTwo = renderAt (meter, 2.0f);
    qvtest::gui::writeRender (atHalf, "scale_" + name + "_0.5");
    qvtest::gui::writeRender (atOne, "scale_" + name + "_1");
    qvtest::gui::writeRender (atTwo, "scale_" + name + "_2");

    EXPECT_EQ (atHalf.getBounds(), juce::Rectangle<int> (meter.getWidth() / 2, meter.getHeight() / 2))
        << name;
    EXPECT_EQ (atTwo.getBounds(), juce::Rectangle<int> (2 * meter.getWidth(), 2 * meter.getHeight())) << name;

    const auto differing = qvtest::gui::countDifferences (halved (atTwo), atOne, 48);
    EXPECT_LT (differing, meter.getWidth() * meter.getHeight() / 50) << name;
}
} // namespace qvtest::scales
