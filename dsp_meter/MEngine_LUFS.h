#pragma once

#include "LoudnessHistogram.h"
#include "MEngine.h"
#include "MResponse_LUFS.h"
#include "shared_names/LoudnessPlayState.h"

#include <array>
#include <atomic>

namespace juce::qv::dsp_meter
{
/** Loudness after BS.1770 / EBU R128 on K-weighted 400 ms frames renewed every 100 ms:
    momentary (400 ms) and short-term (3 s) loudness, gated integrated loudness and loudness
    range while the measurement plays, the true peak taken from the capture, limit counts,
    target warnings and extremes, and a small transport (0 ready, 1 stopped, 2 playing,
    3 paused).

    Each 100 ms of audio enters once, as the oldest hop of a frame. The first frames after
    prepare begin with the frame provider's silence, and those after a reset with audio from
    before it: both are skipped. The gated statistics take a block only once its window is
    full of measured audio.

    Threads: process, copyResults and applyPendingChanges run on the worker; prepare while the
    worker is not processing. Settings and resets may be requested from any thread: they are
    atomics that the worker picks up at its next pass, so nothing another thread does touches
    the windows, histograms or records. Nothing allocates after construction.
*/
template <int NumChannels>
class MEngine_LUFS : public MEngine<NumChannels, MData_LUFS>
{
    using Base = MEngine<NumChannels, MData_LUFS>;

public:
    using IntegrLufsContainer = IntegratedLoudnessHistogram;
    using LoudRangeContainer = LoudnessRangeHistogram;

    static constexpr int maxChannels = 5;
    static constexpr int momentaryBlocks = 4; // 400 ms of 100 ms blocks
    static constexpr int shortTermBlocks = 30; // 3 s
    static constexpr float silentPower = IntegratedLoudnessHistogram::silentPower;
    static constexpr double warningHoldMs = 3000.0;
    static constexpr float targetToleranceLu = 1.0f;

    // The transport's numbers are those of the play parameters that request them.
    enum PlayState : int
    {
        ready = toInt (LoudnessPlayState::ready),
        stopped = toInt (LoudnessPlayState::stopped),
        playing = toInt (LoudnessPlayState::playing),
        paused = toInt (LoudnessPlayState::paused)
    };

    /** BS.1770 weight of a channel (L, R, C 1.0; surrounds 1.41). */
    static constexpr double channelWeight (int channel) noexcept { return channel >= 3 ? 1.41 : 1.0; }

    explicit MEngine_LUFS (const MClock& clockToUse = MClock::system());

    MResponse_LUFS<NumChannels>& getResponse() override { return response; }

    /** The capture's running true peak; set by the pipeline before the engine runs. */
    void setTruePeakSource (std::atomic<double>* source) noexcept { truePeakSource = source; }

    void prepare (int blockSize, int numChannels, double sampleRate) override;
    void process (const juce::AudioBuffer<float>& frame, int hop) override;

    /** The transport and the extremes (runTransport), then the held record. */
    void copyResults (MData_LUFS& out, double elapsedSeconds) override;
    void applyPendingChanges() noexcept override;

    //==============================================================================
    // Any thread: requests that the worker applies at its next pass.

    /** Restarts the measured values (the transport and the restart count stay). */
    void reset() noexcept { resetRequested.store (true); }

    void resetTruePeak() noexcept;
    void resetMomentary() noexcept { momentaryResetRequested.store (true); }

    void setRequestedPlayState (int state) noexcept { requestedPlayState.store (state); }
    void setIntegrationTimeMs (int ms) noexcept { requestedIntegrationTimeMs.store (ms); }
    void setTarget (float lufs) noexcept { target.store (lufs); }
    void setHoldWarnings (bool hold) noexcept { holdWarnings.store (hold); }

    /** The short-term limits; setting one also restarts the count kept against it. */
    void setShortTermMin (double lufs) noexcept;
    void setShortTermMax (double lufs) noexcept;

    std::atomic<int> requestedPlayState { ready };
    std::atomic<int> requestedIntegrationTimeMs { 5000 };
    std::atomic<float> target { -23.0f };
    std::atomic<bool> holdWarnings { false };

    //==============================================================================
    // Worker (or tests driving the engine on one thread).

    int getPlayState() const noexcept { return playState; }
    const IntegrLufsContainer& getIntegratedHistogram() const noexcept { return integrated; }
    const LoudRangeContainer& getRangeHistogram() const noexcept { return range; }

private:
    static double energyOf (const float* x, int count) noexcept;
    static float loudnessOf (double power) noexcept;

    // One worker pass of the measurement transport, job by job, in this order.
    void runTransport (double elapsedSeconds) noexcept;
    void followRequestedPlayState (int requested) noexcept;
    void followIntegrationTime (int requestedMs, int requestSeen) noexcept;
    void advancePlayingTime (double elapsedSeconds) noexcept;
    void updatePeakExtremes() noexcept;
    void checkTarget() noexcept;
    void writeStatistics() noexcept;

    void applyReset() noexcept;
    void applyTruePeakReset() noexcept;
    void applyMomentaryReset() noexcept;

    std::atomic<double>* truePeakSource = nullptr;
    MResponse_LUFS<NumChannels> response;
    std::array<std::array<double, momentaryBlocks>, maxChannels> momentary {};
    std::array<std::array<double, shortTermBlocks>, maxChannels> shortTerm {};
    IntegrLufsContainer integrated;
    LoudRangeContainer range;
    std::atomic<double> shortTermMin { -90.0 };
    std::atomic<double> shortTermMax { -12.0 };
    int playState = ready;
    double measuredMs = 0.0;
    double msSinceWarning = 0.0;
    int integrationTimeMs = 5000;
    float maxTruePeak = -120.0f, maxMomentary = -120.0f, lastIntegrated = -120.0f, minIntegrated = 120.0f,
          maxIntegrated = -120.0f;
    bool integrationTimeReached = false, targetWarning = false, targetWarningHold = false;
    int restartCount = 0;

    int numChannels = 0;
    int hopsSincePrepare = 0;
    int momentaryFill = 0;
    int shortTermFill = 0;

    std::atomic<bool> resetRequested { false };
    std::atomic<bool> truePeakResetRequested { false };
    std::atomic<bool> momentaryResetRequested { false };
    std::atomic<bool> shortTermMinChanged { false };
    std::atomic<bool> shortTermMaxChanged { false };
};

extern template class MEngine<2, MData_LUFS>;
extern template class MEngine_LUFS<2>;
} // namespace juce::qv::dsp_meter
