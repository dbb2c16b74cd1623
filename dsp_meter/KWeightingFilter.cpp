/*
 * Computes the two K-weighting biquads for a sample rate and runs them over float samples in
 * double precision. prepare takes fixed tables at 48 kHz and computed coefficients at other rates.
 * process runs the pre-filter over the whole buffer and then the high-pass over its output, each
 * stage with its own state. It then clears tiny and non-finite values from both states.
 */
#include "KWeightingFilter.h"

#include <cmath>
#include <initializer_list>

namespace juce::qv::dsp_meter
{
namespace
{
    // The 48 kHz design that the other rates are warped from.
    constexpr double designRate = 48000.0;

    // Rounds to the nearest integer under the default rounding mode, so 47999.6 becomes 48000 and
    // takes the fixed table, while 44100.0 takes the computed path.
    double nearestRate (double sampleRate) noexcept { return std::nearbyint (sampleRate); }

    // Stored in single precision, as the fixed 48 kHz table is.
    double single (double v) noexcept { return (double) (float) v; }
} // namespace

void KWeightingFilter::reset() noexcept
{
    state1 = {};
    state2 = {};
}

KWeightingFilter::Coefficients KWeightingFilter::preFilterFor (double sampleRate) noexcept
{
    const double fs = nearestRate (sampleRate);
    if (fs == designRate)
        return { 1.5351248979568481,
                 -2.6916961669921875,
                 1.1983928680419922,
                 -1.6906592845916748,
                 0.7324807643890381 };

    constexpr double q = 0.7071752369554194;
    constexpr double vh = 1.5848647011308554;
    constexpr double vb = 1.2587209302325613;
    constexpr double c = 1.000000000000008;
    // The angle is scaled by 48000 / fs, so at 96 kHz it halves; at exactly 48 kHz, k would equal
    // the constant inside atan.
    const double k = std::tan (std::atan (0.11053183227049436) * designRate / fs);
    const double d = 1.0 + k / q + k * k;

    // Each coefficient is rounded to float but held as double, matching the precision of the 48
    // kHz table; a1 and a2 are the denominator terms that runStage negates.
    return { single ((vh + vb * k / q + c * k * k) / d),
             single (2.0 * (c * k * k - vh) / d),
             single ((vh - vb * k / q + c * k * k) / d),
             single (2.0 * (k * k - 1.0) / d),
             single ((1.0 - k / q + k * k) / d) };
}

KWeightingFilter::Coefficients KWeightingFilter::highPassFor (double sampleRate) noexcept
{
    const double fs = nearestRate (sampleRate);
    if (fs == designRate)
        return { 1.0, -2.0, 1.0, -1.9900474548339844, 0.9900722503662109 };

    constexpr double q = 0.5003270373250421;
    constexpr double g = 1.0049948987146884; // the denominator at 48 kHz: numerator 1, -2, 1 there
    const double k = std::tan (std::atan (0.0024959659153412648) * designRate / fs);
    const double d = 1.0 + k / q + k * k;

    // The numerator keeps the 1, -2, 1 shape scaled by g / d, so b0 + b1 + b2 is zero and the
    // section blocks DC at every rate.
    return { single (g / d),
             single (-2.0 * g / d),
             single (g / d),
             single (2.0 * (k * k - 1.0) / d),
             single ((1.0 - k / q + k * k) / d) };
}

void KWeightingFilter::prepare (double sampleRate) noexcept
{
    stage1 = preFilterFor (sampleRate);
    stage2 = highPassFor (sampleRate);
}

void KWeightingFilter::runStage (const Coefficients& c, State& s, float* samples, int count) noexcept
{
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    // Negating a1 and a2 once lets the loop add every term; the state is worked on in locals and
    // written back after the loop.
    const double na1 = -c.a1, na2 = -c.a2;

    for (int i = 0; i < count; ++i)
    {
        const double x = (double) samples[i];
        const double y = (((c.b0 * x + c.b1 * x1) + c.b2 * x2) + na1 * y1) + na2 * y2;
        samples[i] = (float) y;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }

    s = { x1, x2, y1, y2 };
}

void KWeightingFilter::flushTinyValues (State& s) noexcept
{
    // Silence must not leave subnormal numbers behind (the limit is the float nearest 1e-8),
    // and a NaN or infinite sample must not stay in the recursion for ever.
    constexpr double limit = (double) 1.0e-8f;
    // A non-finite value in any of the four clears the whole stage, because one bad term would
    // feed every later output.
    if (! (std::isfinite (s.x1) && std::isfinite (s.x2) && std::isfinite (s.y1) && std::isfinite (s.y2)))
    {
        s = {};
        return;
    }
    for (double* v : { &s.x1, &s.x2, &s.y1, &s.y2 })
        if (std::abs (*v) <= limit)
            *v = 0.0;
}

void KWeightingFilter::process (float* samples, int count) noexcept
{
    // Empty or null input skips the filtering, but the flush below still runs.
    if (count > 0 && samples != nullptr)
    {
        runStage (stage1, state1, samples, count);
        runStage (stage2, state2, samples, count);
    }

    flushTinyValues (state1);
    flushTinyValues (state2);
}

void KWeightingFilter::getState (double* out8) const noexcept
{
    const double values[8] = { state2.x1, state2.x2, state2.y1, state2.y2,
                               state1.x1, state1.x2, state1.y1, state1.y2 };
    for (int i = 0; i < 8; ++i)
        out8[i] = values[i];
}
} // namespace juce::qv::dsp_meter
