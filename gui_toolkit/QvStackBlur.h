#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce::qv
{
/** Blurs an image in place with the StackBlur algorithm (8-bit arithmetic: a triangular kernel of
    2r + 1 taps, divided through the algorithm's multiply-and-shift tables, edges extended). It
    works on the first byte of every pixel, so it is meant for single-channel images. The radius
    is limited to 2..254. Any thread, on an image no other thread touches. */
void applyStackBlur (Image& image, int radius);

/** The multiplier and shift that together divide a kernel sum by (radius + 1) squared, for a
    radius in 0..254. */
struct StackBlurDivisor
{
    uint32 multiplier;
    int shift;
};

StackBlurDivisor stackBlurDivisor (int radius) noexcept;

} // namespace juce::qv
