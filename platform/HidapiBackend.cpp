/*
 * Implements the HID backend with hidapi. enumerate lists matching devices by path, and open
 * returns a connection whose report sizes come from the hidraw node's sysfs report descriptor. The
 * hidapi calls that touch its process-wide state (init, enumerate, open) run under HidapiCallLock.
 * Descriptor reading and report I/O run without that lock. A connection owns its hid_device and
 * closes it on destruction.
 */
#include "HidapiBackend.h"

#include "HidReportDescriptor.h"
#include "HidapiCallLock.h"

#include <hidapi.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace juce::qv::platform
{
namespace
{
    constexpr const char* deviceFolder = "/dev/";
    constexpr const char* hidrawNodePrefix = "hidraw";

    // The linux limit of a report descriptor (HID_MAX_DESCRIPTOR_SIZE).
    constexpr std::size_t maxDescriptorBytes = 4096;

    class HidapiConnection : public HidConnection
    {
    public:
        // An invalid or unreadable descriptor leaves both sizes at -1. The scratch buffer holds
        // one identifier byte plus the largest output report, and at least one byte.
        HidapiConnection (hid_device* deviceToUse, const HidReportDescriptor& descriptor)
            : device (deviceToUse)
            , numbered (descriptor.numberedReports)
            , maxInput (descriptor.valid ? descriptor.maxInputReportSize : -1)
            , maxOutput (descriptor.valid ? descriptor.maxOutputReportSize : -1)
            , unnumberedOutput ((size_t) std::max (0, maxOutput) + 1)
        {
        }

        ~HidapiConnection() override { hid_close (device); }

        int getMaxInputReportSize() const override { return maxInput; }
        int getMaxOutputReportSize() const override { return maxOutput; }

        int readInputReport (std::uint8_t* buffer, int capacity, int timeoutMs) override
        {
            if (buffer == nullptr || capacity <= 0)
                return 0;

            // hidapi returns the byte count, 0 on timeout and -1 on error, which matches the
            // HidConnection contract.
            return hid_read_timeout (device, buffer, (size_t) capacity, timeoutMs);
        }

        bool writeOutputReport (const std::uint8_t* data, int length) override
        {
            // Capping length at maxOutput also keeps the copy below inside unnumberedOutput, which
            // has maxOutput + 1 bytes.
            if (data == nullptr || length <= 0 || length > maxOutput)
                return false;

            if (numbered)
                return hid_write (device, data, (size_t) length) == length;

            // hidapi takes the report identifier first; 0 sends the bytes behind it unnumbered.
            unnumberedOutput[0] = 0;
            std::copy (data, data + length, unnumberedOutput.begin() + 1);
            // hid_write counts the prepended 0 byte, so a complete write returns length + 1.
            return hid_write (device, unnumberedOutput.data(), (size_t) length + 1) == length + 1;
        }

    private:
        hid_device* device;
        bool numbered;
        int maxInput;
        int maxOutput;
        std::vector<std::uint8_t> unnumberedOutput;
    };

    // Accepts only "/dev/hidraw" followed by at least one digit and nothing else. For example,
    // "/dev/hidraw3" passes, while "/dev/hidraw" and "/dev/hidraw3a" do not.
    bool isHidrawNode (const std::string& path)
    {
        const auto prefix = std::string (deviceFolder) + hidrawNodePrefix;

        if (path.size() <= prefix.size() || path.compare (0, prefix.size(), prefix) != 0)
            return false;

        return std::all_of (path.begin() + (std::ptrdiff_t) prefix.size(),
                            path.end(),
                            [] (char c) { return std::isdigit ((unsigned char) c) != 0; });
    }
} // namespace

HidapiBackend::HidapiBackend()
{
    const HidapiCallLock lock (HidapiCallLock::forBinary());
    // When hid_init fails, every later enumerate and open returns empty without calling hidapi.
    available = hid_init() == 0;
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate (std::uint16_t vendorId, std::uint16_t productId)
{
    std::vector<HidDeviceInfo> found;

    if (! available)
        return found;

    const HidapiCallLock lock (HidapiCallLock::forBinary());
    // Each path is copied into a std::string before the list is freed, so no entry points into
    // hidapi's memory.
    auto* list = hid_enumerate (vendorId, productId);

    for (auto* info = list; info != nullptr; info = info->next)
        if (info->path != nullptr)
            found.push_back ({ info->path, info->vendor_id, info->product_id });

    hid_free_enumeration (list);
    return found;
}

std::unique_ptr<HidConnection> HidapiBackend::open (const std::string& path)
{
    if (! available)
        return {};

    hid_device* device = nullptr;

    {
        const HidapiCallLock lock (HidapiCallLock::forBinary());
        // Only hid_open_path needs the lock. The sysfs read after it runs unlocked.
        device = hid_open_path (path.c_str());
    }

    if (device == nullptr)
        return {};

    const auto descriptor = readReportDescriptor (path);
    return std::make_unique<HidapiConnection> (
        device,
        HidReportDescriptor::parse (descriptor.data(), descriptor.size()));
}

std::vector<std::uint8_t> HidapiBackend::readReportDescriptor (const std::string& path)
{
    if (! isHidrawNode (path))
        return {};

    // The node name was checked to be "hidraw" and digits, so it cannot lead the path elsewhere.
    const auto node = path.substr (std::string (deviceFolder).size());
    // For example, "/dev/hidraw3" reads "/sys/class/hidraw/hidraw3/device/report_descriptor".
    std::ifstream file ("/sys/class/hidraw/" + node + "/device/report_descriptor", std::ios::binary);

    if (! file)
        return {};

    std::vector<std::uint8_t> bytes;
    std::istreambuf_iterator<char> it (file), end;

    // Reading stops at maxDescriptorBytes. A longer file is cut off there, and parse then judges
    // the truncated bytes.
    for (; it != end && bytes.size() < maxDescriptorBytes; ++it)
        bytes.push_back ((std::uint8_t) *it);

    return bytes;
}
} // namespace juce::qv::platform
