#include "QvStackBlur.h"

#include <vector>

namespace juce::qv
{
StackBlurDivisor stackBlurDivisor (int radius) noexcept
{
    // The algorithm's tables follow one rule: shift = 9 + floor(log2((r + 1)^2)) and
    // multiplier = ceil(2^shift / (r + 1)^2), so that (sum * multiplier) >> shift divides by the
    // kernel's weight total to within rounding.
    const auto r = (uint64) jlimit (0, 254, radius);
    const auto weight = (r + 1) * (r + 1);

    int log2Weight = 0;
    while ((weight >> (log2Weight + 1)) != 0)
        ++log2Weight;

    const int shift = 9 + log2Weight;
    const auto multiplier = (uint32) ((((uint64) 1 << shift) + weight - 1) / weight);
    return { multiplier, shift };
}

namespace
{
    // One row or column, in place. Reading ahead of the write position is safe: the pixel read
    // for the next output always lies beyond the one just written, except at the very end,
    // where the read value is never used.
    void blurLine (uint8* line, int count, ptrdiff_t stride, int r, StackBlurDivisor divisor, uint8* stack)
    {
        const int div = 2 * r + 1;
        const int last = count - 1;
        uint64 sum = 0, sumIn = 0, sumOut = 0;

        const uint32 first = line[0];
        for (int i = 0; i <= r; ++i)
        {
            stack[i] = (uint8) first;
            sum += first * (uint64) (i + 1);
            sumOut += first;
        }

        for (int i = 1; i <= r; ++i)
        {
            const uint32 v = line[(ptrdiff_t) jmin (i, last) * stride];
            stack[i + r] = (uint8) v;
            sum += v * (uint64) (r + 1 - i);
            sumIn += v;
        }

        int sp = r;
        int xp = jmin (r, last);

        for (int x = 0; x < count; ++x)
        {
            line[(ptrdiff_t) x * stride] = (uint8) ((sum * divisor.multiplier) >> divisor.shift);

            sum -= sumOut;

            int stackStart = sp + div - r;
            if (stackStart >= div)
                stackStart -= div;

            sumOut -= stack[stackStart];

            if (xp < last)
                ++xp;

            const uint32 incoming = line[(ptrdiff_t) xp * stride];
            stack[stackStart] = (uint8) incoming;
            sumIn += incoming;
            sum += sumIn;

            if (++sp >= div)
                sp = 0;

            sumOut += stack[sp];
            sumIn -= stack[sp];
        }
    }
} // namespace

void applyStackBlur (Image& image, int radius)
{
    if (! image.isValid())
        return;

    const int r = jlimit (2, 254, radius);
    const auto divisor = stackBlurDivisor (r);
    std::vector<uint8> stack ((size_t) (2 * r + 1));

    Image::BitmapData data (image, Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
        blurLine (data.getLinePointer (y), data.width, data.pixelStride, r, divisor, stack.data());

    for (int x = 0; x < data.width; ++x)
        blurLine (data.getPixelPointer (x, 0), data.height, data.lineStride, r, divisor, stack.data());
}

} // namespace juce::qv
