#pragma once

#include "MEngine.h"
#include "MResponse_LEVEL.h"
#include "MeterMath.h"

#include <atomic>

namespace juce::qv::dsp_meter
{
/** Level-bar engine: per channel the peak (mode 0) or the RMS (mode 1) of the newest hop in
    dBFS, with hold, maximum and clip flag.

    mode, record resets and level resets may be set from any thread; the worker applies
    them at the start of its next pass (prepare applies them while the worker is not
    processing), so they never touch the records or timers the worker is using.
*/
template <int NumChannels>
class MEngine_LEVEL : public MEngine<NumChannels, MData_LEVEL>
{
    using Base = MEngine<NumChannels, MData_LEVEL>;

public:
    static constexpr float lowestAmplitude = 9.9999977e-7f; // -120 dB
    static constexpr float highestAmplitude = 1000000.19f; // +120 dB

    enum Mode : int
    {
        peakMode = 0,
        rmsMode = 1
    };

    explicit MEngine_LEVEL (const MClock& clockToUse = MClock::system())
        : Base (MData_LEVEL::makeFloor(), clockToUse)
    {
        applyReset();
    }

    MResponse_LEVEL<NumChannels>& getResponse() override { return response; }

    /** Applies what is pending and resets the records; the arguments are not used. */
    void prepare (int, int, double) override
    {
        resetRequested.store (false);
        applyPendingChanges();
        applyReset();
    }

    void process (const juce::AudioBuffer<float>& frame, int hop) override
    {
        const int m = mode.load (std::memory_order_relaxed);
        if (m != peakMode && m != rmsMode)
            return;

        const int n = frame.getNumSamples();
        const int channels = juce::jmin (frame.getNumChannels(), MData_LEVEL::numChannels);
        const bool silent = frame.hasBeenCleared();
        const int newest = juce::jlimit (0, n, hop);
        auto& block = this->blockRecord;

        for (int c = 0; c < channels; ++c)
        {
            if (m == rmsMode && hop < 1)
            {
                block.level[c] = block.peakHold[c] = block.peakMax[c] = MData_LEVEL::floorLevel;
                block.clip[c] = 0;
                continue;
            }

            float v = 0.0f;
            if (! silent)
            {
                const float* data = frame.getReadPointer (c);
                v = m == peakMode ? meter_math::peakOfNewest (data, n, hop)
                                  : meter_math::rmsOf (data, n - newest, newest);
            }

            const float level = meter_math::amplitudeToDb (v, lowestAmplitude, highestAmplitude);
            block.level[c] = block.peakHold[c] = block.peakMax[c] = level;
            block.clip[c] = level >= 0.0f ? 1 : 0;
        }
    }

    void applyPendingChanges() noexcept override
    {
        if (levelResetRequested.exchange (false))
            response.releaseHolds();
        if (resetRequested.exchange (false))
            applyReset();
    }

    //==============================================================================
    // Any thread.

    /** 0 measures the peak, 1 the RMS of the newest hop; other values freeze the block. */
    void setMode (int newMode) noexcept { mode.store (newMode); }
    int getMode() const noexcept { return mode.load(); }

    /** Puts every record at -120 with clips cleared (timers and latches stay). */
    void reset() noexcept { resetRequested.store (true); }

    /** Level reset of a bar pair: releases both holds and the clip latches. */
    void resetLevels() noexcept { levelResetRequested.store (true); }

private:
    void applyReset() noexcept
    {
        this->blockRecord.setToFloor();
        this->heldRecord.setToFloor();
        const double t = this->clock->now();
        this->publishBuffer.publishRecord (this->heldRecord, t);
        this->publishBuffer.restartReaders (t);
    }

    MResponse_LEVEL<NumChannels> response;
    std::atomic<int> mode { peakMode };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> levelResetRequested { false };
};
} // namespace juce::qv::dsp_meter
