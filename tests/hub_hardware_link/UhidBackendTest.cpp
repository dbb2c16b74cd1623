// The real hidraw path: a virtual unit made through the kernel's uhid device, found, opened and
// answered by the device layer on the hidapi backend. Skipped where /dev/uhid is absent or may
// not be opened (it needs the uhid module and root).

#include "HidLinkTestSupport.h"
#include "hub/hardware/link/HidManager.h"
#include "platform/HidapiBackend.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace
{
using namespace qvtest;

// A vendor-defined collection with one unnumbered 64-byte input and output report, as the unit has.
const std::uint8_t unitDescriptor[] = { 0x06, 0x00, 0xff, 0x09, 0x01, 0xa1, 0x01, 0x15, 0x00,
                                        0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x40, 0x09, 0x01,
                                        0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xc0 };

// Wraps one /dev/uhid descriptor. Construct it, check isAvailable, then create. After that, inputs
// and outputs can be exchanged. The destructor destroys the kernel device only if create
// succeeded, then closes the descriptor.
class VirtualUnit
{
public:
    // If the module is absent or permission is denied, the open fails and fd stays negative, so
    // isAvailable reports false instead of anything throwing.
    VirtualUnit() : fd (::open ("/dev/uhid", O_RDWR | O_CLOEXEC)) {}

    ~VirtualUnit()
    {
        if (created)
            send (UHID_DESTROY, [] (uhid_event&) {});
        if (fd >= 0)
            ::close (fd);
    }

    bool isAvailable() const { return fd >= 0; }

    bool create()
    {
        // Set only when the kernel accepted the whole event, so the destructor never sends
        // UHID_DESTROY for a device it did not make.
        created = send (UHID_CREATE2,
                        [] (uhid_event& ev)
                        {
                            std::strcpy ((char*) ev.u.create2.name, "Simulated meter unit");
                            // Must equal the bytes copied into rd_data below: 27 for this
                            // descriptor.
                            ev.u.create2.rd_size = sizeof (unitDescriptor);
                            ev.u.create2.bus = 0x03; // BUS_USB
                            // Vendor and product must match the pair the HidManager filters on in
                            // the test (0x04d8, 0xf0a0), or enumeration never finds the unit.
                            ev.u.create2.vendor = 0x04d8;
                            ev.u.create2.product = 0xf0a0;
                            std::memcpy (ev.u.create2.rd_data, unitDescriptor, sizeof (unitDescriptor));
                        });
        return created;
    }

    bool sendInput (const Report& report)
    {
        return send (UHID_INPUT2,
                     [&report] (uhid_event& ev)
                     {
                         ev.u.input2.size = (std::uint16_t) report.size();
                         std::memcpy (ev.u.input2.data, report.data(), report.size());
                     });
    }

    /** The next output report the host sent, without the leading 0 of an unnumbered report. */
    Report waitForOutput (int timeoutMs)
    {
        // Each poll waits at most 50 ms, so the deadline is rechecked often; a 5000 ms timeout
        // allows roughly 100 polls.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            pollfd p { fd, POLLIN, 0 };
            if (::poll (&p, 1, 50) <= 0)
                continue;

            uhid_event ev {};
            // Non-output events the kernel queues are read and dropped, so only a host output
            // report ends the wait.
            if (::read (fd, &ev, sizeof (ev)) <= 0 || ev.type != UHID_OUTPUT)
                continue;

            Report data (ev.u.output.data,
                         ev.u.output.data + std::min<int> (ev.u.output.size, UHID_DATA_MAX));
            // hidapi writes an unnumbered report behind a 0 report ID, so 65 bytes arrive for the
            // 64-byte report; dropping that byte yields what the listener answered.
            if (data.size() == 65 && data[0] == 0)
                data.erase (data.begin());
            return data;
        }

        // An empty report on timeout fails the test's comparison with the expected answer.
        return {};
    }

private:
    template <typename Fill>
    bool send (std::uint32_t type, Fill&& fill)
    {
        // Zeroed so every union field the fill leaves alone reaches the kernel as 0.
        uhid_event ev {};
        ev.type = type;
        fill (ev);
        return ::write (fd, &ev, sizeof (ev)) == (ssize_t) sizeof (ev);
    }

    int fd;
    bool created = false;
};

TEST (UhidBackend, TheDeviceLayerFindsOpensAndAnswersAVirtualUnit)
{
    VirtualUnit unit;
    if (! unit.isAvailable())
        GTEST_SKIP() << "/dev/uhid is absent or not accessible";

    ASSERT_TRUE (unit.create());

    auto backend = std::make_shared<juce::qv::platform::HidapiBackend>();
    juce::HidManager manager ("Test Hid Thread", 0x04d8, 0xf0a0, 64, backend);
    manager.startDeviceThread();
    // pumpUntil runs the message loop until the device thread has enumerated exactly the one
    // virtual unit.
    ASSERT_TRUE (pumpUntil ([&manager] { return manager.getDevices().size() == 1; }));

    auto device = manager.getDevices()[0];
    RecordingListener listener;
    const auto answer = makeReport ({ 0xc1, 0x01, 0x02 });
    listener.respond = replyWith (answer);
    device->addListener (&listener);
    device->exchangeState (juce::HidDevice::openRequested);
    ASSERT_TRUE (pumpUntil ([&listener] { return listener.getStates().size() == 1; }));
    EXPECT_EQ (device->getMaxInputReportSize(), 64);

    // The unit sends this poll as input; the listener's reply must come back as the unit's next
    // output, proving both directions through hidraw.
    const auto poll = SimulatedHidUnit::makeStatusPoll (0x01020304u, {});
    ASSERT_TRUE (unit.sendInput (poll));
    EXPECT_EQ (unit.waitForOutput (5000), answer);
    EXPECT_EQ (listener.getReports().at (0), poll);

    manager.stopDeviceThread();
}
} // namespace
