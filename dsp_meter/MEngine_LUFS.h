#pragma once

#include "LoudnessHistogram.h"
#include "MEngine.h"
#include "MResponse_LUFS.h"
#include "shared_names/LoudnessPlayState.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>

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
    static constexpr int momentaryBlocks = 4;
    static constexpr int shortTermBlocks = 30;
    static constexpr float silentPower = IntegratedLoudnessHistogram::silentPower;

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

    explicit MEngine_LUFS (const MClock& clockToUse = MClock::system())
        : Base (MData_LUFS::makeFloor(), clockToUse)
    {
    }

    MResponse_LUFS<NumChannels>& getResponse() override { return response; }

    /** The capture's running true peak; set by the pipeline before the engine runs. */
    void setTruePeakSource (std::atomic<double>* source) noexcept { truePeakSource = source; }

    void prepare (int blockSize, int numChannelsToUse, double sampleRate) override
    {
        (void) blockSize;
        (void) sampleRate;
        numChannels = juce::jlimit (0, maxChannels, numChannelsToUse);
        hopsSincePrepare = 0;
        applyPendingChanges();

        this->blockRecord = MData_LUFS::makeFloor();
        this->heldRecord = MData_LUFS::makeFloor();
        const double t = this->clock->now();
        this->publishBuffer.publishRecord (this->heldRecord, t);
        this->publishBuffer.restartReaders (t);
    }

    void process (const juce::AudioBuffer<float>& frame, int hop) override
    {
        auto& block = this->blockRecord;
        block.truePeak = truePeakSource != nullptr ? truePeakSource->exchange (-120.0) : -120.0;
        maxTruePeak = std::max (maxTruePeak, (float) block.truePeak);

        const int n = frame.getNumSamples();
        if (hop <= 0 || n < hop)
            return;

        // The provider's first frames start with silence that never was audio.
        const int warmUpHops = n / hop - 1;
        if (hopsSincePrepare < warmUpHops)
        {
            ++hopsSincePrepare;
            return;
        }

        const int channels = std::min ({ numChannels, frame.getNumChannels(), maxChannels });
        const double momentaryLength = (double) (momentaryBlocks * hop);
        const double shortTermLength = (double) (shortTermBlocks * hop); // round (3 fs) at every rate
        double zM = 0.0, zS = 0.0;

        for (int c = 0; c < channels; ++c)
        {
            const double energy = energyOf (frame.getReadPointer (c), hop);

            auto& m = momentary[(size_t) c];
            std::move (m.begin() + 1, m.end(), m.begin());
            m.back() = energy;
            auto& s = shortTerm[(size_t) c];
            std::move (s.begin() + 1, s.end(), s.begin());
            s.back() = energy;

            double sumM = 0.0, sumS = 0.0;
            for (double e : m)
                sumM += e;
            for (double e : s)
                sumS += e;
            zM += channelWeight (c) * sumM / momentaryLength;
            zS += channelWeight (c) * sumS / shortTermLength;
        }

        momentaryFill = std::min (momentaryFill + 1, momentaryBlocks);
        shortTermFill = std::min (shortTermFill + 1, shortTermBlocks);

        block.momentary = loudnessOf (zM);
        block.shortTerm = loudnessOf (zS);
        maxMomentary = std::max (maxMomentary, block.momentary);

        // The gated statistics and the limit counts measure while the measurement plays.
        if (playState == playing)
        {
            if (block.shortTerm > (float) (IntegratedLoudnessHistogram::absoluteGate / 10))
            {
                if (shortTermMin.load (std::memory_order_relaxed) > (double) block.shortTerm)
                    ++block.belowShortMinCount;
                if ((double) block.shortTerm > shortTermMax.load (std::memory_order_relaxed))
                    ++block.aboveShortMaxCount;
            }
            if (momentaryFill == momentaryBlocks)
                integrated.addBlock ((float) zM);
            if (shortTermFill == shortTermBlocks)
                range.addBlock ((float) zS);
        }

        block.integrated = (float) integrated.getResult();
        block.loudnessRange = (float) range.getResult();
    }

    void copyResults (MData_LUFS& out, double elapsedSeconds) override
    {
        runTransport (elapsedSeconds);
        out = this->heldRecord;
    }

    void applyPendingChanges() noexcept override
    {
        if (shortTermMinChanged.exchange (false))
            this->blockRecord.belowShortMinCount = this->heldRecord.belowShortMinCount = 0;
        if (shortTermMaxChanged.exchange (false))
            this->blockRecord.aboveShortMaxCount = this->heldRecord.aboveShortMaxCount = 0;
        if (resetRequested.exchange (false))
            applyReset();
        if (truePeakResetRequested.exchange (false))
            applyTruePeakReset();
        if (momentaryResetRequested.exchange (false))
            applyMomentaryReset();
    }

    //==============================================================================
    // Any thread: requests that the worker applies at its next pass.

    /** Restarts the measured values (the transport and the restart count stay). */
    void reset() noexcept { resetRequested.store (true); }

    void resetTruePeak() noexcept
    {
        if (truePeakSource != nullptr)
            truePeakSource->exchange (-120.0);
        truePeakResetRequested.store (true);
    }

    void resetMomentary() noexcept { momentaryResetRequested.store (true); }

    void setRequestedPlayState (int state) noexcept { requestedPlayState.store (state); }
    void setIntegrationTimeMs (int ms) noexcept { requestedIntegrationTimeMs.store (ms); }
    void setTarget (float lufs) noexcept { target.store (lufs); }
    void setHoldWarnings (bool hold) noexcept { holdWarnings.store (hold); }

    /** The short-term limits; setting one also restarts the count kept against it. */
    void setShortTermMin (double lufs) noexcept
    {
        shortTermMin.store (lufs);
        shortTermMinChanged.store (true);
    }
    void setShortTermMax (double lufs) noexcept
    {
        shortTermMax.store (lufs);
        shortTermMaxChanged.store (true);
    }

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
    static double energyOf (const float* x, int count) noexcept
    {
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            a0 += (double) x[i] * (double) x[i];
            a1 += (double) x[i + 1] * (double) x[i + 1];
            a2 += (double) x[i + 2] * (double) x[i + 2];
            a3 += (double) x[i + 3] * (double) x[i + 3];
        }
        for (; i < count; ++i)
            a0 += (double) x[i] * (double) x[i];
        const double e = (a0 + a1) + (a2 + a3);
        return std::isfinite (e) ? e : 0.0; // a NaN or infinite block must not stay in the windows
    }

    static float loudnessOf (double power) noexcept
    {
        const float p = power > (double) silentPower ? (float) power : silentPower;
        return 10.0f * std::log10 (p) - 0.691f;
    }

    void runTransport (double elapsedSeconds) noexcept
    {
        const int r = requestedPlayState.load();
        if (r != playState)
        {
            if (r == playing && (playState == ready || playState == stopped))
            {
                measuredMs = 0.0;
                playState = playing;
                applyReset();
                ++restartCount;
            }
            else if (r == playing)
            {
                playState = playing;
            }
            else if (r >= ready && r <= paused)
            {
                playState = r;
                if (r == ready)
                    applyReset();
            }
        }

        const int requestedTime = requestedIntegrationTimeMs.load();
        if (requestedTime != integrationTimeMs)
        {
            integrationTimeMs = requestedTime;
            measuredMs = 0.0;
            if (playState == playing || playState == paused)
            {
                requestedPlayState.store (stopped);
                playState = stopped;
            }
            applyReset();
            ++restartCount;
        }

        auto& block = this->blockRecord;
        if (playState == playing)
        {
            measuredMs += 1000.0 * elapsedSeconds;
            msSinceWarning += 1000.0 * elapsedSeconds;
            if (measuredMs >= (double) integrationTimeMs)
                integrationTimeReached = true;
        }

        maxTruePeak = std::max (maxTruePeak, (float) block.truePeak);
        maxMomentary = std::max (maxMomentary, block.momentary);

        if (playState == playing && integrationTimeReached)
        {
            const float integratedNow = block.integrated;
            if (std::abs (target.load() - integratedNow) > 1.0f)
            {
                msSinceWarning = 0.0;
                targetWarning = true;
                targetWarningHold = true;
            }
            else if (! holdWarnings.load())
            {
                targetWarning = false;
                if (msSinceWarning > 3000.0)
                    targetWarningHold = false;
            }

            if (integratedNow >= -70.0f && integratedNow != lastIntegrated)
            {
                lastIntegrated = integratedNow;
                minIntegrated = std::min (minIntegrated, integratedNow);
                maxIntegrated = std::max (maxIntegrated, integratedNow);
            }
        }

        for (auto* r2 : { &this->blockRecord, &this->heldRecord })
        {
            r2->maxTruePeak = maxTruePeak;
            r2->maxMomentary = maxMomentary;
            r2->lastIntegrated = lastIntegrated;
            r2->minIntegrated = minIntegrated;
            r2->maxIntegrated = maxIntegrated;
            r2->targetWarning = targetWarning ? 1 : 0;
            r2->targetWarningHold = targetWarningHold ? 1 : 0;
            r2->integrationTimeReached = integrationTimeReached ? 1 : 0;
            r2->measuredMs = measuredMs;
            r2->restartCount = (std::uint32_t) restartCount;
        }
    }

    void applyReset() noexcept
    {
        if (truePeakSource != nullptr)
            truePeakSource->exchange (-120.0);
        for (auto& w : momentary)
            w.fill (0.0);
        for (auto& w : shortTerm)
            w.fill (0.0);
        momentaryFill = shortTermFill = 0;
        hopsSincePrepare = 0; // the frame's older hops hold audio from before the reset
        integrated.reset();
        range.reset();
        maxTruePeak = maxMomentary = lastIntegrated = maxIntegrated = -120.0f;
        minIntegrated = 120.0f;
        integrationTimeReached = targetWarning = targetWarningHold = false;
        msSinceWarning = 0.0;

        this->blockRecord.setToFloorKeepingRestarts();
        this->heldRecord.setToFloorKeepingRestarts();
        this->publishBuffer.restartReaders (this->clock->now());
    }

    void applyTruePeakReset() noexcept
    {
        maxTruePeak = -120.0f;
        for (auto* r : { &this->blockRecord, &this->heldRecord })
        {
            r->truePeak = -120.0;
            r->maxTruePeak = -120.0f;
        }
        this->publishBuffer.restartReaders (this->clock->now());
    }

    void applyMomentaryReset() noexcept
    {
        for (auto& w : momentary)
            w.fill (0.0);
        momentaryFill = 0;
        maxMomentary = -120.0f;
        for (auto* r : { &this->blockRecord, &this->heldRecord })
        {
            r->momentary = -120.0f;
            r->maxMomentary = -120.0f;
        }
        this->publishBuffer.restartReaders (this->clock->now());
    }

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
} // namespace juce::qv::dsp_meter
