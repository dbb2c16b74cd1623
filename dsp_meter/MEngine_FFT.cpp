/*
 * Turns a frame into a log-frequency spectrum: windowed FFT magnitudes per channel, the loudest
 * channel per bin in dB, bins merged into groups by rounded band index, and a spline through the
 * group levels sampled at each integer band position. prepare sizes all buffers and builds the
 * groups once. process then runs per frame and writes band levels into blockRecord through
 * computeBands, which walks groups and curve positions together from low to high.
 */
#include "MEngine_FFT.h"

#include <algorithm>
#include <cmath>

namespace juce::qv::dsp_meter
{
template <int NumChannels>
MEngine_FFT<NumChannels>::MEngine_FFT (const MClock& clockToUse) : Base (MData_FFT::makeFloor(), clockToUse)
{
}

template <int NumChannels>
int MEngine_FFT<NumChannels>::bandOf (double hz) const noexcept
{
    // lowerHz maps to band 0 and upperHz to numBands, with equal steps per frequency ratio in
    // between.
    return (int) std::nearbyint ((float) (bandFactor * std::log (hz / lowerHz)));
}

template <int NumChannels>
void MEngine_FFT<NumChannels>::prepare (int requestedSize, int numChannelsToUse, double sampleRate)
{
    int order = 0;
    // Takes the smallest power of two not below the requested size, with the order capped at 30: a
    // request of 3000 gives 4096 (order 12). A request of 1 or less gives size 1.
    while ((1 << order) < requestedSize && order < 30)
        ++order;
    size = 1 << order;
    fft = std::make_unique<juce::dsp::FFT> (order);
    numChannels = juce::jmax (0, numChannelsToUse);

    window.assign ((size_t) size, 1.0f);
    if (size > 1)
    {
        const double twoPi = 2.0 * juce::MathConstants<double>::pi;
        double sum = 0.0;
        for (int i = 0; i < size; ++i)
        {
            const double x = (double) i / (size - 1);
            // Four-term Blackman-Harris window, scaled below so that its samples sum to size.
            window[(size_t) i] =
                (float) (0.35875 - 0.48829 * std::cos (twoPi * x) + 0.14128 * std::cos (2.0 * twoPi * x)
                         - 0.01168 * std::cos (3.0 * twoPi * x));
            sum += window[(size_t) i];
        }
        for (auto& w : window)
            w = (float) (w * size / sum);
    }

    // JUCE's frequency-only transform works in place on an array of twice the FFT size.
    work.setSize (juce::jmax (1, numChannels), 2 * size);
    std::fill (work.getWritePointer (0), work.getWritePointer (0) + 2 * size, -180.0f);
    for (int c = 1; c < work.getNumChannels(); ++c)
        work.copyFrom (c, 0, work, 0, 0, 2 * size);
    spectrum.assign ((size_t) juce::jmax (1, size / 2), -180.0f);

    // For example, 48000 / 4096 gives about 11.72 Hz per bin.
    binWidth = (float) (sampleRate / size);
    bandFactor = (float) (numBands / std::log ((double) upperHz / lowerHz));
    buildGroups();
    // Curve position j sits at band j - 1, so position 0 lies one band below band 0.
    for (int j = 0; j < numPositions; ++j)
        curve[(size_t) j] = { (float) (j - 1), -180.0f };

    this->blockRecord.fillFloor();
    this->heldRecord.fillFloor();
    this->publishHeldAndRestartReaders();
}

template <int NumChannels>
void MEngine_FFT<NumChannels>::process (const juce::AudioBuffer<float>& frame, int)
{
    if (fft == nullptr || size < 2)
        return;

    juce::ScopedNoDenormals noDenormals;
    const int bins = size / 2;
    const int channels = std::min ({ numChannels, frame.getNumChannels(), work.getNumChannels() });
    const int n = std::min (size, frame.getNumSamples());
    // With the window's mean at 1, a full-scale sine centred on a bin has a magnitude near size /
    // 2. The factor 2 / size brings it to 1, which reads 0 dB.
    const float scale = 2.0f / (float) size;

    for (int c = 0; c < channels; ++c)
    {
        float* w = work.getWritePointer (c);
        std::fill (w, w + 2 * size, 0.0f);
        const float* x = frame.getReadPointer (c);
        // Frames shorter than size are zero-padded; samples past size are not used.
        for (int i = 0; i < n; ++i)
            w[i] = x[i] * scale * window[(size_t) i];
        fft->performFrequencyOnlyForwardTransform (w);

        for (int i = 0; i < bins; ++i)
        {
            float v = w[i];
            v = v >= lowestBin ? (v <= highestBin ? v : highestBin) : lowestBin; // NaN reads as the floor
            const float db = 20.0f * std::log10 (v);
            // Channels are merged in dB by taking the louder value per bin.
            spectrum[(size_t) i] = c == 0 ? db : std::max (spectrum[(size_t) i], db);
        }
    }
    if (channels == 0)
        std::fill (spectrum.begin(), spectrum.end(), -180.0f);

    computeBands();
}

template <int NumChannels>
void MEngine_FFT<NumChannels>::buildGroups()
{
    const int bins = size / 2;
    groups.assign ((size_t) bins + 2, Point {});
    groupSizes.assign ((size_t) bins + 2, 0);

    // Bin 0 is placed at half a bin width, because the log of 0 Hz is undefined.
    auto bandOfBin = [this] (int i) { return bandOf (i == 0 ? binWidth * 0.5 : (double) i * binWidth); };

    int g = 0;
    // Extra points are added to the left of the measured groups only when the lowest bins do not
    // already reach below band -1. They give the spline neighbours on the left, and computeBands
    // sets their levels by extrapolation.
    if (bins > 1 && bandOfBin (1) < -1)
        extraPoints = 0;
    else if (bandOfBin (0) < -1)
        extraPoints = 1;
    else
        extraPoints = 2;

    if (extraPoints == 1)
        groups[(size_t) g++] = { (float) (bandOfBin (0) - 10), -180.0f };
    else if (extraPoints == 2)
    {
        groups[(size_t) g++] = { -21.0f, -180.0f };
        groups[(size_t) g++] = { -11.0f, -180.0f };
    }

    for (int i = 0; i < bins; ++i)
    {
        const int band = bandOfBin (i);
        // Consecutive bins that round to the same band share one group. The g > extraPoints test
        // keeps the first bin from joining an extra point.
        if (g > extraPoints && (int) groups[(size_t) g - 1].x == band)
            ++groupSizes[(size_t) g - 1];
        else
        {
            groups[(size_t) g] = { (float) band, -180.0f };
            groupSizes[(size_t) g] = 1;
            ++g;
        }
    }
    groupCount = g;
}

template <int NumChannels>
float MEngine_FFT<NumChannels>::curveValue (Point p0, Point p1, Point p2, Point p3, float t) noexcept
{
    // Chord length to the power 0.5 gives centripetal knot spacing. The 1e-7 floor avoids dividing
    // by zero when two points coincide.
    auto knot = [] (Point a, Point b)
    {
        const float dx = b.x - a.x, dy = b.y - a.y;
        return std::pow (std::max (1e-7f, dx * dx + dy * dy), 0.25f);
    };
    const float d01 = knot (p0, p1), d12 = knot (p1, p2), d23 = knot (p2, p3);
    const float m1 = (d12 * (p1.y - p0.y) / d01 + d01 * (p2.y - p1.y) / d12) / (d01 + d12);
    const float m2 = (d23 * (p2.y - p1.y) / d12 + d12 * (p3.y - p2.y) / d23) / (d12 + d23);
    // The parameter runs from 0 at p1.x to 1 at p2.x, and the tangents are scaled by d12 to match.
    const float tt = (t - p1.x) / (p2.x - p1.x);
    const float t2 = tt * tt, t3 = t2 * tt;
    const float v = (2.0f * t3 - 3.0f * t2 + 1.0f) * p1.y + (t3 - 2.0f * t2 + tt) * d12 * m1
                    + (3.0f * t2 - 2.0f * t3) * p2.y + (t3 - t2) * d12 * m2;
    return std::isnan (v) ? p1.y : v;
}

template <int NumChannels>
void MEngine_FFT<NumChannels>::measureGroup (int g, int& nextBin) noexcept
{
    float level = -180.0f;
    const int count = groupSizes[(size_t) g];
    for (int i = 0; i < count; ++i)
        level = i == 0 ? spectrum[(size_t) nextBin + (size_t) i]
                       : std::max (level, spectrum[(size_t) nextBin + (size_t) i]);
    // Extra points own no bins, so their level is left for the extrapolation in computeBands.
    if (count > 0)
        groups[(size_t) g].y = level;
    nextBin += count;
}

template <int NumChannels>
bool MEngine_FFT<NumChannels>::evaluateSegment (int s, int& j, Point p3) noexcept
{
    const Point p0 = groups[(size_t) s - 2], p1 = groups[(size_t) s - 1], p2 = groups[(size_t) s];
    while (j < numPositions && curve[(size_t) j].x <= p2.x)
    {
        const float t = curve[(size_t) j].x;
        const float v = t <= p1.x ? p1.y : (t >= p2.x ? p2.y : curveValue (p0, p1, p2, p3, t));
        curve[(size_t) j].y = v;
        if (t >= 0.0f && t < (float) numBands)
            this->blockRecord[(size_t) t] = v;
        ++j;
    }
    // Reports whether any positions remain to be filled.
    return j < numPositions;
}

template <int NumChannels>
void MEngine_FFT<NumChannels>::computeBands() noexcept
{
    // A segment needs the extra points plus three measured groups around it.
    if (groupCount < extraPoints + 3)
        return;

    int nextBin = 0;
    for (int g = extraPoints; g < extraPoints + 3; ++g)
        measureGroup (g, nextBin);
    for (int g = extraPoints - 1; g >= 0; --g)
        groups[(size_t) g].y = 2.0f * groups[(size_t) g + 1].y - groups[(size_t) g + 2].y;
    curve[0].y = groups[0].y;

    int j = 1, s = 2;
    for (int g = extraPoints + 3; g < groupCount; ++g)
    {
        measureGroup (g, nextBin);
        // When the segment ends before the next position, nothing is drawn. The new group is
        // limited to its predecessor's level, so a louder group there cannot lift the curve.
        if (curve[(size_t) j].x > groups[(size_t) s].x)
            groups[(size_t) g].y = std::min (groups[(size_t) g - 1].y, groups[(size_t) g].y);
        else if (! evaluateSegment (s, j, groups[(size_t) g]))
            return;
        ++s;
    }

    // The segments up to the last group: their far neighbour continues the last slope. At
    // low rates (44.1 kHz and below) the top bands lie here; beyond the last group a
    // position takes its level.
    for (; s < groupCount && j < numPositions; ++s)
    {
        const Point p3 = s + 1 < groupCount
                             ? groups[(size_t) s + 1]
                             : Point { 2.0f * groups[(size_t) s].x - groups[(size_t) s - 1].x,
                                       2.0f * groups[(size_t) s].y - groups[(size_t) s - 1].y };
        evaluateSegment (s, j, p3);
    }
    const Point last = groups[(size_t) groupCount - 1];
    for (; j < numPositions; ++j)
    {
        curve[(size_t) j].y = last.y;
        const float t = curve[(size_t) j].x;
        if (t >= 0.0f && t < (float) numBands)
            this->blockRecord[(size_t) t] = last.y;
    }
}

template class MEngine_FFT<2>;
} // namespace juce::qv::dsp_meter
