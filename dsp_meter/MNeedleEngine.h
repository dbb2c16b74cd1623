#pragma once

#include "MEngine.h"
#include "MeterMath.h"

#include <atomic>

namespace juce::qv::dsp_meter
{
/** Engine of the needle meters and the LED-bar meter: per channel the peak of the newest hop
    and the RMS of the whole frame in dBFS, given needle ballistics by Response.

    Configuration (style or type, reference shift, keep-max) and resets may be requested from
    any thread; the worker applies them at the start of its next pass (or prepare does, while
    the worker is not processing), so they never touch records the worker is using. The
    getters report the requested configuration at once.
*/
template <int NumChannels, int RecordChannels, typename Record, typename Response>
class MNeedleEngine : public MEngine<NumChannels, Record>
{
    using Base = MEngine<NumChannels, Record>;

public:
    static constexpr float lowestAmplitude = 9.999993e-10f; // -180 dB
    static constexpr float highestAmplitude = 1.0000008e9f; // +180 dB

    explicit MNeedleEngine (const MClock& clockToUse) : Base (Record::makeFloor(), clockToUse)
    {
        requestedStyle.store (response.style);
        requestedShift.store (response.shift);
        requestedKeepMax.store (response.keepMax != 0);
        applyReset();
    }

    Response& getResponse() override { return response; }

    /** Applies what is pending and resets; the arguments are not used. */
    void prepare (int, int, double) override
    {
        applyPendingChanges();
        resetRequested.store (false);
        applyReset();
    }

    void process (const juce::AudioBuffer<float>& frame, int hop) override
    {
        const int n = frame.getNumSamples();
        const int channels = juce::jmin (frame.getNumChannels(), RecordChannels);
        const bool silent = frame.hasBeenCleared();

        for (int c = 0; c < channels; ++c)
        {
            float peak = 0.0f, rms = 0.0f;
            if (! silent && n >= 1)
            {
                const float* data = frame.getReadPointer (c);
                rms = meter_math::rmsOf (data, 0, n);
                peak = meter_math::peakOfNewest (data, n, hop);
            }

            const float peakDb = meter_math::amplitudeToDb (peak, lowestAmplitude, highestAmplitude);
            const float rmsDb = meter_math::amplitudeToDb (rms, lowestAmplitude, highestAmplitude);
            auto& block = this->blockRecord;
            block.peak[c] = block.peakHold[c] = block.peakMax[c] = peakDb;
            block.rms[c] = block.rmsMax[c] = rmsDb;
        }
    }

    void applyPendingChanges() noexcept override
    {
        bool reset = resetRequested.exchange (false);

        const float shift = requestedShift.load();
        if (shift != response.shift)
            response.applyShift (shift);

        const int style = requestedStyle.load();
        if (style != response.style)
        {
            response.applyStyle (style);
            reset = true;
        }

        response.keepMax = requestedKeepMax.load() ? 1 : 0;

        if (reset)
            applyReset();
    }

    //==============================================================================
    // Any thread.

    /** Asks the worker to put every level at the rest level (reference less shift) and both
        maxima at -181, with no hold pending. */
    void reset() noexcept { resetRequested.store (true); }

    /** A shift moves the fall target only; values below it stay until a signal raises them. */
    void setShift (float shiftDb) noexcept { requestedShift.store (shiftDb); }
    void setKeepMax (bool keep) noexcept { requestedKeepMax.store (keep); }

    float getShift() const noexcept { return requestedShift.load(); }
    bool getKeepMax() const noexcept { return requestedKeepMax.load(); }
    float getReference() const noexcept { return response.referenceLevelFor (requestedStyle.load()); }
    float getRestLevel() const noexcept { return getReference() - getShift(); }

protected:
    /** Style or type change: false (and nothing happens) when it equals the current one. */
    bool requestStyle (int style) noexcept { return requestedStyle.exchange (style) != style; }

    int getRequestedStyle() const noexcept { return requestedStyle.load(); }

    /** Worker (or prepare): the reset itself. */
    void applyReset() noexcept
    {
        const float level = response.resetLevel();
        this->blockRecord.fill (level, Response::restMax);
        this->heldRecord.fill (level, Response::restMax);
        response.clearHolds();

        const double t = this->clock->now();
        this->publishBuffer.publishRecord (this->heldRecord, t);
        this->publishBuffer.restartReaders (t);
    }

    Response response;

private:
    std::atomic<int> requestedStyle { 0 };
    std::atomic<float> requestedShift { 0.0f };
    std::atomic<bool> requestedKeepMax { false };
    std::atomic<bool> resetRequested { false };
};
} // namespace juce::qv::dsp_meter
