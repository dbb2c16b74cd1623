#pragma once

// the engine's response headers use juce::jmax without including it
#include <juce_core/juce_core.h>

#include "Shm_Updater.h"
#include "shm_format/ShmPayloadCodec.h"

#include "dsp_meter/MResponse_Correl_WMB.h"
#include "dsp_meter/MResponse_Dorr.h"
#include "dsp_meter/MResponse_FFT.h"
#include "dsp_meter/MResponse_KMTR.h"
#include "dsp_meter/MResponse_LEVEL.h"
#include "dsp_meter/MResponse_LUFS.h"
#include "dsp_meter/MResponse_VU_dbfs.h"
#include "dsp_meter/OverCountSinceReset.h"

#include <atomic>
#include <climits>

/** A setting handed from the message thread to the reader thread: the newest value wins. */
class Shm_PendingSetting
{
public:
    void post (int value) noexcept { pending.store ((int64_t) value, std::memory_order_release); }

    /** True, with the value, when a setting was posted since the last take. */
    bool take (int& value) noexcept
    {
        const auto v = pending.exchange (none, std::memory_order_acq_rel);
        if (v == none)
            return false;
        value = (int) v;
        return true;
    }

private:
    static constexpr int64_t none = INT64_MIN;
    std::atomic<int64_t> pending { none };
};

//==============================================================================
/** Needle meters (single and four-meter VU screens). */
class Shm_Updater_VU_dbfs
    : public Shm_Updater<juce::qv::dsp_meter::MData_VU_dbfs<2>, juce::qv::dsp_meter::MResponse_VU_dbfs<2, 2>>
{
public:
    explicit Shm_Updater_VU_dbfs (
        const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());

    void configure (double, int, int) override {}

    /** The face's style (message thread); a new style resets the needles to its reference. */
    void setStyle (uint32_t style) noexcept { pendingStyle.post ((int) style); }

    /** The reference shift in dB (message thread); the needles fall toward reference - shift. */
    void setShift (float shiftDb) noexcept;

    /** Whether the text maxima stay until a reset (message thread). */
    void setKeepMax (bool keep) noexcept { pendingKeepMax.post (keep ? 1 : 0); }

    /** The text-value reset (message thread): the needles rest at the style's reference, the
        maxima at -181 and no hold is pending. */
    void resetLevels() noexcept { resetPending.store (true, std::memory_order_release); }

protected:
    void decode (const Shm_ResultData& result, RecordType& record, double& time) override;
    void applyPendingChanges() override;

private:
    Shm_PendingSetting pendingStyle, pendingShift, pendingKeepMax;
    std::atomic<bool> resetPending { false };
};

/** LED-bar meter. */
class Shm_Updater_DORR
    : public Shm_Updater<juce::qv::dsp_meter::MData_Dorr<2>, juce::qv::dsp_meter::MResponse_Dorr<2, 2>>
{
public:
    explicit Shm_Updater_DORR (
        const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());

    /** Re-applies the current meter type, also when it has not changed. */
    void configure (double, int, int) override;

    void setMeterType (uint32_t type) noexcept { pendingType.post ((int) type); }

protected:
    void decode (const Shm_ResultData& result, RecordType& record, double& time) override;
    void applyPendingChanges() override;

private:
    void applyType (int type);
    Shm_PendingSetting pendingType;
};

/** One level bar pair. */
class Shm_Updater_Levels
    : public Shm_Updater<juce::qv::dsp_meter::MData_LEVEL, juce::qv::dsp_meter::MResponse_LEVEL<2>>
{
public:
    explicit Shm_Updater_Levels (
        const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());

    void configure (double, int, int) override {}

    /** A changed RMS mode drops the block values to the floor (message thread). */
    void setRmsMode (int mode) noexcept { pendingMode.post (mode); }

    /** The level reset (message thread): the held values go to the floor and the holds end, so
        the bars fall from the next tick and the clip flags clear. */
    void resetLevels() noexcept { resetPending.store (true, std::memory_order_release); }

    /** The RMS mode in force (reader thread, and tests). */
    int getRmsMode() const noexcept { return rmsMode; }

protected:
    void decode (const Shm_ResultData& result, RecordType& record, double& time) override;
    void applyPendingChanges() override;

private:
    Shm_PendingSetting pendingMode;
    std::atomic<bool> resetPending { false };
    int rmsMode = 0;
};

/** Loudness. */
class Shm_Updater_LUFS
    : public Shm_Updater<juce::qv::dsp_meter::MData_LUFS, juce::qv::dsp_meter::MResponse_LUFS<2>>
{
public:
    explicit Shm_Updater_LUFS (
        const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());

    void configure (double, int, int) override {}

protected:
    void decode (const Shm_ResultData& result, RecordType& record, double& time) override;
};

/** K-meter. */
class Shm_Updater_KMTR
    : public Shm_Updater<juce::qv::dsp_meter::MData_KMTR<2>, juce::qv::dsp_meter::MResponse_KMTR<2, 2>>
{
public:
    explicit Shm_Updater_KMTR (
        const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());

    /** Back to the floor, holds released. */
    void configure (double, int, int) override;

    /** The K-meter's clip reset (message thread): the held values are released and the OVER
        counts read from 0 again. The node's own counters go on, so the counts published from then
        on are the node's less what it had counted at the reset. */
    void requestClipReset() noexcept { clipResetPending.store (true, std::memory_order_release); }

    /** The screen's K mode (message thread): 0 K-12, 1 K-14, 2 K-20. The node's levels are on its
        K scale, so the response caps them at that full scale + 0.1 dB; any other mode keeps the
        cap in force, as the hub's own K-meter does. */
    void setScale (int mode) noexcept { pendingScale.post (mode); }

protected:
    void decode (const Shm_ResultData& result, RecordType& record, double& time) override;
    void applyPendingChanges() override;

private:
    std::atomic<bool> clipResetPending { false };
    Shm_PendingSetting pendingScale;
    juce::qv::dsp_meter::OverCountSinceReset overSinceReset[2];
    std::uint64_t nodeOverCount[2] {}; // the node's counts as last read
};

/** Spectrum analyser: 30 bands. */
class Shm_Updater_FFT
    : public Shm_Updater<juce::qv::dsp_meter::MData_FFT, juce::qv::dsp_meter::MResponse_FFT<2>>
{
public:
    explicit Shm_Updater_FFT (
        const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());

    /** Every band back to -180. The records hold their 30 bands from construction on, so
        nothing is resized while readers may be copying. */
    void configure (double, int, int) override;

protected:
    void decode (const Shm_ResultData& result, RecordType& record, double& time) override;
};

/** Multiband correlation with 30, 10 or 3 bands. */
class Shm_Updater_CORR
    : public Shm_Updater<juce::qv::dsp_meter::MData_Correl_WMB, juce::qv::dsp_meter::MResponse_Correl_WMB<2>>
{
public:
    explicit Shm_Updater_CORR (
        const juce::qv::dsp_meter::MClock& clock = juce::qv::dsp_meter::MClock::system());

    /** The band count configure applies (1 to 30; 10 at construction). */
    void setBandCount (int count) noexcept;
    int getBandCount() const noexcept { return requestedBandCount.load(); }

    /** Takes the band count and sets every value to 0. Runs while the reader thread is paused;
        readers only ever see a slot of the new size once it has been published whole. */
    void configure (double, int, int) override;

protected:
    void decode (const Shm_ResultData& result, RecordType& record, double& time) override;

private:
    std::atomic<int> requestedBandCount { 10 };
};
