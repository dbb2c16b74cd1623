#include "NodeLinkTestSupport.h"

#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MPipeline_Dorr.h"
#include "dsp_meter/MPipeline_FFT.h"
#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/MPipeline_LEVEL.h"
#include "dsp_meter/MPipeline_LUFS.h"
#include "dsp_meter/MPipeline_VU_dbfs.h"
#include "node/link/DrakNode_ShmWriter.h"

#include <thread>

using namespace shmtest;
using nodetest::LinkTest;
using nodetest::NodeParams;
using namespace juce::qv::dsp_meter;

/*  The engines publish on their worker while the message thread connects, disconnects, releases
    a closed segment and destroys the link controller. Run under ThreadSanitizer this shows that
    no result reaches a writer or a mapping that is going away.
*/
namespace
{
struct Engines
{
    MPipeline_VU_dbfs<2, 2> vu;
    MPipeline_LUFS<2> loudness;
    MPipeline_Correl_WMB<2> correlation30, correlation10, correlation3;
    MPipeline_KMTR<2, 2> kMeter;
    MPipeline_FFT<2> spectrum;
    MPipeline_LEVEL<2> levels;
    MPipeline_Dorr<2, 2> ledBar;

    DrakNode_ResultSources sources()
    {
        return { vu.getEngine(),
                 loudness.getEngine(),
                 correlation30.getEngine(),
                 correlation10.getEngine(),
                 correlation3.getEngine(),
                 kMeter.getEngine(),
                 spectrum.getEngine(),
                 levels.getEngine(),
                 ledBar.getEngine() };
    }

    /** One result of every engine, as a pass of the worker publishes them. */
    void publishAll (double time)
    {
        vu.getEngine().publishCallback (MData_VU_dbfs<2> {}, time);
        loudness.getEngine().publishCallback (MData_LUFS {}, time);
        const MData_Correl_WMB correlation (30);
        correlation30.getEngine().publishCallback (correlation, time);
        correlation10.getEngine().publishCallback (correlation, time);
        correlation3.getEngine().publishCallback (correlation, time);
        kMeter.getEngine().publishCallback (MData_KMTR<2> {}, time);
        spectrum.getEngine().publishCallback (MData_FFT {}, time);
        levels.getEngine().publishCallback (MData_LEVEL {}, time);
        ledBar.getEngine().publishCallback (MData_Dorr<2> {}, time);
    }
};

/** A worker stand-in that publishes until told to stop; passes counts its rounds. */
struct Publisher
{
    explicit Publisher (Engines& e) : engines (e), thread ([this] { run(); }) {}

    ~Publisher()
    {
        stop = true;
        thread.join();
    }

    void run()
    {
        for (double t = 0.0; ! stop; t += 0.01)
        {
            engines.publishAll (t);
            ++passes;
        }
    }

    /** Waits for a few more whole rounds. */
    bool waitForRounds (int rounds = 3)
    {
        const auto target = passes.load() + rounds;
        return waitFor ([&] { return passes.load() >= target; });
    }

    Engines& engines;
    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 };
    std::thread thread;
};

bool blocksUntouched (const Shm_NodeSlot& slot)
{
    for (const auto& block : slot.results)
        if (shmLoad (block.sequence) != 0 || shmLoad (block.tag) != 0)
            return false;
    return true;
}
} // namespace

TEST_F (LinkTest, PublishingRacesConnectDisconnectReleaseAndDestruction)
{
    ASSERT_TRUE (openHub());
    NodeParams node;
    Engines engines;
    auto link = std::make_unique<DrakNode_ShmWriter> (node.params, seconds.clock());
    link->installResultCallbacks (engines.sources());

    Publisher publisher (engines);

    for (int round = 0; round < 20; ++round)
    {
        link->connect (true);
        const auto s = link->getSlotHandle()->getClaimedSlot();
        ASSERT_GE (s, 0);
        ASSERT_TRUE (publisher.waitForRounds());
        EXPECT_EQ (slot (s).results[9].tag, 0x02000200u) << "results reach the slot while connected";

        link->disconnect();
        ASSERT_TRUE (publisher.waitForRounds());
        EXPECT_TRUE (blocksUntouched (slot (s))) << "nothing written after the disconnect returned";
    }

    // the hub goes away: the slot is left and the mapping released while results keep coming
    link->connect (false);
    ASSERT_TRUE (publisher.waitForRounds());
    resetHub();
    link->timerCallback();
    ASSERT_FALSE (link->getSlotHandle()->getSegmentAccessor().isAttached());
    ASSERT_TRUE (publisher.waitForRounds());

    ASSERT_TRUE (openHub());
    link->timerCallback(); // attaches
    link->timerCallback(); // claims
    ASSERT_TRUE (publisher.waitForRounds());
    const auto s = link->getSlotHandle()->getClaimedSlot();
    ASSERT_GE (s, 0);
    EXPECT_NE (shmLoad (slot (s).results[9].sequence), 0u);

    // the processor destroys its link controller before its worker and pipelines
    link.reset();
    ASSERT_TRUE (publisher.waitForRounds());
    EXPECT_FALSE (ShmSlotOps::isInUse (slot (s)));
    EXPECT_TRUE (blocksUntouched (slot (s)));
}
