/*
 * Fills every slot of one screen's meter bridges, each built on the processor and the screen
 * number, and replaces whatever a slot held before. The indexed kinds also take their place in
 * their array: the correlation bridges their resolution index 0 to 2, the bars their slot 0 to 7
 * and the quad cells their cell 0 to 3.
 */
#include "QvtlHidMeterBridges.h"

#include "HidBridge_Corr.h"
#include "HidBridge_DORR.h"
#include "HidBridge_Kmtr.h"
#include "HidBridge_LVL.h"
#include "HidBridge_Lufs.h"
#include "HidBridge_RTA.h"
#include "HidBridge_VU.h"

#include "hub/processor/Drak_PluginInstance.h"

void QvtlHidMeterBridges::build (Drak_PluginInstance& processor, int screen)
{
    kMeter = std::make_unique<HidBridge_Kmtr> (processor, screen);
    spectrum = std::make_unique<HidBridge_RTA> (processor, screen);

    for (size_t r = 0; r < correlation.size(); ++r)
        correlation[r] = std::make_unique<HidBridge_Corr> (processor, screen, (int) r);

    ledBar = std::make_unique<HidBridge_DORR> (processor, screen);

    for (size_t slot = 0; slot < levels.size(); ++slot)
        levels[slot] = std::make_unique<HidBridge_LVL> (processor, screen, (int) slot);

    loudness = std::make_unique<HidBridge_Lufs> (processor, screen);

    // Unlike the other kinds, a quad cell gets the screen in two arguments, a null pointer and the
    // fixedQuad role.
    for (size_t c = 0; c < quadVu.size(); ++c)
        quadVu[c] = std::make_unique<HidBridge_VU> (processor,
                                                    screen,
                                                    screen,
                                                    (int) c,
                                                    nullptr,
                                                    HidBridge_VU::Role::fixedQuad);
}
