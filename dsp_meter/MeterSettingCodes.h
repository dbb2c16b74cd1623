#pragma once

#include <juce_core/juce_core.h>

/** How the hub's and the node's meter-setting parameters translate into engine settings. Both
    processors apply the same values, so the codes live here once. Any thread; no allocation. */
namespace juce::qv::dsp_meter::setting_codes
{
/** The spectrum scale block carries its return speed in byte 8: -96 (0xA0) returns at 32 dB/s,
    -48 (0xD0) at 16, anything else at 8. A value that is not a block of at least 9 bytes gives
    -1 (no change). */
inline float spectrumReturnRateFor (const juce::var& scaleBlock) noexcept
{
    constexpr size_t speedByte = 8;
    const auto* block = scaleBlock.getBinaryData();

    if (block == nullptr || block->getSize() <= speedByte)
        return -1.0f;

    switch ((juce::uint8) (*block)[speedByte])
    {
        case 0xA0:
            return 32.0f;
        case 0xD0:
            return 16.0f;
        default:
            return 8.0f;
    }
}

/** The loudness integration-time choice 0, 1, 2 in milliseconds; -1 for any other choice. */
constexpr int loudnessIntegrationTimeMsFor (int choice) noexcept
{
    switch (choice)
    {
        case 0:
            return 5000;
        case 1:
            return 20000;
        case 2:
            return 45000;
        default:
            return -1;
    }
}
} // namespace juce::qv::dsp_meter::setting_codes
