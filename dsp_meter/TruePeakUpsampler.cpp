/*
 * Computes the upsampled signal of one channel, or only its peak, through a cascade of 2x stages
 * built from JUCE's half-band FIR designs. run feeds the input in chunks of at most chunkSamples.
 * The first stage's inputs get the doubled samples, and each stage's filterStage writes its
 * doubled outputs as the next stage's inputs. The last stage hands its outputs to a sink:
 * PeakOfOutputs keeps the largest finite magnitude, and OutputsInOrder writes every value.
 * Per-channel histories carry over between calls, so prepare must run first, and reset returns
 * those histories to silence.
 */
#include "TruePeakUpsampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace juce::qv::dsp_meter
{
void TruePeakUpsampler::prepare (int channels, int numStages)
{
    // Negative channel counts become 0, and the stages are rebuilt from scratch, so any earlier
    // history is dropped.
    numChannels = juce::jmax (0, channels);
    stages.clear();

    for (int n = 0; n < numStages; ++n)
    {
        // The upsampling filters of juce::dsp::Oversampling at maximum quality.
        const float transitionWidth = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const float stopbandDb = -90.0f + 10.0f * (float) n;
        auto design =
            juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth,
                                                                                      stopbandDb);
        const float* fir = design->getRawCoefficients();
        const int length = (int) design->getFilterOrder() + 1; // odd
        const int half = length / 2;

        // That implementation keeps inputs (times 2) at the even positions 0, 2, .. length - 1
        // of its state, the newest at length - 1, and adds the pairs of even taps below half;
        // the odd output is the centre tap on position half + 1.
        Stage s;
        // Example for a 7-tap filter: half is 3, historyLength 4, the taps are fir[0] and fir[2],
        // centreTap is fir[3] and centreIndex is 2. An even output pairs the outer two of its four
        // inputs with fir[0] and the middle two with fir[2].
        s.historyLength = (length + 1) / 2;
        for (int k = 0; k < half; k += 2)
            s.taps.push_back (fir[k]);
        s.centreTap = fir[half];
        s.centreIndex = (half + 1) / 2;
        // Stage n receives chunkSamples << n inputs per chunk, since each earlier stage doubles
        // the count; with 128 samples, stage 2 needs room for 512 new inputs after its history.
        const auto inputsLength = (size_t) (s.historyLength - 1 + (chunkSamples << n));
        s.inputs.assign ((size_t) numChannels, std::vector<float> (inputsLength, 0.0f));
        stages.push_back (std::move (s));
    }
}

void TruePeakUpsampler::reset() noexcept
{
    // Zeroing every history makes the next call start as if silence preceded it.
    for (auto& s : stages)
        for (auto& channelInputs : s.inputs)
            std::fill (channelInputs.begin(), channelInputs.end(), 0.0f);
}

namespace
{
    /** The 2n outputs of one stage for n new inputs that follow its history in `in`; pairs
        (even, odd) go to emit, four at a time in vector lanes where they can. */
    template <typename Emit>
    void filterStage (const float* taps,
                      int numTaps,
                      float centreTap,
                      int historyLength,
                      int centreIndex,
                      const float* in,
                      int n,
                      Emit& emit) noexcept
    {
        // Output i spans in[i] to in[i + newestOffset]. Each tap multiplies a mirrored pair of
        // inputs, so only the first half of the symmetric filter needs storing.
        const int newestOffset = historyLength - 1;
        int i = 0;

#if defined(__SSE2__)
        // Sixteen outputs per round: four independent sums keep the additions flowing.
        const __m128 centre = _mm_set1_ps (centreTap);
        // Each round takes 16 outputs; the fewer than 16 left at the end of a chunk go to the
        // scalar loop below.
        for (; i + 16 <= n; i += 16)
        {
            __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
            const float* oldest = in + i;
            const float* newest = in + i + newestOffset;
            for (int j = 0; j < numTaps; ++j)
            {
                const __m128 t = _mm_set1_ps (taps[j]);
                a0 = _mm_add_ps (
                    a0,
                    _mm_mul_ps (t, _mm_add_ps (_mm_loadu_ps (oldest + j), _mm_loadu_ps (newest - j))));
                a1 = _mm_add_ps (
                    a1,
                    _mm_mul_ps (t,
                                _mm_add_ps (_mm_loadu_ps (oldest + 4 + j), _mm_loadu_ps (newest + 4 - j))));
                a2 = _mm_add_ps (
                    a2,
                    _mm_mul_ps (t,
                                _mm_add_ps (_mm_loadu_ps (oldest + 8 + j), _mm_loadu_ps (newest + 8 - j))));
                a3 = _mm_add_ps (
                    a3,
                    _mm_mul_ps (t,
                                _mm_add_ps (_mm_loadu_ps (oldest + 12 + j), _mm_loadu_ps (newest + 12 - j))));
            }
            // Each lane's odd output needs only the centre tap times a single input.
            const float* c = in + i + centreIndex;
            emit.four (i, a0, _mm_mul_ps (centre, _mm_loadu_ps (c)));
            emit.four (i + 4, a1, _mm_mul_ps (centre, _mm_loadu_ps (c + 4)));
            emit.four (i + 8, a2, _mm_mul_ps (centre, _mm_loadu_ps (c + 8)));
            emit.four (i + 12, a3, _mm_mul_ps (centre, _mm_loadu_ps (c + 12)));
        }
#endif

        // The same sum in the same order, one output at a time.
        for (; i < n; ++i)
        {
            float acc = 0.0f;
            for (int j = 0; j < numTaps; ++j)
                acc = acc + taps[j] * (in[i + j] + in[i + newestOffset - j]);
            emit.one (i, acc, centreTap * in[i + centreIndex]);
        }
    }

    /** Writes a stage's outputs, times the next stage's zero-stuffing gain of 2, as that
        stage's new inputs. */
    struct NextStageInputs
    {
        float* inputs;

#if defined(__SSE2__)
        void four (int i, __m128 even, __m128 odd) noexcept
        {
            const __m128 two = _mm_set1_ps (2.0f);
            // unpacklo gives even0, odd0, even1, odd1 and unpackhi gives the other two pairs, so
            // eight interleaved inputs land from 2 * i onwards.
            _mm_storeu_ps (inputs + 2 * i, _mm_mul_ps (two, _mm_unpacklo_ps (even, odd)));
            _mm_storeu_ps (inputs + 2 * i + 4, _mm_mul_ps (two, _mm_unpackhi_ps (even, odd)));
        }
#endif
        void one (int i, float even, float odd) noexcept
        {
            inputs[2 * i] = 2.0f * even;
            inputs[2 * i + 1] = 2.0f * odd;
        }
    };

    /** The largest absolute output; NaN and infinity never count. */
    struct PeakOfOutputs
    {
        float peak = 0.0f;

        static float finiteMagnitude (float v) noexcept
        {
            const float a = std::abs (v);
            // A NaN fails the comparison and infinity exceeds the largest finite float, so both
            // count as 0.
            return a <= std::numeric_limits<float>::max() ? a : 0.0f;
        }

#if defined(__SSE2__)
        __m128 lanes = _mm_setzero_ps();

        void four (int, __m128 even, __m128 odd) noexcept
        {
            const __m128 signBits = _mm_set1_ps (-0.0f);
            const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
            for (__m128 v : { even, odd })
            {
                // Clearing the sign bit gives the magnitude. The compare mask is all ones only for
                // finite magnitudes, so NaN and infinity become 0 before the max.
                const __m128 a = _mm_andnot_ps (signBits, v);
                lanes = _mm_max_ps (lanes, _mm_and_ps (a, _mm_cmple_ps (a, largest))); // NaN, inf: 0
            }
        }

        float result() const noexcept
        {
            alignas (16) float l[4];
            _mm_store_ps (l, lanes);
            // The scalar outputs at a chunk's end go to peak and the vector outputs go to lanes,
            // so both are combined here.
            return std::max ({ peak, l[0], l[1], l[2], l[3] });
        }
#else
        float result() const noexcept { return peak; }
#endif
        void one (int, float even, float odd) noexcept
        {
            peak = std::max ({ peak, finiteMagnitude (even), finiteMagnitude (odd) });
        }

        void chunkDone (int) noexcept {}
    };

    /** Writes the outputs in order. */
    struct OutputsInOrder
    {
        float* out;

#if defined(__SSE2__)
        void four (int i, __m128 even, __m128 odd) noexcept
        {
            _mm_storeu_ps (out + 2 * i, _mm_unpacklo_ps (even, odd));
            _mm_storeu_ps (out + 2 * i + 4, _mm_unpackhi_ps (even, odd));
        }
#endif
        void one (int i, float even, float odd) noexcept
        {
            out[2 * i] = even;
            out[2 * i + 1] = odd;
        }

        // outputs is the chunk's input count times the factor, so the next chunk writes right
        // after this one.
        void chunkDone (int outputs) noexcept { out += outputs; }
    };
} // namespace

template <typename Sink>
void TruePeakUpsampler::run (int channel, const float* samples, int count, Sink& sink) noexcept
{
    // peakOf and process call run only when stages are present, so last is a valid index.
    const auto last = stages.size() - 1;

    for (int start = 0; start < count; start += chunkSamples)
    {
        int n = juce::jmin (chunkSamples, count - start);

        auto& first = stages.front();
        // New inputs go after the historyLength - 1 kept ones, doubled as the first stage's
        // zero-stuffing gain.
        float* firstInputs = first.inputs[(size_t) channel].data() + first.historyLength - 1;
        for (int i = 0; i < n; ++i)
            firstInputs[i] = 2.0f * samples[start + i];

        for (size_t k = 0; k <= last; ++k)
        {
            auto& s = stages[k];
            // The history is moved only after filtering, because the filter still reads it from
            // the start of this buffer.
            float* in = s.inputs[(size_t) channel].data();
            auto filter = [&] (auto& emit)
            {
                filterStage (s.taps.data(),
                             (int) s.taps.size(),
                             s.centreTap,
                             s.historyLength,
                             s.centreIndex,
                             in,
                             n,
                             emit);
            };

            if (k == last)
            {
                filter (sink);
            }
            else
            {
                auto& next = stages[k + 1];
                // This stage's outputs become the next stage's new inputs, written straight after
                // that stage's history.
                NextStageInputs writer { next.inputs[(size_t) channel].data() + next.historyLength - 1 };
                filter (writer);
            }

            // The newest inputs become the history of the next chunk.
            std::memmove (in, in + n, (size_t) (s.historyLength - 1) * sizeof (float));
            // Each stage doubles the count: a 128-sample chunk through two stages yields 256 and
            // then 512 outputs, so chunkDone receives 512.
            n *= 2;
        }

        sink.chunkDone (n);
    }
}

float TruePeakUpsampler::peakOf (int channel, const float* samples, int count) noexcept
{
    // An out-of-range channel yields 0 without touching the per-channel buffers.
    if (channel < 0 || channel >= numChannels)
        return 0.0f;

    PeakOfOutputs peak;
    if (stages.empty())
    {
        // With no stages the factor is 1, so the peak is that of the input samples themselves.
        for (int i = 0; i < count; ++i)
            peak.peak = std::max (peak.peak, PeakOfOutputs::finiteMagnitude (samples[i]));
        return peak.peak;
    }

    run (channel, samples, count, peak);
    return peak.result();
}

void TruePeakUpsampler::process (int channel, const float* samples, int count, float* out) noexcept
{
    // An out-of-range channel writes nothing; otherwise out must hold count * getFactor() values.
    if (channel < 0 || channel >= numChannels)
        return;

    if (stages.empty())
    {
        std::copy (samples, samples + count, out);
        return;
    }

    OutputsInOrder writer { out };
    run (channel, samples, count, writer);
}
} // namespace juce::qv::dsp_meter
