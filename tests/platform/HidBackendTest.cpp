// The hidapi backend on a machine without a unit, and the simulated unit's bytes on the wire.

#include "platform/HidapiBackend.h"
#include "platform/SimulatedHidBackend.h"

#include <gtest/gtest.h>

namespace
{
using namespace juce::qv::platform;

TEST (HidapiBackend, EnumeratesWithoutAUnitAndWithoutError)
{
    HidapiBackend backend;
    ASSERT_TRUE (backend.isAvailable());
    EXPECT_TRUE (backend.enumerate (0x04d8, 0xf0a0).empty());
    backend.enumerate (0, 0); // every device: whatever the machine has, it must not fail
    EXPECT_EQ (backend.open ("/dev/hidraw-none"), nullptr);
}

TEST (HidapiBackend, ReadsReportDescriptorsOfHidrawNodesOnly)
{
    for (const char* path :
         { "/dev/hidraw", "/dev/hidraw1/../../etc/passwd", "/etc/passwd", "/dev/hidraw1x", "hidraw1", "" })
        EXPECT_TRUE (HidapiBackend::readReportDescriptor (path).empty()) << path;
}

TEST (SimulatedHidUnit, SendsStatusPollsAndMessagesAsTheUnitDoes)
{
    SimulatedHidBackend backend;
    auto unit = std::make_shared<SimulatedHidUnit> (0xa1b2c3d4u);
    unit->setSettings ({ 3, 14, 64, 0x81 });
    backend.plug (unit);

    // Nothing is sent while nobody has the unit open.
    EXPECT_FALSE (unit->sendStatusPoll());

    auto connection = backend.open (backend.enumerate (0x04d8, 0xf0a0).at (0).path);
    ASSERT_NE (connection, nullptr);
    EXPECT_EQ (connection->getMaxInputReportSize(), 64);
    EXPECT_EQ (connection->getMaxOutputReportSize(), 64);

    std::vector<std::uint8_t> payload (200);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = (std::uint8_t) (i + 1);

    ASSERT_TRUE (unit->sendStatusPoll());
    ASSERT_TRUE (unit->sendMessage (payload));

    std::uint8_t buffer[65] {};
    ASSERT_EQ (connection->readInputReport (buffer, 65, 0), 64);
    const std::uint8_t pollHead[] = { 192, 3, 14, 64, 0x81, 0, 0, 0, 0, 0xd4, 0xc3, 0xb2, 0xa1, 0 };
    EXPECT_TRUE (std::equal (std::begin (pollHead), std::end (pollHead), buffer));

    // Three parts of 62 payload bytes behind the part's identifier and an unused byte; the
    // payload beyond 186 bytes is cut.
    for (int part = 0; part < 3; ++part)
    {
        ASSERT_EQ (connection->readInputReport (buffer, 65, 0), 64);
        EXPECT_EQ (buffer[0], 112 + part);
        EXPECT_EQ (buffer[1], 0);
        EXPECT_EQ (buffer[2], payload[(size_t) (62 * part)]);
        EXPECT_EQ (buffer[63], payload[(size_t) (62 * part + 61)]);
    }
    EXPECT_EQ (connection->readInputReport (buffer, 65, 0), 0);

    // A settings reply changes what the unit reports next; every output report is kept.
    std::uint8_t reply[64] { 192, 5, 6, 127, 0 };
    ASSERT_TRUE (connection->writeOutputReport (reply, 64));
    EXPECT_EQ (unit->getSettings(), (SimulatedHidUnit::Settings { 5, 6, 127, 0 }));
    EXPECT_EQ (unit->getOutputReports().at (0), SimulatedHidUnit::Report (reply, reply + 64));

    // Unplugged, the connection fails; reports not read are lost.
    ASSERT_TRUE (unit->sendStatusPoll());
    backend.unplug (unit);
    EXPECT_EQ (connection->readInputReport (buffer, 65, 0), -1);
    EXPECT_FALSE (connection->writeOutputReport (reply, 64));
    EXPECT_TRUE (backend.enumerate (0x04d8, 0xf0a0).empty());
}

TEST (SimulatedHidUnit, AConnectionFromBeforeAReplugNeverTouchesTheNewOne)
{
    SimulatedHidBackend backend;
    auto unit = std::make_shared<SimulatedHidUnit> (1u);
    backend.plug (unit);
    auto old = backend.open (backend.enumerate (0x04d8, 0xf0a0).at (0).path);
    ASSERT_NE (old, nullptr);

    backend.unplug (unit);
    backend.plug (unit);
    auto fresh = backend.open (backend.enumerate (0x04d8, 0xf0a0).at (0).path);
    ASSERT_NE (fresh, nullptr);

    old.reset();
    EXPECT_TRUE (unit->isOpen());
    ASSERT_TRUE (unit->sendStatusPoll());
    std::uint8_t buffer[64] {};
    EXPECT_EQ (fresh->readInputReport (buffer, 64, 0), 64);
}
} // namespace
