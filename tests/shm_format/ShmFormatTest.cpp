/*
 * Tests the shared segment format from the reader's side. It covers second stamps rounded from a
 * monotonic millisecond clock and the "behind by" comparison, header checks that reject a bad
 * layout, lookup of a node's slot, bounded label text, clearing of a stale slot, and the sequence
 * counter that stops a reader from taking a half-written result. Each slot test starts from a
 * zeroed segment laid out by makeReady with heartbeat 50. FakeNode plays the node writing into it.
 */
#include "ShmTestSupport.h"

#include "shm_format/ShmSeconds.h"

#include <gtest/gtest.h>

#include <thread>

using namespace shmtest;

TEST (ShmSeconds, RoundsMillisecondsToTheNearestSecondTiesToEven)
{
    struct Case
    {
        uint64_t milliseconds;
        uint32_t seconds;
    };

    // Ties at half a second go to the even neighbour: 500 ms gives 0, 1500 gives 2, 2500 gives 2
    // and 3500 gives 4. 501 ms is past the tie and gives 1. The last case, 100 days plus 1 ms,
    // gives 8,640,000 s.
    const Case cases[] = {
        { 0, 0 },
        { 499, 0 },
        { 500, 0 },
        { 501, 1 },
        { 1499, 1 },
        { 1500, 2 },
        { 2500, 2 },
        { 3500, 4 },
        // past 2^32 ms (49.7 days), where a 32-bit millisecond counter wraps to 0 and a float
        // loses whole seconds
        { 4294967296ull, 4294967 },
        { 4294967296ull + 1000, 4294968 },
        { 100ull * 24 * 3600 * 1000 + 1, 100u * 24 * 3600 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ShmSeconds::fromMilliseconds (c.milliseconds), c.seconds) << c.milliseconds;
}

TEST (ShmSeconds, NowFollowsTheMonotonicClock)
{
    // now() is read between two millisecond readings, so its value must lie between their rounded
    // seconds.
    const auto before = ShmSeconds::monotonicMilliseconds();
    const auto seconds = ShmSeconds::now();
    const auto after = ShmSeconds::monotonicMilliseconds();

    EXPECT_GE (seconds, ShmSeconds::fromMilliseconds (before));
    EXPECT_LE (seconds, ShmSeconds::fromMilliseconds (after));
    // Also ties the millisecond clock to JUCE's counter base, to within one second.
    EXPECT_NEAR ((double) before, juce::Time::getMillisecondCounterHiRes(), 1000.0);
}

TEST (ShmSeconds, BehindByCountsOnlyStampsInThePast)
{
    struct Case
    {
        uint32_t now, stamp, limit;
        bool behind;
    };

    // Behind means now minus stamp is at least the limit: 100 against 97 with limit 3 is behind,
    // 98 is not, and 401 against 100 with limit 301 is behind. A stamp numerically above now is
    // never behind. Wrapping subtraction would make 5 against 0xfffffff0 a gap of 21, yet the
    // expected answer is false.
    const Case cases[] = {
        { 100, 98, 3, false },        { 100, 97, 3, true },     { 100, 100, 3, false },
        { 100, 101, 3, false }, // a stamp ahead of now never counts
        { 5, 0xfffffff0u, 3, false }, { 400, 100, 301, false }, { 401, 100, 301, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ShmSeconds::isBehindBy (c.now, c.stamp, c.limit), c.behind) << c.now << " " << c.stamp;
}

//==============================================================================
class ShmSlotOpsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        segment = std::make_unique<Shm_Segment>();
        // The segment is zeroed before makeReady, so every field that makeReady leaves alone
        // starts at zero in each test.
        std::memset (segment.get(), 0, sizeof (Shm_Segment));
        makeReady (*segment, 50);
    }

    std::unique_ptr<Shm_Segment> segment;
};

TEST_F (ShmSlotOpsTest, InitialisedLayoutIsValidAndEverySlotIsEmpty)
{
    EXPECT_TRUE (ShmSlotOps::isValidLayout (segment->header));

    for (const auto& slot : segment->slots)
    {
        EXPECT_FALSE (ShmSlotOps::isInUse (slot));
        EXPECT_EQ (slot.colour, ShmFormat::defaultColour);
        EXPECT_EQ (slot.heartbeat, 50u);
    }

    // Each corruption is applied to a copy of the valid header. That way a single bad field must
    // fail the check on its own.
    struct Corruption
    {
        const char* what;
        std::function<void (Shm_Header&)> apply;
    };

    const Corruption corruptions[] = {
        { "state", [] (Shm_Header& h) { h.initState = 1; } },
        { "magic", [] (Shm_Header& h) { h.magic[3] = 'Y'; } },
        { "version", [] (Shm_Header& h) { h.version = 7; } },
        { "size", [] (Shm_Header& h) { h.totalSize = 331839; } },
    };

    for (const auto& c : corruptions)
    {
        auto header = segment->header;
        c.apply (header);
        EXPECT_FALSE (ShmSlotOps::isValidLayout (header)) << c.what;
    }
}

TEST_F (ShmSlotOpsTest, FindsANodeByIdThenByAlternateId)
{
    FakeNode a { segment.get() }, b { segment.get() };
    a.claim (111, 0, 50);
    // b's alternate id equals a's node id.
    b.claim (222, 111, 50); // answers to 111 as well, but the first pass finds a

    uint32_t id = 111;
    // The first pass matches node ids only, so slot 0 is found and id keeps its value.
    EXPECT_EQ (ShmSlotOps::findNodeSlot (*segment, id), 0);
    EXPECT_EQ (id, 111u);

    // With slot 0 freed, only b's alternate id matches. findNodeSlot then returns slot 1 and
    // rewrites id to that slot's node id, 222.
    segment->slots[0].inUse = 0;
    EXPECT_EQ (ShmSlotOps::findNodeSlot (*segment, id), 1);
    EXPECT_EQ (id, 222u) << "found through the alternate id, the caller gets the slot's node id";

    id = 0;
    // No slot in use carries 0 as either id, so the lookup fails with -1.
    EXPECT_EQ (ShmSlotOps::findNodeSlot (*segment, id), -1);
    EXPECT_FALSE (ShmSlotOps::isNodeIdTaken (*segment, 111)) << "alternate ids do not count";
}

TEST_F (ShmSlotOpsTest, LabelsReadBackBoundedAndAsValidText)
{
    struct Case
    {
        std::string raw; // up to 32 bytes, as a node might leave them
        std::string expected;
    };

    // readLabel stops at 31 bytes, at the first NUL, or where the text stops being valid UTF-8.
    // Thirty 'a's followed by a two-byte character cut at byte 31 drop the whole character. The
    // bytes 0xff 0xfe end the label after "ok".
    const Case cases[] = {
        { "Kick", "Kick" },
        { std::string (32, 'x'), std::string (31, 'x') }, // no NUL at all
        { std::string (30, 'a') + "\xc3\xa9", std::string (30, 'a') }, // a two-byte character cut at 31
        { "ok\xff\xfe rest", "ok" },
        { "", "" },
    };

    auto& slot = segment->slots[3];
    for (const auto& c : cases)
    {
        std::memset (slot.label, 0, sizeof (slot.label));
        std::memcpy (slot.label, c.raw.data(), std::min (c.raw.size(), sizeof (slot.label)));
        EXPECT_EQ (ShmSlotOps::readLabel (slot).toStdString(), c.expected);
    }

    // Forty characters are cut to 31, leaving byte 31 as the terminating NUL.
    ShmSlotOps::writeLabel (slot, juce::String (std::string (40, 'L')));
    EXPECT_EQ (std::string (slot.label), std::string (31, 'L'));
    EXPECT_EQ (slot.label[31], 0);
}

TEST_F (ShmSlotOpsTest, StaleClearKeepsHeartbeatAndEmptiesEverythingElse)
{
    FakeNode node { segment.get() };
    node.claim (77, 78, 1234, "Bass");
    ShmSlotOps::writeRequestData (node.mySlot().requests[2], Shm_RequestData { 9, 0x00020002, {}, 0 });
    node.mySlot().requests[2].requester = 9;
    node.write (2, Shm_ResultData { { 1, 2, 3 }, 4.0f });

    // Request, result, ids, label and colour are all reset, but the heartbeat keeps its 1234.
    ShmSlotOps::clearStaleSlot (node.mySlot());
    const auto& slot = node.mySlot();

    EXPECT_EQ (slot.inUse, 0);
    EXPECT_EQ (slot.nodeId, 0u);
    EXPECT_EQ (slot.alternateId, 0u);
    EXPECT_EQ (slot.heartbeat, 1234u);
    EXPECT_EQ (slot.colour, ShmFormat::defaultColour);
    EXPECT_EQ (slot.label[0], 0);
    EXPECT_EQ (slot.requests[2].requester, 0u);
    EXPECT_EQ (slot.requests[2].data.requestWord, 0u);
    EXPECT_EQ (slot.results[1].tag, 0u);
    EXPECT_EQ (slot.results[1].payload[0], 0);
}

TEST_F (ShmSlotOpsTest, ResultReadChecksTagAndKeepsOldDataWhenTheCounterStaysOdd)
{
    FakeNode node { segment.get() };
    node.claim (5, 0, 50);

    Shm_ResultData written {};
    written.payload[0] = 42;
    written.extraBand = 0.5f;
    // FakeNode writes a tag into the result block numbered by that tag's bit. 64 is bit 6, so it
    // goes to results[6], just as tag 2 above went to results[1].
    node.write (64, written);

    Shm_ResultData out {};
    EXPECT_EQ (ShmSlotOps::readResult (node.mySlot().results[6], 64, out), ShmSlotOps::ReadOutcome::accepted);
    EXPECT_EQ (out.payload[0], 42);
    EXPECT_EQ (out.extraBand, 0.5f);

    // a block written for the 30-band correlation is not a 10-band one
    Shm_ResultData untouched {};
    untouched.payload[0] = 7;
    // On a tag mismatch readResult reports wrongTag and leaves out unchanged.
    EXPECT_EQ (ShmSlotOps::readResult (node.mySlot().results[6], 128, untouched),
               ShmSlotOps::ReadOutcome::wrongTag);
    EXPECT_EQ (untouched.payload[0], 7);

    // a writer that died between its two increments
    node.mySlot().results[6].sequence |= 1u;
    EXPECT_EQ (ShmSlotOps::readResult (node.mySlot().results[6], 64, untouched),
               ShmSlotOps::ReadOutcome::torn);
    EXPECT_EQ (untouched.payload[0], 7);
}

TEST_F (ShmSlotOpsTest, ConcurrentReadsNeverAcceptATornResult)
{
    FakeNode node { segment.get() };
    node.claim (5, 0, 50);
    auto& block = node.mySlot().results[2];

    std::atomic<bool> stop { false };
    std::thread writer (
        [&]
        {
            Shm_ResultData data {};
            // Each write fills every payload word and the extra band from one value, so a copy is
            // whole only if all of them agree.
            for (uint32_t value = 1; ! stop.load(); ++value)
            {
                for (size_t i = 0; i < sizeof (data.payload) / 4; ++i)
                    std::memcpy (data.payload + i * 4, &value, 4);
                data.extraBand = (float) (value & 0xffff);
                ShmSlotOps::writeResult (block, 0x00040004, data);
                std::this_thread::yield(); // a node writes once per frame, not back to back
            }
        });

    int accepted = 0, mixed = 0;
    // The loop is capped both by attempts and by accepted reads, so it ends even when few reads
    // succeed.
    for (int i = 0; i < 2000000 && accepted < 20000; ++i)
    {
        Shm_ResultData out {};
        if (ShmSlotOps::readResult (block, 4, out) != ShmSlotOps::ReadOutcome::accepted)
            continue;

        ++accepted;
        uint32_t first = 0;
        std::memcpy (&first, out.payload, 4);
        for (size_t w = 1; w < sizeof (out.payload) / 4; ++w)
        {
            uint32_t word = 0;
            std::memcpy (&word, out.payload + w * 4, 4);
            mixed += word != first ? 1 : 0;
        }
        // extraBand holds the value's low 16 bits as a float, which represents them exactly, so
        // the comparison can be exact.
        mixed += out.extraBand != (float) (first & 0xffff) ? 1 : 0;
    }

    stop = true;
    writer.join();
    EXPECT_EQ (mixed, 0) << "a copy mixed two writes";
    // Requiring over 100 accepted reads shows the tear check ran against real copies.
    EXPECT_GT (accepted, 100);
}
