/*
 * Meter updaters fed from the shared-memory node link, one class per meter type. Each decode
 * unpacks a node result into its record type through ShmPayloadCodec. Settings come from the
 * message thread as posted ints or atomic flags, and applyPendingChanges consumes them. configure
 * and the reset paths rewrite blockRecord and heldRecord in place, then call publishHeldNow so the
 * change is published without waiting for new node data.
 */
#include "Shm_Updaters.h"

#include "dsp_meter/MEngine_KMTR.h"

#include <cstring>

using namespace juce::qv::dsp_meter;

namespace
{
/** A style or type change: the needles rest at the new reference, the maxima at the floor. */
template <typename Record>
void restAt (Record& record, float reference) noexcept
{
    // Both records carry two channels. floorMax is the record type's own floor for the maxima.
    for (int c = 0; c < 2; ++c)
    {
        record.peak[c] = record.peakHold[c] = record.rms[c] = reference;
        record.peakMax[c] = record.rmsMax[c] = Record::floorMax;
    }
}
} // namespace

//==============================================================================
Shm_Updater_VU_dbfs::Shm_Updater_VU_dbfs (const MClock& clockToUse) : Shm_Updater (RecordType {}, clockToUse)
{
}

void Shm_Updater_VU_dbfs::decode (const Shm_ResultData& result, RecordType& record, double& time)
{
    ShmPayloadCodec::unpack (result, record, time);
}

// Shm_PendingSetting carries only an int, so the float's bits travel unchanged through it. The
// static_assert guarantees the sizes match, and memcpy avoids reading a float through an int
// pointer.
void Shm_Updater_VU_dbfs::setShift (float shiftDb) noexcept
{
    int bits = 0;
    static_assert (sizeof (bits) == sizeof (shiftDb));
    std::memcpy (&bits, &shiftDb, sizeof (bits));
    pendingShift.post (bits);
}

void Shm_Updater_VU_dbfs::applyPendingChanges()
{
    int value = 0;

    if (pendingShift.take (value))
    {
        float shift = 0.0f;
        // This reverses the bit copy in setShift, so the shift arrives exactly as posted.
        std::memcpy (&shift, &value, sizeof (shift));
        response.applyShift (shift);
    }

    if (pendingKeepMax.take (value))
        response.keepMax = (std::uint8_t) (value != 0 ? 1 : 0);

    // The exchange clears the flag as it reads it, so each reset request is acted on once.
    const auto reset = resetPending.exchange (false, std::memory_order_acq_rel);
    // take runs first and clears the posted style even when it equals the current one; such a post
    // then has no effect.
    const auto restyled = pendingStyle.take (value) && value != response.style;

    if (restyled)
        response.applyStyle (value);

    // A shift or keep-max change alone leaves the needles and maxima where they are.
    if (! reset && ! restyled)
        return;

    // Only a reset clears the holds; a restyle rests the needles but keeps any hold.
    if (reset)
        response.clearHolds();

    restAt (blockRecord, response.reference);
    restAt (heldRecord, response.reference);
    publishHeldNow();
}

//==============================================================================
Shm_Updater_DORR::Shm_Updater_DORR (const MClock& clockToUse) : Shm_Updater (RecordType {}, clockToUse) {}

void Shm_Updater_DORR::decode (const Shm_ResultData& result, RecordType& record, double& time)
{
    ShmPayloadCodec::unpack (result, record, time);
}

void Shm_Updater_DORR::configure (double, int, int)
{
    // Starts from the style in force and lets a posted type override it, so the type is applied
    // even when nothing was posted.
    int type = response.style;
    pendingType.take (type);
    applyType (type);
}

void Shm_Updater_DORR::applyPendingChanges()
{
    int type = 0;
    // A posted type equal to the current style is consumed and ignored.
    if (pendingType.take (type) && type != response.style)
        applyType (type);
}

void Shm_Updater_DORR::applyType (int type)
{
    response.applyStyle (type);
    restAt (blockRecord, response.reference);
    restAt (heldRecord, response.reference);
    publishHeldNow();
}

//==============================================================================
Shm_Updater_Levels::Shm_Updater_Levels (const MClock& clockToUse) : Shm_Updater (RecordType {}, clockToUse) {}

void Shm_Updater_Levels::decode (const Shm_ResultData& result, RecordType& record, double& time)
{
    ShmPayloadCodec::unpack (result, record, time);
}

void Shm_Updater_Levels::applyPendingChanges()
{
    // The reset touches only heldRecord and the response's holds; blockRecord keeps its values.
    if (resetPending.exchange (false, std::memory_order_acq_rel))
    {
        for (int c = 0; c < 2; ++c)
        {
            heldRecord.level[c] = heldRecord.peakHold[c] = heldRecord.peakMax[c] = MData_LEVEL::floorLevel;
            heldRecord.clip[c] = 0;
        }
        response.releaseHolds();
    }

    int mode = 0;
    // This returns after any reset above has already been applied, so a reset never depends on a
    // mode change.
    if (! pendingMode.take (mode) || mode == rmsMode)
        return;

    rmsMode = mode;
    for (int c = 0; c < 2; ++c)
    {
        // A mode change drops only the block values; the held values decay from where they were.
        blockRecord.level[c] = blockRecord.peakHold[c] = blockRecord.peakMax[c] = MData_LEVEL::floorLevel;
        blockRecord.clip[c] = 0;
    }
}

//==============================================================================
Shm_Updater_LUFS::Shm_Updater_LUFS (const MClock& clockToUse) : Shm_Updater (RecordType {}, clockToUse) {}

void Shm_Updater_LUFS::decode (const Shm_ResultData& result, RecordType& record, double& time)
{
    ShmPayloadCodec::unpack (result, record, time);
}

//==============================================================================
Shm_Updater_KMTR::Shm_Updater_KMTR (const MClock& clockToUse) : Shm_Updater (RecordType {}, clockToUse) {}

void Shm_Updater_KMTR::decode (const Shm_ResultData& result, RecordType& record, double& time)
{
    ShmPayloadCodec::unpack (result, record, time);
    for (int c = 0; c < 2; ++c)
    {
        // The raw node count is kept so a later clip reset can restart from it. The record then
        // carries the count relative to that restart point.
        nodeOverCount[c] = record.overCount[c];
        record.overCount[c] = overSinceReset[c].since (record.overCount[c]);
    }
}

void Shm_Updater_KMTR::applyPendingChanges()
{
    // Modes outside 0 to 2 are consumed without effect, so the previous offset stays.
    if (int mode = 0; pendingScale.take (mode) && mode >= 0 && mode <= 2)
        response.offset = MEngine_KMTR<2, 2>::offsetOfScale ((unsigned int) mode);

    if (! clipResetPending.exchange (false, std::memory_order_acq_rel))
        return;

    for (int c = 0; c < 2; ++c)
    {
        // Restarts from the raw counts that decode last read, not from zero.
        overSinceReset[c].restartFrom (nodeOverCount[c]);
        blockRecord.overCount[c] = heldRecord.overCount[c] = 0;
        // The holds snap to the current levels, so they fall from the live values.
        blockRecord.peakHold[c] = blockRecord.peak[c];
        blockRecord.rmsHold[c] = blockRecord.rms[c];
    }
    response.releaseHolds (heldRecord);
    publishHeldNow();
}

void Shm_Updater_KMTR::configure (double, int, int)
{
    blockRecord.fillFloor();
    heldRecord.fillFloor();
    // Zeroing the hold timers ends any pending hold along with the floor reset.
    for (auto& timer : response.holdTimer)
        timer = 0.0f;
    publishHeldNow();
}

//==============================================================================
Shm_Updater_FFT::Shm_Updater_FFT (const MClock& clockToUse) : Shm_Updater (RecordType {}, clockToUse) {}

void Shm_Updater_FFT::decode (const Shm_ResultData& result, RecordType& record, double& time)
{
    ShmPayloadCodec::unpack (result, record, time);
}

void Shm_Updater_FFT::configure (double, int, int)
{
    blockRecord.fillFloor();
    heldRecord.fillFloor();
    publishHeldNow();
}

//==============================================================================
Shm_Updater_CORR::Shm_Updater_CORR (const MClock& clockToUse) : Shm_Updater (RecordType (10), clockToUse)
{
    // This matches the default of requestedBandCount, so configure before any setBandCount keeps
    // ten bands.
    response.bandCount = 10;
    response.staleCount = 1;
}

void Shm_Updater_CORR::setBandCount (int count) noexcept
{
    // Out-of-range requests are clamped. For example, 0 becomes 1, and anything above maxBands
    // becomes maxBands.
    requestedBandCount = juce::jlimit (1, MData_Correl_WMB::maxBands, count);
}

void Shm_Updater_CORR::configure (double, int, int)
{
    // Read once so the response and both records agree on the count even if setBandCount runs
    // meanwhile.
    const auto count = requestedBandCount.load();
    response.bandCount = count;

    for (auto* record : { &blockRecord, &heldRecord })
    {
        // assign both resizes and zeroes, so a change of band count leaves no stale values.
        record->bands.assign ((size_t) count, 0.0f);
        record->mainPhase = 0.0f;
    }

    publishHeldNow();
}

void Shm_Updater_CORR::decode (const Shm_ResultData& result, RecordType& record, double& time)
{
    ShmPayloadCodec::unpack (result, record, time);
}
