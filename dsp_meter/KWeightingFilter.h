#pragma once

namespace juce::qv::dsp_meter
{
/** The BS.1770 frequency weighting of one channel: a high-shelf pre-filter followed by the
    RLB high-pass, two second-order sections run in double precision (direct form I).

    Real-time contract: no allocation anywhere; process is noexcept and may run on the audio
    thread (loudness capture) or the worker (K-meter). One thread per filter at a time.
    prepare only sets coefficients, so a filter prepared again continues from its state.
*/
class KWeightingFilter
{
public:
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    KWeightingFilter() noexcept { reset(); }

    /** Clears both stages' state; coefficients stay. */
    void reset() noexcept;

    /** Sets both stages' coefficients for the sample rate (taken to the nearest integer). */
    void prepare (double sampleRate) noexcept;

    /** Filters count samples in place: the pre-filter over all of them, then the high-pass. */
    void process (float* samples, int count) noexcept;

    /** Pre-filter (stage 1) and high-pass (stage 2) coefficients for a sample rate. */
    static Coefficients preFilterFor (double sampleRate) noexcept;
    static Coefficients highPassFor (double sampleRate) noexcept;

    const Coefficients& getPreFilter() const noexcept { return stage1; }
    const Coefficients& getHighPass() const noexcept { return stage2; }

    /** The eight state values (stage 2's x1, x2, y1, y2, then stage 1's), for tests. */
    void getState (double* out8) const noexcept;

private:
    struct State
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    static void runStage (const Coefficients& c, State& s, float* samples, int count) noexcept;
    static void flushTinyValues (State& s) noexcept;

    Coefficients stage2;
    State state2;
    Coefficients stage1;
    State state1;
};
} // namespace juce::qv::dsp_meter
