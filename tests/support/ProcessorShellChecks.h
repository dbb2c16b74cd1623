#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace qvtest
{
struct LayoutCase
{
    int in, out;
    bool accepted;
};

inline juce::AudioChannelSet channelsOf (int count)
{
    return count == 0 ? juce::AudioChannelSet::disabled()
                      : juce::AudioChannelSet::canonicalChannelSet (count);
}

/** The processor's layout with the main buses set to the given channel counts (0 = disabled). */
inline juce::AudioProcessor::BusesLayout
    withMainChannels (const juce::AudioProcessor& processor, int in, int out)
{
    auto layout = processor.getBusesLayout();
    layout.getChannelSet (true, 0) = channelsOf (in);
    layout.getChannelSet (false, 0) = channelsOf (out);
    return layout;
}

// Offers each main layout (the side-chain as the processor has it) and checks the answer.
inline void expectMainLayouts (juce::AudioProcessor& processor, std::initializer_list<LayoutCase> cases)
{
    for (const auto& c : cases)
    {
        EXPECT_EQ (processor.checkBusesLayoutSupported (withMainChannels (processor, c.in, c.out)),
                   c.accepted)
            << c.in << " in, " << c.out << " out";
    }
}

// Runs one bypassed block with the given main layout and reports which channels kept their
// samples (true) or were cleared (false).
inline std::vector<bool> channelsKeptWhenBypassed (juce::AudioProcessor& processor, int in, int out)
{
    EXPECT_TRUE (processor.setBusesLayout (withMainChannels (processor, in, out)));

    const int numChannels =
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, 64);
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f + (float) ch, 64);

    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    std::vector<bool> kept;
    for (int ch = 0; ch < processor.getTotalNumOutputChannels(); ++ch)
        kept.push_back (buffer.getMagnitude (ch, 0, 64) > 0.0f);
    return kept;
}
} // namespace qvtest
