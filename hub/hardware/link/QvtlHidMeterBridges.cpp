#include "QvtlHidMeterBridges.h"

#include "HidBridge_Lufs.h"
#include "HidBridge_VU.h"
#include "hub/processor/Drak_PluginInstance.h"

void QvtlHidMeterBridges::build (Drak_PluginInstance& processor, int screen)
{
    loudness = std::make_unique<HidBridge_Lufs> (processor, screen);

    for (size_t c = 0; c < quadVu.size(); ++c)
        quadVu[c] = std::make_unique<HidBridge_VU> (processor,
                                                    screen,
                                                    screen,
                                                    (int) c,
                                                    nullptr,
                                                    HidBridge_VU::Role::fixedQuad);
}
