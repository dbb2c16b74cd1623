// The conversation with an open unit, byte for byte: the settings handshake, the start-up
// configuration, the screens' turns, three-part messages, the recall, and pausing.

#include "BridgeTestSupport.h"
#include "QvMessagePump.h"
#include "hub/node_link/NodeEntry.h"

#include <thread>

namespace
{
using namespace qvtest;

class ReportProtocolTest : public WrapperFixture
{
};

TEST_F (ReportProtocolTest, APollIsAnsweredWithTheWantedSettingsUntilTheUnitAgrees)
{
    show (typeOf (ScreenType::kMeter), typeOf (ScreenType::spectrum));
    set (ParamId::screenBrightness, 100);
    set (ParamId::systemExtIo, 0x1a5); // only the low byte travels
    startStreaming();

    // Bytes 0 to 4 of the poll with the wanted four in 1 to 4; the identifier bytes do not return.
    const auto answer = send (statusPoll (0, 0, 64, 0));
    EXPECT_EQ (answer.length, 64);
    EXPECT_EQ (answer.bytes, bytes ({ 192, 3, 9, 127, 0xa5 }));

    // Any one byte off gets the same reply.
    for (const auto& poll :
         { statusPoll (3, 9, 127, 0), statusPoll (3, 9, 126, 0xa5), statusPoll (4, 9, 127, 0xa5) })
        EXPECT_EQ (send (poll).bytes, answer.bytes);

    // Agreement: the first configuration report.
    EXPECT_EQ (send (statusPoll (3, 9, 127, 0xa5)).id(), 197);
}

TEST_F (ReportProtocolTest, BrightnessPercentMapsOntoOneTo127)
{
    const struct
    {
        double percent;
        int expected;
    } cases[] = { { -5.0, 1 },  { 0.0, 1 },    { 0.3, 1 },     { 0.4, 2 },
                  { 25.0, 33 }, // 31.5 rounds to even
                  { 50.0, 64 }, { 99.9, 127 }, { 100.0, 127 }, { 250.0, 127 } };

    for (const auto& c : cases)
    {
        set (ParamId::screenBrightness, c.percent);
        EXPECT_EQ (wrapper->getWantedSettings().brightness, c.expected) << c.percent;
    }

    EXPECT_EQ (QvtlHidBridgeWrapper::brightnessByteFor (std::nan ("")), 1);
}

TEST_F (ReportProtocolTest, AnAgreeingPollGetsNoReplyUntilTheHubIsPreparedToPlay)
{
    show (typeOf (ScreenType::clock), typeOf (ScreenType::clock));

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (pollAgreeing().length, -1);

    startStreaming();
    EXPECT_EQ (pollAgreeing().id(), 197);

    set (ParamId::preparedToPlay, false);
    EXPECT_EQ (pollAgreeing().length, -1);
}

TEST_F (ReportProtocolTest, StartUpSendsTheTenConfigurationGroupsWholeThenOneEmptyTurn)
{
    show (typeOf (ScreenType::levels), typeOf (ScreenType::singleVu));
    startStreaming();

    const std::vector<Bytes> expected {
        wholeReport<HidNaPrms_LevelsCfg> (params, 0),  wholeReport<HidNaPrms_LevelsCfg> (params, 1),
        wholeReport<HidNaPrms_LevelsCfg> (params, 2),  wholeReport<HidNaPrms_LevelsCfg> (params, 3),
        wholeReport<HidNaPrms_VuCfg> (params, 0),      wholeReport<HidNaPrms_VuCfg> (params, 1),
        wholeReport<HidNaPrms_LufsData> (params, 0),   wholeReport<HidNaPrms_LufsData> (params, 1),
        wholeReport<HidNaPrms_LevelsData> (params, 0), wholeReport<HidNaPrms_LevelsData> (params, 1)
    };
    const int ids[] = { 197, 198, 199, 200, 212, 213, 203, 204, 201, 202 };

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto answer = pollAgreeing();
        ASSERT_EQ (answer.length, 64);
        EXPECT_EQ (answer.id(), ids[i]);
        EXPECT_EQ (answer.bytes, expected[i]) << ids[i];
    }

    EXPECT_FALSE (bridge().isConfigurationSent());
    EXPECT_EQ (pollAgreeing().length, 0);
    EXPECT_TRUE (bridge().isConfigurationSent());
}

TEST_F (ReportProtocolTest, ScreensTakeTurnsAndOnlyTheServedScreensBridgesUpdate)
{
    std::vector<std::string> log;
    installRecordingBridges (bridge(), log);
    show (typeOf (ScreenType::clock), typeOf (ScreenType::kMeter));
    startStreaming();
    runConfiguration();
    EXPECT_TRUE (log.empty());

    // Left first: the clock; then the right K-meter's configuration, which keeps its bridge
    // waiting; the clock has nothing new; then the K-meter data.
    EXPECT_EQ (pollAgreeing().id(), 193);
    EXPECT_EQ (pollAgreeing().id(), 195);
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (pollAgreeing().length, -1);
    EXPECT_EQ (pollAgreeing().id(), 196);
    EXPECT_EQ (log, std::vector<std::string> { "R.kMeter" });

    // A bridge that moves a value makes its group go out on its next turn.
    log.clear();
    set (ParamId::kMeterData.left.first, 3);
    EXPECT_EQ (pollAgreeing().length, -1); // the clock's turn
    EXPECT_EQ (pollAgreeing().id(), 196);
}

TEST_F (ReportProtocolTest, EachScreenTypeUpdatesItsOwnBridgesOnItsTurn)
{
    const struct
    {
        ScreenType type;
        std::vector<std::string> updated;
    } cases[] = {
        { ScreenType::levels,
          { "R.levels0",
            "R.levels1",
            "R.levels2",
            "R.levels3",
            "R.levels4",
            "R.levels5",
            "R.levels6",
            "R.levels7" } },
        { ScreenType::loudnessVariant2, { "R.loudness" } },
        { ScreenType::spectrum, { "R.spectrum" } },
        { ScreenType::correlation10, { "R.correlation1" } },
        { ScreenType::correlation3, { "R.correlation2" } },
        { ScreenType::intro, {} },
        { ScreenType::metronome, {} },
        { ScreenType::message, {} },
        { ScreenType::service, {} },
        { ScreenType::clock, {} },
    };

    for (const auto& c : cases)
    {
        wrapper = std::make_unique<QvtlHidBridgeWrapper> (hub);
        std::vector<std::string> log;
        installRecordingBridges (bridge(), log);
        show (typeOf (ScreenType::intro), typeOf (c.type));
        startStreaming();
        runConfiguration();

        // Left (intro) has nothing; the right screen's turn comes second. A changed spectrum
        // configuration goes first, before any turn.
        while (pollAgreeing().id() == 205)
            log.clear();
        pollAgreeing();
        EXPECT_EQ (log, c.updated) << typeOf (c.type);
    }
}

TEST_F (ReportProtocolTest, ScreensWithoutDataLetTheOtherScreenWaitOneMorePoll)
{
    for (const auto idle :
         { ScreenType::intro, ScreenType::metronome, ScreenType::message, ScreenType::service })
    {
        wrapper = std::make_unique<QvtlHidBridgeWrapper> (hub);
        show (typeOf (idle), typeOf (ScreenType::kMeter));
        startStreaming();
        runConfiguration();

        const int expected[] = { -1, 195, -1, 196 };
        for (const auto id : expected)
            EXPECT_EQ (pollAgreeing().id(), id) << typeOf (idle);
    }
}

TEST_F (ReportProtocolTest, AChangedSpectrumConfigurationGoesBeforeAnyDataReport)
{
    show (typeOf (ScreenType::spectrum), typeOf (ScreenType::spectrum));
    startStreaming();
    runConfiguration();

    // Halves alternate per screen, starting with the second one.
    const int first[] = { 205, 207, 209, 206, 208 };
    for (const auto id : first)
        EXPECT_EQ (pollAgreeing().id(), id);

    set (ParamId::spectrumShowPeaks.right, 1);
    const auto answer = pollAgreeing();
    EXPECT_EQ (answer.id(), 205);
    EXPECT_EQ (answer.bytes, wholeReport<HidNaPrms_RtaCfg> (params));
}

TEST_F (ReportProtocolTest, AChangedLevelsConfigurationGoesBeforeTheScreensTurn)
{
    // The bars' own bridges would move the data groups while their levels settle.
    for (auto& screen : bridge().getMeterBridges())
        for (auto& bar : screen.levels)
            bar.reset();

    show (typeOf (ScreenType::levels), typeOf (ScreenType::levels));
    startStreaming();
    runConfiguration();
    EXPECT_EQ (pollAgreeing().length, -1);

    // Bar 13 is in the right screen's second group (200); bar 0 in the left's first (197).
    set (ParamId::levelConfigRgb (13), 0x102030);
    set (ParamId::levelConfigRgb (0), 0x405060);
    EXPECT_EQ (pollAgreeing().id(), 197);
    EXPECT_EQ (pollAgreeing().id(), 200);
    EXPECT_EQ (pollAgreeing().length, -1);
}

TEST_F (ReportProtocolTest, MessagesAreAnsweredWithThePartsOfTheNextMessage)
{
    // A lone 114 completes a message at once; its answer (the first configuration group) waits.
    EXPECT_EQ (send (messagePart (2, 0)).length, -1);

    // The 64-byte report spread over the three payloads, zeros behind it.
    std::array<std::uint8_t, 3 * 62> payload {};
    const auto group = wholeReport<HidNaPrms_LevelsCfg> (params, 0);
    std::copy (group.begin(), group.end(), payload.begin());
    Bytes expected[3] {};
    for (size_t k = 0; k < 3; ++k)
    {
        expected[k][0] = (std::uint8_t) (112 + k);
        std::copy_n (payload.begin() + (long) (k * 62), 62, expected[k].begin() + 2);
    }

    for (int k = 0; k < 3; ++k)
    {
        const auto answer = send (messagePart (k, 0x11));
        EXPECT_EQ (answer.length, 64);
        EXPECT_EQ (answer.bytes, expected[k]) << k;
    }

    // That second message was answered with the next group; a part repeated before its message is
    // complete still carries the reply queued for it, and is otherwise ignored.
    EXPECT_EQ (send (messagePart (0, 0x22)).bytes[2], 198);
    EXPECT_EQ (send (messagePart (0, 0x33)).length, -1);
}

TEST_F (ReportProtocolTest, ARecallSendsBackTheFirstMessageWithItsMissingPartsAsEmptyParts)
{
    // The first message: 112 twice (the first copy counts), no 113, then 114.
    send (messagePart (0, 0xaa));
    send (messagePart (0, 0xbb));
    send (messagePart (2, 0xcc));

    for (int k = 0; k < 3; ++k)
        send (messagePart (k, 0x01));

    wrapper->requestRecall();
    for (int k = 0; k < 3; ++k)
        send (messagePart (k, 0x02));

    // The recall replaces the data reply of the message that completed after it.
    EXPECT_EQ (send (messagePart (0, 0x03)).bytes, messagePart (0, 0xaa));
    EXPECT_EQ (send (messagePart (1, 0x03)).bytes, messagePart (1, 0x00));
    EXPECT_EQ (send (messagePart (2, 0x03)).bytes, messagePart (2, 0xcc));

    // Once only.
    EXPECT_NE (send (messagePart (0, 0x04)).bytes[2], 0xaa);
}

TEST_F (ReportProtocolTest, OtherIdentifiersAndLengthsGetNoReply)
{
    startStreaming();

    for (const std::uint8_t id : { 0, 1, 111, 115, 191, 193, 205, 255 })
        EXPECT_EQ (send (bytes ({ id })).length, -1) << (int) id;

    Answer answer;
    const auto poll = statusPoll (9, 9);
    wrapper->handleInputReport (poll.data(), 63, answer.bytes.data(), 64, answer.length);
    wrapper->handleInputReport (poll.data(), 64, answer.bytes.data(), 63, answer.length);
    EXPECT_EQ (answer.length, -1);
}

TEST_F (ReportProtocolTest, APausedBridgeSendsNothingAndAfterwardsTheWholeConfigurationFromItsStart)
{
    show (typeOf (ScreenType::clock), typeOf (ScreenType::clock));
    startStreaming();

    // Three groups of the start-up sequence went out when the batch begins.
    for (const auto id : { 197, 198, 199 })
        ASSERT_EQ (pollAgreeing().id(), id);

    bridge().pauseReports();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (pollAgreeing().length, -1);

    bridge().requestConfiguration();
    bridge().resumeReports();
    runConfiguration();

    // The same after the configuration was complete.
    EXPECT_EQ (pollAgreeing().id(), 193);
    bridge().pauseReports();
    EXPECT_EQ (pollAgreeing().length, -1);
    bridge().requestConfiguration();
    bridge().resumeReports();
    EXPECT_EQ (pollAgreeing().id(), 197);
}

// Counts bridge updates made while the test holds the bridge paused.
struct PauseCheckingBridge : HidBridge_iMeter
{
    void updateMeasurement() override
    {
        ++updates;
        if (pausedByTest.load())
            ++updatesWhilePaused;
    }

    std::atomic<bool> pausedByTest { false };
    std::atomic<int> updates { 0 };
    std::atomic<int> updatesWhilePaused { 0 };
};

TEST_F (ReportProtocolTest, PausingWaitsForAReportBuildInProgress)
{
    auto owned = std::make_unique<PauseCheckingBridge>();
    auto& checker = *owned;
    bridge().getMeterBridges()[0].kMeter = std::move (owned);
    show (typeOf (ScreenType::kMeter), typeOf (ScreenType::kMeter));
    startStreaming();
    runConfiguration();

    const auto poll = statusPoll (typeOf (ScreenType::kMeter), typeOf (ScreenType::kMeter));
    std::atomic<bool> stop { false };
    std::atomic<int> builds { 0 };

    std::thread device (
        [&]
        {
            while (! stop.load())
            {
                Answer answer;
                wrapper->handleInputReport (poll.data(), 64, answer.bytes.data(), 64, answer.length);
                ++builds;
            }
        });

    for (int round = 0; round < 2000; ++round)
    {
        bridge().pauseReports();
        checker.pausedByTest.store (true);
        const auto seen = builds.load();
        while (builds.load() < seen + 2) // the device thread goes on answering meanwhile
            std::this_thread::yield();
        checker.pausedByTest.store (false);
        bridge().resumeReports();
        const auto updates = checker.updates.load();
        while (checker.updates.load() == updates)
            std::this_thread::yield();
    }

    stop.store (true);
    device.join();
    EXPECT_EQ (checker.updatesWhilePaused.load(), 0);
}

TEST_F (ReportProtocolTest, AttachingRegistersTheDeviceThreadAsReaderAndDetachingReleasesIt)
{
    std::vector<std::string> log;
    installRecordingBridges (bridge(), log);

    std::thread device ([this] { wrapper->connectionStateChanged (true); });
    device.join();
    ASSERT_TRUE (pumpUntil ([this] { return (bool) params.getNonAutomatableValue (ParamId::isConnected); }));

    const std::vector<std::string> order { "kMeter",       "spectrum", "correlation0", "correlation1",
                                           "correlation2", "loudness", "ledBar",       "vu0",
                                           "vu1",          "vu2",      "vu3",          "levels0",
                                           "levels1",      "levels2",  "levels3",      "levels4",
                                           "levels5",      "levels6",  "levels7" };
    std::vector<std::string> registered;
    for (const auto* side : { "+L.", "+R." })
        for (const auto& name : order)
            registered.push_back (side + name);
    EXPECT_EQ (log, registered);

    // The configuration is sent again after each attach.
    startStreaming();
    EXPECT_EQ (pollAgreeing().id(), 197);

    log.clear();
    wrapper->connectionStateChanged (false);
    ASSERT_TRUE (
        pumpUntil ([this] { return ! (bool) params.getNonAutomatableValue (ParamId::isConnected); }));
    ASSERT_EQ (log.size(), registered.size());
    EXPECT_EQ (log.front(), "-L.kMeter");
    EXPECT_EQ (log.back(), "-R.levels7");
    EXPECT_TRUE (hub.isTimerRunning (Drak_PluginInstance::autoConnectTimerId));

    // Told again by whoever detaches it: nothing more happens.
    log.clear();
    wrapper->connectionStateChanged (false);
    EXPECT_TRUE (log.empty());
}

TEST_F (ReportProtocolTest, VuVariantsSetEachScreensLabelRotationAndSource)
{
    using B = QvtlHidBridge;
    using R = B::VuRouting;

    const struct
    {
        int screen, variant, channel;
        R left, right;
    } cases[] = {
        { 0, 4, B::vuChannelMono, { B::vuLabelNone, 0, 0 }, { B::vuLabelNone, 0, 1 } },
        { 0, 2, B::vuChannelMono, { B::vuLabelMono, 2, 0 }, { B::vuLabelNone, 2, 1 } },
        { 1, 1, B::vuChannelLeft, { B::vuLabelNone, 1, 1 }, { B::vuLabelLeft, 1, 1 } },
        // One channel of a pair leaves the other screen's label as it was.
        { 0, 3, B::vuChannelRight, { B::vuLabelRight, 3, 0 }, { B::vuLabelRight, 3, 0 } },
        { 0, 0, B::vuChannelBoth, { B::vuLabelLeft, 0, 0 }, { B::vuLabelRight, 0, 0 } },
        { 1, 0, B::vuChannelBoth, { B::vuLabelNone, 0, 1 }, { B::vuLabelRight, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        // Each from the same start: the left screen shows four needles, the right a single one
        // labelled "R-".
        bridge().setVuVariant (0, 4, B::vuChannelMono);
        bridge().setVuVariant (1, 0, B::vuChannelRight);
        ASSERT_EQ (bridge().getVuRouting (1).labelRole, B::vuLabelRight);

        bridge().setVuVariant (c.screen, c.variant, c.channel);
        EXPECT_EQ (bridge().getVuRouting (0), c.left) << c.screen << c.variant << c.channel;
        EXPECT_EQ (bridge().getVuRouting (1), c.right) << c.screen << c.variant << c.channel;
    }
}

TEST_F (ReportProtocolTest, ASingleVuNeedsANodeAndTakesBothScreensForAStereoOne)
{
    // A single needle takes its node from the quad cell it shows; this one names none.
    set (ParamId::quadVuSlots.left.at (2), juce::NodeEntry::defaultVar());
    set (ParamId::vuVariant.left, 2);
    // (The hub itself switches the screen to the single VU; the wrapper follows parameter 16.)
    EXPECT_EQ (bridge().getVuRouting (0), (QvtlHidBridge::VuRouting { QvtlHidBridge::vuLabelNone, 0, 0 }));

    juce::NodeEntry entry;
    entry.slotIndex = 3;
    entry.nodeId = 77;
    entry.isStereo = QvtlHidBridge::vuChannelBoth;
    set (ParamId::singleVuNodeEntry, entry.toVar());
    set (ParamId::vuVariant.left, 1);

    const auto wanted = wrapper->getWantedSettings();
    EXPECT_EQ (wanted.leftScreenType, typeOf (ScreenType::singleVu));
    EXPECT_EQ (wanted.rightScreenType, typeOf (ScreenType::singleVu));
    EXPECT_EQ (bridge().getVuRouting (0), (QvtlHidBridge::VuRouting { QvtlHidBridge::vuLabelLeft, 1, 0 }));
}

TEST_F (ReportProtocolTest, ASingleVuScreenLabelsItsChannelAndAQuadScreenShowsNamesPlain)
{
    for (const auto& [cell, name] : { std::pair { 0, "KICK" }, { 1, "SNARE" }, { 2, "HAT" } })
        set (ParamId::vuConfigName (cell), name);

    show (typeOf (ScreenType::singleVu), typeOf (ScreenType::clock));
    startStreaming();
    runConfiguration();

    const struct
    {
        int variant, channel;
        const char* label;
    } steps[] = { { 1, QvtlHidBridge::vuChannelMono, "M-SNARE" },
                  { 0, QvtlHidBridge::vuChannelLeft, "L-KICK" },
                  { 4, QvtlHidBridge::vuChannelMono, "KICK" },
                  { 2, QvtlHidBridge::vuChannelRight, "R-HAT" },
                  { 2, QvtlHidBridge::vuChannelMono, "M-HAT" } };

    for (const auto& step : steps)
    {
        bridge().setVuVariant (0, step.variant, step.channel);

        Answer answer;
        for (int i = 0; i < 4 && answer.id() != 212; ++i)
            answer = pollAgreeing();

        ASSERT_EQ (answer.id(), 212) << step.label;
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (answer.bytes.data() + 1)), step.label);
    }
}
} // namespace
