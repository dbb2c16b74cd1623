#pragma once

#include "HidBackend.h"

namespace juce::qv::platform
{
/** The system's HID devices through hidapi's hidraw backend (the shared library
    libhidapi-hidraw): enumeration through udev, reports through /dev/hidrawN.

    hidapi does not tell report sizes, so a connection reads the device's report descriptor from
    sysfs and takes its sizes from there (HidReportDescriptor); a device whose descriptor cannot
    be read reports no sizes.

    Thread contract: as HidBackend; hidapi's handles are used by one thread only. The calls that
    change hidapi's process-wide state run under HidapiCallLock, as other binaries' calls may.
*/
class HidapiBackend : public HidBackend
{
public:
    static constexpr int intervalMs = 250;

    HidapiBackend();

    /** False when hidapi could not be initialised; enumerate() then finds nothing. */
    bool isAvailable() const noexcept { return available; }

    std::vector<HidDeviceInfo> enumerate (std::uint16_t vendorId, std::uint16_t productId) override;
    std::unique_ptr<HidConnection> open (const std::string& path) override;
    int enumerationIntervalMs() const override { return intervalMs; }

    /** The report descriptor of a hidraw node ("/dev/hidrawN"), read from sysfs; empty for any
        other path or when it cannot be read. */
    static std::vector<std::uint8_t> readReportDescriptor (const std::string& path);

private:
    bool available = false;
};
} // namespace juce::qv::platform
