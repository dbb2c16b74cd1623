#pragma once

namespace juce::qv
{
/** The loudness measurement's transport. The numbers are the values of the hub's and the node's
    "LUFS PLAY" parameters and of the loudness engine's requested state. */
enum class LoudnessPlayState : int
{
    ready = 0,
    stopped = 1,
    playing = 2,
    paused = 3
};

constexpr int toInt (LoudnessPlayState state) noexcept { return static_cast<int> (state); }
} // namespace juce::qv
