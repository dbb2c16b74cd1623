/*
 * Builds the needle face component for a VU style id: the PPM, VU1 and VU2 ids each get their own
 * face, and every other value, unknown ids included, gets the dBFS face.
 */
#include "QVTL_NeedleFaces.h"

#include "QVTL_DbfsMeterComponent.h"
#include "QVTL_PpmMeterComponent.h"
#include "QVTL_Vu1MeterComponent.h"
#include "QVTL_Vu2MeterComponent.h"
#include "dsp_meter/MeterTypes.h"

std::unique_ptr<QVTL_AnalogMeterInterface> QVTL_NeedleFaces::make (int style)
{
    namespace vu = juce::qv::dsp_meter::vu;
    switch (style)
    {
        case vu::ppm:
            return std::make_unique<QVTL_PpmMeterComponent>();
        case vu::vu1:
            return std::make_unique<QVTL_Vu1MeterComponent>();
        case vu::vu2:
            return std::make_unique<QVTL_Vu2MeterComponent>();
        default:
            return std::make_unique<QVTL_DbfsMeterComponent>();
    }
}
