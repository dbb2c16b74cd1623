#pragma once

#include "FrameProvider.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace juce::qv::dsp_meter
{
/** Single-producer single-consumer ring of audio between the host's audio thread and the
    worker.

    Real-time contract: prepare allocates (call it while the audio thread is not pushing);
    push is noexcept and never allocates, locks or waits: it copies the block, advances the
    write position with a release store and calls the data-arrived callback. The worker drains
    it with readHop. The storage is touched through raw pointers taken in prepare, so the
    audio thread never writes the buffer object the worker reads.
*/
class AudioCapture
{
public:
    /** Receiver of the data-arrived signal; called on the audio thread, must not block. The
        capture that stored the samples tells how much waits (getNumReady) against its wake
        threshold (the pipeline's hop), i.e. whether the worker has a frame to compute. */
    class DataArrivedListener
    {
    public:
        virtual ~DataArrivedListener() = default;
        virtual void dataArrived (const AudioCapture& capture) noexcept = 0;
    };

    /** The capture's data-arrived callback: one atomically exchanged listener pointer, so the
        worker can replace it while the audio thread calls it (the audio thread sees either
        the old or the new one). Empty (null) does nothing. */
    class DataArrivedCallback
    {
    public:
        void set (DataArrivedListener* newListener) noexcept
        {
            listener.store (newListener, std::memory_order_release);
        }
        void clear() noexcept { set (nullptr); }
        DataArrivedListener* get() const noexcept { return listener.load (std::memory_order_acquire); }

        void operator() (const AudioCapture& capture) const noexcept
        {
            if (auto* l = get())
                l->dataArrived (capture);
        }

    private:
        std::atomic<DataArrivedListener*> listener { nullptr };
    };

    AudioCapture() = default;
    virtual ~AudioCapture() = default;

    /** Sizes the ring for capacity samples (capacity - 1 usable) and restarts both positions.
        Storage is reallocated, zero-filled, only when capacity or channel count change. */
    virtual void prepare (int capacity, int numChannels, double sampleRate);

    /** Audio thread: stores what fits of the block, drops the rest. Capture channels that the
        block lacks are stored as silence. */
    virtual void push (const juce::AudioBuffer<float>& block) noexcept;

    /** Worker: when at least numSamples are waiting, hands exactly numSamples to the frame
        provider (in at most two stretches of the ring) and returns true. */
    bool readHop (int numSamples, FrameProvider& destination) noexcept;

    /** Samples that make a whole hop for the worker (1 until a pipeline sets its hop). Set
        while the audio thread is not pushing. */
    void setWakeThreshold (int samples) noexcept { wakeThreshold = juce::jmax (1, samples); }
    int getWakeThreshold() const noexcept { return wakeThreshold; }

    /** True when at least the wake threshold waits. Any thread. */
    bool isWholeHopWaiting() const noexcept { return fifo.getNumReady() >= wakeThreshold; }

    int getCapacity() const noexcept { return fifo.getTotalSize(); }
    int getNumChannels() const noexcept { return numChannels; }
    int getNumReady() const noexcept { return fifo.getNumReady(); }
    int getFreeSpace() const noexcept { return fifo.getFreeSpace(); }

    DataArrivedCallback onNewDataArrived;

protected:
    /** Called by push for every stored stretch after its samples are in the ring; subclasses
        that transform what they store hook in here (audio thread, noexcept). */
    virtual void storedStretch (int channel, float* samples, int numSamples) noexcept
    {
        (void) channel;
        (void) samples;
        (void) numSamples;
    }

    juce::AbstractFifo fifo { 1 };
    juce::AudioBuffer<float> buffer;
    std::vector<float*> writePointers;
    int numChannels = 0;
    int wakeThreshold = 1;
};
} // namespace juce::qv::dsp_meter
