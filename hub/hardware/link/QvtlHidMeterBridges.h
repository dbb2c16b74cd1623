#pragma once

#include "HidBridge_iMeter.h"

#include <array>
#include <memory>

class Drak_PluginInstance;

/** The meter bridges of one screen, by meter type. A slot left empty is skipped: the scheduler
    updates what is there and nothing else.

    Thread contract: the slots are filled on the message thread before the unit attaches and stay
    as they are while the scheduler runs; the bridges themselves follow HidBridge_iMeter.
*/
struct QvtlHidMeterBridges
{
    using Bridge = std::unique_ptr<HidBridge_iMeter>;

    Bridge kMeter;
    Bridge spectrum;
    std::array<Bridge, 3> correlation; // by resolution: 30, 10 and 3 bands
    Bridge loudness;
    Bridge ledBar;
    std::array<Bridge, 4> quadVu; // the four cells of the quad VU
    std::array<Bridge, 8> levels; // the screen's eight bars

    /** Every bridge present, in the order the device thread registers as their reader. */
    template <typename Fn>
    void forEach (Fn&& fn) const
    {
        const auto visit = [&fn] (const Bridge& bridge)
        {
            if (bridge != nullptr)
                fn (*bridge);
        };

        visit (kMeter);
        visit (spectrum);
        for (const auto& b : correlation)
            visit (b);
        visit (loudness);
        visit (ledBar);
        for (const auto& b : quadVu)
            visit (b);
        for (const auto& b : levels)
            visit (b);
    }

    /** Builds the screen's bridges on the processor's parameters, its own pipelines and its node
        registry (message thread, before the unit attaches). */
    void build (Drak_PluginInstance& processor, int screen);

    static void update (const Bridge& bridge)
    {
        if (bridge != nullptr)
            bridge->updateMeasurement();
    }
};
