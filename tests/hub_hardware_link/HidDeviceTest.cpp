// One device record driven directly, the test thread acting as the device thread: which input
// reports reach the listeners, which replies leave, how an opening checks the report sizes, and
// how listeners come and go while a report is being handled.

#include "HidLinkTestSupport.h"

#include <condition_variable>
#include <future>

namespace
{
using juce::HidDevice;
using namespace qvtest;

// No device thread runs here: the device is built from the path enumerated for the one plugged
// unit, and each test calls readAndDispatch or deliverInputReport itself.
class HidDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.plug (unit);
        device = std::make_unique<HidDevice> (backend.enumerate (unitVendorId, unitProductId).at (0).path);
    }

    // The listener is added before opening; exchangeState (open) sets the state a device thread
    // would set after a successful opening, and reports are only handed on in that state.
    void openWith (RecordingListener& first)
    {
        device->addListener (&first);
        ASSERT_EQ (device->openConnection (backend, 64), HidDevice::OpenResult::opened);
        device->exchangeState (HidDevice::open);
    }

    void deliver (const Report& report) { device->deliverInputReport (report.data(), (int) report.size()); }

    SimulatedHidBackend backend;
    std::shared_ptr<SimulatedHidUnit> unit = std::make_shared<SimulatedHidUnit> (7u);
    std::unique_ptr<HidDevice> device;
    RecordingListener listener;
};

TEST_F (HidDeviceTest, OnlyReportsOfTheInputReportSizeReachTheListeners)
{
    openWith (listener);

    // Read through the connection, as the device thread does: an overlong report must show as
    // overlong, not arrive cut to 64 bytes.
    for (const std::size_t length : { 63u, 65u, 1u, 128u, 64u })
    {
        // The length also goes into byte 1, so the single report that arrives shows which size
        // passed: only 64.
        ASSERT_TRUE (unit->sendReport (makeReport ({ 192, (std::uint8_t) length }, length)));
        device->readAndDispatch (0);
    }

    const auto reports = listener.getReports();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0], makeReport ({ 192, 64 }));

    // A device that is not open hands nothing on.
    device->exchangeState (HidDevice::closeRequested);
    deliver (makeReport ({ 192 }));
    EXPECT_EQ (listener.getNumReports(), 1u);
}

TEST_F (HidDeviceTest, TheReplyLengthDecidesWhatIsSent)
{
    openWith (listener);

    struct Case
    {
        int replyLength;
        std::size_t bytesSent; // 0: nothing sent
    };

    // -1, 0, -7 and 65 (over the 64-byte capacity) send nothing; 1 and 64 send exactly that many
    // bytes.
    for (const auto& c :
         { Case { -1, 0 }, Case { 0, 0 }, Case { 1, 1 }, Case { 64, 64 }, Case { 65, 0 }, Case { -7, 0 } })
    {
        SCOPED_TRACE (c.replyLength);
        listener.respond = [&c] (const std::uint8_t*, std::uint8_t* reply, int capacity, int& replyLength)
        {
            // Filling with 1, 2, 3 and so on shows which part of the buffer went out.
            for (int i = 0; i < capacity; ++i)
                reply[i] = (std::uint8_t) (i + 1);
            replyLength = c.replyLength;
        };

        const auto before = unit->getNumOutputReports();
        deliver (makeReport ({ 192 }));
        const auto sent = unit->getOutputReports();

        if (c.bytesSent == 0)
        {
            EXPECT_EQ (sent.size(), before);
            continue;
        }

        ASSERT_EQ (sent.size(), before + 1);
        Report expected (c.bytesSent);
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = (std::uint8_t) (i + 1);
        EXPECT_EQ (sent.back(), expected);
    }
}

TEST_F (HidDeviceTest, ListenersShareOneReplyBufferThatStartsZeroedForEachReport)
{
    RecordingListener second;
    openWith (listener);
    device->addListener (&second);

    listener.respond = replyWith (Report (64, 0xaa));
    second.respond = [] (const std::uint8_t*, std::uint8_t* reply, int, int&) { reply[0] = 0xbb; };
    deliver (makeReport ({ 192 }));

    // The second listener writes over the first one's answer and keeps its length.
    auto expected = Report (64, 0xaa);
    // The buffer is shared: the second listener writes byte 0 over the first one's 0xaa and keeps
    // the length of 64 the first one set.
    expected[0] = 0xbb;
    ASSERT_EQ (unit->getNumOutputReports(), 1u);
    EXPECT_EQ (unit->getOutputReports().back(), expected);

    listener.respond = nullptr;
    second.respond = [] (const std::uint8_t*, std::uint8_t* reply, int, int& replyLength)
    {
        reply[0] = 0xbb;
        replyLength = 2;
    };
    deliver (makeReport ({ 192 }));
    // The buffer starts zeroed for each report: byte 1 is 0, not the 0xaa left from the previous
    // report.
    EXPECT_EQ (unit->getOutputReports().back(), (Report { 0xbb, 0x00 }));
}

TEST_F (HidDeviceTest, AnOpeningChecksTheDeclaredReportSizes)
{
    struct Case
    {
        int input;
        int output;
        int refusals;
        HidDevice::OpenResult expected;
    };

    // Only 64 by 64 with no refusal opens; -1 on either side means no declared size, any other
    // size, larger or smaller, is wrong, and a refusal comes back as refused.
    const Case cases[] = {
        { 64, 64, 0, HidDevice::OpenResult::opened },
        { 64, 64, 1, HidDevice::OpenResult::refused },
        { -1, 64, 0, HidDevice::OpenResult::noReportSizes },
        { 64, -1, 0, HidDevice::OpenResult::noReportSizes },
        { 63, 64, 0, HidDevice::OpenResult::wrongReportSizes },
        { 64, 65, 0, HidDevice::OpenResult::wrongReportSizes },
        { 4096, 4096, 0, HidDevice::OpenResult::wrongReportSizes },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.input << " / " << c.output << ", refusals " << c.refusals);
        unit->setReportSizes (c.input, c.output);
        unit->refuseOpens (c.refusals);

        EXPECT_EQ (device->openConnection (backend, 64), c.expected);
        // After any failure neither the device holds a connection nor is the unit left open.
        EXPECT_EQ (device->hasConnection(), c.expected == HidDevice::OpenResult::opened);
        EXPECT_EQ (unit->isOpen(), c.expected == HidDevice::OpenResult::opened);
        device->closeConnection();
    }
}

TEST_F (HidDeviceTest, AListenerMayDetachItselfFromInsideItsCall)
{
    openWith (listener);
    listener.respond = [this] (const std::uint8_t*, std::uint8_t*, int, int&)
    { device->removeListener (&listener); };

    // Removal from inside the call takes effect at once, so the second report reaches nobody.
    deliver (makeReport ({ 192 }));
    deliver (makeReport ({ 192 }));

    EXPECT_EQ (listener.getNumReports(), 1u);
    EXPECT_FALSE (device->hasListener (&listener));
}

TEST (HidDeviceState, RequestCloseUndoesAnOpeningNobodyWasToldOf)
{
    struct Case
    {
        int from;
        int to;
    };

    // Open falls back only to closeRequested, while openRequested goes straight to closed since no
    // listener was told of it; closed and closeRequested stay as they are.
    for (const auto& c : { Case { HidDevice::open, HidDevice::closeRequested },
                           Case { HidDevice::openRequested, HidDevice::closed },
                           Case { HidDevice::closed, HidDevice::closed },
                           Case { HidDevice::closeRequested, HidDevice::closeRequested } })
    {
        HidDevice device ("any");
        device.exchangeState (c.from);
        device.requestClose();
        EXPECT_EQ (device.getState(), c.to) << "from " << c.from;
    }
}

TEST (HidDeviceState, OpenRetriesWaitLongerEachTimeUpToTheLimit)
{
    HidDevice device ("any");
    EXPECT_TRUE (device.isOpenAttemptDue (0));

    struct Step
    {
        std::uint32_t deferAt;
        std::uint32_t dueAt;
    };

    // Waits of 10, 20, 40, then 40 again (the limit); the counter may wrap between them.
    for (const auto& s : { Step { 0, 10 }, Step { 10, 30 }, Step { 30, 70 }, Step { 0xfffffff0u, 0x18u } })
    {
        // The last step wraps: deferred at 0xfffffff0 with the limit of 40 falls due at 0xfffffff0
        // + 40 = 0x100000018, which is 0x18 modulo 2^32.
        device.deferOpenAttempt (s.deferAt, 10, 40);
        EXPECT_FALSE (device.isOpenAttemptDue (s.dueAt - 1)) << s.deferAt;
        EXPECT_TRUE (device.isOpenAttemptDue (s.dueAt)) << s.deferAt;
    }

    device.resetOpenAttempts();
    // After a reset an attempt is due again at once.
    EXPECT_TRUE (device.isOpenAttemptDue (0));
}
} // namespace
