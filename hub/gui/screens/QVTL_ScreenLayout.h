#pragma once

#include <juce_graphics/juce_graphics.h>

/** Places on the 800 x 480 design area of a screen that more than one screen takes; a place that
    one screen alone takes is a constant of that screen. Functions, as juce::Rectangle cannot be
    constexpr here. */
namespace QVTL_ScreenLayout
{
/** The meter of the K-meter and LED-bar screens, above their row of mode buttons. */
inline juce::Rectangle<int> meterArea() noexcept { return { 17, 92, 766, 296 }; }

/** The display of the levels and spectrum screens: the design area 15 px in from every edge. */
inline juce::Rectangle<int> displayArea() noexcept { return { 15, 15, 770, 450 }; }
} // namespace QVTL_ScreenLayout
