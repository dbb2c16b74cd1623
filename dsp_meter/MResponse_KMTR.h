#pragma once

#include "MData_KMTR.h"
#include "MResponse.h"

namespace juce::qv::dsp_meter
{
/** K-meter ballistics: levels rise at once (the peak and the RMS never more than 0.1 dB
    above full scale on the K scale, i.e. offset + 0.1) and fall at 20 dB/s; held maxima stay
    for holdTime seconds after their last rise, then fall at 10 dB/s. A pass of dt seconds
    moves a falling level by rate x dt dB, so the last step may end below the -140 floor.

    Owned by the thread that owns the held record (the worker, or the hub's node reader);
    offset and holdTime are set by the engine on that same thread. */
template <int NumChannels, int NumLevels = NumChannels>
class MResponse_KMTR : public MResponse<NumChannels, MData_KMTR<NumChannels>>
{
public:
    using Record = MData_KMTR<NumChannels>;
    static constexpr float fallDbPerSecond = 20.0f;
    static constexpr float holdFallDbPerSecond = 10.0f;
    static constexpr float defaultHoldSeconds = 2.0f;
    /** Headroom of the displayed levels above full scale (0 dBFS reads offset dB). */
    static constexpr float ceilingAboveFullScaleDb = 0.1f;
    static constexpr float defaultOffsetDb = 12.0f; // K-12

    float holdTimer[(size_t) (2 * NumChannels)] {}; // seconds left: peakHold[0..], then rmsHold[0..]
    float offset = defaultOffsetDb;
    float holdTime = defaultHoldSeconds;

    void update (const Record& block, Record& held) override;
    void decay (Record& held, double elapsedSeconds) override;

    /** Clip reset: nothing is held any more. Each held maximum restarts from its level as it
        stands, with its hold over, so only rises from now on are held again. */
    void releaseHolds (Record& held) noexcept;

protected:
    void blend (Record& previous, const Record& current, Record& out, float factor) override;
};

extern template class MResponse<2, MData_KMTR<2>>;
extern template class MResponse_KMTR<2, 2>;
} // namespace juce::qv::dsp_meter
