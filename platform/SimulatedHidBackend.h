#pragma once

#include "HidBackend.h"
#include "SimulatedHidUnit.h"

#include <mutex>

namespace juce::qv::platform
{
/** A HID backend whose devices are SimulatedHidUnits plugged in by a test or a demo.

    A unit appears at the next enumeration after plug() and disappears at the first after
    unplug(); from unplug() on its open connection fails its reads, as a real device's does.
    Each plug gives the unit a new path, so a unit plugged in again is a new device. A report
    size the unit declares is what its connection reports.

    Thread contract: plug and unplug from any thread; the HidBackend calls on the device thread.
*/
class SimulatedHidBackend : public HidBackend
{
public:
    static constexpr int intervalMs = 10;

    /** The simulated backend of this process, selecting it on the first call; null when another
        backend was already in use. Test executables call it before anything opens the device
        layer. */
    static std::shared_ptr<SimulatedHidBackend> useForProcess();

    void plug (std::shared_ptr<SimulatedHidUnit> unit);
    void unplug (const std::shared_ptr<SimulatedHidUnit>& unit);
    void unplugAll();

    int getNumEnumerations() const;

    std::vector<HidDeviceInfo> enumerate (std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidConnection> open (const std::string& path) override;
    int enumerationIntervalMs() const override { return intervalMs; }

private:
    mutable std::mutex lock;
    std::vector<std::shared_ptr<SimulatedHidUnit>> units;
    int nextPathNumber = 1;
    int numEnumerations = 0;
};
} // namespace juce::qv::platform
