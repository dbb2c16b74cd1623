#pragma once

#include "MEngine.h"
#include "MResponse_Dorr.h"
#include "MResponse_VU_dbfs.h"
#include "WindowSquareSum.h"

#include <atomic>

namespace juce::qv::dsp_meter
{
/** Engine of the needle meters and the LED-bar meter: per channel the peak of the newest hop
    and the RMS of the whole frame in dBFS, given needle ballistics by Response.

    The RMS window's sum of squares is kept per hop (WindowSquareSum): a hop costs its own
    samples, not the frame's, and reads the same as a sum over the frame.

    Configuration (style or type, reference shift, keep-max) and resets may be requested from
    any thread; the worker applies them at the start of its next pass (or prepare does, while
    the worker is not processing), so they never touch records the worker is using. The
    getters report the requested configuration at once. Nothing allocates.
*/
template <int NumChannels, int RecordChannels, typename Record, typename Response>
class MNeedleEngine : public MEngine<NumChannels, Record>
{
    using Base = MEngine<NumChannels, Record>;

public:
    static constexpr float lowestAmplitude = 9.999993e-10f; // -180 dB
    static constexpr float highestAmplitude = 1.0000008e9f; // +180 dB

    explicit MNeedleEngine (const MClock& clockToUse);

    Response& getResponse() override { return response; }

    /** Applies what is pending and resets; the arguments are not used. */
    void prepare (int blockSize, int numChannels, double sampleRate) override;
    void process (const juce::AudioBuffer<float>& frame, int hop) override;
    void applyPendingChanges() noexcept override;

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
    void applyReset() noexcept;

    Response response;

private:
    WindowSquareSum rmsWindows[(size_t) RecordChannels]; // squares in single precision

    std::atomic<int> requestedStyle { 0 };
    std::atomic<float> requestedShift { 0.0f };
    std::atomic<bool> requestedKeepMax { false };
    std::atomic<bool> resetRequested { false };
};

extern template class MEngine<2, MData_VU_dbfs<2>>;
extern template class MEngine<2, MData_Dorr<2>>;
extern template class MNeedleEngine<2, 2, MData_VU_dbfs<2>, MResponse_VU_dbfs<2, 2>>;
extern template class MNeedleEngine<2, 2, MData_Dorr<2>, MResponse_Dorr<2, 2>>;
} // namespace juce::qv::dsp_meter
