#include "dsp_meter/KWeightingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using juce::qv::dsp_meter::KWeightingFilter;

namespace
{
// The two sections as ITU-R BS.1770 publishes them for 48 kHz, evaluated at a physical
// frequency: the response every other rate must reproduce.
double bs1770MagnitudeDb (double hz)
{
    const double w = 2.0 * M_PI * hz / 48000.0;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const auto shelf = (1.53512485958697 - 2.69169618940638 * z1 + 1.19839281085285 * z2)
                       / (1.0 - 1.69065929318241 * z1 + 0.73248077421585 * z2);
    const auto highPass = (1.0 - 2.0 * z1 + z2) / (1.0 - 1.99004745483398 * z1 + 0.99007225036621 * z2);
    return 20.0 * std::log10 (std::abs (shelf * highPass));
}

// Gain of the filter on a sine, measured on its output after the transient.
double measuredGainDb (double rate, double hz)
{
    KWeightingFilter f;
    f.prepare (rate);
    const int n = (int) rate; // one second
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * hz * i / rate);
    f.process (x.data(), n);

    const int settle = n / 2;
    double in = 0.0, out = 0.0;
    for (int i = settle; i < n; ++i)
    {
        const double s = 0.5 * std::sin (2.0 * M_PI * hz * i / rate);
        in += s * s;
        out += (double) x[(size_t) i] * x[(size_t) i];
    }
    return 10.0 * std::log10 (out / in);
}
} // namespace

TEST (KWeightingFilter, MagnitudeFollowsTheStandardFilterAtEveryRate)
{
    struct Case
    {
        double rate;
        double maxHz;
        double toleranceDb;
    };
    // Away from Nyquist every rate reproduces the 48 kHz response; closer to it the bilinear
    // warping of the lower rates shows.
    const Case cases[] = { { 44100.0, 10000.0, 0.02 }, { 48000.0, 20000.0, 0.002 },
                           { 88200.0, 20000.0, 0.05 }, { 96000.0, 20000.0, 0.05 },
                           { 32000.0, 5000.0, 0.05 },  { 192000.0, 20000.0, 0.05 } };
    const double frequencies[] = {
        20.0, 50.0, 100.0, 500.0, 1000.0, 1500.0, 3000.0, 5000.0, 10000.0, 20000.0
    };

    for (const auto& c : cases)
        for (double hz : frequencies)
        {
            if (hz > c.maxHz)
                continue;
            SCOPED_TRACE (std::to_string (c.rate) + " Hz rate, " + std::to_string (hz) + " Hz tone");
            EXPECT_NEAR (measuredGainDb (c.rate, hz), bs1770MagnitudeDb (hz), c.toleranceDb);
        }

    EXPECT_NEAR (bs1770MagnitudeDb (1000.0), 0.69, 0.02) << "the calibration point: +0.7 dB at 1 kHz";
    EXPECT_NEAR (bs1770MagnitudeDb (8000.0), 4.0, 0.1);
}

TEST (KWeightingFilter, CoefficientsAreTheTableAt48kAndComputedElsewhere)
{
    const auto pre = KWeightingFilter::preFilterFor (48000.4); // nearest integer is 48000
    EXPECT_EQ (pre.b0, 1.5351248979568481);
    EXPECT_EQ (pre.a2, 0.7324807643890381);
    const auto hp = KWeightingFilter::highPassFor (48000.0);
    EXPECT_EQ (hp.b1, -2.0);
    EXPECT_EQ (hp.a1, -1.9900474548339844);

    // One hertz away the formulas run; they land in the last digits of the table.
    const auto near = KWeightingFilter::preFilterFor (48001.0);
    EXPECT_NE (near.b0, pre.b0);
    EXPECT_NEAR (near.b0, pre.b0, 1e-4);
    // The formulas at exactly 48 kHz give the table (stored in single precision).
    const auto hpNear = KWeightingFilter::highPassFor (47999.0);
    EXPECT_NEAR (hpNear.b0, 1.0, 1e-4);
}

TEST (KWeightingFilter, DcDiesSilenceLeavesExactZerosAndNaNDoesNotStick)
{
    KWeightingFilter f;
    f.prepare (48000.0);

    std::vector<float> dc (48000, 0.25f);
    f.process (dc.data(), (int) dc.size());
    EXPECT_LT (std::abs (dc.back()), 1e-3f) << "the high-pass has a double zero at DC";

    std::vector<float> zeros (96000, 0.0f);
    f.process (zeros.data(), (int) zeros.size());
    double state[8];
    f.getState (state);
    for (double v : state)
        EXPECT_EQ (v, 0.0) << "no subnormal tail after silence";

    std::vector<float> nan (64, std::nanf (""));
    f.process (nan.data(), 64);
    std::vector<float> tone (4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) i / 48000.0);
    f.process (tone.data(), (int) tone.size());
    for (float v : tone)
        ASSERT_TRUE (std::isfinite (v)) << "a NaN block must not poison the next ones";
}
