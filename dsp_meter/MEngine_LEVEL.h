#pragma once

#include "MEngine.h"
#include "MResponse_LEVEL.h"

#include <atomic>

namespace juce::qv::dsp_meter
{
/** Level-bar engine: per channel the peak (mode 0) or the RMS (mode 1) of the newest hop in
    dBFS, with hold, maximum and clip flag.

    mode, record resets and level resets may be set from any thread; the worker applies
    them at the start of its next pass (prepare applies them while the worker is not
    processing), so they never touch the records or timers the worker is using. Nothing
    allocates.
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

    explicit MEngine_LEVEL (const MClock& clockToUse = MClock::system());

    MResponse_LEVEL<NumChannels>& getResponse() override { return response; }

    /** Applies what is pending and resets the records; the arguments are not used. */
    void prepare (int blockSize, int numChannels, double sampleRate) override;
    void process (const juce::AudioBuffer<float>& frame, int hop) override;
    void applyPendingChanges() noexcept override;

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
    void applyReset() noexcept;

    MResponse_LEVEL<NumChannels> response;
    std::atomic<int> mode { peakMode };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> levelResetRequested { false };
};

extern template class MEngine<2, MData_LEVEL>;
extern template class MEngine_LEVEL<2>;
} // namespace juce::qv::dsp_meter
