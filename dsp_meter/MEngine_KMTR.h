#pragma once

#include "KWeightingFilter.h"
#include "MEngine.h"
#include "MResponse_KMTR.h"
#include "WindowSquareSum.h"

#include <atomic>
#include <vector>

namespace juce::qv::dsp_meter
{
/** K-meter engine (K-12, K-14, K-20): per channel the peak of the newest hop and the RMS of
    the whole 600 ms frame (optionally K-weighted), on the K scale, with held maxima and a
    count of passes above full scale.

    A level on the K scale is 20 log10 (v) + offset dB, v limited to -161 ... +25 dBFS
    (8.9125045e-9 ... 17.782799, i.e. 10^(dB / 20)); full scale reads offset dB.

    The RMS window's sum of squares is kept per hop (WindowSquareSum), so a hop costs its own
    samples. With weighting on, the K-weighting runs once over the stream: each new hop goes
    through the channel's filter, continuing its state; when weighting is switched on (or the
    window starts afresh) the whole frame is weighted once from a cleared filter.

    Threads: process, copyResults and applyPendingChanges on the worker; prepare while the worker
    is not processing. Scale, weighting and hold time are requested from any thread (stored before
    settingsPending is raised) and applied by the worker at its next pass; so is the clip reset,
    at the start of the pass. prepare allocates the weighting scratch buffer; nothing allocates
    afterwards.
*/
template <int NumChannels, int NumLevels = NumChannels>
class MEngine_KMTR : public MEngine<NumChannels, MData_KMTR<NumChannels>>
{
    using Record = MData_KMTR<NumChannels>;
    using Base = MEngine<NumChannels, Record>;

public:
    static constexpr float lowestAmplitude = 8.9125045e-9f; // -161 dBFS
    static constexpr float highestAmplitude = 17.782799f; // +25 dBFS
    static constexpr double frameMs = 600.0;

    /** Where each scale's 0 lies below full scale, dB: K-12, K-14, K-20 (scales 0, 1, 2). */
    static constexpr float scaleOffsetsDb[] = { 12.0f, 14.0f, 20.0f };

    /** Offset in dB of a scale; an unknown scale reads as K-12. */
    static float offsetOfScale (unsigned int scale) noexcept;

    explicit MEngine_KMTR (const MClock& clockToUse = MClock::system());

    MResponse_KMTR<NumChannels, NumLevels>& getResponse() override { return response; }

    void prepare (int blockSize, int numChannels, double sampleRate) override;
    void process (const juce::AudioBuffer<float>& frame, int hop) override;
    void copyResults (Record& out, double elapsedSeconds) override;
    void applyPendingChanges() noexcept override;

    //==============================================================================
    // Any thread: settings that the worker applies at its next pass.

    void setScale (unsigned int newScale) noexcept;
    void setWeighting (bool shouldWeight) noexcept;
    void setHoldTime (float seconds) noexcept;

    /** Clip reset (the K-meter's click): the held maxima are released (MResponse_KMTR::
        releaseHolds) and both OVER counts start again from 0; published at once. */
    void requestClipReset() noexcept { clipResetRequested.store (true); }

    /** Worker: the scale offset and weighting in force. */
    float getOffset() const noexcept { return offset; }
    bool isWeighting() const noexcept { return weighting; }

    std::atomic<bool> settingsPending { true };
    std::atomic<bool> requestedWeighting { false };
    std::atomic<unsigned int> requestedScale { 0 };
    std::atomic<float> requestedHoldTime { MResponse_KMTR<NumChannels, NumLevels>::defaultHoldSeconds };
    std::atomic<bool> clipResetRequested { false };

private:
    static constexpr int measuredChannels = 2;

    float toKScale (float v) const noexcept;
    double windowSumOf (int channel, const float* data, int n, int hop) noexcept;
    void applySettings() noexcept;

    MResponse_KMTR<NumChannels, NumLevels> response;
    bool weighting = false;
    unsigned int scale = 0;
    KWeightingFilter weightingFilters[measuredChannels];
    float offset = MResponse_KMTR<NumChannels, NumLevels>::defaultOffsetDb;
    WindowSquareSum rmsWindows[measuredChannels] = { WindowSquareSum (true), WindowSquareSum (true) };
    bool windowWeighted[measuredChannels] = { false, false }; // what each window's hops hold
    std::vector<float> scratch; // a frame of weighted samples
};

extern template class MEngine<2, MData_KMTR<2>>;
extern template class MEngine_KMTR<2, 2>;
} // namespace juce::qv::dsp_meter
