#pragma once

#include "MClock.h"
#include "MPublishBuffer.h"
#include "MResponse.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace juce::qv::dsp_meter
{
/** Base of every meter engine: turns frames into a block record, keeps the held record that
    the response's ballistics work on, and publishes it through a four-slot buffer that any
    thread can read without blocking the worker.

    Threads: process, copyResults, publish and applyPendingChanges run on the worker only (the
    records blockRecord and heldRecord belong to it); readResponse and reader registration run
    on reading threads; prepare runs while the worker is not processing. Changes requested from
    other threads go through the derived engines' setters and are applied by the worker at the
    start of its next pass (applyPendingChanges). Nothing allocates after prepare.
*/
template <int NumChannels, typename Record>
class MEngine
{
public:
    using RecordType = Record;
    using ResponseType = MResponse<NumChannels, Record>;
    using ResultCallback = std::function<void (const Record&, double)>;

    /** Called on every publish with the block record and the publish time (worker thread). */
    ResultCallback blockCallback = [] (const Record&, double) {};
    /** Called on every publish with the record just published and its time (worker thread). */
    ResultCallback publishCallback = [] (const Record&, double) {};

    explicit MEngine (const Record& floorRecord = Record {}, const MClock& clockToUse = MClock::system());

    virtual ~MEngine();

    MEngine (const MEngine&) = delete;
    MEngine& operator= (const MEngine&) = delete;

    /** The engine's response. Derived engines return one they embed; the base makes a
        pass-through response on first use (the worker and a reader may both be first, so it
        is installed by compare-and-swap). */
    virtual ResponseType& getResponse();

    virtual void prepare (int blockSize, int numChannels, double sampleRate);

    /** Computes blockRecord from one frame; hop is the number of new samples in it. Every
        call is a new hop: engines that keep state per hop (filters, running sums) count on
        each sample of the stream arriving once as the newest hop. */
    virtual void process (const juce::AudioBuffer<float>& frame, int hop) = 0;

    /** Fills a publish slot; elapsed is the time since the worker's previous pass. */
    virtual void copyResults (Record& out, double elapsedSeconds);

    /** Worker: applies settings and resets that other threads have requested. */
    virtual void applyPendingChanges() noexcept {}

    //==============================================================================
    /** Worker: publishes the engine's result through one ScopedWrite: copyResults into the
        claimed slot, the response's decay of the held record, the time stamp, the callbacks,
        then the release. Skipped (nothing happens, no decay) when readers hold all three
        slots other than the newest. */
    void publish (double elapsedSeconds);

    /** Called by the pipeline's prepare: readers restart their blend from now - 0.016 s.
        The slot flags are left alone, because a reader may be holding one. */
    void restartPublishState() noexcept;

    //==============================================================================
    // Readers.

    /** Registers the calling thread (or the given one) as reader A or B; false when both are
        taken by other threads. */
    bool registerReaderThread() noexcept { return publishBuffer.registerReader (currentReaderThreadId()); }
    bool registerReaderThread (ReaderThreadId id) noexcept { return publishBuffer.registerReader (id); }
    void unregisterReaderThread() noexcept { publishBuffer.unregisterReader (currentReaderThreadId()); }
    void unregisterReaderThread (ReaderThreadId id) noexcept { publishBuffer.unregisterReader (id); }

    /** A registered reader gets its blend at now - latency; any other thread the newest
        published record. Never blocks the worker. */
    void readResponse (Record& out) noexcept;

    /** The newest published record and its publish time, never blended. */
    double readLatest (Record& out) noexcept { return publishBuffer.readLatest (out); }

    MPublishBuffer<Record>& getPublishBuffer() noexcept { return publishBuffer; }

    /** Set before the engine is used by other threads. */
    void setClock (const MClock& newClock) noexcept { clock = &newClock; }
    const MClock& getClock() const noexcept { return *clock; }

    /** Worker: time of the newest publish. */
    double getPublishTime() const noexcept { return publishTime; }

protected:
    const MClock* clock;
    double publishTime;

public:
    Record blockRecord; // latest frame's values (worker)
    Record heldRecord; // values after the response's ballistics, what gets published (worker)

protected:
    /** Worker (or prepare): publishes the held record as it stands and lets registered
        readers start their blend from it, so a reset or a new configuration shows at once. */
    void publishHeldAndRestartReaders() noexcept;

    MPublishBuffer<Record> publishBuffer;
    std::atomic<ResponseType*> baseResponse { nullptr };
};
} // namespace juce::qv::dsp_meter
