#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace juce::qv::dsp_meter
{
/** Band values of the spectrum and correlation records: up to Capacity floats held in place,
    so that records can be copied and resized on the worker and the reading threads without
    ever allocating.

    Assignment between two of them copies as many values as the shorter one holds and keeps
    the destination's size; resize changes the size within the capacity.
*/
template <std::size_t Capacity>
class MBandValues
{
public:
    static constexpr std::size_t capacity = Capacity;

    MBandValues() noexcept = default;
    MBandValues (std::size_t size, float value) noexcept { assign (size, value); }
    MBandValues (const MBandValues&) noexcept = default;

    MBandValues& operator= (const MBandValues& other) noexcept
    {
        const std::size_t n = std::min (count, other.count);
        std::copy (other.values.begin(), other.values.begin() + (std::ptrdiff_t) n, values.begin());
        return *this;
    }

    /** New size (clamped to the capacity); new entries take value. */
    void resize (std::size_t newSize, float value = 0.0f) noexcept
    {
        newSize = std::min (newSize, Capacity);
        for (std::size_t i = count; i < newSize; ++i)
            values[i] = value;
        count = newSize;
    }

    void assign (std::size_t newSize, float value) noexcept
    {
        count = std::min (newSize, Capacity);
        std::fill (values.begin(), values.begin() + (std::ptrdiff_t) count, value);
    }

    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    float& operator[] (std::size_t i) noexcept { return values[i]; }
    float operator[] (std::size_t i) const noexcept { return values[i]; }
    float* data() noexcept { return values.data(); }
    const float* data() const noexcept { return values.data(); }
    float* begin() noexcept { return values.data(); }
    float* end() noexcept { return values.data() + count; }
    const float* begin() const noexcept { return values.data(); }
    const float* end() const noexcept { return values.data() + count; }

private:
    std::array<float, Capacity> values {};
    std::size_t count = 0;
};
} // namespace juce::qv::dsp_meter
