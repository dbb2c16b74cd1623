// The message thread reconfigures the loudness and VU bridges (bindings, styles, shifts,
// variants, transport, resets) while the device thread builds reports for two seconds: meant for
// the thread sanitizer, and every needle and loudness value stays finite.

#include "BridgeTestSupport.h"
#include "hub/node_link/NodeEntry.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace qvtest;
namespace Id = Drak_ParamId;

class MeterBridgeStressTest : public WrapperFixture
{
};

TEST_F (MeterBridgeStressTest, ReconfiguringWhileTheDeviceThreadBuildsReports)
{
    // own carries the hub's id and node another id. The bindings also include a bare number and an
    // empty var, so slots get values of other kinds too.
    juce::NodeEntry own, node;
    own.nodeId = (juce::int32) hub.getNodesManager().getInstanceId();
    node.nodeId = 0x4e01;
    const juce::var bindings[] = { own.toVar(), node.toVar(), juce::var (7), juce::var() };

    std::atomic<bool> stop { false };
    std::atomic<int> reports { 0 };

    // Builds reports nonstop. Bytes 1 and 2 walk types by i % 4 and (i / 4) % 4, which covers all
    // 16 pairings every 16 passes.
    std::thread device (
        [&]
        {
            const std::uint8_t types[] = { 5, 13, 14, 6 };
            std::uint8_t report[64] {}, reply[64] {};
            for (int i = 0; ! stop.load(); ++i)
            {
                report[0] = 192;
                report[1] = types[i % 4];
                report[2] = types[(i / 4) % 4];
                int length = 0;
                bridge().buildReport (report, reply, length);
                reports.fetch_add (1);
            }
        });

    auto& rng = juce::Random::getSystemRandom();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    int trigger = 0;

    // Runs for at least two seconds and at least 1000 reports, so even a slow device thread
    // interleaves with many changes.
    for (int i = 0; std::chrono::steady_clock::now() < end || reports.load() < 1000; ++i)
    {
        // Picks one of the two screens and a random entry (own or node) with a random isStereo for
        // each change.
        const int s = rng.nextInt (2);
        auto entry = rng.nextBool() ? own : node;
        entry.isStereo = rng.nextInt (5);

        // i % 9 cycles through nine kinds of change in turn, so every kind recurs throughout the
        // run.
        switch (i % 9)
        {
            case 0:
                set (Id::quadVuSlots.of (s).at (rng.nextInt (4)), entry.toVar());
                break;
            case 1:
                set (Id::vuStyle, rng.nextInt (5));
                break;
            case 2:
                set (393 + rng.nextInt (3), rng.nextDouble() * 10.0 - 5.0);
                break;
            case 3:
                set (Id::singleVuNodeEntry, entry.toVar());
                set (Id::vuVariant.of (s), rng.nextInt (5));
                break;
            case 4:
                set (Id::lufsPlay.of (s), rng.nextInt (4));
                break;
            case 5:
                set (rng.nextBool()
                         ? Id::resetLufs.of (s)
                         : (rng.nextBool() ? Id::resetLufsTruePeak.of (s) : Id::resetLufsMomentary.of (s)),
                     ++trigger);
                break;
            case 6:
                set (Id::lufsIntegrationTime.of (s), rng.nextInt (3));
                set (Id::lufsShowRelative.of (s), rng.nextBool());
                break;
            case 7:
                set (Id::lufsSlotA.of (s), bindings[rng.nextInt (4)]);
                break;
            default:
                set (Id::quadVuSlots.of (s).at (rng.nextInt (4)), bindings[rng.nextInt (4)]);
                break;
        }
    }

    // The device thread is stopped and joined before the parameters are read, so the checks see
    // settled values.
    stop.store (true);
    device.join();

    // Checks all four VU levels and all 11 loudness fields on both screens.
    for (int s = 0; s < 2; ++s)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE (std::isfinite ((double) params.getNonAutomatableValue (Id::vuLevels.of (s).at (c))));
        for (int f = 0; f < 11; ++f)
            EXPECT_TRUE (std::isfinite ((double) params.getNonAutomatableValue (Id::lufsData (s, f))));
    }
}
} // namespace
