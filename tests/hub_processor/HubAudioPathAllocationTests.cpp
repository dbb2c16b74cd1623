// processBlock must not allocate once prepared: this binary replaces the global allocation
// functions and counts what the calling thread allocates while counting is switched on.

#include "HubProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingThisThread = false;
std::atomic<long> allocationsCounted { 0 };

void* allocate (std::size_t size)
{
    if (countingThisThread)
        allocationsCounted.fetch_add (1);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingThisThread)
        allocationsCounted.fetch_add (1);

    const auto a = juce::jmax ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;
    if (posix_memalign (&p, a, size == 0 ? a : size) == 0)
        return p;
    throw std::bad_alloc();
}

struct CountAllocationsHere
{
    CountAllocationsHere()
    {
        allocationsCounted.store (0);
        countingThisThread = true;
    }
    ~CountAllocationsHere() { countingThisThread = false; }
};
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
using Hub = Drak_PluginInstance;
using Access = Drak_PluginInstanceTestAccess;

class PlayingHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

TEST (HubAudioPathAllocation, TheCounterSeesAnAllocationOnThisThread)
{
    CountAllocationsHere counting;
    auto* p = new int (3);
    delete p;
    EXPECT_EQ (allocationsCounted.load(), 1);
}

TEST (HubAudioPathAllocation, ProcessBlockWithEveryOwnTypeShownOnBothScreensDoesNotAllocate)
{
    struct Case
    {
        int in, out;
    };

    for (const auto& c : { Case { 2, 2 }, Case { 1, 2 }, Case { 1, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.in << " in, " << c.out << " out");
        Hub hub;
        auto layout = hub.getBusesLayout();
        layout.getChannelSet (true, 0) = juce::AudioChannelSet::canonicalChannelSet (c.in);
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::canonicalChannelSet (c.out);
        ASSERT_TRUE (hub.setBusesLayout (layout));

        PlayingHost host;
        hub.setPlayHead (&host);
        auto& params = hub.getDrakParamsManager();
        params.setNonAutomatableValue (nullptr, Hub::lufsAutoPlayLeftId, true);
        params.setNonAutomatableValue (nullptr, Hub::lufsAutoPlayRightId, true);

        hub.prepareToPlay (48000.0, 64);
        Access::setMask (hub, 0, Access::allOwnTypes);
        Access::setMask (hub, 1, Access::allOwnTypes);
        Access::runAllPipelines (hub); // the worker drains every capture meanwhile

        const int numChannels = juce::jmax (hub.getTotalNumInputChannels(), hub.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, 64);
        juce::MidiBuffer midi;

        // The first block hands the transport's start over to the message thread.
        hub.processBlock (buffer, midi);
        ASSERT_EQ (hub.getLufsPlayState (0), 2);

        {
            CountAllocationsHere counting;
            for (int block = 0; block < 20000; ++block)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch),
                                                       0.25f * (float) (block % 3),
                                                       64);
                hub.processBlock (buffer, midi);
            }
        }

        EXPECT_EQ (allocationsCounted.load(), 0);
        hub.setPlayHead (nullptr);
        hub.releaseResources();
    }
}
} // namespace
