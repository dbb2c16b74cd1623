#pragma once

#include "Shm_UpdaterPipeView.h"

#include "dsp_meter/MClock.h"
#include "dsp_meter/MPublishBuffer.h"

#include <cmath>

/** A node-fed meter's response: records read from the node are merged and aged with the same
    response (ballistics) as the hub's own meter and published through the same four-slot buffer,
    so a reader cannot tell a node's meter from a local one.

    Threads: update and tick on the reader thread, which owns blockRecord, heldRecord and the
    response; configure while that thread's pass is paused (it never resizes anything a reader
    may be copying); readResponse, readPublished and reader registration on any thread, without
    locks. Settings from the message thread are handed over through atomics and applied by the
    reader thread at its next update or tick, so no field has two writers.
*/
template <typename Record, typename Response>
class Shm_Updater : public Shm_UpdaterPipeView
{
public:
    using RecordType = Record;
    using ResponseType = Response;

    explicit Shm_Updater (
        const Record& start,
        const juce::qv::dsp_meter::MClock& clockToUse = juce::qv::dsp_meter::MClock::system())
        : clock (&clockToUse)
        , publishTime (clockToUse.now())
        , blockRecord (start)
        , heldRecord (start)
        , publishBuffer (start, clockToUse.now())
    {
    }

    void update (const Shm_ResultData& result) override
    {
        applyPendingChanges();

        double time = publishTime;
        decode (result, blockRecord, time);
        publishTime = time;

        response.update (blockRecord, heldRecord);
    }

    void tick (double elapsedSeconds) override
    {
        applyPendingChanges();

        if (! std::isfinite (elapsedSeconds) || elapsedSeconds < 0.0)
            elapsedSeconds = 0.0;

        // when readers hold every other slot nothing is published, but the response still ages
        auto scope = publishBuffer.write();
        if (scope)
            copyToSlot (scope.record());

        response.decay (heldRecord, elapsedSeconds);

        if (scope)
        {
            publishTime = clock->now();
            scope.setTime (publishTime);
        }
    }

    /** The working response (reader thread). */
    void readLatest (Record& out) const { out = heldRecord; }

    //==============================================================================
    // Readers, any thread.

    /** A registered reader gets its blend at now minus the response's latency; any other
        thread the newest published snapshot. */
    void readResponse (Record& out) noexcept { publishBuffer.readThrough (response, out, clock->now()); }

    /** The newest published snapshot and its time, never blended. */
    double readPublished (Record& out) noexcept { return publishBuffer.readLatest (out); }

    bool registerReaderThread (juce::qv::dsp_meter::ReaderThreadId id) noexcept
    {
        return publishBuffer.registerReader (id);
    }

    void unregisterReaderThread (juce::qv::dsp_meter::ReaderThreadId id) noexcept
    {
        publishBuffer.unregisterReader (id);
    }

    juce::qv::dsp_meter::MPublishBuffer<Record>& getPublishBuffer() noexcept { return publishBuffer; }

    //==============================================================================
    // Reader thread (and tests).
    Response& getResponse() noexcept { return response; }
    const Record& getBlockRecord() const noexcept { return blockRecord; }
    const Record& getHeldRecord() const noexcept { return heldRecord; }
    double getPublishTime() const noexcept { return publishTime; }

protected:
    /** Reads the record and its time out of a payload; the time stays when the payload's is
        unusable. */
    virtual void decode (const Shm_ResultData& result, Record& record, double& time) = 0;

    /** Applies settings handed over from the message thread (reader thread). */
    virtual void applyPendingChanges() {}

    /** Fills a publish slot the writer holds, whole: records with band arrays take the held
        record's band count, which is safe because no reader looks at a held slot. */
    void copyToSlot (Record& slot)
    {
        using juce::qv::dsp_meter::copyWholeRecord; // the record's own overload is found by its type
        copyWholeRecord (slot, heldRecord);
    }

    /** Publishes the working response at once, so a reset shows without waiting for the next
        tick. Reader thread, or while that thread is paused. */
    void publishHeldNow() noexcept
    {
        auto scope = publishBuffer.write();
        if (! scope)
            return;

        copyToSlot (scope.record());
        publishTime = clock->now();
        scope.setTime (publishTime);
    }

    const juce::qv::dsp_meter::MClock* clock;
    double publishTime;
    Record blockRecord;
    Record heldRecord;
    Response response;
    juce::qv::dsp_meter::MPublishBuffer<Record> publishBuffer;
};
