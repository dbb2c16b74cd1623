// The built plug-ins in processes of their own, meeting through the segment: the hub's VST2 test
// build in the test process, each node under qv_node_host in its own process, fed a sine. The hub
// reads every meter type from its nodes; a node killed outright loses its slot after 10 s; a hub
// that goes away and a new one with its saved state get every node back with its identity and
// binding. These run on the real clock (a killed node's 10 s, a hub's 3 s), so they take a while.

#include "HubProbeProtocol.h"
#include "Vst2Loader.h"

#include "shm_format/ShmLayout.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace MeterType = juce::qv::MeterType;

/** Every plug-in test of this executable starts without a segment that an earlier test's hub left
    behind (a hub that goes detaches without removing it): a node attaches to any hub segment it
    finds, and a state load then gives it an identity, so its saved bytes would depend on the order
    of the tests. */
struct NoLeftoverSegment : ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override { shm_unlink (ShmFormat::segmentName); }
    void OnTestEnd (const ::testing::TestInfo&) override { shm_unlink (ShmFormat::segmentName); }
};

[[maybe_unused]] const bool noLeftoverSegment = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append (new NoLeftoverSegment);
    return true;
}();

/** Polls every few milliseconds: a look maps the segment afresh, and the hub and the node
    processes it waits for need the processor time that a spinning poll would take. */
bool waitFor (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

uint32_t nowSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (uint32_t) t.tv_sec;
}

/** The test's read-only look at the segment under its real name, mapped afresh for every look (a
    new hub makes a new one). */
struct SlotView
{
    int slot = -1;
    uint32_t nodeId = 0;
    uint32_t alternateId = 0;
};

template <typename Fn>
bool withSegment (Fn&& fn)
{
    const auto fd = shm_open (ShmFormat::segmentName, O_RDONLY, 0);
    if (fd < 0)
        return false;

    struct stat info
    {
    };
    bool done = false;
    if (fstat (fd, &info) == 0 && info.st_size >= ShmFormat::totalSize)
    {
        auto* address = mmap (nullptr, ShmFormat::totalSize, PROT_READ, MAP_SHARED, fd, 0);
        if (address != MAP_FAILED)
        {
            fn (*static_cast<const Shm_Segment*> (address));
            munmap (address, ShmFormat::totalSize);
            done = true;
        }
    }
    close (fd);
    return done;
}

std::vector<SlotView> nodeSlots()
{
    std::vector<SlotView> slots;
    withSegment (
        [&] (const Shm_Segment& segment)
        {
            if (shmLoad (segment.header.closed) != 0)
                return;
            for (int i = 0; i < ShmFormat::slotCount; ++i)
                if ((shmLoad (segment.slots[i].inUse) & 1u) != 0)
                    slots.push_back (
                        { i, shmLoad (segment.slots[i].nodeId), shmLoad (segment.slots[i].alternateId) });
        });
    return slots;
}

int slotOf (uint32_t nodeId)
{
    for (const auto& s : nodeSlots())
        if (s.nodeId == nodeId)
            return s.slot;
    return -1;
}

/** One node under the host program; stopped with SIGTERM when it goes, unless killed before. */
class NodeProcess
{
public:
    explicit NodeProcess (const std::string& stateFile = {})
    {
        pid = fork();
        if (pid == 0)
        {
            if (stateFile.empty())
                execl (QV_NODE_HOST, QV_NODE_HOST, QV_NODE_VST2, (char*) nullptr);
            else
                execl (QV_NODE_HOST, QV_NODE_HOST, QV_NODE_VST2, stateFile.c_str(), (char*) nullptr);
            _exit (127);
        }
    }

    ~NodeProcess()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

    void killOutright()
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    /** True while the process runs (it has not crashed or ended). */
    bool isRunning() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

private:
    pid_t pid = -1;
};

/** Waits until `count` nodes hold slots that were not held before (a node of another test run
    on this machine may find the hub too); their views in slot order. */
std::vector<SlotView> waitForNodes (size_t count, const std::vector<SlotView>& before = {})
{
    std::vector<SlotView> found;
    waitFor (
        [&]
        {
            found.clear();
            for (const auto& s : nodeSlots())
                if (std::none_of (before.begin(),
                                  before.end(),
                                  [&] (const SlotView& b) { return b.nodeId == s.nodeId; }))
                    found.push_back (s);
            return found.size() >= count;
        },
        30000);
    return found;
}

struct Hub
{
    std::unique_ptr<qvtest::Vst2Plugin> probe;

    explicit Hub (const std::vector<char>& state = {})
    {
        std::string error;
        probe = qvtest::Vst2Plugin::load (QV_HUB_PROBE_VST2, error);
        EXPECT_NE (probe, nullptr) << error;
        if (probe == nullptr)
            return;
        if (! state.empty())
            probe->setChunk (state, false);
        EXPECT_TRUE (probe->setSpeakerArrangement (2, 2));
        probe->prepare (48000.0, 480);
    }

    void bind (int meterType, const SlotView& node)
    {
        qvprobe::NodeBinding binding { meterType, (int) node.nodeId, node.slot };
        EXPECT_EQ (probe->vendorSpecific (qvprobe::opcode, qvprobe::bindNodeMeter, &binding), 1);
    }

    qvprobe::NodeReading read (int meterType)
    {
        qvprobe::NodeReading reading;
        reading.meterType = meterType;
        probe->vendorSpecific (qvprobe::opcode, qvprobe::readNodeMeter, &reading);
        return reading;
    }

    /** Waits until the meter shows the node's sine: a level near -6 dB, or a correlation near 1. */
    bool showsSine (int meterType, uint32_t nodeId, qvprobe::NodeReading& reading, int timeoutMs = 20000)
    {
        float low = -6.5f, high = -5.5f;
        if (meterType == MeterType::kMeter)
            low = 5.0f, high = 7.0f; // the K-meter's scale sits 12 dB above full scale
        else if (meterType == MeterType::loudness)
            low = -40.0f, high = 0.0f;
        else if (meterType == MeterType::spectrum)
            low = -12.0f, high = 0.0f;
        else if (meterType == MeterType::correlation30 || meterType == MeterType::correlation10
                 || meterType == MeterType::correlation3)
            low = 0.9f, high = 1.0f;

        return waitFor (
            [&]
            {
                reading = read (meterType);
                return reading.boundNodeId == (int) nodeId && reading.value >= low && reading.value <= high;
            },
            timeoutMs);
    }
};
} // namespace

TEST (NodeLinkProcesses, TheHubReadsEveryMeterTypeFromNodesInTheirOwnProcesses)
{
    Hub hub;
    ASSERT_NE (hub.probe, nullptr);
    const auto before = nodeSlots();
    NodeProcess first, second;
    const auto nodes = waitForNodes (2, before);
    ASSERT_EQ (nodes.size(), 2u);

    for (size_t i = 0; i < MeterType::all.size(); ++i)
    {
        const auto type = MeterType::all[i];
        const auto& node = nodes[i % 2];
        SCOPED_TRACE ("meter type " + std::to_string (type));

        hub.bind (type, node);
        qvprobe::NodeReading reading;
        EXPECT_TRUE (hub.showsSine (type, node.nodeId, reading))
            << "read " << reading.value << " from node " << reading.boundNodeId;
    }
}

TEST (NodeLinkProcesses, ANodeKilledOutrightLosesItsSlotAfterTenSeconds)
{
    Hub hub;
    ASSERT_NE (hub.probe, nullptr);
    const auto before = nodeSlots();
    NodeProcess node;
    const auto nodes = waitForNodes (1, before);
    ASSERT_EQ (nodes.size(), 1u);

    node.killOutright();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE (waitFor ([&] { return slotOf (nodes[0].nodeId) < 0; }, 20000));

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - killed).count();
    EXPECT_GE (seconds, 8.0) << "a node is given its 10 s (whole seconds on both sides)";
    EXPECT_LE (seconds, 13.0);
}

TEST (NodeLinkProcesses, AfterTheHubIsGoneANewOneWithItsStateGetsEveryNodeAndBindingBack)
{
    auto hub = std::make_unique<Hub>();
    ASSERT_NE (hub->probe, nullptr);
    const auto before = nodeSlots();
    NodeProcess first, second;
    const auto nodes = waitForNodes (2, before);
    ASSERT_EQ (nodes.size(), 2u);

    hub->bind (MeterType::levels, nodes[1]);
    qvprobe::NodeReading reading;
    ASSERT_TRUE (hub->showsSine (MeterType::levels, nodes[1].nodeId, reading));
    const auto state = hub->probe->getChunk (false);

    // the hub goes while its nodes still hold the segment (it leaves it to them, no hub beating
    // there); a new one starting later takes it over as it is
    hub.reset();
    uint32_t lastBeat = 0;
    withSegment ([&] (const Shm_Segment& s) { lastBeat = shmLoad (s.header.hubHeartbeat); });
    ASSERT_TRUE (waitFor ([&] { return nowSeconds() >= lastBeat + 4; }, 10000));

    hub = std::make_unique<Hub> (state);
    ASSERT_NE (hub->probe, nullptr);

    for (const auto& node : nodes)
    {
        SCOPED_TRACE ("node " + std::to_string (node.nodeId));
        EXPECT_TRUE (waitFor ([&] { return slotOf (node.nodeId) >= 0; }, 20000))
            << "it comes back under its identity";
    }

    // the saved binding finds its node again, in the slot it holds now
    EXPECT_TRUE (waitFor (
        [&]
        {
            reading = hub->read (MeterType::levels);
            return reading.boundNodeId == (int) nodes[1].nodeId
                   && reading.boundSlot == slotOf (nodes[1].nodeId);
        },
        30000))
        << "bound to node " << reading.boundNodeId << " in slot " << reading.boundSlot;

    EXPECT_TRUE (hub->showsSine (MeterType::levels, nodes[1].nodeId, reading))
        << "read " << reading.value << " from node " << reading.boundNodeId;
}

/** The segment under its name is one a hub keeps: a ready layout of this version, not closed,
    whose hub beats. */
bool segmentIsSound()
{
    bool sound = false;
    withSegment (
        [&] (const Shm_Segment& s)
        {
            sound = shmLoad (s.header.initState) == ShmFormat::initStateReady
                    && std::memcmp (s.header.magic, ShmFormat::magic, sizeof (ShmFormat::magic)) == 0
                    && shmLoad (s.header.version) == ShmFormat::layoutVersion
                    && shmLoad (s.header.totalSize) == (uint32_t) ShmFormat::totalSize
                    && shmLoad (s.header.closed) == 0 && shmLoad (s.header.hubHeartbeat) + 3 > nowSeconds();
        });
    return sound;
}

// Another process of the user removes, replaces, shrinks and overwrites the segment while a hub and
// two nodes run: none of them crashes or hangs, and once the damage ends the hub makes (or finds)
// a sound segment again, the nodes follow it and the hub's binding reads its node again, within 5 s.
TEST (NodeLinkProcesses, AfterAnotherProcessDamagedTheSegmentEverythingComesBackWithinFiveSeconds)
{
    Hub hub;
    ASSERT_NE (hub.probe, nullptr);
    const auto before = nodeSlots();
    NodeProcess first, second;
    const auto nodes = waitForNodes (2, before);
    ASSERT_EQ (nodes.size(), 2u);

    hub.bind (MeterType::levels, nodes[1]);
    qvprobe::NodeReading reading;
    ASSERT_TRUE (hub.showsSine (MeterType::levels, nodes[1].nodeId, reading));

    // the hub keeps processing throughout, as a host's audio thread does
    std::atomic<bool> stopAudio { false };
    std::thread audio (
        [&]
        {
            std::vector<float> left (480), right (480), outLeft (480), outRight (480);
            while (! stopAudio)
            {
                float* inputs[] = { left.data(), right.data() };
                float* outputs[] = { outLeft.data(), outRight.data() };
                hub.probe->processReplacing (inputs, 2, outputs, 2, 480);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

    for (const auto seed : { 1, 2 })
    {
        SCOPED_TRACE ("damage seed " + std::to_string (seed));
        const auto vandal = fork();
        if (vandal == 0)
        {
            const auto seedText = std::to_string (seed);
            execl (QV_SEGMENT_VANDAL,
                   QV_SEGMENT_VANDAL,
                   ShmFormat::segmentName,
                   "6",
                   seedText.c_str(),
                   (char*) nullptr);
            _exit (127);
        }

        int status = 0;
        ASSERT_EQ (waitpid (vandal, &status, 0), vandal);
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;

        const auto damageEnded = std::chrono::steady_clock::now();
        const auto secondsSince = [&]
        { return std::chrono::duration<double> (std::chrono::steady_clock::now() - damageEnded).count(); };

        EXPECT_TRUE (first.isRunning() && second.isRunning()) << "a node process ended";

        EXPECT_TRUE (waitFor (
            [&]
            { return segmentIsSound() && slotOf (nodes[0].nodeId) >= 0 && slotOf (nodes[1].nodeId) >= 0; },
            5000))
            << "sound segment " << segmentIsSound() << ", node slots " << slotOf (nodes[0].nodeId) << " and "
            << slotOf (nodes[1].nodeId);

        EXPECT_TRUE (hub.showsSine (MeterType::levels, nodes[1].nodeId, reading, 5000))
            << "read " << reading.value << " from node " << reading.boundNodeId << " in slot "
            << reading.boundSlot;
        const auto recovered = secondsSince();
        EXPECT_LE (recovered, 5.5);
        std::cout << "damage seed " << seed << ": sound, both nodes listed and the hub reading its node "
                  << recovered << " s after the damage ended" << std::endl;
    }

    stopAudio = true;
    audio.join();
}
