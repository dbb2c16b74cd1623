// Meter bridges on driven records: what each writes into its screen's parameters, which source
// it reads for a binding, and a binding flipped while another thread updates.

#include "hub/hardware/link/HidBridge_Corr.h"
#include "hub/hardware/link/HidBridge_DORR.h"
#include "hub/hardware/link/HidBridge_Kmtr.h"
#include "hub/hardware/link/HidBridge_LVL.h"
#include "hub/hardware/link/HidBridge_RTA.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/node_link/ShmPipelines.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
namespace ParamId = Drak_ParamId;
using namespace juce::qv::dsp_meter;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

/** Publishes a record as the newest of a source, as its writer would. */
template <typename Record>
void drive (MPublishBuffer<Record>& buffer, const Record& record)
{
    // write() hands out a scope for the buffer's next record. If it gives none, ASSERT_TRUE fails
    // and returns from drive alone, as gtest does in void helpers, so the calling test carries on.
    // The time stamp is set only after the copy.
    auto scope = buffer.write();
    ASSERT_TRUE (scope);
    copyWholeRecord (scope.record(), record);
    scope.setTime (MClock::system().now());
}

// Each test gets a fresh hub. set, number and int64 write and read its non-automatable parameters
// by id, and entryFor builds the node bindings the bridges follow.
class MeterBridgeTest : public ::testing::Test
{
protected:
    void set (int id, const juce::var& value) { params.setNonAutomatableValue (nullptr, id, value); }
    double number (int id) const { return (double) params.getNonAutomatableValue (id); }
    juce::int64 int64 (int id) const { return (juce::int64) params.getNonAutomatableValue (id); }

    // Node id 0 gets slot index -1 and any other id slot 3. channelRole is stored in isStereo, and
    // the LED bar and stress tests pass values 0 to 3 through it.
    juce::var entryFor (juce::uint32 nodeId, int channelRole = 0) const
    {
        juce::NodeEntry entry;
        entry.slotIndex = nodeId == 0 ? -1 : 3;
        entry.nodeId = (juce::int32) nodeId;
        entry.isStereo = channelRole;
        return entry.toVar();
    }
    // A binding naming the hub's own instance id. In the binding test it is the only listed
    // binding for which readsOwnPipeline is true.
    juce::var hubEntry() { return entryFor (hub.getNodesManager().getInstanceId()); }

    /** The 9-bit field f of a correlation data parameter's 40-bit record. */
    static int field (juce::int64 record, int f) { return (int) ((record >> (10 * f)) & 0x1ff); }

    // Declared before params, so the reference binds to a hub that is already constructed, because
    // members initialise in declaration order.
    Drak_PluginInstance hub;
    Drak_ParamsManager& params = hub.getDrakParamsManager();
};

//==============================================================================
TEST (MeterBridgeValues, NonFiniteMeasurementsReadAsTheFloorOrClampToTheRange)
{
    // finiteOr replaces only non-finite values. NaN and -inf give the floor (-140) and +inf gives
    // the third argument (0), while a finite -200 below the floor passes through unclamped.
    EXPECT_EQ (HidBridgeValues::finiteOr (nan, -140.0f, 0.0f), -140.0f);
    EXPECT_EQ (HidBridgeValues::finiteOr (-inf, -140.0f, 0.0f), -140.0f);
    EXPECT_EQ (HidBridgeValues::finiteOr (inf, -140.0f, 0.0f), 0.0f);
    EXPECT_EQ (HidBridgeValues::finiteOr (-200.0f, -140.0f, 0.0f), -200.0f);
    // finiteIn gives the second argument for NaN and the range ends for the infinities: -inf reads
    // as -1 and +inf as 1.
    EXPECT_EQ (HidBridgeValues::finiteIn (nan, 0.0f, -1.0f, 1.0f), 0.0f);
    EXPECT_EQ (HidBridgeValues::finiteIn (-inf, 0.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ (HidBridgeValues::finiteIn (inf, 0.0f, -1.0f, 1.0f), 1.0f);
}

//==============================================================================
TEST (CorrelationBridge, BandCodes)
{
    // Codes run from 0 at +1 to 299 at -1, with 150 at no correlation. Inputs beyond ±1 clamp to
    // the end codes, and 0.25 lands on 112.
    const struct
    {
        float smoothed;
        int code;
    } cases[] = { { 1.0f, 0 },  { 1.5f, 0 },    { -1.0f, 299 }, { -3.0f, 299 },
                  { 0.5f, 75 }, { -0.5f, 224 }, { 0.0f, 150 },  { 0.25f, 112 } };

    for (const auto& c : cases)
        EXPECT_EQ (HidBridge_Corr::bandCode (c.smoothed), c.code) << c.smoothed;
}

TEST_F (MeterBridgeTest, ThirtyBandCorrelationPacksBandsAndKeepsTheUnfilledFields)
{
    // The bridge and the updater share indices (0, 0), so the record driven into this updater is
    // the one the bridge reads.
    HidBridge_Corr bridge (hub, 0, 0);
    auto& updater = hub.getNodesManager().getCorrelationPipeline (0, 0).getTypedUpdater();

    MData_Correl_WMB record (30);
    record.mainPhase = -1.0f;
    for (size_t b = 0; b < 30; ++b)
        record.bands[b] = 1.0f;
    drive (updater.getPublishBuffer(), record);

    // Smoothing from 0 halves the distance each update: 0.5, 0.75, ... never quite +1.
    bridge.updateMeasurement();
    // The phase values fit a parameter of (smoothed + 1) / 2. The smoothed phase goes from 0
    // halfway to -1 on each update, giving -0.5 and then -0.75, which is 0.25 and then 0.125.
    EXPECT_DOUBLE_EQ (number (ParamId::correlationPhase.left), 0.25);
    bridge.updateMeasurement();
    EXPECT_DOUBLE_EQ (number (ParamId::correlationPhase.left), 0.125);

    // Thirty bands at four fields per parameter fill parameters 0 to 6 and only fields 0 and 1 of
    // the eighth (30 = 7 × 4 + 2). Fields 2 and 3 here therefore keep their start values of 50 and
    // 200.
    const auto last = int64 (ParamId::correlationData.left.at (7));
    // Band 28, smoothed twice from 0 toward +1, stands at 0.75. nearbyint rounds 112.5 to the even
    // 112, so the code is 38.
    EXPECT_EQ (field (last, 0), 150 - (int) std::nearbyint (0.75f * 150.0f)); // band 28, this update
    EXPECT_EQ (field (last, 1), 75); // band 29 as the previous update left it
    EXPECT_EQ (field (last, 2), 50);
    EXPECT_EQ (field (last, 3), 200);
    EXPECT_EQ (last >> 40, 0);
}

TEST_F (MeterBridgeTest, ThreeBandCorrelationSendsBandsOneAndTwoAnUpdateLate)
{
    HidBridge_Corr bridge (hub, 1, 2);
    auto& updater = hub.getNodesManager().getCorrelationPipeline (1, 2).getTypedUpdater();

    MData_Correl_WMB record (3);
    record.bands[0] = 1.0f;
    record.bands[1] = -1.0f;
    record.bands[2] = nan; // reads as no correlation
    drive (updater.getPublishBuffer(), record);

    // After one update, band 0 has moved halfway to +1 (0.5, code 75). Fields 1 and 2 still hold
    // their start values of 100 and 50, and field 3 has no band with only three bands, so it stays
    // 200.
    bridge.updateMeasurement();
    auto data = int64 (ParamId::correlationData.right.first);
    EXPECT_EQ (field (data, 0), 75);
    EXPECT_EQ (field (data, 1), 100); // start value: band 1 was packed after the set
    EXPECT_EQ (field (data, 2), 50);
    EXPECT_EQ (field (data, 3), 200);

    // The second update packs band 1 as the first update smoothed it (-0.5, code 224). It also
    // packs band 2, whose NaN reads as 0, at code 150.
    bridge.updateMeasurement();
    data = int64 (ParamId::correlationData.right.first);
    EXPECT_EQ (field (data, 1), 224); // band 1 at -0.5 from the first update
    EXPECT_EQ (field (data, 2), 150);
    EXPECT_EQ (field (data, 3), 200);
    EXPECT_DOUBLE_EQ (number (ParamId::correlationPhase.right), 0.5); // NaN main phase reads as 0
}

//==============================================================================
TEST_F (MeterBridgeTest, KMeterStartValuesWidgetAndCrest)
{
    // No record has been driven before this first update. Every bar and hold (fields 4 to 11)
    // reads the -140 floor, the widget reads -70 and the crest 0.
    HidBridge_Kmtr bridge (hub, 0);
    const int first = ParamId::kMeterData.left.first;

    bridge.updateMeasurement();
    for (int k = 4; k < 12; ++k)
        EXPECT_DOUBLE_EQ (number (first + k), -140.0) << k;
    EXPECT_DOUBLE_EQ (number (first + 2), -70.0);
    EXPECT_DOUBLE_EQ (number (first + 3), 0.0);

    // Mode 2 sets K to 20, and every case below depends on that K.
    set (ParamId::kMeterMode.left, 2);
    ASSERT_EQ (bridge.getK(), 20.0f);
    set (ParamId::kMeterMode.left, 3); // not a mode: K stays
    ASSERT_EQ (bridge.getK(), 20.0f);

    auto& updater = hub.getNodesManager().getKMeterPipeline (0).getTypedUpdater();
    // With K at 20, the expected widget fits rmsHold - 20 held within -70 to 0: -20 gives -40, 25
    // gives 0 and -100 gives -70. The crest fits peakHold - rmsHold (-10 minus -20 gives 10). The
    // last row pins NaN and inf holds to -70 and 160.
    const struct
    {
        float rmsHold, peakHold;
        double widget, crest;
    } cases[] = { { -20.0f, -10.0f, -40.0, 10.0 },
                  { 25.0f, 30.0f, 0.0, 5.0 },
                  { -100.0f, -100.0f, -70.0, 0.0 },
                  { nan, inf, -70.0, 160.0 } };

    for (const auto& c : cases)
    {
        MData_KMTR<2> record;
        record.rmsHold[0] = record.rmsHold[1] = c.rmsHold;
        record.peakHold[0] = record.peakHold[1] = c.peakHold;
        drive (updater.getPublishBuffer(), record);
        bridge.updateMeasurement();
        EXPECT_DOUBLE_EQ (number (first + 2), c.widget) << c.rmsHold;
        EXPECT_DOUBLE_EQ (number (first + 3), c.crest) << c.rmsHold;
    }
}

TEST_F (MeterBridgeTest, KMeterBarsInTheUnitsOrderAndHiddenHoldsAndOversKeepTheirValues)
{
    HidBridge_Kmtr bridge (hub, 1);
    const int first = ParamId::kMeterData.right.first;
    auto& updater = hub.getNodesManager().getKMeterPipeline (1).getTypedUpdater();

    MData_KMTR<2> record;
    record.peak[0] = -1.0f;
    record.peak[1] = -2.0f;
    record.rms[0] = -3.0f;
    record.rms[1] = -4.0f;
    record.peakHold[0] = -5.0f;
    record.peakHold[1] = -6.0f;
    record.rmsHold[0] = -7.0f;
    record.rmsHold[1] = -8.0f;
    record.overCount[0] = 0x10003; // low 16 bits
    record.overCount[1] = 0xffff; // signed: -1
    drive (updater.getPublishBuffer(), record);
    bridge.updateMeasurement();

    // Bars come as channel 0 peak, channel 1 RMS, channel 0 RMS, channel 1 peak, and the holds
    // follow the same order.
    const double levels[] = { -1.0, -4.0, -3.0, -2.0 }, holds[] = { -5.0, -8.0, -7.0, -6.0 };
    for (int bar = 0; bar < 4; ++bar)
    {
        EXPECT_DOUBLE_EQ (number (first + 4 + bar), levels[bar]) << bar;
        EXPECT_DOUBLE_EQ (number (first + 8 + bar), holds[bar]) << bar;
    }
    // Field 0 takes the low 16 bits of channel 0's count (0x10003 gives 3). Field 1 takes channel
    // 1's count as a signed 16-bit value (0xffff gives -1).
    EXPECT_EQ ((int) params.getNonAutomatableValue (first), 3);
    EXPECT_EQ ((int) params.getNonAutomatableValue (first + 1), -1);

    set (ParamId::kMeterShowPeaks.right, false);
    set (ParamId::kMeterShowOvers.right, false);
    record.peakHold[0] = record.rmsHold[1] = -50.0f;
    record.overCount[0] = 9;
    drive (updater.getPublishBuffer(), record);
    bridge.updateMeasurement();
    // With peaks and overs hidden, the changed holds (-50) and over count (9) must not reach the
    // parameters.
    EXPECT_DOUBLE_EQ (number (first + 8), -5.0);
    EXPECT_DOUBLE_EQ (number (first + 9), -8.0);
    EXPECT_EQ ((int) params.getNonAutomatableValue (first), 3);
}

//==============================================================================
TEST_F (MeterBridgeTest, LevelsSmoothTowardTheLevelAndShowClipAtOnce)
{
    HidBridge_LVL bridge (hub, 1, 3);
    auto& updater = hub.getNodesManager().getLevelPipeline (1, 3).getTypedUpdater();
    // level and level + 1 take record channels 0 and 1. The peak and clip parameters of the same
    // bars lie one and two levelDataRun ids further on.
    const int level = ParamId::levelData.right.at (6); // bars 07 and 08
    const int peak = level + ParamId::levelDataRun, clip = peak + ParamId::levelDataRun;

    MData_LEVEL record;
    record.level[0] = record.level[1] = -20.0f;
    record.peakHold[0] = -20.0f;
    record.peakHold[1] = nan; // the floor, -120
    record.clip[1] = 1;
    drive (updater.getPublishBuffer(), record);

    // Levels start at -181 and halve the distance to -20 on each update: -181 + 161 / 2 = -100.5,
    // then -60.25, then -40.125. Channel 1's clip shows from the first update.
    for (const double expected : { -100.5, -60.25, -40.125 })
    {
        bridge.updateMeasurement();
        EXPECT_DOUBLE_EQ (number (level), expected);
        EXPECT_DOUBLE_EQ (number (level + 1), expected);
        EXPECT_DOUBLE_EQ (number (peak), expected);
        EXPECT_FALSE ((bool) params.getNonAutomatableValue (clip));
        EXPECT_TRUE ((bool) params.getNonAutomatableValue (clip + 1));
    }
    // The NaN peak hold reads as the -120 floor. The distance of 61 from -181 halves three times
    // to 7.625, giving -127.625.
    EXPECT_DOUBLE_EQ (number (peak + 1), -120.0 + (-181.0 + 120.0) / 8.0);
}

//==============================================================================
TEST (AnalyserBridge, ScaleCodes)
{
    // Codes run from 0 at full scale to 399 at -60 dB, and values beyond either end clamp. -30
    // gives 200 and -6 gives 40.
    const struct
    {
        float db;
        int code;
    } cases[] = {
        { 0.0f, 0 }, { 3.0f, 0 }, { -60.0f, 399 }, { -90.0f, 399 }, { -30.0f, 200 }, { -6.0f, 40 }
    };
    for (const auto& c : cases)
        EXPECT_EQ (HidBridge_RTA::scaleCode (c.db), c.code) << c.db;
}

// Drives the left spectrum bridge through a manual clock, so hold and decay timing follow step
// rather than wall time.
class AnalyserBridgeTest : public MeterBridgeTest
{
protected:
    void feed (float db)
    {
        MData_FFT record;
        for (size_t b = 0; b < record.size(); ++b)
            record[b] = db;
        drive (updater.getPublishBuffer(), record);
    }

    /** Level code, peak code, clip and warning of band b in the half parameters. */
    std::array<int, 4> word (int b) const
    {
        // Bands 0 to 14 live in the first half parameter and bands 15 to 29 in the second. Each
        // half is a 45-byte block of 15 three-byte words.
        const auto block = params.getNonAutomatableValue (ParamId::spectrumBands.at (b < 15 ? 0 : 1));
        const auto* m = block.getBinaryData();
        // A missing or wrongly sized block yields -1 in all four places, which no expected word
        // matches, rather than a read past the block.
        if (m == nullptr || m->getSize() != 45)
            return { -1, -1, -1, -1 };
        const auto* p = static_cast<const std::uint8_t*> (m->getData()) + 3 * (b % 15);
        // Each word is 24 bits, little-endian: bits 0 to 8 hold the level code, 9 to 17 the peak
        // code, bit 18 clip and bit 19 the warning.
        const auto v = (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16);
        return { (int) (v & 0x1ff), (int) ((v >> 9) & 0x1ff), (int) ((v >> 18) & 1), (int) ((v >> 19) & 1) };
    }

    void step (double ms)
    {
        clock.advance (ms / 1000.0);
        bridge.updateMeasurement();
    }

    // The clock and updater are declared before the bridge, so both exist when the bridge is
    // constructed with them.
    MManualClock clock;
    Shm_Updater_FFT& updater = hub.getNodesManager().getSpectrumPipeline (0).getTypedUpdater();
    HidBridge_RTA bridge { hub, 0, clock };
};

TEST_F (AnalyserBridgeTest, APeakHoldsForTwoSecondsThenDecaysAndItsWarningClears)
{
    // Forty updates 10 ms apart settle both level and peak at -6 dB (code 40) with the warning
    // set. Bands 0, 14, 15 and 29 cover both ends of both halves.
    feed (-6.0f);
    for (int i = 0; i < 40; ++i)
        step (10.0);
    for (const int b : { 0, 14, 15, 29 })
        EXPECT_EQ (word (b), (std::array<int, 4> { 40, 40, 0, 1 })) << b;

    feed (-50.0f);
    double heldMs = 0.0;
    // Counts time while the peak still shows code 40. The 3000 ms cap ends the loop if the hold
    // never falls.
    while (word (0)[1] == 40 && heldMs < 3000.0)
    {
        step (10.0);
        heldMs += 10.0;
    }
    // the timer counts the updates below the hold: 2000 ms of them, then the first decay
    EXPECT_NEAR (heldMs, 2010.0, 10.0);

    // The first decay moves the hold a 32nd of the way to -60: -6 + (-54) × 0.03125 = -7.6875,
    // with the warning still set.
    float hold = -6.0f;
    hold = hold + (-60.0f - hold) * 0.03125f;
    EXPECT_EQ (word (0)[1], HidBridge_RTA::scaleCode (hold));
    EXPECT_EQ (word (0)[3], 1);

    // the flag clears on the decay that takes the hold below -12 dB, not before
    float previous = hold;
    int decays = 1;
    // Mirrors the bridge's decay, held at -60, one step per update. The cap of 100 ends the loop
    // if the warning never clears.
    while (word (0)[3] == 1 && decays < 100)
    {
        step (10.0);
        previous = hold;
        hold = std::max (hold + (-60.0f - hold) * 0.03125f, -60.0f);
        ++decays;
    }
    EXPECT_LT (hold, -12.0f);
    EXPECT_GE (previous, -12.0f);
    EXPECT_EQ (word (0)[1], HidBridge_RTA::scaleCode (hold));
}

TEST_F (AnalyserBridgeTest, AboveFullScaleAndAtTheFloor)
{
    // At +3 dB, level and peak clamp to code 0, clip stays 0 and the warning is set.
    feed (3.0f);
    for (int i = 0; i < 20; ++i)
        step (10.0);
    EXPECT_EQ (word (3), (std::array<int, 4> { 0, 0, 0, 1 }));

    MManualClock other;
    // A right-hand bridge with its own clock, which is never advanced. It writes
    // spectrumBands.at(2), the right screen's first half.
    HidBridge_RTA right (hub, 1, other);
    auto& rightUpdater = hub.getNodesManager().getSpectrumPipeline (1).getTypedUpdater();
    MData_FFT record;
    for (size_t b = 0; b < record.size(); ++b)
        record[b] = b % 2 == 0 ? -60.0f : nan;
    drive (rightUpdater.getPublishBuffer(), record);
    for (int i = 0; i < 20; ++i)
        right.updateMeasurement();

    const auto block = params.getNonAutomatableValue (ParamId::spectrumBands.at (2));
    ASSERT_NE (block.getBinaryData(), nullptr);
    const auto* p = static_cast<const std::uint8_t*> (block.getBinaryData()->getData());
    for (int b = 0; b < 2; ++b)
    {
        const auto v = (std::uint32_t) p[3 * b] | ((std::uint32_t) p[3 * b + 1] << 8)
                       | ((std::uint32_t) p[3 * b + 2] << 16);
        EXPECT_EQ (v & 0x1ff, 399u) << b;
        EXPECT_EQ ((v >> 9) & 0x1ff, 399u) << b;
    }
}

//==============================================================================
TEST_F (MeterBridgeTest, LedBarShowsTheChannelsItsTypeAndChannelRoleChoose)
{
    const int first = ParamId::ledBarLevels.right.first;
    // A fresh bridge starts each bar at -181, so one update moves it halfway to the channel's
    // peak: s(-10) = -95.5. A bar set to 7 beforehand that still reads 7 was not written.
    const auto s = [] (float x) { return -181.0 + (x + 181.0) * 0.5; }; // one update from the start

    const struct
    {
        int type, role;
        double barA, barB;
    } cases[] = {
        { 3, 0, s (-10.0f), s (-10.0f) }, // two bars, one channel: channel 0 on both
        { 3, 1, s (-10.0f), s (-20.0f) }, { 0, 1, s (-10.0f), 7.0 }, // the louder channel; bar B untouched
        { 0, 2, s (-10.0f), 7.0 },        { 0, 3, s (-20.0f), 7.0 }, { 1, 0, s (-10.0f), 7.0 },
    };

    auto& updater = hub.getNodesManager().getLedBarPipeline (1).getTypedUpdater();
    MData_Dorr<2> record;
    record.peak[0] = -10.0f;
    record.peak[1] = -20.0f;
    drive (updater.getPublishBuffer(), record);

    for (const auto& c : cases)
    {
        set (ParamId::ledBarType.right, c.type);
        set (ParamId::ledBarSlot.right, entryFor (1234, c.role));
        for (int i = 0; i < 4; ++i)
            set (first + i, 7.0);

        // A new bridge is built for each case after the parameters are set, so each starts its
        // smoothing from -181, as s assumes.
        HidBridge_DORR bridge (hub, 1);
        bridge.updateMeasurement();
        EXPECT_DOUBLE_EQ (number (first), c.barA) << c.type << "/" << c.role;
        EXPECT_DOUBLE_EQ (number (first + 1), c.barA) << c.type << "/" << c.role;
        EXPECT_DOUBLE_EQ (number (first + 2), c.barB) << c.type << "/" << c.role;
        EXPECT_DOUBLE_EQ (number (first + 3), c.barB) << c.type << "/" << c.role;
    }
}

//==============================================================================
TEST_F (MeterBridgeTest, TheBindingChoosesTheHubsOwnPipelineOrTheNodeUpdater)
{
    // The hub's id must differ from 0, or the entryFor (0) case would name the hub itself.
    ASSERT_NE (hub.getNodesManager().getInstanceId(), 0u);
    HidBridge_LVL bridge (hub, 0, 0);
    const int level = ParamId::levelData.left.first;

    MData_LEVEL own, node;
    own.level[0] = -10.0f;
    node.level[0] = -30.0f;
    // The hub's own level pipeline carries -10 and the node updater -30, so the settled bar shows
    // which source was read.
    drive (hub.getLevelPipeline().getEngine().getPublishBuffer(), own);
    drive (hub.getNodesManager().getLevelPipeline (0, 0).getTypedUpdater().getPublishBuffer(), node);

    const struct
    {
        juce::var binding;
        bool readsOwn;
    } cases[] = {
        { hubEntry(), true },
        { entryFor (0), false },
        { juce::var (42), false }, // no node entry: node id 0
        { juce::var (juce::MemoryBlock (47)), false },
        { entryFor (777), false },
    };

    for (const auto& c : cases)
    {
        set (ParamId::levelsSlots.left.first, c.binding);
        // The choice of source shows as soon as the parameter is set, before any update.
        EXPECT_EQ (bridge.readsOwnPipeline(), c.readsOwn);

        // settle, then the bar shows the chosen source
        for (int i = 0; i < 60; ++i)
            bridge.updateMeasurement();
        // Sixty halvings shrink even the 20 dB jump between sources far below the 1e-6 tolerance.
        EXPECT_NEAR (number (level), c.readsOwn ? -10.0 : -30.0, 1e-6);
    }
}

TEST_F (MeterBridgeTest, OnlyARegisteredReaderGetsABlendTheOthersTheLatestRecord)
{
    HidBridge_Corr bridge (hub, 0, 2);
    auto& buffer = hub.getNodesManager().getCorrelationPipeline (0, 2).getTypedUpdater().getPublishBuffer();

    MData_Correl_WMB record (3);
    record.mainPhase = 1.0f;
    drive (buffer, record);

    // An unregistered thread reads +1 at once: the phase goes halfway from 0.5 to 1.
    bridge.updateMeasurement();
    // A parameter of 0.75 means the smoothed phase moved from 0 to 0.5, halfway to the +1 that was
    // read at once.
    EXPECT_DOUBLE_EQ (number (ParamId::correlationPhase.left), 0.75);

    // A registered reader blends from its own snapshot, which starts at the newest record
    // published before it came; a later record is reached only part of the way at first.
    const auto self = currentReaderThreadId();
    // Registering gives this thread reader slot 0 of the buffer, and unregistering sets its index
    // back to -1.
    bridge.registerReaderThread (self);
    EXPECT_EQ (buffer.readerIndex (self), 0);
    record.mainPhase = -1.0f;
    drive (buffer, record);
    bridge.updateMeasurement();
    // Taking the latest -1 at once would move the smoothed phase from 0.5 to -0.25, which is
    // 0.375. A value above that shows the blend lagged behind.
    EXPECT_GT (number (ParamId::correlationPhase.left), 0.375);

    bridge.unregisterReaderThread (self);
    EXPECT_EQ (buffer.readerIndex (self), -1);
}

TEST_F (MeterBridgeTest, BindingsFlippedWhileAnotherThreadUpdates)
{
    // Pushed in this order so the casts at the end can pick each bridge by its index.
    std::vector<std::unique_ptr<HidBridge_iMeter>> bridges;
    bridges.push_back (std::make_unique<HidBridge_Kmtr> (hub, 0));
    bridges.push_back (std::make_unique<HidBridge_LVL> (hub, 0, 2));
    bridges.push_back (std::make_unique<HidBridge_RTA> (hub, 0));
    bridges.push_back (std::make_unique<HidBridge_Corr> (hub, 0, 1));
    bridges.push_back (std::make_unique<HidBridge_DORR> (hub, 0));

    std::atomic<bool> stop { false };
    std::atomic<int> updates { 0 };
    // Acts as the device thread. It registers as reader with every bridge, updates them all until
    // stop, then unregisters, while the main thread keeps rewriting their bindings.
    std::thread device (
        [&]
        {
            const auto self = currentReaderThreadId();
            for (auto& b : bridges)
                b->registerReaderThread (self);
            while (! stop.load())
            {
                for (auto& b : bridges)
                    b->updateMeasurement();
                updates.fetch_add (1);
            }
            for (auto& b : bridges)
                b->unregisterReaderThread (self);
        });

    const int slots[] = { ParamId::kMeterSlot.left,
                          ParamId::levelsSlots.left.at (2),
                          ParamId::spectrumSlot.left,
                          ParamId::correlation10Slot.left,
                          ParamId::ledBarSlot.left };
    int round = 0;
    // Runs at least 4000 rounds and continues until the device thread has made 200 passes, so
    // flips and updates overlap.
    for (; round < 4000 || updates.load() < 200; ++round)
    {
        // round % 3 picks the hub, node 0 or node 99, and round % 4 picks the channel role. The
        // hub entry always carries role 0.
        const auto binding = round % 3 == 0 ? hubEntry() : entryFor (round % 3 == 1 ? 0u : 99u, round % 4);
        for (const int id : slots)
            set (id, binding);
        set (ParamId::ledBarType.left, round % 4);
    }
    stop.store (true);
    device.join();
    EXPECT_GE (updates.load(), 200);

    // No flip was lost on the way: each bridge reads what the last one chose.
    const int last = round - 1;
    // Once both threads have finished, only the last round's binding counts.
    const bool readsHub = last % 3 == 0;
    EXPECT_EQ (static_cast<HidBridge_Kmtr&> (*bridges[0]).readsOwnPipeline(), readsHub);
    EXPECT_EQ (static_cast<HidBridge_LVL&> (*bridges[1]).readsOwnPipeline(), readsHub);
    EXPECT_EQ (static_cast<HidBridge_RTA&> (*bridges[2]).readsOwnPipeline(), readsHub);
    EXPECT_EQ (static_cast<HidBridge_Corr&> (*bridges[3]).readsOwnPipeline(), readsHub);
    auto& ledBar = static_cast<HidBridge_DORR&> (*bridges[4]);
    EXPECT_EQ (ledBar.readsOwnPipeline(), readsHub);
    // The hub binding carries role 0, so the expected action uses role 0 for the hub and the last
    // round's role otherwise.
    EXPECT_EQ (ledBar.getAction(), HidBridge_DORR::actionFor (last % 4, readsHub ? 0 : last % 4));
}
} // namespace
