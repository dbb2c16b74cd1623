#pragma once

namespace juce::qv::dsp_meter
{
namespace vu
{
    /** Face of the needle meter; selects its reference (rest) level. */
    enum StyleId : int
    {
        ppm = 0,
        vu1 = 1,
        vu2 = 2,
        dbfs = 3
    };

    /** Reference level in dBFS of a style; unknown values count as the PPM face. */
    inline float referenceLevelDb (int style) noexcept
    {
        switch (style)
        {
            case vu1:
            case vu2:
                return -22.0f;
            case dbfs:
                return -40.0f;
            default:
                return -22.5f;
        }
    }
} // namespace vu

namespace dorrough
{
    /** Type of the LED-bar meter; type 3 shows two bars. */
    enum DorroughTypeId : int
    {
        type0 = 0,
        type1 = 1,
        type2 = 2,
        type3 = 3
    };

    /** Reference level in dBFS of a type (its bottom breakpoint); unknown values count as
        type 0. */
    inline float referenceLevelDb (int type) noexcept
    {
        switch (type)
        {
            case type1:
                return -36.0f;
            case type2:
                return -20.0f;
            case type3:
                return -39.0f;
            default:
                return -25.0f;
        }
    }
} // namespace dorrough
} // namespace juce::qv::dsp_meter
