/*
 * Tests the shared-memory payload codec and the updaters that consume its results. The codec tests
 * pack meter records into Shm_ResultData, check the byte offsets of each field, unpack again, and
 * check how non-finite or extreme values read from the segment are replaced. The updater tests
 * drive each updater with a manual clock: update merges a result into the held record, tick ages
 * the response and publishes a snapshot into a slot buffer, and settings posted from another
 * thread take effect only at the reader thread's next update or tick. The last tests cover
 * nine-bit correlation band packing and per-type configure behaviour.
 */
#include "hub/node_link/ShmCorrBandPacking.h"
#include "hub/node_link/Shm_Updaters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace juce::qv::dsp_meter;

namespace
{
template <typename Payload>
Payload payloadOf (const Shm_ResultData& data)
{
    Payload p;
    std::memcpy (&p, data.payload, sizeof (p));
    return p;
}

// Reads a float at a byte offset through memcpy, so offsets need not be float-aligned. Every
// layout puts the double time at offset 0, so the first float sits at 8.
float floatAt (const Shm_ResultData& data, int offset)
{
    float v;
    std::memcpy (&v, data.payload + offset, 4);
    return v;
}

// Builds a stereo needle result with both channels filled from one level and stamped with the
// given time. The updater tests use it as a ready-made input for update.
Shm_ResultData needlePayload (double time, float level)
{
    MData_VU_dbfs<2> record;
    record.fill (level, level);
    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, time, data);
    return data;
}
} // namespace

// The payload holds the time, then five stereo float pairs 8 bytes apart in the order peak,
// peakHold, peakMax, rms, rmsMax. The maxima therefore sit at 24 and 28, ahead of rms at 32.
TEST (ShmPayloadCodec, NeedlePayloadCarriesPeakMaxBeforeRms)
{
    MData_VU_dbfs<2> record;
    record.peak[0] = -1, record.peak[1] = -2;
    record.peakHold[0] = -5, record.peakHold[1] = -6;
    record.rms[0] = -10, record.rms[1] = -11;
    record.peakMax[0] = -3, record.peakMax[1] = -4;
    record.rmsMax[0] = -7, record.rmsMax[1] = -8;

    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 12.5, data);

    double time = 0;
    std::memcpy (&time, data.payload, 8);
    EXPECT_EQ (time, 12.5);
    // Offset/value pairs: each field takes 8 bytes, left channel first. For example peakMax sits
    // at 8 + 2 * 8 = 24 (left) and 28 (right).
    const std::pair<int, float> expected[] = { { 8, -1 },  { 12, -2 },  { 16, -5 },  { 20, -6 }, { 24, -3 },
                                               { 28, -4 }, { 32, -10 }, { 36, -11 }, { 40, -7 }, { 44, -8 } };
    for (const auto& [offset, value] : expected)
        EXPECT_EQ (floatAt (data, offset), value) << "offset " << offset;

    MData_VU_dbfs<2> back;
    double backTime = 0;
    ShmPayloadCodec::unpack (data, back, backTime);
    EXPECT_EQ (backTime, 12.5);
    EXPECT_EQ (back.rms[0], -10);
    EXPECT_EQ (back.rms[1], -11);
    EXPECT_EQ (back.peakMax[0], -3);
    EXPECT_EQ (back.peakMax[1], -4);
    // After a full round trip the whole record compares equal byte for byte, so no field is lost
    // or reordered.
    EXPECT_EQ (std::memcmp (&back, &record, sizeof (record)), 0);
}

// The level layout is three stereo float pairs (level, peakHold, peakMax at 8, 16, 24), then one
// clip byte per channel at 32 and 33. Byte 34 stays zero because nothing is packed after the clip
// bytes.
TEST (ShmPayloadCodec, LevelPayloadHasClipBytesAt32)
{
    MData_LEVEL record;
    record.level[0] = -1, record.level[1] = -2;
    record.peakHold[0] = -3, record.peakHold[1] = -4;
    record.peakMax[0] = -5, record.peakMax[1] = -6;
    record.clip[0] = 1, record.clip[1] = 0;

    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 1.0, data);
    EXPECT_EQ (floatAt (data, 24), -5);
    EXPECT_EQ (data.payload[32], 1);
    EXPECT_EQ (data.payload[33], 0);
    EXPECT_EQ (data.payload[34], 0);

    // Unpack turns any non-zero clip byte into 1, so 0xff reads back as 1 rather than 255.
    data.payload[33] = 0xff; // anything non-zero is a clip
    MData_LEVEL back;
    double t = 0;
    ShmPayloadCodec::unpack (data, back, t);
    EXPECT_EQ (back.clip[1], 1);
}

// The loudness layout mixes widths: a double truePeak at 8, floats up to loudnessRange at 28, a
// 32-bit count at 32, minIntegrated at 52, and two flag bytes at 61 and 62. It is followed
// directly by the double measuredMs at 63 and the 32-bit restartCount at 71, with no alignment
// padding between them.
TEST (ShmPayloadCodec, LoudnessPayloadHasNoGapBeforeItsMeasuredTime)
{
    MData_LUFS record;
    record.truePeak = -1.5;
    record.momentary = -20.0f;
    record.loudnessRange = 6.5f;
    record.belowShortMinCount = 3;
    record.minIntegrated = -30.0f;
    record.targetWarningHold = 1;
    record.integrationTimeReached = 1;
    record.measuredMs = 12345.5;
    record.restartCount = 7;

    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 2.0, data);

    double truePeak = 0, measured = 0;
    uint32_t restarts = 0, below = 0;
    std::memcpy (&truePeak, data.payload + 8, 8);
    std::memcpy (&below, data.payload + 32, 4);
    // Offset 63 is not a multiple of 8, so the double can only be read by copying bytes, never
    // through a cast pointer.
    std::memcpy (&measured, data.payload + 63, 8);
    std::memcpy (&restarts, data.payload + 71, 4);
    EXPECT_EQ (truePeak, -1.5);
    EXPECT_EQ (floatAt (data, 28), 6.5f);
    EXPECT_EQ (below, 3u);
    EXPECT_EQ (floatAt (data, 52), -30.0f);
    EXPECT_EQ (data.payload[61], 1);
    EXPECT_EQ (data.payload[62], 1);
    EXPECT_EQ (measured, 12345.5);
    EXPECT_EQ (restarts, 7u);
    // Byte 75 is the first byte after restartCount (71 + 4), so it must stay zero.
    EXPECT_EQ (data.payload[75], 0);

    MData_LUFS back;
    double t = 0;
    ShmPayloadCodec::unpack (data, back, t);
    EXPECT_EQ (back.truePeak, -1.5);
    EXPECT_EQ (back.minIntegrated, -30.0f);
    EXPECT_EQ (back.measuredMs, 12345.5);
    EXPECT_EQ (back.restartCount, 7u);
    EXPECT_EQ (back.integrationTimeReached, 1);

    // a bad minimum falls back to its own floor (+120), not to the level floor
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Overwrites only minIntegrated in the packed bytes, so the next unpack shows how that one
    // field is sanitised.
    std::memcpy (data.payload + 52, &nan, 4);
    ShmPayloadCodec::unpack (data, back, t);
    EXPECT_EQ (back.minIntegrated, 120.0f);
}

// Both over counts are 64 bits wide, at 40 and 48. The value 0x100000001 has a bit above the low
// 32, so a 32-bit count would read back as 1 and fail the check.
TEST (ShmPayloadCodec, KMeterPayloadCarriesBothOverCountsAs64Bits)
{
    MData_KMTR<2> record;
    record.peak[1] = -2.0f;
    record.rmsHold[1] = -7.0f;
    record.overCount[0] = 0x100000001ull;
    record.overCount[1] = 5;

    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 3.0, data);
    uint64_t left = 0, right = 0;
    std::memcpy (&left, data.payload + 40, 8);
    std::memcpy (&right, data.payload + 48, 8);
    EXPECT_EQ (floatAt (data, 12), -2.0f);
    EXPECT_EQ (floatAt (data, 36), -7.0f);
    EXPECT_EQ (left, 0x100000001ull);
    EXPECT_EQ (right, 5u);

    MData_KMTR<2> back;
    double t = 0;
    ShmPayloadCodec::unpack (data, back, t);
    EXPECT_EQ (std::memcmp (&back, &record, sizeof (record)), 0);
}

// The thirty spectrum bands follow the time as plain floats. Band b sits at 8 + 4 * b, so band 29
// is at 8 + 116 = 124.
TEST (ShmPayloadCodec, SpectrumFillsThePayloadWithItsThirtyBands)
{
    MData_FFT record;
    for (size_t b = 0; b < record.size(); ++b)
        record[b] = -(float) b;

    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 1.0, data);
    EXPECT_EQ (floatAt (data, 8), 0.0f);
    EXPECT_EQ (floatAt (data, 124), -29.0f);

    MData_FFT back;
    double t = 0;
    ShmPayloadCodec::unpack (data, back, t);
    for (size_t b = 0; b < back.size(); ++b)
        EXPECT_EQ (back[b], -(float) b);
}

// The correlation layout is mainPhase at 8, then bands from 12. Only 29 bands fit: band index 28
// lands at 12 + 28 * 4 = 124, and band index 29 travels in data.extraBand outside the payload.
TEST (ShmPayloadCodec, ThirtyBandCorrelationCarriesItsLastBandAfterThePayload)
{
    MData_Correl_WMB record (30);
    record.mainPhase = 0.25f;
    for (size_t b = 0; b < 30; ++b)
        record.bands[b] = (float) b / 100.0f;

    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 1.0, data);
    EXPECT_EQ (floatAt (data, 8), 0.25f);
    EXPECT_EQ (floatAt (data, 12), 0.0f);
    EXPECT_EQ (floatAt (data, 124), 0.28f) << "band 29 of 30 (index 28) ends the payload";
    EXPECT_EQ (data.extraBand, 0.29f);

    struct Case
    {
        int bands;
        float lastExpected;
    };

    // Unpacking into a record with fewer bands keeps the first N bands. With 10 bands the last is
    // index 9, value 0.09. With 3 bands it is index 2, value 0.02. With 30 bands the last value
    // comes from extraBand.
    for (const auto c : { Case { 30, 0.29f }, Case { 10, 0.09f }, Case { 3, 0.02f } })
    {
        MData_Correl_WMB back (c.bands);
        double t = 0;
        ShmPayloadCodec::unpack (data, back, t);
        ASSERT_EQ (back.bands.size(), (size_t) c.bands);
        EXPECT_EQ (back.bands[(size_t) c.bands - 1], c.lastExpected) << c.bands;
        EXPECT_EQ (back.mainPhase, 0.25f);
    }

    // a writer that leaves the word untouched (zero) reads as no correlation in band 30
    data.extraBand = 0.0f;
    MData_Correl_WMB back (30);
    back.bands[29] = 0.5f;
    double t = 0;
    ShmPayloadCodec::unpack (data, back, t);
    // Unpack overwrites band 29 from extraBand on every call, so the 0.5 set beforehand does not
    // survive a zero word.
    EXPECT_EQ (back.bands[29], 0.0f);
}

// Raw struct bytes are copied in, bypassing pack, so unpack sees the unsanitised values.
// Out-of-range finite values clamp into [-1, 1] (7 becomes 1). Non-finite values become 0 rather
// than a limit: NaN gives 0 and minus infinity gives 0, not -1. Values in range, such as -0.5,
// pass unchanged.
TEST (ShmPayloadCodec, CorrelationsStayWithinMinusOneAndOne)
{
    ShmPayload_CORR p {};
    p.mainPhase = std::numeric_limits<float>::quiet_NaN();
    p.bands[0] = 7.0f;
    p.bands[1] = -std::numeric_limits<float>::infinity();
    p.bands[2] = -0.5f;
    Shm_ResultData data {};
    std::memcpy (data.payload, &p, sizeof (p));

    MData_Correl_WMB record (3);
    double t = 0;
    ShmPayloadCodec::unpack (data, record, t);
    EXPECT_EQ (record.mainPhase, 0.0f);
    EXPECT_EQ (record.bands[0], 1.0f);
    EXPECT_EQ (record.bands[1], 0.0f);
    EXPECT_EQ (record.bands[2], -0.5f);
}

// Non-finite levels become the level floor of -180. Finite but huge levels clamp to plus or minus
// 1000. A normal level such as -12.5 passes through unchanged.
TEST (ShmPayloadCodec, UnusableValuesFromTheSegmentBecomeFloorsOrLimits)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float in, expectedLevel;
    };

    for (const auto c : { Case { nan, -180 },
                          Case { inf, -180 },
                          Case { -inf, -180 },
                          Case { 3.0e38f, 1000 },
                          Case { -3.0e38f, -1000 },
                          Case { -12.5f, -12.5f } })
    {
        ShmPayload_Needle p {};
        p.time = 4.0;
        for (int i = 0; i < 2; ++i)
            p.peak[i] = p.peakHold[i] = p.rms[i] = p.peakMax[i] = p.rmsMax[i] = c.in;
        Shm_ResultData data {};
        std::memcpy (data.payload, &p, sizeof (p));

        MData_VU_dbfs<2> record;
        double t = 0;
        ShmPayloadCodec::unpack (data, record, t);
        EXPECT_EQ (record.peak[0], c.expectedLevel) << c.in;
        EXPECT_EQ (record.rms[1], c.expectedLevel) << c.in;
        // The maxima use their own floor: a non-finite peakMax becomes -181, while a finite one
        // follows the same clamp as the levels.
        EXPECT_EQ (record.peakMax[0], std::isfinite (c.in) ? c.expectedLevel : -181.0f) << c.in;
    }

    // A NaN in the time slot is not copied out. t keeps its earlier 7.0, so a caller's last good
    // time survives a bad result.
    Shm_ResultData data {};
    const double badTime = std::numeric_limits<double>::quiet_NaN();
    std::memcpy (data.payload, &badTime, 8);
    MData_LEVEL record;
    double t = 7.0;
    ShmPayloadCodec::unpack (data, record, t);
    EXPECT_EQ (t, 7.0) << "an unusable time leaves the previous one";
}

//==============================================================================
class Shm_UpdaterTest : public ::testing::Test
{
protected:
    // All updaters read time from this clock, which starts at 500 seconds. Tests advance it by
    // hand, so the publish times are exact, for example 500 + 0.01 = 500.01.
    MManualClock clock { 500.0 };
};

// update takes the result's time (499.5) as the publish time and merges its values into the held
// record. tick then stamps the clock time (500.01), publishes a copy and only then ages the
// response. That order is why the snapshot still reads -12 while the held peak has fallen.
TEST_F (Shm_UpdaterTest, UpdateMergesAndTickPublishesTheHeldResponse)
{
    Shm_Updater_VU_dbfs updater (clock);
    updater.update (needlePayload (499.5, -12.0f));
    EXPECT_EQ (updater.getPublishTime(), 499.5);
    EXPECT_EQ (updater.getHeldRecord().peak[0], -12.0f);

    clock.advance (0.01);
    updater.tick (0.01);

    MData_VU_dbfs<2> published;
    EXPECT_EQ (updater.readPublished (published), 500.01);
    EXPECT_EQ (published.peak[0], -12.0f) << "the snapshot is taken before this tick's ageing";
    EXPECT_LT (updater.getHeldRecord().peak[0], -12.0f) << "the working response fell";
    EXPECT_EQ (updater.getPublishBuffer().getUpdateCount(), 1);
}

// A non-finite input is replaced at merge time, so the held values stay finite through a tick. A
// later finite value (-6) is taken as it is and is not blocked by the earlier replacement.
TEST_F (Shm_UpdaterTest, NonFiniteResultDoesNotStick)
{
    Shm_Updater_Levels updater (clock);
    ShmPayload_LEVEL p {};
    p.level[0] = p.level[1] = std::numeric_limits<float>::quiet_NaN();
    p.peakHold[0] = p.peakMax[0] = std::numeric_limits<float>::infinity();
    Shm_ResultData data {};
    std::memcpy (data.payload, &p, sizeof (p));

    updater.update (data);
    updater.tick (0.01);
    EXPECT_TRUE (std::isfinite (updater.getHeldRecord().level[0]));
    EXPECT_TRUE (std::isfinite (updater.getHeldRecord().peakHold[0]));

    p.level[0] = -6.0f;
    std::memcpy (data.payload, &p, sizeof (p));
    updater.update (data);
    EXPECT_EQ (updater.getHeldRecord().level[0], -6.0f);
}

// Each tick writes into a slot that no reader has acquired and that is not the current latest. The
// first tick here lands in slot 1, then slot 0 once slot 1 is held, then slot 2. With slots 0 to 2
// held, the next tick can only use slot 3.
TEST_F (Shm_UpdaterTest, TickPublishesIntoTheOnlySlotNoReaderHolds)
{
    Shm_Updater_VU_dbfs updater (clock);
    auto& buffer = updater.getPublishBuffer();

    updater.tick (0.01); // slot 1
    const int heldA = buffer.acquireLatest();
    updater.tick (0.01); // slot 0
    const int heldB = buffer.acquireLatest();
    updater.tick (0.01);
    ASSERT_EQ (heldA, 1);
    ASSERT_EQ (heldB, 0);
    ASSERT_EQ (buffer.getLatestSlot(), 2);

    // Acquiring slot 2, the newest, leaves slot 3 as the one free slot, so this tick publishes
    // there.
    const int heldC = buffer.acquireLatest(); // 0, 1 and 2 held; 2 is the newest
    updater.tick (0.01);
    EXPECT_EQ (buffer.getLatestSlot(), 3);

    // now every slot but the newest is held: nothing is published, the response still ages
    updater.update (needlePayload (500.0, -3.0f));
    const auto count = buffer.getUpdateCount();
    const auto before = updater.getHeldRecord().peak[0];
    updater.tick (0.05);
    // With every other slot held and slot 3 being the latest, there is nowhere to write. The
    // update count and latest slot stay as they were, but tick still ages the held response.
    EXPECT_EQ (buffer.getUpdateCount(), count);
    EXPECT_EQ (buffer.getLatestSlot(), 3);
    EXPECT_LT (updater.getHeldRecord().peak[0], before);

    // Releases every acquired slot so the buffer ends with no reader holding a slot.
    for (const int slot : { heldA, heldB, heldC })
        buffer.releaseAcquired (slot);
}

// Changing the needle style moves the response's reference and rests all needle values (held,
// block and published) at that reference. The maxima drop to -181. Posting the style already in
// force (0) changes nothing, so the -6 maximum survives.
TEST_F (Shm_UpdaterTest, StyleChangeRestsNeedlesAtTheNewReference)
{
    Shm_Updater_VU_dbfs updater (clock);

    updater.update (needlePayload (500.0, -6.0f));

    // settings take effect on the reader thread, at its next update or tick
    updater.setStyle (0); // the current style: nothing changes
    updater.tick (0.01);
    EXPECT_EQ (updater.getHeldRecord().peakMax[0], -6.0f);

    updater.setStyle (3);
    updater.tick (0.01);
    const auto& held = updater.getHeldRecord();
    // Style 3 has a reference of -40, which the needles take directly.
    EXPECT_EQ (updater.getResponse().reference, -40.0f);
    EXPECT_EQ (held.peak[0], -40.0f);
    EXPECT_EQ (held.peakHold[1], -40.0f);
    EXPECT_EQ (held.rms[0], -40.0f);
    EXPECT_EQ (held.peakMax[0], -181.0f);
    EXPECT_EQ (held.rmsMax[1], -181.0f);
    EXPECT_EQ (updater.getBlockRecord().peak[0], -40.0f);

    MData_VU_dbfs<2> published;
    updater.readPublished (published);
    EXPECT_EQ (published.peak[0], -40.0f) << "readers see the reset at once";
}

// Style 1 rests at -22. A shift of 2.4 lowers the rest level to -22 - 2.4 = -24.4. The shift and
// keepMax are only copied into the response when tick runs, so reading them before the tick still
// shows the old values.
TEST_F (Shm_UpdaterTest, NeedleShiftKeepMaxAndResetAreTakenOnTheReadersNextPass)
{
    Shm_Updater_VU_dbfs updater (clock);
    updater.setStyle (1);
    updater.tick (0.01);
    updater.update (needlePayload (500.0, -6.0f));

    updater.setShift (2.4f);
    updater.setKeepMax (true);
    EXPECT_EQ (updater.getResponse().shift, 0.0f) << "nothing changes before the reader's pass";
    updater.tick (0.01);
    EXPECT_EQ (updater.getResponse().shift, 2.4f);
    EXPECT_EQ (updater.getResponse().restLevel, -22.0f - 2.4f);
    EXPECT_EQ (updater.getResponse().keepMax, 1);

    // the reset rests the needles at the style's reference, the maxima at -181, no hold pending
    updater.resetLevels();
    updater.tick (0.01);
    const auto& held = updater.getHeldRecord();
    // (this tick's ageing has begun the fall toward the shifted rest level)
    EXPECT_NEAR (held.peak[0], -22.0f, 0.05f);
    EXPECT_NEAR (held.rms[1], -22.0f, 0.05f);
    EXPECT_EQ (held.peakMax[0], -181.0f);
    EXPECT_EQ (held.rmsMax[1], -181.0f);
    // After a reset the hold timer is re-armed at 0.75 s or more, so the reset needle holds before
    // it falls.
    EXPECT_GE (updater.getResponse().holdTimer[0], 0.75f);
    MData_VU_dbfs<2> published;
    updater.readPublished (published);
    EXPECT_EQ (published.peakMax[1], -181.0f) << "readers see the reset at once";

    updater.setKeepMax (false);
    updater.tick (0.01);
    EXPECT_EQ (updater.getResponse().keepMax, 0);
}

// A stress run. One thread merges, ticks and reads in a loop while this thread posts shift,
// keepMax and style and sometimes a reset, together with snapshot reads. The checks only use what
// is in force after both threads stop.
TEST_F (Shm_UpdaterTest, NeedleSettingsFromTheMessageThreadWhileTheReaderRuns)
{
    Shm_Updater_VU_dbfs updater (clock);
    std::atomic<bool> done { false };

    // the reader thread ticks and reads while the other thread posts settings and resets
    std::thread reader (
        [&]
        {
            MData_VU_dbfs<2> out;
            while (! done.load())
            {
                updater.update (needlePayload (500.0, -10.0f));
                updater.tick (0.001);
                updater.readLatest (out);
            }
        });

    for (int i = 0; i < 2000; ++i)
    {
        // i % 31 - 10 cycles the shift through -10 to 20, so consecutive posts differ and the
        // reader sees many changes.
        updater.setShift ((float) (i % 31) - 10.0f);
        updater.setKeepMax ((i % 2) == 0);
        updater.setStyle ((juce::uint32) (i % 4));
        if (i % 7 == 0)
            updater.resetLevels();
        MData_VU_dbfs<2> snapshot;
        updater.readPublished (snapshot);
    }

    updater.setShift (5.0f);
    updater.setStyle (2);
    done = true;
    reader.join();
    updater.tick (0.001); // the newest settings win, whether or not the reader took them

    EXPECT_EQ (updater.getResponse().shift, 5.0f);
    EXPECT_EQ (updater.getResponse().style, 2);
}

// The LED bar updater starts at reference -25. Meter type 2 moves the reference to -20 and rests
// the held peak there on the next tick. configure applies the stored type again and resets the
// peak to -20, even though the type did not change.
TEST_F (Shm_UpdaterTest, LedBarTypeSetsItsReferenceAndConfigureReappliesIt)
{
    Shm_Updater_DORR updater (clock);
    EXPECT_EQ (updater.getResponse().reference, -25.0f);

    updater.setMeterType (2);
    updater.tick (0.01);
    EXPECT_EQ (updater.getResponse().reference, -20.0f);
    EXPECT_EQ (updater.getHeldRecord().peak[0], -20.0f);

    updater.update (needlePayload (500.0, -3.0f));
    updater.configure (48000, 512, 2);
    EXPECT_EQ (updater.getHeldRecord().peak[0], -20.0f) << "configure applies the type even unchanged";
}

// configure returns the K-meter's held and block values to its floor of -140, clears the hold
// timers set by the earlier update, and publishes the floor straight away.
TEST_F (Shm_UpdaterTest, KMeterConfigureReturnsToTheFloorAndReleasesHolds)
{
    Shm_Updater_KMTR updater (clock);
    MData_KMTR<2> record;
    record.peak[0] = record.peakHold[0] = -6.0f;
    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 500.0, data);
    updater.update (data);
    ASSERT_GT (updater.getResponse().holdTimer[0], 0.0f);

    updater.configure (48000, 512, 2);
    EXPECT_EQ (updater.getHeldRecord().peakHold[0], -140.0f);
    EXPECT_EQ (updater.getBlockRecord().peak[0], -140.0f);
    EXPECT_EQ (updater.getResponse().holdTimer[0], 0.0f);

    MData_KMTR<2> published;
    updater.readPublished (published);
    EXPECT_EQ (published.peak[0], -140.0f);
}

// A clip reset records the node's over counts at the moment it is taken (5 and 9 here). Later
// results show the node count minus that baseline. The reset also releases the peak holds, so the
// held -3 falls on the next tick.
TEST_F (Shm_UpdaterTest, KMeterClipResetCountsFromTheNodesCountAtTheResetAndReleasesHolds)
{
    Shm_Updater_KMTR updater (clock);
    auto feed = [&updater] (float peak, std::uint64_t left, std::uint64_t right)
    {
        MData_KMTR<2> record;
        record.peak[0] = record.peak[1] = peak;
        record.overCount[0] = left;
        record.overCount[1] = right;
        Shm_ResultData data {};
        ShmPayloadCodec::pack (record, 500.0, data);
        updater.update (data);
    };
    const auto& held = updater.getHeldRecord();

    feed (-3.0f, 5, 9);
    EXPECT_EQ (held.overCount[0], 5u);
    EXPECT_EQ (held.peakHold[0], -3.0f);
    ASSERT_GT (updater.getResponse().holdTimer[0], 0.0f);

    updater.requestClipReset();
    feed (-20.0f, 5, 9); // taken at the start of the reader thread's next update
    EXPECT_EQ (held.overCount[0], 0u);
    EXPECT_EQ (held.overCount[1], 0u);
    EXPECT_EQ (updater.getResponse().holdTimer[0], 0.0f);
    MData_KMTR<2> published;
    updater.readPublished (published);
    EXPECT_EQ (published.overCount[1], 0u) << "published at once";

    updater.tick (1.0);
    EXPECT_LT (held.peakHold[0], -3.0f) << "the released hold falls at once";

    struct Step
    {
        std::uint64_t nodeLeft, nodeRight, shownLeft, shownRight;
    };
    // For 7 and 9 the shown counts are 7 - 5 = 2 and 9 - 9 = 0. For 1 and 12, the left count 1 is
    // below the baseline 5, which is taken as a node restart, so the raw 1 is shown. The right
    // count gives 12 - 9 = 3.
    for (const auto& step :
         { Step { 7, 9, 2, 0 }, Step { 1, 12, 1, 3 } }) // a node that restarted shows its count
    {
        feed (-20.0f, step.nodeLeft, step.nodeRight);
        EXPECT_EQ (held.overCount[0], step.shownLeft);
        EXPECT_EQ (held.overCount[1], step.shownRight);
    }
}

// Each scale mode caps peak and rms at its own full scale: mode 0 at 12.1, mode 1 at 14.1 and mode
// 2 at 20.1. An unknown mode such as 9 falls back to the 14.1 cap. Each case reconfigures before
// feeding 30, so the new cap is in force for the update.
TEST_F (Shm_UpdaterTest, KMeterLevelsAreCappedAtTheFullScaleOfTheScreensMode)
{
    Shm_Updater_KMTR updater (clock);
    struct Case
    {
        int mode;
        float cap;
    };
    for (const auto& c : { Case { 0, 12.1f }, Case { 2, 20.1f }, Case { 1, 14.1f }, Case { 9, 14.1f } })
    {
        updater.setScale (c.mode);
        updater.configure (48000, 512, 2);
        MData_KMTR<2> record;
        record.peak[0] = record.rms[1] = 30.0f;
        Shm_ResultData data {};
        ShmPayloadCodec::pack (record, 500.0, data);
        updater.update (data);
        EXPECT_FLOAT_EQ (updater.getHeldRecord().peak[0], c.cap) << "mode " << c.mode;
        EXPECT_FLOAT_EQ (updater.getHeldRecord().rms[1], c.cap) << "mode " << c.mode;
    }
}

// Posting the RMS mode already in force (0) keeps the block values. A new mode (2) clears the
// block record to -120 levels and zero clips at the next tick.
TEST_F (Shm_UpdaterTest, NewRmsModeDropsTheBlockValues)
{
    Shm_Updater_Levels updater (clock);
    MData_LEVEL record;
    record.level[0] = record.peakHold[0] = record.peakMax[0] = -9.0f;
    record.clip[0] = 1;
    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 500.0, data);
    updater.update (data);

    updater.setRmsMode (0); // unchanged
    updater.tick (0.01);
    EXPECT_EQ (updater.getBlockRecord().level[0], -9.0f);

    updater.setRmsMode (2);
    updater.tick (0.01);
    EXPECT_EQ (updater.getBlockRecord().level[0], -120.0f);
    EXPECT_EQ (updater.getBlockRecord().peakMax[0], -120.0f);
    EXPECT_EQ (updater.getBlockRecord().clip[0], 0);
}

// resetLevels only hands the request over. The held record stays at -9 until the reader thread's
// next tick, which clears levels, holds and maxima to the floor and clips to 0. The next tick
// publishes that state.
TEST_F (Shm_UpdaterTest, LevelResetDropsTheHeldBarsAndClipsAtTheReaderThreadsNextTick)
{
    Shm_Updater_Levels updater (clock);
    MData_LEVEL record;
    for (int c = 0; c < 2; ++c)
    {
        record.level[c] = record.peakHold[c] = record.peakMax[c] = -9.0f;
        record.clip[c] = 1;
    }
    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 500.0, data);
    updater.update (data);
    updater.tick (0.01);

    const auto& held = updater.getHeldRecord();
    ASSERT_EQ (held.peakMax[0], -9.0f);
    ASSERT_EQ (held.clip[1], 1);

    updater.resetLevels();
    EXPECT_EQ (held.peakMax[0], -9.0f) << "the message thread's call only hands the reset over";

    updater.tick (0.01);
    MData_LEVEL published;
    updater.readPublished (published);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (published.level[c], MData_LEVEL::floorLevel) << c;
        EXPECT_EQ (published.peakHold[c], MData_LEVEL::floorLevel) << c;
        EXPECT_EQ (published.peakMax[c], MData_LEVEL::floorLevel) << c;
        EXPECT_EQ (published.clip[c], 0) << c;
    }

    // taken once: the next result shows again, and later ticks leave it
    updater.update (data);
    updater.tick (0.01);
    updater.readPublished (published);
    EXPECT_EQ (published.peakMax[0], -9.0f);
    EXPECT_EQ (published.clip[0], 1);
}

// Two updaters are ticked on a reader thread while this thread posts 5000 RMS modes and scales.
// Waiting for two passes makes sure the reader thread has run before it is stopped.
TEST_F (Shm_UpdaterTest, SettingsPostedWhileTheReaderThreadRunsEndWithTheNewest)
{
    Shm_Updater_Levels levels (clock);
    Shm_Updater_KMTR kmeter (clock);
    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 };

    std::thread readerThread (
        [&]
        {
            while (! stop.load())
            {
                levels.tick (0.001);
                kmeter.tick (0.001);
                ++passes;
            }
        });

    constexpr int posts = 5000;
    for (int i = 1; i <= posts; ++i)
    {
        levels.setRmsMode (i);
        kmeter.setScale (i % 3);
        if (i % 64 == 0)
            std::this_thread::yield(); // let the reader thread take some on the way
    }

    while (passes.load() < 2)
        std::this_thread::yield();
    stop = true;
    readerThread.join();

    // whatever the reader thread took on the way, the last values are in force
    levels.tick (0.0);
    EXPECT_EQ (levels.getRmsMode(), posts);

    MData_KMTR<2> record;
    record.peak[0] = 30.0f;
    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 500.0, data);
    kmeter.update (data);
    // The last scale posted was 5000 % 3 = 2, so the K-meter caps the 30 input at 20.1.
    EXPECT_FLOAT_EQ (kmeter.getHeldRecord().peak[0], 20.1f) << "K-20, the scale posted last";
}

//==============================================================================

TEST (PackCorrBandValue, WritesOneNineBitFieldAndKeepsEveryOtherBit)
{
    // packCorrBandValue writes a nine-bit value into field index i at bit 10 * i of a five-byte
    // little-endian word. Every other bit is left as it was, including the spare bits 9, 19, 29
    // and 39 between fields.
    struct Case
    {
        int index, value;
        uint64_t expected; // starting from all ones
    };

    constexpr uint64_t ones = 0xffffffffffull;
    // An index outside 0 to 3 (7 or -1) writes field 0. The value is masked to nine bits, so 0x300
    // stores 0x100, while 299 fits as it is.
    const Case cases[] = {
        { 0, 0, ones & ~0x1ffull },
        { 1, 0, ones & ~(0x1ffull << 10) },
        { 2, 5, (ones & ~(0x1ffull << 20)) | (5ull << 20) },
        { 3, 0, ones & ~(0x1ffull << 30) }, // bit 39 in the fifth byte survives
        { 7, 0x300, (ones & ~0x1ffull) | 0x100 }, // unknown index: field 0, low 9 bits only
        { -1, 299, (ones & ~0x1ffull) | 299 },
    };

    for (const auto& c : cases)
    {
        // Byte 5 is a guard set to 0xaa. It must stay unchanged, showing that packing never
        // touches more than five bytes.
        uint8_t record[6] = { 0xff, 0xff, 0xff, 0xff, 0xff, 0xaa };
        packCorrBandValue (record, c.index, c.value);

        uint64_t packed = 0;
        // Reassembles the five bytes little-endian into one 40-bit value to compare against the
        // expected mask.
        for (int i = 0; i < 5; ++i)
            packed |= (uint64_t) record[i] << (8 * i);
        EXPECT_EQ (packed, c.expected) << c.index;
        EXPECT_EQ (record[5], 0xaa);
    }
}

// setBandCount only stores the count. configure applies it to the response and resizes the held
// record to 3 bands. A rising correlation is taken without smoothing, so the first published
// snapshot already exceeds 0.5.
TEST_F (Shm_UpdaterTest, CorrelationConfigureAppliesTheBandCountToEveryPublishedSnapshot)
{
    Shm_Updater_CORR updater (clock);
    updater.setBandCount (3);
    updater.configure (0, 0, 0);
    EXPECT_EQ (updater.getResponse().bandCount, 3);
    EXPECT_EQ (updater.getHeldRecord().bands.size(), 3u);

    MData_Correl_WMB record (30);
    record.mainPhase = 0.8f;
    record.bands[0] = record.bands[1] = record.bands[2] = 0.6f;
    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 500.0, data);
    updater.update (data);
    updater.tick (0.01);

    MData_Correl_WMB published (30);
    updater.readPublished (published);
    EXPECT_GT (published.bands[2], 0.5f) << "a rise is taken at once";
    EXPECT_GT (published.mainPhase, 0.7f);

    // every slot the writer fills carries exactly the configured bands
    for (int i = 0; i < 4; ++i)
        updater.tick (0.01);
    auto& buffer = updater.getPublishBuffer();
    const int slot = buffer.acquireLatest();
    EXPECT_EQ (buffer.acquiredSlot (slot).record.bands.size(), 3u);
    buffer.releaseAcquired (slot);
}

// configure on the spectrum updater returns all thirty bands to -180 and publishes that state
// straight away, wiping the -10 merged earlier.
TEST_F (Shm_UpdaterTest, SpectrumConfigureReturnsEveryBandToTheFloor)
{
    Shm_Updater_FFT updater (clock);
    MData_FFT record;
    record[4] = -10.0f;
    Shm_ResultData data {};
    ShmPayloadCodec::pack (record, 500.0, data);
    updater.update (data);
    ASSERT_EQ (updater.getHeldRecord()[4], -10.0f);

    updater.configure (48000, 4096, 2);
    MData_FFT published;
    updater.readPublished (published);
    EXPECT_EQ (published.size(), 30u);
    EXPECT_EQ (published[4], -180.0f);
}
