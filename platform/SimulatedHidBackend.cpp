/*
 * Simulates HID devices for tests. Plugged units are kept in a list under a mutex. enumerate lists
 * the matching units, and open finds a unit by path and asks it for a session, which a
 * SimulatedHidConnection then wraps. Every read and write goes to the unit with that session, and
 * destroying the connection closes the session. Units can be plugged and unplugged from any thread
 * while the device thread enumerates.
 */
#include "SimulatedHidBackend.h"

#include <algorithm>

namespace juce::qv::platform
{
class SimulatedHidConnection : public HidConnection
{
public:
    SimulatedHidConnection (std::shared_ptr<SimulatedHidUnit> unitToUse, int sessionToUse)
        : unit (std::move (unitToUse)), session (sessionToUse)
    {
        // Sizes are fetched once, when the connection is made; later changes on the unit are not
        // seen.
        unit->getReportSizes (maxInput, maxOutput);
    }

    // The connection holds the unit by shared_ptr, so the unit still exists here even after it was
    // unplugged from the backend.
    ~SimulatedHidConnection() override { unit->close (session); }

    int getMaxInputReportSize() const override { return maxInput; }
    int getMaxOutputReportSize() const override { return maxOutput; }

    int readInputReport (std::uint8_t* buffer, int capacity, int timeoutMs) override
    {
        return unit->read (session, buffer, capacity, timeoutMs);
    }

    bool writeOutputReport (const std::uint8_t* data, int length) override
    {
        return unit->write (session, data, length);
    }

private:
    std::shared_ptr<SimulatedHidUnit> unit;
    int session;
    int maxInput = -1;
    int maxOutput = -1;
};

std::shared_ptr<SimulatedHidBackend> SimulatedHidBackend::useForProcess()
{
    // Runs once per process. If another backend was already selected or handed out, this and every
    // later call return null.
    static const auto backend = []() -> std::shared_ptr<SimulatedHidBackend>
    {
        auto simulated = std::make_shared<SimulatedHidBackend>();
        return selectForProcess (simulated) ? simulated : nullptr;
    }();

    return backend;
}

void SimulatedHidBackend::plug (std::shared_ptr<SimulatedHidUnit> unit)
{
    if (unit == nullptr)
        return;

    const std::lock_guard<std::mutex> guard (lock);

    // Plugging a unit that is already in the list does nothing, so it keeps its first name.
    if (std::find (units.begin(), units.end(), unit) != units.end())
        return;

    // The counter only grows, so each plug in one backend gets a name no earlier plug used.
    unit->plug ("simulated-hid-" + std::to_string (nextPathNumber++));
    units.push_back (std::move (unit));
}

void SimulatedHidBackend::unplug (const std::shared_ptr<SimulatedHidUnit>& unit)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto it = std::find (units.begin(), units.end(), unit);

    if (it == units.end())
        return;

    unit->unplug();
    units.erase (it);
}

void SimulatedHidBackend::unplugAll()
{
    const std::lock_guard<std::mutex> guard (lock);

    for (auto& unit : units)
        unit->unplug();

    units.clear();
}

int SimulatedHidBackend::getNumEnumerations() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return numEnumerations;
}

std::vector<HidDeviceInfo> SimulatedHidBackend::enumerate (std::uint16_t vendorId, std::uint16_t productId)
{
    const std::lock_guard<std::mutex> guard (lock);
    ++numEnumerations;

    std::vector<HidDeviceInfo> found;

    for (const auto& unit : units)
        if (unit->getVendorId() == vendorId && unit->getProductId() == productId)
            for (int i = unit->getListings(); --i >= 0;)
                found.push_back ({ unit->getPath(), vendorId, productId });

    return found;
}

std::unique_ptr<HidConnection> SimulatedHidBackend::open (const std::string& path)
{
    std::shared_ptr<SimulatedHidUnit> unit;
    {
        // The lock covers only the lookup. tryOpen runs after it is released, on the copied
        // shared_ptr.
        const std::lock_guard<std::mutex> guard (lock);
        const auto it = std::find_if (units.begin(),
                                      units.end(),
                                      [&path] (const auto& u) { return u->getPath() == path; });

        if (it == units.end())
            return {};

        unit = *it;
    }

    const int session = unit->tryOpen();
    // A session of 0 means the unit refused, and open returns null as the HidBackend contract
    // asks.
    return session == 0 ? nullptr : std::make_unique<SimulatedHidConnection> (std::move (unit), session);
}
} // namespace juce::qv::platform
