// The VU needles' bridges: smoothing from the floor, the reference shift's ramp and rounding,
// readers by channel type, the single variant's partner, and the scheduler's choice of bridges
// as the variant changes.

#include "BridgeTestSupport.h"
#include "MeterBridgeTestSupport.h"
#include "hub/hardware/link/HidBridge_VU.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace qvtest;
namespace Id = Drak_ParamId;
using Record = HidBridge_VU::Record;
using Role = HidBridge_VU::Role;

constexpr int vu1Shift = 393;
constexpr int vuStyleDbfs = 3;

Record levels (float channel0, float channel1)
{
    Record r;
    r.peak[0] = channel0;
    r.peak[1] = channel1;
    return r;
}

class VuBridgeTest : public MeterBridgeFixture
{
protected:
    void SetUp() override { set (Id::vuStyle, vuStyleDbfs); }

    std::unique_ptr<HidBridge_VU>
        make (int screen, int side, int cell, HidBridge_VU* partner = nullptr, Role role = Role::fixedQuad)
    {
        return std::make_unique<HidBridge_VU> (hub, screen, side, cell, partner, role);
    }

    void feedCell (int screen, int cell, const Record& r)
    {
        feed (registry.getVuPipeline (screen, cell).getTypedUpdater(), r);
    }

    /** Updates until a steady input of 0 has smoothed away completely. */
    static void settle (HidBridge_VU& b)
    {
        for (int i = 0; i < 200; ++i)
            b.updateMeasurement();
    }

    double needle (int side, int cell) const { return number (Id::vuLevels.of (side).at (cell)); }
};

TEST_F (VuBridgeTest, TheFirstUpdatesStartFromBelowTheFloor)
{
    publishOwn (hub.getVuPipeline (0), levels (-20.0f, -20.0f));
    set (Id::quadVuSlots.left.at (1), hubEntry());
    auto b = make (0, 0, 1);

    for (const double expected : { -100.5, -60.25, -40.125, -30.0625 })
    {
        b->updateMeasurement();
        EXPECT_EQ (needle (0, 1), expected);
    }

    // A reading that is not finite enters the smoother as the floor.
    publishOwn (hub.getVuPipeline (0), levels (std::numeric_limits<float>::quiet_NaN(), 0.0f));
    settle (*b);
    EXPECT_NEAR (needle (0, 1), Record::floorMax, 1.0e-3);
}

TEST_F (VuBridgeTest, ShiftsRoundTiesToEvenAndRampOverFifteenUpdates)
{
    EXPECT_EQ (HidBridge_VU::shiftOf (2.5), 2.0f);
    EXPECT_EQ (HidBridge_VU::shiftOf (3.5), 4.0f);
    EXPECT_EQ (HidBridge_VU::shiftOf (-2.5), -2.0f);
    EXPECT_EQ (HidBridge_VU::shiftOf (std::numeric_limits<double>::quiet_NaN()), 0.0f);

    publishOwn (hub.getVuPipeline (0), levels (0.0f, 0.0f));
    set (Id::quadVuSlots.left.at (0), hubEntry());
    set (vu1Shift, 4.0);
    set (Id::vuStyle, 1);
    auto b = make (0, 0, 0);
    settle (*b);
    ASSERT_EQ (needle (0, 0), 4.0);

    // dBFS has no shift: +4 ramps down to 0 in 15 updates.
    set (Id::vuStyle, vuStyleDbfs);
    for (int k = 1; k <= 15; ++k)
    {
        b->updateMeasurement();
        if (k < 15)
            EXPECT_NEAR (needle (0, 0), 4.0 - 4.0 * k / 15.0, 1.0e-5) << k;
        else
            EXPECT_NEAR (needle (0, 0), 0.0, 1.0e-30); // the level sits a denormal below 0
    }

    set (Id::vuStyle, 1);
    set (vu1Shift, 2.2);
    settle (*b);
    ASSERT_EQ (needle (0, 0), 2.0);

    set (vu1Shift, 1.8); // rounds to the same shift: no ramp starts
    b->updateMeasurement();
    EXPECT_EQ (needle (0, 0), 2.0);

    set (vu1Shift, 3.5);
    b->updateMeasurement();
    EXPECT_NEAR (needle (0, 0), 2.0 + 2.0 / 15.0, 1.0e-5);
}

TEST_F (VuBridgeTest, AFourNeedleCellReadsTheChannelItsBindingNames)
{
    struct Case
    {
        const char* what;
        int screen, channelType;
        Record record;
        float shown;
    };
    const Case cases[] = {
        { "stereo, louder second", 0, 1, levels (-30.0f, -10.0f), -10.0f },
        { "stereo, louder first", 1, 1, levels (-10.0f, -30.0f), -10.0f },
        { "second channel", 0, 3, levels (-10.0f, -30.0f), -30.0f },
        { "first channel", 1, 2, levels (-10.0f, -30.0f), -10.0f },
        { "mono", 0, 0, levels (-10.0f, -30.0f), -10.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set (Id::quadVuSlots.of (c.screen).at (2), entryFor (0x4e01 + c.channelType, c.channelType));
        feedCell (c.screen, 2, c.record);
        auto b = make (c.screen, c.screen, 2);
        settle (*b);
        EXPECT_NEAR (needle (c.screen, 2), c.shown, 1.0e-3);
    }
}

TEST_F (VuBridgeTest, AnUnknownChannelTypeKeepsTheReader)
{
    feedCell (0, 0, levels (-30.0f, -10.0f));
    set (Id::quadVuSlots.left.at (0), entryFor (0x4e01, 1));
    auto b = make (0, 0, 0);
    set (Id::quadVuSlots.left.at (0), entryFor (0x4e02, 9));
    settle (*b);
    EXPECT_NEAR (needle (0, 0), -10.0, 1.0e-3); // still the louder channel
}

TEST_F (VuBridgeTest, ThePartnerShowsTheOtherChannelFromItsPartnersRecord)
{
    feedCell (0, 1, levels (-12.0f, -24.0f));
    publishOwn (hub.getVuPipeline (0), levels (-6.0f, -9.0f));
    set (Id::quadVuSlots.left.at (1), entryFor (0x4e01, 1));

    auto first = make (0, 0, 1, nullptr, Role::single);
    auto second = make (0, 1, 1, first.get(), Role::single);

    // Alone, the partner never reads the node: it sees the record its partner has not filled.
    settle (*second);
    EXPECT_NEAR (needle (1, 0), Record::floorLevel, 1.0e-3);

    for (int i = 0; i < 200; ++i)
    {
        first->updateMeasurement();
        second->updateMeasurement();
    }
    EXPECT_NEAR (needle (0, 0), -12.0, 1.0e-3);
    EXPECT_NEAR (needle (1, 0), -24.0, 1.0e-3);

    // With the hub's own meter each reads for itself.
    set (Id::quadVuSlots.left.at (1), hubEntry (1));
    settle (*second);
    EXPECT_NEAR (needle (1, 0), -9.0, 1.0e-3);
}

//==============================================================================
class VuVariantTest : public WrapperFixture
{
protected:
    void feedCell (int screen, int cell, const Record& r)
    {
        Shm_ResultData data {};
        ShmPayloadCodec::pack (r, juce::qv::dsp_meter::MClock::system().now(), data);
        auto& updater = hub.getNodesManager().getVuPipeline (screen, cell).getTypedUpdater();
        updater.update (data);
        updater.tick (0.0);
    }

    juce::var nodeEntry (juce::int32 nodeId, int channelType)
    {
        juce::NodeEntry entry;
        entry.nodeId = nodeId;
        entry.isStereo = channelType;
        return entry.toVar();
    }

    double needle (int id) { return (double) params.getNonAutomatableValue (id); }
};

TEST_F (VuVariantTest, TheNeedlesFollowTheVariantAndFixedCellsStayFourNeedleCells)
{
    const int quad = typeOf (ScreenType::quadVu);
    set (Id::vuStyle, vuStyleDbfs);
    feedCell (0, 0, levels (-10.0f, -20.0f));
    feedCell (0, 2, levels (-40.0f, -40.0f));
    set (Id::quadVuSlots.left.at (0), nodeEntry (0x4e01, 1));
    set (Id::quadVuSlots.left.at (2), nodeEntry (0x4e02, 0));
    show (quad, 0);
    startStreaming();

    const auto streamAgreeing = [this]
    {
        for (int i = 0; i < 400; ++i)
            pollAgreeing();
    };

    streamAgreeing();
    EXPECT_NEAR (needle (Id::vuLevels.left.at (0)), -10.0, 1.0e-3); // the louder channel
    EXPECT_NEAR (needle (Id::vuLevels.left.at (2)), -40.0, 1.0e-3);

    // Single needle of cell 0, a stereo node: left shows channel 0, right channel 1.
    set (Id::singleVuNodeEntry, nodeEntry (0x4e01, 1));
    set (Id::vuVariant.left, 0);
    ASSERT_NE (bridge().getSingleVuBridge (0), nullptr);
    ASSERT_NE (bridge().getSingleVuBridge (1), nullptr);
    feedCell (0, 0, levels (-14.0f, -28.0f));
    streamAgreeing();
    EXPECT_NEAR (needle (Id::vuLevels.left.at (0)), -14.0, 1.0e-3);
    EXPECT_NEAR (needle (Id::vuLevels.right.at (0)), -28.0, 1.0e-3);

    // Cell 2's binding changes while the single variant shows: its fixed bridge stays a cell.
    set (Id::quadVuSlots.left.at (2), nodeEntry (0x4e03, 0));
    feedCell (0, 2, levels (-5.0f, -5.0f)); // louder: the updater holds its peaks
    set (Id::vuVariant.left, Id::quadVuVariant);
    streamAgreeing();
    EXPECT_NEAR (needle (Id::vuLevels.left.at (2)), -5.0, 1.0e-3);
    EXPECT_NEAR (needle (Id::vuLevels.left.at (0)), -14.0, 1.0e-3); // the louder of cell 0
}

/** Holds the device thread inside the next change of a needle's value until released. */
struct NeedleHold : juce::QvParamsManager::NonAutomatableParamListener
{
    void nonAutomatableParamValueChanged (int, const juce::var&) override
    {
        if (! armed.exchange (false))
            return;

        entered.store (true);
        while (! released.load())
            std::this_thread::yield();
    }

    std::atomic<bool> armed { true }, entered { false }, released { false };
};

TEST_F (VuVariantTest, AReplacedSingleNeedleIsFreedOnlyOnceTheUpdateRunningItHasEnded)
{
    set (Id::singleVuNodeEntry, nodeEntry (0x4e01, 0));
    set (Id::vuVariant.left, 0);
    auto* const replaced = bridge().getSingleVuBridge (0);
    ASSERT_NE (replaced, nullptr);
    show (typeOf (ScreenType::singleVu), typeOf (ScreenType::intro));
    startStreaming();

    NeedleHold hold;
    const auto registration = params.addNonAutomatableParamListener (&hold, Id::vuLevels.left.at (0), true);

    std::atomic<bool> stop { false };
    std::thread device (
        [&]
        {
            while (! stop.load())
                pollAgreeing();
        });

    const auto waitUntil = [] (const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! done() && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        return done();
    };

    // The device thread is inside the single needle's update when the variant moves on.
    const bool updating = waitUntil ([&hold] { return hold.entered.load(); });
    std::atomic<bool> variantSet { false };
    std::thread message (
        [&]
        {
            bridge().setVuVariant (0, 1, QvtlHidBridge::vuChannelMono);
            variantSet.store (true);
        });

    if (updating)
    {
        // The new needle is published at once; the old one stays alive while its update runs.
        // A change that freed it without waiting would return within microseconds.
        EXPECT_TRUE (waitUntil ([this, replaced] { return bridge().getSingleVuBridge (0) != replaced; }));
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        EXPECT_FALSE (variantSet.load());
    }

    hold.released.store (true);
    message.join();
    stop.store (true);
    device.join();

    ASSERT_TRUE (updating);
    EXPECT_TRUE (variantSet.load());
}
} // namespace
