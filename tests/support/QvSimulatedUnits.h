#pragma once

// Hubs on the simulated units: a hub that holds the hardware link, and a unit plugged in until
// the device manager has read its identifier.

#include "QvMessagePump.h"

#include "hub/hardware/link/Drak_HidManagerLink.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "platform/SimulatedHidBackend.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvtest
{
/** A hub built while the hardware link's provider is installed; the provider is removed again,
    so hubs built afterwards hold no link unless they are made here too. */
inline std::unique_ptr<Drak_PluginInstance> makeHubWithHardwareLink()
{
    Drak_HidManagerLink::install();
    auto hub = std::make_unique<Drak_PluginInstance>();
    Drak_HardwareLink::setProvider (nullptr);
    return hub;
}

/** Plugs a unit and waits until the manager lists it identified; it is then closed again. */
inline std::shared_ptr<juce::qv::platform::SimulatedHidUnit>
    plugIdentifiedUnit (juce::qv::platform::SimulatedHidBackend& backend,
                        const Drak_HidManager& manager,
                        std::uint32_t id)
{
    auto unit = std::make_shared<juce::qv::platform::SimulatedHidUnit> (id);
    backend.plug (unit);
    EXPECT_TRUE (pumpUntil ([&unit] { return unit->isOpen(); }));
    EXPECT_TRUE (unit->sendStatusPoll());
    EXPECT_TRUE (pumpUntil (
        [&manager, id]
        {
            for (const auto& item : manager.getDeviceList())
                if (item.connectionId == (std::int64_t) id && item.status == Drak_HidManager::statusFree)
                    return true;
            return false;
        }));
    return unit;
}
} // namespace qvtest
