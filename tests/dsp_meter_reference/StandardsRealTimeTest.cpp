// Counts heap allocations of the calling thread to prove that the standards meters allocate
// nothing after prepare: not on the audio thread's push, not in the worker's passes, not for
// settings requests and not in reads. Replaces the global allocation functions of this test
// executable; they only count while a thread asks them to.

#include "dsp_meter/MPipeline_Correl_WMB.h"
#include "dsp_meter/MPipeline_FFT.h"
#include "dsp_meter/MPipeline_KMTR.h"
#include "dsp_meter/MPipeline_LUFS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <random>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    allocations = 0;
    counting = true;
    fn();
    counting = false;
    return allocations;
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace juce::qv::dsp_meter;

TEST (StandardsMetersRealTime, CountingCatchesAnAllocation)
{
    EXPECT_GE (allocationsDuring ([] { delete new std::vector<int> (10); }), 1);
}

TEST (StandardsMetersRealTime, PushPassesRequestsAndReadsNeverAllocate)
{
    MPipeline_LUFS<2> lufs;
    MPipeline_KMTR<2, 2> kmtr;
    MPipeline_FFT<2> fft;
    MPipeline_Correl_WMB<2> correl;
    lufs.prepare (512, 2, 44100.0);
    kmtr.prepare (512, 2, 44100.0);
    fft.prepare (512, 2, 44100.0);
    correl.prepare (512, 2, 44100.0);
    ASSERT_TRUE (lufs.getEngine().registerReaderThread());
    ASSERT_TRUE (fft.getEngine().registerReaderThread());
    ASSERT_TRUE (correl.getEngine().registerReaderThread());

    juce::AudioBuffer<float> block (2, 512);
    std::mt19937 rng (5u);
    std::uniform_real_distribution<float> dist (-0.9f, 0.9f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            block.setSample (c, i, dist (rng));
    juce::AudioBuffer<float> silent (2, 512);
    silent.clear();

    MData_LUFS lufsOut;
    MData_KMTR<2> kmtrOut;
    MData_FFT fftOut;
    MData_Correl_WMB correlOut (30);

    const long n = allocationsDuring (
        [&]
        {
            for (int i = 0; i < 600; ++i)
            {
                if (i % 100 == 10)
                {
                    lufs.getEngine().setRequestedPlayState (i % 200 == 10 ? 2 : 1);
                    lufs.getEngine().setIntegrationTimeMs (i % 200 == 10 ? 5000 : 20000);
                    lufs.getEngine().reset();
                    lufs.getEngine().resetTruePeak();
                    lufs.getEngine().resetMomentary();
                    lufs.getEngine().setShortTermMin (-40.0);
                    kmtr.getEngine().setScale ((unsigned) (i / 100) % 3);
                    kmtr.getEngine().setWeighting (i % 200 == 10);
                    fft.getEngine().getResponse().setReturnRate (8.0f);
                    correl.setBandCount (i % 200 == 10 ? 30 : 3);
                    correl.setIntegrationTime (i % 200 == 10 ? 100.0f : 150.0f);
                }
                const auto& b = i % 7 == 3 ? silent : block;
                for (MWorkerPipeline<2>* p : { static_cast<MWorkerPipeline<2>*> (&lufs),
                                               static_cast<MWorkerPipeline<2>*> (&kmtr),
                                               static_cast<MWorkerPipeline<2>*> (&fft),
                                               static_cast<MWorkerPipeline<2>*> (&correl) })
                {
                    p->beginPass();
                    while (p->pullFrame())
                        p->process();
                    p->publish (0.02);
                }
                lufs.getCapture().push (b);
                kmtr.getCapture().push (b);
                fft.getCapture().push (b);
                correl.getCapture().push (b);
                lufs.readResponse (lufsOut);
                kmtr.readResponse (kmtrOut);
                fft.readResponse (fftOut);
                correl.readResponse (correlOut);
            }
        });
    EXPECT_EQ (n, 0);
    EXPECT_GT (lufsOut.maxMomentary, -120.0f) << "the loop measured something";

    lufs.getEngine().unregisterReaderThread();
    fft.getEngine().unregisterReaderThread();
    correl.getEngine().unregisterReaderThread();
}
