#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The two colour sets that all GUI code shares, addressed by index: set A (16 interface colours)
    and set B (35 meter colours). One instance of each for the whole program, made during static
    initialisation and never changed; any thread may read them. */
extern const std::array<juce::Colour, 16> QVTL_GuiColours;
extern const std::array<juce::Colour, 35> QVTL_MeterColours;
