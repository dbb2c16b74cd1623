/*  The hub's reader thread against 64 nodes in another process, each publishing every meter
    type every 20 ms (the node worker's cadence while audio arrives).

    Reported per configuration:
    - cpu_percent: CPU time of "Qv Meter Mother Thread" over wall time;
    - latency_median_ms / latency_p99_ms: from the moment a node wrote a result (the time it
      puts into the payload) to the hub publishing the response that contains it.

    Configurations: the registry's 38 node pipelines bound across the nodes, and every node
    bound for every meter type it publishes.
*/

#include "hub/node_link/ShmPipelines.h"
#include "hub/node_link/Shm_Worker.h"
#include "shm_format/ShmSlotOps.h"

#include "platform/MonotonicClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace juce::qv::dsp_meter;
using juce::qv::platform::MonotonicClock;

namespace
{
// Nodes occupy slots 0..63, and slot i carries node id firstNodeId + i; the reader side binds its
// pipelines by that id.
constexpr int nodeCount = 64;
constexpr uint32_t firstNodeId = 0x10000;

/** A meter type the benchmark publishes and binds: bit and how a node packs it. */
struct MeterKind
{
    // Request bit of the meter type; it also chooses the result block the node writes and the
    // updater that makePipeline builds.
    uint16_t bit;
    // Packs a record of the type, stamped with the given time, into a result.
    void (*pack) (double time, Shm_ResultData&);
};

// Packs a default-constructed record of a fixed-shape meter type together with the write time.
template <typename Record>
void packFloor (double time, Shm_ResultData& data)
{
    ShmPayloadCodec::pack (Record {}, time, data);
}

// Packs a correlation record built for Bands bands; the count must match the one makePipeline sets
// for the same bit.
template <int Bands>
void packCorrelation (double time, Shm_ResultData& data)
{
    ShmPayloadCodec::pack (MData_Correl_WMB (Bands), time, data);
}

// Nine kinds; the correlation bits 64, 128 and 256 carry 30, 10 and 3 bands, and the bits together
// form the mask each node is asked for.
const MeterKind kinds[] = {
    { 512, packFloor<MData_VU_dbfs<2>> }, { 1024, packFloor<MData_Dorr<2>> }, { 4, packFloor<MData_LEVEL> },
    { 2, packFloor<MData_KMTR<2>> },      { 16, packFloor<MData_LUFS> },      { 32, packFloor<MData_FFT> },
    { 64, packCorrelation<30> },          { 128, packCorrelation<10> },       { 256, packCorrelation<3> },
};

//==============================================================================
/** 64 nodes in one forked process, claiming slots 0..63 and publishing every kind. */
class NodeFarm
{
public:
    explicit NodeFarm (const std::string& name)
    {
        // The fork happens after the parent has made the segment; the child leaves run only on
        // failure, and _exit keeps it from running the parent's destructors and atexit handlers.
        pid = fork();
        if (pid == 0)
            _exit (run (name));
    }

    ~NodeFarm()
    {
        // The child loops forever, so this signal is what ends it; waitpid reaps it so no zombie
        // is left.
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
    }

private:
    static int run (const std::string& name)
    {
        // The segment is opened without O_CREAT, so it must exist before the farm is built;
        // otherwise the child exits with 1.
        const auto fd = shm_open (name.c_str(), O_RDWR, 0);
        if (fd < 0)
            return 1;
        auto* segment = static_cast<Shm_Segment*> (
            mmap (nullptr, sizeof (Shm_Segment), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        if (segment == MAP_FAILED)
            return 1;

        // Each slot's inUse is stored after its id and heartbeat, and slot 63 is claimed last,
        // which is what runReader waits for.
        for (int i = 0; i < nodeCount; ++i)
        {
            auto& slot = segment->slots[i];
            shmStore (slot.nodeId, firstNodeId + (uint32_t) i);
            shmStore (slot.heartbeat, ShmSeconds::now());
            shmStore (slot.inUse, (uint8_t) 1);
        }

        // Each round refreshes all 64 heartbeats and writes nine results per node (576 writes),
        // then sleeps 20 ms, so a round lasts 20 ms plus the time the writes take.
        for (;;)
        {
            for (int i = 0; i < nodeCount; ++i)
            {
                auto& slot = segment->slots[i];
                shmStore (slot.heartbeat, ShmSeconds::now());
                for (const auto& kind : kinds)
                {
                    Shm_ResultData data {};
                    // The stamp is the monotonic time of this write; MeasuredPipeline later
                    // subtracts it from the time of the publish that carries it.
                    kind.pack (MonotonicClock::nowSeconds(), data);
                    const auto block = ShmFormat::blockIndexForBit (kind.bit);
                    ShmSlotOps::writeResult (slot.results[block], (uint32_t) kind.bit * 0x10001u, data);
                }
            }
            usleep (20000);
        }
    }

    pid_t pid = -1;
};

//==============================================================================
/** Records, for every result that reaches a response, how long ago the node wrote it. */
class LatencyLog
{
public:
    // Samples are dropped once the reserved capacity is reached, so push_back never reallocates
    // while the lock is held and the log stops at 1 << 20 entries.
    void add (double seconds)
    {
        const std::lock_guard lock (mutex);
        if (samples.size() < samples.capacity())
            samples.push_back (seconds);
    }

    // Returns a copy taken under the lock; the stored samples stay in place.
    std::vector<double> take()
    {
        const std::lock_guard lock (mutex);
        return samples;
    }

    // Reserves 1,048,576 entries up front; add treats this capacity as its limit.
    LatencyLog() { samples.reserve (1 << 20); }

private:
    std::mutex mutex;
    std::vector<double> samples;
};

/** A pipeline whose updater notes the payload time of each fresh record and measures it
    against the publish that follows. */
template <typename Updater>
class MeasuredPipeline : public Shm_Pipeline
{
public:
    MeasuredPipeline (juce::QvSharedMemoryReader& source, uint16_t bit, LatencyLog& log)
        : Shm_Pipeline (0, 0, source, bit), measured (log)
    {
    }

    // Returning the wrapper means whatever drives this pipeline's updater goes through the latency
    // bookkeeping.
    Shm_UpdaterPipeView& getUpdater() noexcept override { return measured; }

private:
    struct Measured : Updater
    {
        explicit Measured (LatencyLog& l) : log (l) {}

        // The real update runs first, then the payload's first 8 bytes are read as the node's
        // write time; a time that differs from the last one marks a fresh record, and repeats are
        // ignored. When several fresh records come before one tick, only the latest is kept.
        void update (const Shm_ResultData& result) override
        {
            Updater::update (result);
            double written = 0;
            std::memcpy (&written, result.payload, 8);
            if (written != lastWritten)
                pending = written;
            lastWritten = written;
        }

        // After the wrapped tick, the age of the fresh record seen since the last tick is logged
        // as now minus its write time; pending is zero when nothing new came, so repeats add no
        // sample.
        void tick (double elapsed) override
        {
            Updater::tick (elapsed);
            if (pending > 0)
                log.add (MonotonicClock::nowSeconds() - pending);
            pending = 0;
        }

        LatencyLog& log;
        double lastWritten = 0, pending = 0;
    };

    Measured measured;
};

// Maps a kind's bit to its updater type; bit 4 has no case and gets the levels updater through
// default. Correlation updaters receive the band count the node packs for that bit (64 → 30, 128 →
// 10, 256 → 3).
std::unique_ptr<Shm_Pipeline> makePipeline (juce::QvSharedMemoryReader& reader, uint16_t bit, LatencyLog& log)
{
    switch (bit)
    {
        case 512:
            return std::make_unique<MeasuredPipeline<Shm_Updater_VU_dbfs>> (reader, bit, log);
        case 1024:
            return std::make_unique<MeasuredPipeline<Shm_Updater_DORR>> (reader, bit, log);
        case 2:
            return std::make_unique<MeasuredPipeline<Shm_Updater_KMTR>> (reader, bit, log);
        case 16:
            return std::make_unique<MeasuredPipeline<Shm_Updater_LUFS>> (reader, bit, log);
        case 32:
            return std::make_unique<MeasuredPipeline<Shm_Updater_FFT>> (reader, bit, log);
        case 64:
        case 128:
        case 256:
        {
            auto pipeline = std::make_unique<MeasuredPipeline<Shm_Updater_CORR>> (reader, bit, log);
            auto& updater = static_cast<Shm_Updater_CORR&> (pipeline->getUpdater());
            updater.setBandCount (bit == 64 ? 30 : bit == 128 ? 10 : 3);
            updater.configure (0, 0, 0);
            return pipeline;
        }
        default:
            return std::make_unique<MeasuredPipeline<Shm_Updater_Levels>> (reader, bit, log);
    }
}

// CPU time the given thread has used so far, in seconds; 0 when its clock can't be obtained.
double threadCpuSeconds (pthread_t thread)
{
    clockid_t id {};
    if (pthread_getcpuclockid (thread, &id) != 0)
        return 0.0;
    timespec t {};
    clock_gettime (id, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// Takes the value at rank p·(n−1), rounded to nearest and capped at n−1, from a sorted copy. For
// 101 samples and p = 0.99, 99.5 truncates to index 99; empty input gives 0.
double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1, p * (double) (values.size() - 1) + 0.5)];
}

/** bindings < 0: every node for every kind; otherwise that many pipelines, kinds taken in turn. */
void runReader (benchmark::State& state, int bindings)
{
    // The pid in the name keeps concurrent runs apart; unlinking first removes a segment left by
    // an earlier run.
    const std::string name = "/com.quorvane.bench." + std::to_string (getpid());
    shm_unlink (name.c_str());

    juce::QvSharedMemoryReader reader;
    reader.setSegmentName (name);
    {
        std::unique_lock lock (reader.getSegmentLock());
        // The segment must be open before the farm forks, because the child only opens an existing
        // one.
        reader.openSegment (true);
    }
    reader.chooseInstanceId (0);

    NodeFarm farm (name);
    // The child claims slot 63 last, so once it shows in use all 64 nodes are present.
    while (shmLoad (reader.getSegment()->slots[nodeCount - 1].inUse) == 0)
        usleep (1000);

    LatencyLog log;
    std::vector<std::unique_ptr<Shm_Pipeline>> pipelines;
    const int kindCount = (int) std::size (kinds);
    // With bindings −1 this is 64 × 9 = 576 pipelines; otherwise it is the count given.
    const int total = bindings < 0 ? nodeCount * kindCount : bindings;

    // one request entry per node, asking for every kind
    uint32_t mask = 0;
    for (const auto& kind : kinds)
        mask |= kind.bit;

    // Each node gets one request entry; its word carries the first kind's bit in the low half and
    // the full mask in the high half.
    for (int n = 0; n < nodeCount; ++n)
    {
        int nodeId = (int) (firstNodeId + (uint32_t) n);
        const auto slot = reader.claimRequestEntry (nodeId);
        juce::QvSharedMemoryReader::Request request {};
        request.requesterId = reader.getHubInstanceId();
        request.requestWord = kinds[0].bit | (mask << 16);
        reader.setRequest (slot, request);
    }

    // pipeline i reads node i % 64, kinds taken in turn
    for (int i = 0; i < total; ++i)
    {
        // Every-type mode takes kinds in runs of 64 (i / 64, each kind over all nodes); otherwise
        // kinds rotate with i % 9 while the node is i % 64. With 38 bindings, pipeline 10 gets
        // kind 1 (bit 1024) on node 10.
        const auto& kind = kinds[bindings < 0 ? i / nodeCount : i % kindCount];
        auto pipeline = makePipeline (reader, kind.bit, log);
        pipeline->setBinding (i % nodeCount, firstNodeId + (uint32_t) (i % nodeCount));
        pipelines.push_back (std::move (pipeline));
    }

    Shm_Worker worker;
    for (auto& p : pipelines)
        worker.addPipeline (p.get());
    worker.setEnabled (true);
    // Lets the worker and the farm reach a steady state before the baselines below are read.
    usleep (200000); // settle

    const auto thread = (pthread_t) worker.getThreadId();
    log.take();
    // CPU, wall-time and pass-count baselines are read after the settle, so setup and start-up
    // stay out of every rate.
    const auto cpuStart = threadCpuSeconds (thread);
    const auto wallStart = MonotonicClock::nowSeconds();
    const auto passesStart = worker.getPassCount();

    // With Iterations(1) this runs once: a single 3-second measurement window.
    for (auto _ : state)
        usleep (3000000);

    const auto cpu = threadCpuSeconds (thread) - cpuStart;
    const auto wall = MonotonicClock::nowSeconds() - wallStart;
    const auto passes = worker.getPassCount() - passesStart;
    // The thread is stopped after the end readings, so shutdown isn't counted and no samples are
    // added after this.
    worker.stopThread (2000);

    auto samples = log.take();
    // Up to the first 1000 latencies are dropped as warm-up; a run with fewer leaves an empty log
    // and zero percentiles.
    samples.erase (samples.begin(),
                   samples.begin() + (long) std::min<size_t> (samples.size(), 1000)); // warm-up

    state.counters["pipelines"] = (double) total;
    // Percent of one core: for example, 0.06 s of CPU over 3 s of wall time gives 2 %.
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["passes_per_s"] = (double) passes / wall;
    // Zero when no pass ran, which avoids dividing by zero.
    state.counters["us_per_pass"] = passes > 0 ? 1.0e6 * cpu / (double) passes : 0.0;
    state.counters["latency_median_ms"] = 1000.0 * percentile (samples, 0.5);
    state.counters["latency_p99_ms"] = 1000.0 * percentile (samples, 0.99);
    state.counters["samples"] = (double) samples.size();

    shm_unlink (name.c_str());
}
} // namespace

// The registry's 38 pipelines, on nodes 0..37.
static void BM_ReaderThread_RegistryPipelines (benchmark::State& state) { runReader (state, 38); }

// −1 selects every node for every kind.
static void BM_ReaderThread_EveryNodeEveryType (benchmark::State& state) { runReader (state, -1); }

// One iteration with real time reports the window's wall time; the results are in the counters.
BENCHMARK (BM_ReaderThread_RegistryPipelines)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_ReaderThread_EveryNodeEveryType)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
