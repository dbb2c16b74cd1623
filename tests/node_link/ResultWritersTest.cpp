/*
 * Tests the writers that put meter results into the hub's shared segment. Each test claims slot 0
 * through a QvSharedMemoryWriter, has a writer publish a record, then reads the block back the way
 * the hub does, through ShmSlotOps::readResult, checking the tag, the block a tag selects, the
 * sequence count and the payload layout. configure takes a hub request and may change the writer's
 * tag or set node parameters through setParam.
 */
#include "NodeLinkTestSupport.h"

#include "node/link/DrakNode_ShmWriters.h"
#include "node/link/QvSharedMemoryWriter.h"

using namespace shmtest;
using nodetest::LinkTest;
using nodetest::NodeParams;
namespace Records = DrakNode_Records;

namespace
{
// Each test gets its own hub, node parameters and writer handle, so slot 0 and its blocks start
// untouched.
struct WriterTest : LinkTest
{
    NodeParams node;
    std::unique_ptr<juce::QvSharedMemoryWriter> handle;
    Shm_NodeSlot* hubView = nullptr;

    // The hub must be opened before the segment can attach; slot 0 is the first free slot, and
    // hubView then points into the mapping the writers write to.
    void SetUp() override
    {
        ASSERT_TRUE (openHub());
        auto segment = std::make_unique<juce::QvSharedMemorySegment>();
        ASSERT_TRUE (segment->attach());
        handle =
            std::make_unique<juce::QvSharedMemoryWriter> (std::move (segment), 0x600d, 0, seconds.clock());
        ASSERT_EQ (handle->findOrClaimSlot(), 0);
        hubView = &slot (0);
    }

    /** The block as the hub reads it for a meter type. */
    ShmSlotOps::ReadOutcome read (juce::uint16 meterType, Shm_ResultData& out) const
    {
        return ShmSlotOps::readResult (hubView->results[ShmFormat::blockIndexForBit (meterType)],
                                       meterType,
                                       out);
    }

    // Copies sizeof (Payload) bytes from the start of the payload rather than casting, so the
    // payload's alignment does not matter.
    template <typename Payload>
    Payload payloadOf (const Shm_ResultData& data) const
    {
        Payload p;
        std::memcpy (&p, data.payload, sizeof (p));
        return p;
    }

    // Every configuration byte is zero; only the request word is set.
    static Shm_RequestData request (juce::uint32 word)
    {
        Shm_RequestData r {};
        r.requestWord = word;
        return r;
    }

    // Routes configure's parameter changes into node.params so tests can read them back through
    // the node.
    const DrakNode_RequestConfig::ParamSetter setParam = [this] (int index, const juce::var& value)
    { node.params.setNonAutomatableValue (nullptr, index, value); };
};
} // namespace

TEST_F (WriterTest, NeedlePayloadsCarryPeakMaxBeforeRms)
{
    Records::VU vu;
    // Fields get 0 to 9 in the order peak, peakHold, rms, peakMax, rmsMax, so each value names the
    // field it came from.
    float* fields[] = { &vu.peak[0], &vu.peak[1],    &vu.peakHold[0], &vu.peakHold[1], &vu.rms[0],
                        &vu.rms[1],  &vu.peakMax[0], &vu.peakMax[1],  &vu.rmsMax[0],   &vu.rmsMax[1] };
    for (int i = 0; i < 10; ++i)
        *fields[i] = (float) i;

    DrakNode_ShmWriter_VU writer (*handle, node.params);
    writer.publish (vu, 12.5);

    Shm_ResultData data;
    ASSERT_EQ (read (juce::qv::MeterType::vu, data), ShmSlotOps::ReadOutcome::accepted);
    EXPECT_EQ (hubView->results[9].tag, 0x02000200u);

    double time;
    std::memcpy (&time, data.payload, sizeof (time));
    EXPECT_EQ (time, 12.5);

    // After the double time at offset 0, the ten floats at offset 8 must read peak, peakHold,
    // peakMax (6, 7), rms (4, 5), rmsMax.
    const float expected[] = { 0, 1, 2, 3, 6, 7, 4, 5, 8, 9 };
    float carried[10];
    std::memcpy (carried, data.payload + 8, sizeof (carried));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (carried[i], expected[i]) << "value " << i;
}

TEST_F (WriterTest, TheTagSelectsTheBlockBeforeAndAfterARequest)
{
    DrakNode_ShmWriter_KMTR kMeter (*handle);
    DrakNode_ShmWriter_LVL levels (*handle);
    DrakNode_ShmWriter_LUFS loudness (*handle);

    Records::KMTR k;
    k.peak[0] = -6.0f;
    kMeter.publish (k, 1.0);
    levels.publish (Records::LVL {}, 1.0);
    loudness.publish (Records::LUFS {}, 1.0);

    // Before any request the K-meter, levels and loudness writers use blocks 1, 2 and 4.
    EXPECT_EQ (hubView->results[1].tag, 0x00020002u);
    EXPECT_EQ (hubView->results[2].tag, 0x00040004u);
    EXPECT_EQ (hubView->results[4].tag, 0x00100010u);

    // The request word becomes the K-meter's tag, and the block it writes stays 1.
    kMeter.configure (request (0x00060002), setParam);
    kMeter.publish (k, 2.0);
    EXPECT_EQ (hubView->results[1].tag, 0x00060002u);
    // The sequence is odd while a write is under way and even after it, so two publishes leave 4.
    EXPECT_EQ (hubView->results[1].sequence % 2, 0u);
    EXPECT_EQ (hubView->results[1].sequence, 4u) << "two writes, each odd then even";

    Shm_ResultData data;
    ASSERT_EQ (read (juce::qv::MeterType::kMeter, data), ShmSlotOps::ReadOutcome::accepted);
    // The accepted read still carries the first record's peak, written under the new tag.
    EXPECT_EQ (payloadOf<ShmPayload_KMTR> (data).peak[0], -6.0f);

    // a tag whose low half is empty writes nowhere
    kMeter.setTag (0x00060000);
    k.peak[0] = -1.0f;
    kMeter.publish (k, 3.0);
    // The sequence stays at 4: the publish wrote no block.
    EXPECT_EQ (hubView->results[1].sequence, 4u);
}

TEST_F (WriterTest, CorrelationWritersKeepTheirOwnTagAndCarryThirtyBands)
{
    DrakNode_ShmWriter_CORR thirty (*handle, 0), ten (*handle, 1), three (*handle, 2);
    EXPECT_EQ (thirty.getTag(), 0x00400040u);
    EXPECT_EQ (ten.getTag(), 0x00800080u);
    EXPECT_EQ (three.getTag(), 0x01000100u);

    // A request does not change a correlation writer's tag, even for ten, whose tag's low half
    // matches the request's.
    ten.configure (request (0x01c00080), setParam);
    three.configure (request (0x01c00080), setParam);
    EXPECT_EQ (ten.getTag(), 0x00800080u);
    EXPECT_EQ (three.getTag(), 0x01000100u);

    Records::CORR record (30);
    record.mainPhase = 0.5f;
    // Bands run 0.01 to 0.30, so each band's value shows its position.
    for (int b = 0; b < 30; ++b)
        record.bands[(size_t) b] = (float) (b + 1) / 100.0f;
    thirty.publish (record, 1.0);

    Shm_ResultData data;
    ASSERT_EQ (read (juce::qv::MeterType::correlation30, data), ShmSlotOps::ReadOutcome::accepted);
    const auto p = payloadOf<ShmPayload_CORR> (data);
    EXPECT_EQ (p.mainPhase, 0.5f);
    for (int b = 0; b < ShmPayload_CORR::maxPayloadBands; ++b)
        EXPECT_EQ (p.bands[b], (float) (b + 1) / 100.0f) << "band " << b + 1;
    EXPECT_EQ (data.extraBand, 0.30f) << "the 30th band rides in the block's band-30 word";
}

TEST_F (WriterTest, ASlotThatIsNotTheNodesAnyMoreIsLeftUntouched)
{
    DrakNode_ShmWriter_LVL levels (*handle);
    Records::LVL record;
    record.level[0] = -3.0f;

    // Frees the slot on the hub side, so the writer no longer owns it and must not write.
    ShmSlotOps::clearStaleSlot (*hubView);
    levels.publish (record, 1.0);
    EXPECT_EQ (hubView->results[2].sequence, 0u);
    EXPECT_EQ (hubView->results[2].tag, 0u);
    EXPECT_EQ (payloadOf<ShmPayload_LEVEL> (levels.getPayload()).level[0], -3.0f)
        << "the writer still holds the newest result";

    // another node claimed it in the meantime
    FakeNode other { &segment() };
    // Slot 0 is free again, so the other node gets it, and the writer must still see that it is
    // not its own.
    ASSERT_EQ (other.claim (0xbad, 0, 1), 0);
    levels.publish (record, 2.0);
    EXPECT_EQ (hubView->results[2].sequence, 0u);

    // and with no mapping at all
    handle->getSegmentAccessor().release();
    // Nothing is checked afterwards; the publish only has to return with the mapping released.
    levels.publish (record, 3.0);
}

TEST_F (WriterTest, VuAndLedBarCachesFollowTheirParameter)
{
    node.params.setNonAutomatableValue (nullptr, DrakNodeParamId::vuStyle, 2);
    node.params.setNonAutomatableValue (nullptr, DrakNodeParamId::dorroughType, 1);
    DrakNode_ShmWriter_VU vu (*handle, node.params);
    DrakNode_ShmWriter_DORR ledBar (*handle, node.params);
    // Each writer's cache starts from its parameter's current value.
    EXPECT_EQ (vu.config.value, 2);
    EXPECT_EQ (ledBar.config.value, 1);

    // the user picks another style on the node; the hub's next request sets its own back
    node.params.setNonAutomatableValue (nullptr, DrakNodeParamId::vuStyle, 3);
    EXPECT_EQ (vu.config.value, 3);

    auto r = request (0x02000200);
    r.config[0] = 2;
    // Clearing the recorded sets first makes setsOf count only what this configure does.
    node.sets.clear();
    vu.configure (r, setParam);
    EXPECT_EQ ((int) node.get (DrakNodeParamId::vuStyle), 2);
    // The request's style differs from the cache's 3, so exactly one set brings the parameter back
    // to 2.
    EXPECT_EQ (node.setsOf (DrakNodeParamId::vuStyle).size(), 1u);
    EXPECT_EQ (vu.getTag(), 0x02000200u);
}
