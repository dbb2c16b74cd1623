#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace juce::qv::platform
{
/** One HID device present on the system, as enumeration reports it. The path names the device
    for open() and is its identity: two entries with one path are the same device. */
struct HidDeviceInfo
{
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

/** An open HID device. Closing it is destroying it.

    Thread contract: one thread at a time (the device thread that opened it).
*/
class HidConnection
{
public:
    virtual ~HidConnection() = default;

    /** The largest input and output report in bytes, as the device declares them (a numbered
        report counts its identifier byte); -1 where the device does not say. */
    virtual int getMaxInputReportSize() const = 0;
    virtual int getMaxOutputReportSize() const = 0;

    /** Waits up to timeoutMs (0: not at all) for one input report and copies at most `capacity`
        bytes of it into `buffer`. Returns the number of bytes copied, 0 when no report came, -1
        when the device failed or is gone. A report longer than `capacity` is cut to it, so a
        caller that wants to see overlong reports passes a buffer one byte larger than it accepts. */
    virtual int readInputReport (std::uint8_t* buffer, int capacity, int timeoutMs) = 0;

    /** Sends one output report. Byte 0 is the first byte of the report as the unit reads it: for
        a device with numbered reports that is the report identifier, otherwise the report goes
        out unnumbered (identifier 0). Returns false when the device refused it. */
    virtual bool writeOutputReport (const std::uint8_t* data, int length) = 0;
};

/** The system's HID service: finds devices and opens them.

    The device layer polls enumerate() to learn of devices that arrive and leave, so a backend
    says how often that is sensible (enumerationIntervalMs).

    Thread contract: every call on the one device thread, except getForProcess and
    selectForProcess (any thread).
*/
class HidBackend
{
public:
    virtual ~HidBackend() = default;

    /** Every device present now with this vendor and product. */
    virtual std::vector<HidDeviceInfo> enumerate (std::uint16_t vendorId, std::uint16_t productId) = 0;

    /** Opens a device; null when the system refuses (gone, no permission, busy). */
    virtual std::unique_ptr<HidConnection> open (const std::string& path) = 0;

    /** How long the device layer waits between two enumerations. */
    virtual int enumerationIntervalMs() const = 0;

    /** The backend every device manager of this process uses: the one selected with
        selectForProcess, else the hidapi backend, created on first use. */
    static std::shared_ptr<HidBackend> getForProcess();

    /** Makes `backend` the process's backend. Takes effect only while no backend has been
        selected or handed out yet (a test calls it once, before anything opens the device
        layer); returns whether it did. */
    static bool selectForProcess (std::shared_ptr<HidBackend> backend);
};
} // namespace juce::qv::platform
