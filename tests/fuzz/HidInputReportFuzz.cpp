// libFuzzer target: arbitrary bytes through the device layer's input-report handling.
//
// The input is also parsed whole as a report descriptor. Then it is cut into reports, each
// behind a three-byte header: the length (below 128: 64 bytes, else the code minus 128), the
// reply length the listener asks for (signed), and whether the report comes through the
// connection (cut or not, as a read) or straight into the delivery. The harness aborts when a
// report of another length reaches a listener or a reply of a length out of range leaves.

#include "hub/hardware/link/Drak_HidManager.h"
#include "platform/HidReportDescriptor.h"
#include "platform/SimulatedHidBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
using namespace juce::qv::platform;

constexpr int reportSize = Drak_HidManager::unitReportSize;

struct ReplyingListener : juce::HidDevice::Listener
{
    void handleInputReport (const std::uint8_t* report,
                            int reportLength,
                            std::uint8_t* reply,
                            int replyCapacity,
                            int& replyLength) override
    {
        if (reportLength != reportSize || replyCapacity != reportSize)
            std::abort();

        Drak_HidManager::readConnectionId (report, reportLength);
        std::memcpy (reply, report, (size_t) std::clamp (requestedReplyLength, 0, replyCapacity));
        replyLength = requestedReplyLength;
    }

    int requestedReplyLength = -1;
};

struct Harness
{
    Harness()
    {
        backend.plug (unit);
        device = std::make_unique<juce::HidDevice> (
            backend.enumerate (SimulatedHidUnit::defaultVendorId, SimulatedHidUnit::defaultProductId)
                .at (0)
                .path);
        device->addListener (&listener);

        if (device->openConnection (backend, reportSize) != juce::HidDevice::OpenResult::opened)
            std::abort();

        device->exchangeState (juce::HidDevice::open);
    }

    SimulatedHidBackend backend;
    std::shared_ptr<SimulatedHidUnit> unit = std::make_shared<SimulatedHidUnit> (1u);
    std::unique_ptr<juce::HidDevice> device;
    ReplyingListener listener;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;

    HidReportDescriptor::parse (data, size);

    for (std::size_t pos = 0; pos + 3 <= size;)
    {
        const std::uint8_t lengthCode = data[pos];
        const auto replyCode = (std::int8_t) data[pos + 1];
        const bool throughConnection = (data[pos + 2] & 1) != 0;
        pos += 3;

        const std::size_t wanted =
            lengthCode < 128 ? (std::size_t) reportSize : (std::size_t) (lengthCode - 128);
        const std::size_t length = std::min (wanted, size - pos);
        const SimulatedHidUnit::Report report (data + pos, data + pos + length);
        pos += length;

        harness.listener.requestedReplyLength = replyCode;
        harness.unit->clearOutputReports();

        if (throughConnection)
        {
            harness.unit->sendReport (report);
            harness.device->readAndDispatch (0);
        }
        else
        {
            harness.device->deliverInputReport (report.data(), (int) report.size());
        }

        Drak_HidManager::readConnectionId (report.data(), (int) report.size());

        for (const auto& sent : harness.unit->getOutputReports())
            if (sent.empty() || sent.size() > (std::size_t) reportSize)
                std::abort();
    }

    return 0;
}
