#pragma once

#include "MEngine.h"
#include "MResponse_Correl_WMB.h"

#include <array>
#include <atomic>
#include <cmath>

namespace juce::qv::dsp_meter
{
/** Stereo correlation of the whole signal and of 30, 10 or 3 logarithmic bands between 25 Hz
    and 20 kHz: per band a band-pass pair (left, right) and exponentially smoothed products,
    read out every 100 ms of processed samples.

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

    explicit MEngine_Correl_WMB (const MClock& clockToUse = MClock::system())
        : Base (MData_Correl_WMB::makeFloor(), clockToUse)
    {
        this->blockRecord.bands.assign ((std::size_t) bandCount, 0.0f);
        this->heldRecord.bands.assign ((std::size_t) bandCount, 0.0f);
    }

    MResponse_Correl_WMB<NumChannels>& getResponse() override { return response; }

    /** Any thread: the number of bands (1 to 30; the meter uses 30, 10 or 3) and the smoothing
        time in ms; applied by the worker at its next pass (or by the next prepare). */
    void setBandCount (int count) noexcept
    {
        requestedBandCount.store (juce::jlimit (1, maxBands, count));
        settingsPending.store (true);
    }

    void setIntegrationTime (float ms) noexcept
    {
        requestedIntegrationTime.store (ms > 0.0f ? ms : 1.0f);
        settingsPending.store (true);
    }

    int getRequestedBandCount() const noexcept { return requestedBandCount.load(); }
    float getRequestedIntegrationTime() const noexcept { return requestedIntegrationTime.load(); }

    void prepare (int, int, double newSampleRate) override
    {
        sampleRate = newSampleRate;
        settingsPending.store (false);
        configure();
    }

    void applyPendingChanges() noexcept override
    {
        if (settingsPending.exchange (false))
            configure();
    }

    void process (const juce::AudioBuffer<float>& frame, int hop) override
    {
        if (frame.getNumChannels() < 2 || period <= 0)
            return;

        juce::ScopedNoDenormals noDenormals;
        const int n = frame.getNumSamples();
        const float* left = frame.getReadPointer (0);
        const float* right = frame.getReadPointer (1);
        auto& block = this->blockRecord;

        // The whole frame through the wide-band smoothers.
        for (int i = 0; i < n; ++i)
        {
            const float l = left[i], r = right[i];
            mainLR += (l * r - mainLR) * g;
            mainLL += (l * l - mainLL) * g;
            mainRR += (r * r - mainRR) * g;
            if (++mainCounter >= period)
            {
                mainCounter = 0;
                block.mainPhase = correlation (mainLR, mainLL, mainRR);
            }
        }
        if (! (std::isfinite (mainLR) && std::isfinite (mainLL) && std::isfinite (mainRR)))
            mainLR = mainLL = mainRR = 0.0f;

        // Each sample enters the band filters once: the oldest hop of the frame.
        const int count = juce::jlimit (0, n, hop);
        for (int b = 0; b < bandCount; ++b)
        {
            auto& f = filters[(size_t) b];
            int counter = bandCounters[(size_t) b];
            for (int i = 0; i < count; ++i)
            {
                const float yl = f.left.run (left[i]);
                const float yr = f.right.run (right[i]);
                f.lr += (yl * yr - f.lr) * g;
                f.ll += (yl * yl - f.ll) * g;
                f.rr += (yr * yr - f.rr) * g;
                if (++counter >= period)
                {
                    counter = 0;
                    block.bands[(size_t) b] = correlation (f.lr, f.ll, f.rr);
                }
            }
            bandCounters[(size_t) b] = counter;
            if (! f.isFinite())
                f.clearState(); // a NaN or infinite sample must not stay in the band
        }
    }

    void copyResults (MData_Correl_WMB& out, double) override
    {
        out.bands.resize (this->heldRecord.bands.size());
        out = this->heldRecord;
    }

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
    struct BandPass
    {
        float b0 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;

        float run (float x) noexcept
        {
            const float y = b0 * x + z1;
            z1 = z2 - a1 * y;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    struct BandFilters
    {
        BandPass left, right;
        float ll = 0.0f, rr = 0.0f, lr = 0.0f;

        bool isFinite() const noexcept
        {
            return std::isfinite (left.z1 + left.z2 + right.z1 + right.z2 + ll + rr + lr);
        }
        void clearState() noexcept
        {
            left.z1 = left.z2 = right.z1 = right.z2 = 0.0f;
            ll = rr = lr = 0.0f;
        }
    };

    static float correlation (float lr, float ll, float rr) noexcept
    {
        const float norm = std::sqrt (ll * rr);
        if (! (norm > 1.0e-12f))
            return 0.0f;
        const float r = lr / norm;
        return r > 1.0f ? 1.0f : (r < -1.0f ? -1.0f : (r == r ? r : 0.0f));
    }

    void configure() noexcept
    {
        bandCount = requestedBandCount.load();
        integrationTime = requestedIntegrationTime.load();

        period = (int) std::nearbyint (sampleRate * 100.0 / 1000.0);
        this->heldRecord.mainPhase = this->blockRecord.mainPhase = 0.0f;
        mainCounter = 0;
        mainLR = mainLL = mainRR = 0.0f;
        if (std::nearbyint (sampleRate) > 0.0)
            g = (float) (1.0 - std::exp (-1.0 / (integrationTime * 0.001 * sampleRate)));

        this->blockRecord.bands.assign ((std::size_t) bandCount, 0.0f);
        this->heldRecord.bands.assign ((std::size_t) bandCount, 0.0f);
        response.bandCount = bandCount;

        const double ratio = std::pow ((double) upperHz / lowerHz, 1.0 / bandCount);
        for (int b = 0; b < bandCount; ++b)
        {
            const double centre = lowerHz * std::pow ((double) upperHz / lowerHz, (b + 0.5) / bandCount);
            frequencies[(size_t) b] = { (float) centre,
                                        (float) (centre / std::sqrt (ratio)),
                                        (float) (centre * std::sqrt (ratio)) };

            const double f = centre < 10.0 ? 10.0 : std::min (centre, 0.49 * sampleRate);
            filterHz[(size_t) b] = (float) f;
            BandPass bp;
            if (sampleRate > 0.0)
            {
                const double w0 = 2.0 * juce::MathConstants<double>::pi * f / sampleRate;
                const double alpha = std::sin (w0) * (ratio - 1.0 / ratio) / 2.0;
                bp.b0 = (float) (alpha / (1.0 + alpha));
                bp.b2 = (float) (-alpha / (1.0 + alpha));
                bp.a1 = (float) (-2.0 * std::cos (w0) / (1.0 + alpha));
                bp.a2 = (float) ((1.0 - alpha) / (1.0 + alpha));
            }
            filters[(size_t) b] = { bp, bp, 0.0f, 0.0f, 0.0f };
            bandCounters[(size_t) b] = 0;
        }

        // Publish the cleared values at the new size.
        const double t = this->clock->now();
        auto& buffer = this->publishBuffer;
        const int slot = buffer.claimSlot();
        if (slot >= 0)
        {
            auto& r = buffer.claimedRecord (slot);
            r.bands.resize (this->heldRecord.bands.size());
            r = this->heldRecord;
            buffer.release (slot, t);
        }
        buffer.restartReaders (t);
    }

    MResponse_Correl_WMB<NumChannels> response;
    double sampleRate = 0.0;
    std::array<std::array<float, 3>, (size_t) maxBands> frequencies {};
    std::array<float, (size_t) maxBands> filterHz {};
    std::array<BandFilters, (size_t) maxBands> filters {};
    const float lowerHz = 25.0f, upperHz = 20000.0f;
    int bandCount = 10;
    float integrationTime = 150.0f;
    float g = 0.0f;
    int period = 0;
    std::array<int, (size_t) maxBands> bandCounters {};
    int mainCounter = 0;
    float mainLR = 0.0f, mainLL = 0.0f, mainRR = 0.0f;

    std::atomic<int> requestedBandCount { 10 };
    std::atomic<float> requestedIntegrationTime { 150.0f };
    std::atomic<bool> settingsPending { false };
};
} // namespace juce::qv::dsp_meter
