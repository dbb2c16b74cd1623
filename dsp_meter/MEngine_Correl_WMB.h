#pragma once

#include "MEngine.h"
#include "MResponse_Correl_WMB.h"

#include <array>
#include <atomic>

namespace juce::qv::dsp_meter
{
/** Stereo correlation of the whole signal and of 30, 10 or 3 logarithmic bands between 25 Hz
    and 20 kHz: per band a band-pass pair (left, right) and exponentially smoothed products,
    read out every 100 ms of processed samples.

    Whole signal: on every hop the smoothers of L*R, L*L and R*R run over the whole 300 ms
    frame, starting from where they ended on the previous frame, and the correlation is read
    where the output period falls. Running them sample by sample would cost the frame on every
    hop; since a smoother is linear, the end value is kept instead as s = a^n s' + W with
    a = 1 - g and W the frame's own weighted sum, and W slides by a hop as
    W = a^h W' - a^n V' + U, U and V the smoothed sums of the newest and the oldest hop (in
    double precision, re-based from the frame after a reset or a non-finite value; errors
    shrink by a^h every hop). Where the output period does not fall at the frame's end (a
    frame that is not a whole number of periods) the frame is run through sample by sample.

    Bands: each sample enters the band filters once (the oldest hop of each frame), four bands
    at a time in the lanes of one vector, with the same single-precision arithmetic per band.

    Threads: prepare while the worker is not processing; process, copyResults and
    applyPendingChanges on the worker. Band count and integration time may be requested from
    any thread: the worker rebuilds its filters at its next pass, in place (every per-band
    array holds the largest band count), so nothing allocates and nothing is re-prepared
    under the worker.
*/
template <int NumChannels>
class MEngine_Correl_WMB : public MEngine<NumChannels, MData_Correl_WMB>
{
    using Base = MEngine<NumChannels, MData_Correl_WMB>;

public:
    static constexpr int maxBands = MData_Correl_WMB::maxBands;
    static constexpr double outputPeriodMs = 100.0;
    static constexpr float lowerHz = 25.0f, upperHz = 20000.0f;

    explicit MEngine_Correl_WMB (const MClock& clockToUse = MClock::system());

    MResponse_Correl_WMB<NumChannels>& getResponse() override { return response; }

    /** Any thread: the number of bands (1 to 30; the meter uses 30, 10 or 3) and the smoothing
        time in ms; applied by the worker at its next pass (or by the next prepare). */
    void setBandCount (int count) noexcept;
    void setIntegrationTime (float ms) noexcept;

    int getRequestedBandCount() const noexcept { return requestedBandCount.load(); }
    float getRequestedIntegrationTime() const noexcept { return requestedIntegrationTime.load(); }

    void prepare (int blockSize, int numChannels, double sampleRate) override;
    void applyPendingChanges() noexcept override;
    void process (const juce::AudioBuffer<float>& frame, int hop) override;
    void copyResults (MData_Correl_WMB& out, double elapsedSeconds) override;

    //==============================================================================
    // Worker (or a single-threaded test).

    int getBandCount() const noexcept { return bandCount; }
    float getIntegrationTime() const noexcept { return integrationTime; }
    int getPeriod() const noexcept { return period; }
    /** Centre, lower and upper edge of a band in Hz. */
    std::array<float, 3> getBandFrequencies (int band) const noexcept { return frequencies[(size_t) band]; }
    /** Frequency the band's filters are tuned to. */
    float getFilterFrequency (int band) const noexcept { return filterHz[(size_t) band]; }

private:
    typedef float Lanes __attribute__ ((vector_size (16)));
    static constexpr int lanes = 4;
    static constexpr int maxGroups = (maxBands + lanes - 1) / lanes;

    // Four bands: the band-pass coefficients (b1 is 0; left and right share them), both
    // filters' transposed direct form II state, and the smoothed products of their outputs.
    struct BandGroup
    {
        Lanes b0 {}, b2 {}, a1 {}, a2 {};
        Lanes zl1 {}, zl2 {}, zr1 {}, zr2 {};
        Lanes lr {}, ll {}, rr {};
    };

    // Smoothed L*R, L*L and R*R of the whole signal.
    struct Products
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;
    };

    void configure() noexcept;
    void runWholeSignal (const float* left, const float* right, int n, int hop) noexcept;
    void runWholeSignalSampleBySample (const float* left, const float* right, int n) noexcept;
    Products smoothedSum (const float* left, const float* right, int count) const noexcept;
    void runBands (const float* left, const float* right, int count) noexcept;

    MResponse_Correl_WMB<NumChannels> response;
    double sampleRate = 0.0;
    std::array<std::array<float, 3>, (size_t) maxBands> frequencies {};
    std::array<float, (size_t) maxBands> filterHz {};
    std::array<BandGroup, (size_t) maxGroups> groups {};
    int bandCount = 10;
    float integrationTime = 150.0f;
    float g = 0.0f;
    int period = 0;
    int bandCounter = 0; // every band sees the same samples, so one counter serves them all
    int mainCounter = 0;
    Products main;

    // The sliding form of the whole-signal smoothers (see the class comment).
    bool slidingValid = false;
    int slidingFrame = 0, slidingHop = 0;
    double decayOverFrame = 0.0, decayOverHop = 0.0; // a^n, a^h
    Products frameSum, oldestHopSum; // W and V

    std::atomic<int> requestedBandCount { 10 };
    std::atomic<float> requestedIntegrationTime { 150.0f };
    std::atomic<bool> settingsPending { false };
};

extern template class MEngine<2, MData_Correl_WMB>;
extern template class MEngine_Correl_WMB<2>;
} // namespace juce::qv::dsp_meter
