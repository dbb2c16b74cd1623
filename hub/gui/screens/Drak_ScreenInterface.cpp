/*
 * Renders a screen's preview: the default snapshot casts the screen to its component and applies
 * the shared preview rule.
 */
#include "Drak_ScreenInterface.h"

void Drak_ScreenInterface::createSnapshot (juce::Image& target, const juce::Rectangle<int>& thumbnailArea)
{
    // every screen is a component too (see the class comment)
    if (auto* screen = dynamic_cast<juce::Component*> (this))
        renderPreview (*screen, target, thumbnailArea);
}

void Drak_ScreenInterface::renderPreview (juce::Component& screen,
                                          juce::Image& target,
                                          const juce::Rectangle<int>& thumbnailArea)
{
    if (screen.getWidth() < 1 || screen.getHeight() < 1)
        screen.setBounds (0, 0, designWidth, designHeight);

    // For a thumbnail 200 wide: roundToInt (400) / 800 = 0.5, so an 800 x 480 screen becomes a 400
    // x 240 image.
    const auto scale =
        (float) juce::roundToInt (2.0f * (float) thumbnailArea.getWidth()) / (float) designWidth;
    target = screen.createComponentSnapshot (screen.getLocalBounds(), true, scale);
}
