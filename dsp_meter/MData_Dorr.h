#pragma once

#include "MData_VU_dbfs.h"

namespace juce::qv::dsp_meter
{
/** Result record of the LED-bar meter: the needle record's ten floats with the same layout,
    as a type of its own so the LED-bar family has its own pipeline and response. */
template <int NumChannels>
struct MData_Dorr : MData_VU_dbfs<NumChannels>
{
    static MData_Dorr makeFloor() noexcept { return {}; }

    static void setToFloor (MData_Dorr* records, std::size_t count = 4) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
            records[i].fill (MData_VU_dbfs<NumChannels>::floorLevel, MData_VU_dbfs<NumChannels>::floorMax);
    }
};

static_assert (sizeof (MData_Dorr<2>) == 40, "same layout as the needle record");
} // namespace juce::qv::dsp_meter
