/*
 * Computes the stereo correlation of the whole signal and of a bank of band-pass pairs, from
 * exponentially smoothed L*R, L*L and R*R. Settings requested from any thread are held in atomics
 * and applied by configure, which runs from applyPendingChanges on the worker or directly from
 * prepare. configure rebuilds the period, the smoothing gain and the filters in place, clears all
 * state and publishes the cleared record. Each process call feeds the whole frame to the
 * whole-signal smoothers and only its oldest hop to the band filters; both read out a correlation
 * whenever their counters reach the 100 ms period.
 */
#include "MEngine_Correl_WMB.h"

#include <algorithm>
#include <cmath>

namespace juce::qv::dsp_meter
{
namespace
{
    float correlation (float lr, float ll, float rr) noexcept
    {
        const float norm = std::sqrt (ll * rr);
        // A norm that is not above 1e-12 (silence on either side, or NaN) reads as 0. For example,
        // lr 0.5, ll 1 and rr 0.25 give norm 0.5 and r = 1.
        if (! (norm > 1.0e-12f))
            return 0.0f;
        const float r = lr / norm;
        // Rounding can push r slightly past ±1, so it is clamped. A NaN ratio fails r == r and
        // reads as 0.
        return r > 1.0f ? 1.0f : (r < -1.0f ? -1.0f : (r == r ? r : 0.0f));
    }
} // namespace

template <int NumChannels>
MEngine_Correl_WMB<NumChannels>::MEngine_Correl_WMB (const MClock& clockToUse)
    : Base (MData_Correl_WMB::makeFloor(), clockToUse)
{
    // Sizes both records to the default band count, so they match the filters before the first
    // configure.
    this->blockRecord.bands.assign ((std::size_t) bandCount, 0.0f);
    this->heldRecord.bands.assign ((std::size_t) bandCount, 0.0f);
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::setBandCount (int count) noexcept
{
    requestedBandCount.store (juce::jlimit (1, maxBands, count));
    // The value is stored before the flag is raised, so the worker that clears the flag reads the
    // new count. Non-positive or NaN times become 1 ms.
    settingsPending.store (true);
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::setIntegrationTime (float ms) noexcept
{
    requestedIntegrationTime.store (ms > 0.0f ? ms : 1.0f);
    settingsPending.store (true);
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::prepare (int, int, double newSampleRate)
{
    sampleRate = newSampleRate;
    // configure reads the requested values itself, so an earlier pending flag would only trigger a
    // second, identical rebuild.
    settingsPending.store (false);
    configure();
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::applyPendingChanges() noexcept
{
    if (settingsPending.exchange (false))
        configure();
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::process (const juce::AudioBuffer<float>& frame, int hop)
{
    // Before prepare, or at a rate that rounds the period to 0, period is 0 and the frame is
    // ignored.
    if (frame.getNumChannels() < 2 || period <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    const int n = frame.getNumSamples();
    const float* left = frame.getReadPointer (0);
    const float* right = frame.getReadPointer (1);

    runWholeSignal (left, right, n, hop);

    // Each sample enters the band filters once: the oldest hop of the frame.
    runBands (left, right, juce::jlimit (0, n, hop));
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::copyResults (MData_Correl_WMB& out, double)
{
    copyWholeRecord (out, this->heldRecord);
}

//==============================================================================
template <int NumChannels>
typename MEngine_Correl_WMB<NumChannels>::Products
    MEngine_Correl_WMB<NumChannels>::smoothedSum (const float* left,
                                                  const float* right,
                                                  int count) const noexcept
{
    // The smoothers run from 0 over the samples: each product weighted g (1 - g)^age.
    const double gain = (double) g;
    Products s;
    for (int i = 0; i < count; ++i)
    {
        const float l = left[i], r = right[i];
        s.lr += ((double) (l * r) - s.lr) * gain;
        s.ll += ((double) (l * l) - s.ll) * gain;
        s.rr += ((double) (r * r) - s.rr) * gain;
    }
    return s;
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::runWholeSignal (const float* left,
                                                      const float* right,
                                                      int n,
                                                      int hop) noexcept
{
    // The output period must fall on the frame's last sample, as it does when the frame is a
    // whole number of periods and the count starts from 0.
    if (n % period != 0 || mainCounter != 0 || hop <= 0 || hop > n)
    {
        slidingValid = false;
        runWholeSignalSampleBySample (left, right, n);
        return;
    }

    // The sums are rebuilt from the frame when the sliding form was invalidated, or when the frame
    // or hop length changed, because a^n and a^h depend on both.
    if (! slidingValid || n != slidingFrame || hop != slidingHop)
    {
        const double a = 1.0 - (double) g;
        slidingFrame = n;
        slidingHop = hop;
        decayOverFrame = std::pow (a, (double) n);
        decayOverHop = std::pow (a, (double) hop);
        frameSum = smoothedSum (left, right, n);
        slidingValid = true;
    }
    else
    {
        const Products newest = smoothedSum (left + n - hop, right + n - hop, hop);
        auto slide = [this] (double w, double oldest, double added)
        { return decayOverHop * w - decayOverFrame * oldest + added; };
        // The oldest hop V' had weights a^(n-h) times those in V'. After ageing by h they total
        // a^n V', which is subtracted; the rest of W' ages by a^h, and U adds the newest hop.
        frameSum = { slide (frameSum.lr, oldestHopSum.lr, newest.lr),
                     slide (frameSum.ll, oldestHopSum.ll, newest.ll),
                     slide (frameSum.rr, oldestHopSum.rr, newest.rr) };
    }
    // This frame's oldest hop becomes V' for the next slide.
    oldestHopSum = smoothedSum (left, right, hop);

    // The smoothers continue from their previous value over n samples: the old value decays by a^n
    // and W is added. At 48 kHz the 300 ms frame is 14400 samples, three periods of 4800, so the
    // value read here falls on the frame's last sample.
    main = { decayOverFrame * main.lr + frameSum.lr,
             decayOverFrame * main.ll + frameSum.ll,
             decayOverFrame * main.rr + frameSum.rr };
    this->blockRecord.mainPhase = correlation ((float) main.lr, (float) main.ll, (float) main.rr);

    if (! (std::isfinite (main.lr) && std::isfinite (main.ll) && std::isfinite (main.rr)))
    {
        main = {};
        slidingValid = false; // the next frame is summed afresh
    }
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::runWholeSignalSampleBySample (const float* left,
                                                                    const float* right,
                                                                    int n) noexcept
{
    const double gain = (double) g;
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i], r = right[i];
        main.lr += ((double) (l * r) - main.lr) * gain;
        main.ll += ((double) (l * l) - main.ll) * gain;
        main.rr += ((double) (r * r) - main.rr) * gain;
        // The counter carries across calls, so a period can span two frames.
        if (++mainCounter >= period)
        {
            mainCounter = 0;
            this->blockRecord.mainPhase = correlation ((float) main.lr, (float) main.ll, (float) main.rr);
        }
    }
    if (! (std::isfinite (main.lr) && std::isfinite (main.ll) && std::isfinite (main.rr)))
        main = {};
}

template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::runBands (const float* left, const float* right, int count) noexcept
{
    // Rounds up to whole vectors: 10 bands give 3 groups, and the two unused lanes keep zero
    // coefficients after configure, so their outputs stay 0.
    const int numGroups = (bandCount + lanes - 1) / lanes;
    const Lanes gain = Lanes {} + g;
    auto& bands = this->blockRecord.bands;

    for (int i = 0; i < count; ++i)
    {
        const Lanes xl = Lanes {} + left[i];
        const Lanes xr = Lanes {} + right[i];

        for (int k = 0; k < numGroups; ++k)
        {
            auto& s = groups[(size_t) k];
            // Transposed direct form II with b1 = 0: y = b0 x + z1, z1 = z2 - a1 y, z2 = b2 x - a2
            // y.
            const Lanes yl = s.b0 * xl + s.zl1;
            s.zl1 = s.zl2 - s.a1 * yl;
            s.zl2 = s.b2 * xl - s.a2 * yl;
            const Lanes yr = s.b0 * xr + s.zr1;
            s.zr1 = s.zr2 - s.a1 * yr;
            s.zr2 = s.b2 * xr - s.a2 * yr;
            s.lr += (yl * yr - s.lr) * gain;
            s.ll += (yl * yl - s.ll) * gain;
            s.rr += (yr * yr - s.rr) * gain;
        }

        if (++bandCounter >= period)
        {
            bandCounter = 0;
            for (int b = 0; b < bandCount; ++b)
            {
                const auto& s = groups[(size_t) (b / lanes)];
                const int lane = b % lanes;
                bands[(size_t) b] = correlation (s.lr[lane], s.ll[lane], s.rr[lane]);
            }
        }
    }

    // A NaN or infinite sample must not stay in a band.
    for (int b = 0; b < bandCount; ++b)
    {
        auto& s = groups[(size_t) (b / lanes)];
        const int lane = b % lanes;
        // A sum of the lane's states is non-finite if any state is NaN or infinite, so one test
        // covers all seven. Only that lane is cleared.
        if (! std::isfinite (s.zl1[lane] + s.zl2[lane] + s.zr1[lane] + s.zr2[lane] + s.ll[lane] + s.rr[lane]
                             + s.lr[lane]))
            s.zl1[lane] = s.zl2[lane] = s.zr1[lane] = s.zr2[lane] = s.ll[lane] = s.rr[lane] = s.lr[lane] =
                0.0f;
    }
}

//==============================================================================
template <int NumChannels>
void MEngine_Correl_WMB<NumChannels>::configure() noexcept
{
    bandCount = requestedBandCount.load();
    integrationTime = requestedIntegrationTime.load();

    // Rounded to whole samples: 48 kHz gives 4800 and 44.1 kHz gives 4410.
    period = (int) std::nearbyint (sampleRate * outputPeriodMs / 1000.0);
    this->heldRecord.mainPhase = this->blockRecord.mainPhase = 0.0f;
    mainCounter = 0;
    main = {};
    slidingValid = false;
    // Without a usable rate, g keeps its previous value. At 48 kHz and 150 ms, g = 1 -
    // exp(-1/7200), about 1.39e-4.
    if (std::nearbyint (sampleRate) > 0.0)
        g = (float) (1.0 - std::exp (-1.0 / (integrationTime * 0.001 * sampleRate)));

    this->blockRecord.bands.assign ((std::size_t) bandCount, 0.0f);
    this->heldRecord.bands.assign ((std::size_t) bandCount, 0.0f);
    response.bandCount = bandCount;

    // Clears every lane's coefficients and state, including lanes past the new band count.
    groups.fill (BandGroup {});
    bandCounter = 0;

    // Each band spans the same ratio: for 10 bands, 800^(1/10), about 1.95. Band 0 is centred near
    // 34.9 Hz, with edges at 25 and 48.8 Hz.
    const double ratio = std::pow ((double) upperHz / lowerHz, 1.0 / bandCount);
    for (int b = 0; b < bandCount; ++b)
    {
        const double centre = lowerHz * std::pow ((double) upperHz / lowerHz, (b + 0.5) / bandCount);
        frequencies[(size_t) b] = { (float) centre,
                                    (float) (centre / std::sqrt (ratio)),
                                    (float) (centre * std::sqrt (ratio)) };

        // The constant 0 dB peak-gain band-pass, with a quality factor of 1 / (r - 1/r).
        const double f = centre < 10.0 ? 10.0 : std::min (centre, 0.49 * sampleRate);
        filterHz[(size_t) b] = (float) f;
        // At a zero rate the coefficients stay 0 from the clear above, so the filters output 0.
        if (sampleRate > 0.0)
        {
            const double w0 = 2.0 * juce::MathConstants<double>::pi * f / sampleRate;
            const double alpha = std::sin (w0) * (ratio - 1.0 / ratio) / 2.0;
            auto& s = groups[(size_t) (b / lanes)];
            const int lane = b % lanes;
            s.b0[lane] = (float) (alpha / (1.0 + alpha));
            s.b2[lane] = (float) (-alpha / (1.0 + alpha));
            s.a1[lane] = (float) (-2.0 * std::cos (w0) / (1.0 + alpha));
            s.a2[lane] = (float) ((1.0 - alpha) / (1.0 + alpha));
        }
    }

    // Publish the cleared values at the new size.
    this->publishHeldAndRestartReaders();
}

template class MEngine_Correl_WMB<2>;
} // namespace juce::qv::dsp_meter
