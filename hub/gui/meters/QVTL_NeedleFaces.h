#pragma once

#include "QVTL_AnalogMeterInterface.h"

#include <memory>

/** The needle face of a VU style (juce::qv::dsp_meter::vu::StyleId: PPM, VU1, VU2; dBFS for any
    other value), as the VU screen shows it. */
namespace QVTL_NeedleFaces
{
std::unique_ptr<QVTL_AnalogMeterInterface> make (int style);
} // namespace QVTL_NeedleFaces
