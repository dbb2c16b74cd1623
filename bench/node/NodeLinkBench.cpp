/*  The node's side of the link.

    NodeCpuPerSecond: a node with every meter type requested by a hub (the hub's reader made the
    segment and wrote the requests), fed a stereo sine in real time for three seconds: the CPU time
    of the whole process (the audio calls, the measurement worker, the link's ticks and result
    writes) per second of audio, in percent of one core.

    PublishToHubLatency: a node in another process writes a levels result every millisecond,
    stamped with the monotonic clock; this process reads the block as the hub does (sequence
    counter, tag) as fast as it can and takes now minus the stamp for every new result. The hub's
    reader thread adds its own pass period (10 ms) on top of this.
*/

#include "hub/node_link/QvSharedMemoryReader.h"
#include "node/link/DrakNode_ShmWriters.h"
#include "node/processor/DrakNodePluginInstance.h"
#include "platform/MonotonicClock.h"
#include "shm_format/ShmSlotOps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using juce::qv::platform::MonotonicClock;

struct Segment
{
    juce::String name = "/com.quorvane.bench." + juce::String (getpid());
    Shm_Capture hub;

    Segment()
    {
        juce::QvSharedMemorySegment::setSegmentNameOverride (name);
        hub.setSegmentName (name);
        std::unique_lock<std::shared_mutex> lock (hub.getSegmentLock());
        hub.openSegment (false);
    }

    ~Segment()
    {
        std::unique_lock<std::shared_mutex> lock (hub.getSegmentLock());
        hub.resetSegment();
        juce::QvSharedMemorySegment::setSegmentNameOverride ({});
    }

    /** A hub's live request for one meter type, with every type in its mask. */
    void request (int slot, int entry, juce::uint16 meterType)
    {
        auto& e = hub.getSegment()->slots[slot].requests[entry];
        Shm_RequestData data {};
        data.requesterId = 0x4b0b;
        data.requestWord = 0x07f6u << 16 | meterType;
        ShmSlotOps::writeRequestData (e, data);
        shmStore (e.stamp, ShmSeconds::now());
        shmStore (e.requester, 0x4b0bu);
    }
};

double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

void NodeCpuPerSecond (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    Segment segment;
    DrakNodePluginInstance node;
    constexpr double sampleRate = 48000.0;
    constexpr int block = 480;
    node.prepareToPlay (sampleRate, block);

    auto* handle = node.getShmWriter().getSlotHandle();
    if (handle == nullptr || handle->getClaimedSlot() < 0)
    {
        state.SkipWithError ("the node did not claim a slot");
        return;
    }

    int entry = 0;
    for (const auto type : juce::qv::MeterType::all)
        segment.request (handle->getClaimedSlot(), entry++, type);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    long long sample = 0;

    for (auto _ : state)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto seconds = 3.0;
        auto due = std::chrono::steady_clock::now();

        for (int b = 0; b < (int) (seconds * sampleRate) / block; ++b)
        {
            for (int i = 0; i < block; ++i, ++sample)
            {
                const auto v = (float) (0.5 * std::sin (2.0 * M_PI * 1000.0 * (double) sample / sampleRate));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, 0.7f * v);
            }
            node.processBlock (buffer, midi);

            // the link's 100 ms ticks and hand-overs run here, between the blocks of a real-time host
            due += std::chrono::microseconds ((long long) (1.0e6 * block / sampleRate));
            while (std::chrono::steady_clock::now() < due)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        state.counters["cpu_percent_of_one_core"] = 100.0 * (processCpuSeconds() - cpuBefore) / seconds;
        state.counters["requested_types"] = (double) __builtin_popcount (node.getRequestedTypes());
    }

    node.releaseResources();
}

void PublishToHubLatency (benchmark::State& state)
{
    Segment segment;

    pid_t child = fork();
    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        auto accessor = std::make_unique<juce::QvSharedMemorySegment>();
        if (! accessor->attach())
            _exit (1);
        juce::QvSharedMemoryWriter handle (std::move (accessor), 0x1a7e, 0);
        if (handle.findOrClaimSlot() < 0)
            _exit (2);

        DrakNode_ShmWriter_LVL writer (handle);
        juce::qv::dsp_meter::MData_LEVEL record;
        for (;;)
        {
            writer.publish (record, MonotonicClock::nowSeconds());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    auto* segmentView = segment.hub.getSegment();
    int slot = -1;
    while (slot < 0)
    {
        // a writer that could not attach or claim has ended: its slot never comes
        if (waitpid (child, nullptr, WNOHANG) == child)
        {
            state.SkipWithError ("the writer process could not claim a slot");
            return;
        }

        for (int i = 0; i < ShmFormat::slotCount && slot < 0; ++i)
            if (ShmSlotOps::isInUse (segmentView->slots[i])
                && shmLoad (segmentView->slots[i].nodeId) == 0x1a7eu)
                slot = i;
    }

    const auto& block =
        segmentView->slots[slot].results[ShmFormat::blockIndexForBit (juce::qv::MeterType::levels)];

    for (auto _ : state)
    {
        std::vector<double> latenciesUs;
        latenciesUs.reserve (3000);
        uint32_t lastSequence = 0;

        while (latenciesUs.size() < 3000)
        {
            const auto sequence = shmLoad (block.sequence);
            if (sequence == lastSequence || (sequence & 1u) != 0)
                continue;

            Shm_ResultData data;
            if (ShmSlotOps::readResult (block, juce::qv::MeterType::levels, data)
                != ShmSlotOps::ReadOutcome::accepted)
                continue;

            const auto now = MonotonicClock::nowSeconds();
            double stamp;
            std::memcpy (&stamp, data.payload, sizeof (stamp));
            latenciesUs.push_back (1.0e6 * (now - stamp));
            lastSequence = sequence;
        }

        std::sort (latenciesUs.begin(), latenciesUs.end());
        state.counters["median_us"] = latenciesUs[latenciesUs.size() / 2];
        state.counters["p99_us"] = latenciesUs[latenciesUs.size() * 99 / 100];
    }

    kill (child, SIGKILL);
    waitpid (child, nullptr, 0);
}
} // namespace

BENCHMARK (NodeCpuPerSecond)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (PublishToHubLatency)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// The executable's main is NodeProcessorBench.cpp's: one per benchmark executable.
