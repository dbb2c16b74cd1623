/*
 * Each meter record type gets a pack and an unpack overload that route through a few shared
 * templates: VU and LED-bar records share the needle path, and spectrum and correlation records
 * share band-array paths. Packing builds a packed payload struct, fills it field by field and
 * hands it to write, which lays it over the 128-byte slice of a Shm_ResultData. Unpacking copies
 * the slice back out with read and passes every float through level, correlation or time before it
 * lands in the record. The band-30 word is touched only by the correlation pair.
 */
#pragma once

#include "ShmPayload.h"

#include "dsp_meter/MData_Correl_WMB.h"
#include "dsp_meter/MData_Dorr.h"
#include "dsp_meter/MData_FFT.h"
#include "dsp_meter/MData_KMTR.h"
#include "dsp_meter/MData_LEVEL.h"
#include "dsp_meter/MData_LUFS.h"
#include "dsp_meter/MData_VU_dbfs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

/** Moves meter records into result payloads and back, field by field in the payload's order.

    pack is the node's side; unpack the hub's. unpack treats the payload as outside input: a
    float that is NaN or infinite becomes the field's floor value, finite levels are held inside
    +-maxLevelDb and correlations inside [-1, 1], so nothing from the segment reaches a
    response's arithmetic or a later integer conversion out of range. A non-finite time leaves
    the caller's time as it was. All functions are real-time safe.
*/
namespace ShmPayloadCodec
{
// Bound applied to every finite level or loudness float on unpack; for example 5000 becomes 1000
// and -1e30 becomes -1000.
constexpr float maxLevelDb = 1000.0f;

// NaN and infinities give `floor`, the record's own floor for that field, not the clamp bound.
inline float level (float value, float floor) noexcept
{
    return std::isfinite (value) ? std::clamp (value, -maxLevelDb, maxLevelDb) : floor;
}

inline double level (double value, double floor) noexcept
{
    return std::isfinite (value) ? std::clamp (value, (double) -maxLevelDb, (double) maxLevelDb) : floor;
}

// A non-finite correlation becomes 0 rather than a floor, since correlations have no silent value
// at either end of [-1, 1].
inline float correlation (float value) noexcept
{
    return std::isfinite (value) ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
}

// The caller's time is kept on NaN or infinity, so one bad block does not move the displayed
// result time.
inline void time (double payloadTime, double& time) noexcept
{
    if (std::isfinite (payloadTime))
        time = payloadTime;
}

// Copies only sizeof (Payload) bytes from the start of the slice; for a 34-byte level payload the
// remaining 94 bytes are never looked at.
template <typename Payload>
Payload read (const Shm_ResultData& data) noexcept
{
    static_assert (sizeof (Payload) <= sizeof (data.payload));
    Payload p;
    std::memcpy (&p, data.payload, sizeof (Payload));
    return p;
}

// The bytes after a shorter payload are zeroed, so a block never carries a former record's tail.
template <typename Payload>
void write (const Payload& p, Shm_ResultData& data) noexcept
{
    // Write leaves extraBand alone; only packCorrelation sets it.
    static_assert (sizeof (Payload) <= sizeof (data.payload));
    std::memset (data.payload, 0, sizeof (data.payload));
    std::memcpy (data.payload, &p, sizeof (Payload));
}

//==============================================================================
// VU and LED-bar meter: peakMax travels before rms.

template <typename NeedleRecord>
void packNeedle (const NeedleRecord& r, double t, Shm_ResultData& data) noexcept
{
    // Value-initialised, so padding-free packed bytes all start at zero before the fields are set.
    ShmPayload_Needle p {};
    p.time = t;
    for (int c = 0; c < 2; ++c)
    {
        p.peak[c] = r.peak[c];
        p.peakHold[c] = r.peakHold[c];
        p.peakMax[c] = r.peakMax[c];
        p.rms[c] = r.rms[c];
        p.rmsMax[c] = r.rmsMax[c];
    }
    write (p, data);
}

// Peak, hold and rms take the record's floorLevel; the two max fields take floorMax instead.
template <typename NeedleRecord>
void unpackNeedle (const Shm_ResultData& data, NeedleRecord& r, double& t) noexcept
{
    const auto p = read<ShmPayload_Needle> (data);
    constexpr auto floor = NeedleRecord::floorLevel;
    constexpr auto floorMax = NeedleRecord::floorMax;

    time (p.time, t);
    for (int c = 0; c < 2; ++c)
    {
        r.peak[c] = level (p.peak[c], floor);
        r.peakHold[c] = level (p.peakHold[c], floor);
        r.peakMax[c] = level (p.peakMax[c], floorMax);
        r.rms[c] = level (p.rms[c], floor);
        r.rmsMax[c] = level (p.rmsMax[c], floorMax);
    }
}

// VU and LED-bar records use the same needle payload layout; only the record type differs.
inline void pack (const juce::qv::dsp_meter::MData_VU_dbfs<2>& r, double t, Shm_ResultData& data) noexcept
{
    packNeedle (r, t, data);
}

inline void unpack (const Shm_ResultData& data, juce::qv::dsp_meter::MData_VU_dbfs<2>& r, double& t) noexcept
{
    unpackNeedle (data, r, t);
}

inline void pack (const juce::qv::dsp_meter::MData_Dorr<2>& r, double t, Shm_ResultData& data) noexcept
{
    packNeedle (r, t, data);
}

inline void unpack (const Shm_ResultData& data, juce::qv::dsp_meter::MData_Dorr<2>& r, double& t) noexcept
{
    unpackNeedle (data, r, t);
}

//==============================================================================
inline void pack (const juce::qv::dsp_meter::MData_LEVEL& r, double t, Shm_ResultData& data) noexcept
{
    // Channel order is 0 then 1 for each field, matching the packed array layout.
    ShmPayload_LEVEL p {};
    p.time = t;
    for (int c = 0; c < 2; ++c)
    {
        p.level[c] = r.level[c];
        p.peakHold[c] = r.peakHold[c];
        p.peakMax[c] = r.peakMax[c];
        p.clip[c] = r.clip[c];
    }
    write (p, data);
}

inline void unpack (const Shm_ResultData& data, juce::qv::dsp_meter::MData_LEVEL& r, double& t) noexcept
{
    using Record = juce::qv::dsp_meter::MData_LEVEL;
    const auto p = read<ShmPayload_LEVEL> (data);

    time (p.time, t);
    for (int c = 0; c < 2; ++c)
    {
        r.level[c] = level (p.level[c], Record::floorLevel);
        r.peakHold[c] = level (p.peakHold[c], Record::floorLevel);
        r.peakMax[c] = level (p.peakMax[c], Record::floorLevel);
        // Any non-zero byte from the segment reads as 1, so the record's clip flags only ever hold
        // 0 or 1.
        r.clip[c] = p.clip[c] != 0 ? 1 : 0;
    }
}
//==============================================================================
// Loudness: no gap before the unaligned measuredMs.

inline void pack (const juce::qv::dsp_meter::MData_LUFS& r, double t, Shm_ResultData& data) noexcept
{
    ShmPayload_LUFS p {};
    p.time = t;
    p.truePeak = r.truePeak;
    p.momentary = r.momentary;
    p.shortTerm = r.shortTerm;
    p.integrated = r.integrated;
    p.loudnessRange = r.loudnessRange;
    p.belowShortMinCount = r.belowShortMinCount;
    p.aboveShortMaxCount = r.aboveShortMaxCount;
    p.maxTruePeak = r.maxTruePeak;
    p.maxMomentary = r.maxMomentary;
    p.lastIntegrated = r.lastIntegrated;
    p.minIntegrated = r.minIntegrated;
    p.maxIntegrated = r.maxIntegrated;
    p.targetWarning = r.targetWarning;
    p.targetWarningHold = r.targetWarningHold;
    p.integrationTimeReached = r.integrationTimeReached;
    p.measuredMs = r.measuredMs;
    p.restartCount = r.restartCount;
    write (p, data);
}

inline void unpack (const Shm_ResultData& data, juce::qv::dsp_meter::MData_LUFS& r, double& t) noexcept
{
    const auto p = read<ShmPayload_LUFS> (data);
    // A default-constructed record supplies the per-field floor values used when a payload float
    // is not finite.
    const juce::qv::dsp_meter::MData_LUFS floor;

    time (p.time, t);
    r.truePeak = level (p.truePeak, floor.truePeak);
    r.momentary = level (p.momentary, floor.momentary);
    r.shortTerm = level (p.shortTerm, floor.shortTerm);
    r.integrated = level (p.integrated, floor.integrated);
    r.loudnessRange = level (p.loudnessRange, floor.loudnessRange);
    // Counters are integers and pass through unchanged; no float check applies to them.
    r.belowShortMinCount = p.belowShortMinCount;
    r.aboveShortMaxCount = p.aboveShortMaxCount;
    r.maxTruePeak = level (p.maxTruePeak, floor.maxTruePeak);
    r.maxMomentary = level (p.maxMomentary, floor.maxMomentary);
    r.lastIntegrated = level (p.lastIntegrated, floor.lastIntegrated);
    r.minIntegrated = level (p.minIntegrated, floor.minIntegrated);
    r.maxIntegrated = level (p.maxIntegrated, floor.maxIntegrated);
    // The three flag bytes are normalised to 0 or 1, as with the level meter's clip flags.
    r.targetWarning = p.targetWarning != 0 ? 1 : 0;
    r.targetWarningHold = p.targetWarningHold != 0 ? 1 : 0;
    r.integrationTimeReached = p.integrationTimeReached != 0 ? 1 : 0;
    const double measuredMs = p.measuredMs; // a packed field: copy it before binding a reference
    // Example: a NaN or negative duration becomes 0, and 2e12 is held at 1e12.
    r.measuredMs = std::isfinite (measuredMs) ? std::clamp (measuredMs, 0.0, 1.0e12) : 0.0;
    r.restartCount = p.restartCount;
}
//==============================================================================
inline void pack (const juce::qv::dsp_meter::MData_KMTR<2>& r, double t, Shm_ResultData& data) noexcept
{
    ShmPayload_KMTR p {};
    p.time = t;
    for (int c = 0; c < 2; ++c)
    {
        p.peak[c] = r.peak[c];
        p.peakHold[c] = r.peakHold[c];
        p.rms[c] = r.rms[c];
        p.rmsHold[c] = r.rmsHold[c];
        p.overCount[c] = r.overCount[c];
    }
    write (p, data);
}

inline void unpack (const Shm_ResultData& data, juce::qv::dsp_meter::MData_KMTR<2>& r, double& t) noexcept
{
    // All four level fields share the one floor; overCount is copied raw as a 64-bit integer.
    constexpr auto floor = juce::qv::dsp_meter::MData_KMTR<2>::floorLevel;
    const auto p = read<ShmPayload_KMTR> (data);

    time (p.time, t);
    for (int c = 0; c < 2; ++c)
    {
        r.peak[c] = level (p.peak[c], floor);
        r.peakHold[c] = level (p.peakHold[c], floor);
        r.rms[c] = level (p.rms[c], floor);
        r.rmsHold[c] = level (p.rmsHold[c], floor);
        r.overCount[c] = p.overCount[c];
    }
}
//==============================================================================
// Records with growable band arrays. Only as many bands as both sides hold move; the payload
// bytes after them keep what they held before.

template <typename SpectrumRecord>
void packSpectrum (const SpectrumRecord& r, double t, Shm_ResultData& data) noexcept
{
    // Starts from the block's current bytes so untouched bands survive; write then re-zeroes the
    // slice, but because the FFT payload fills all 128 bytes nothing is lost. Example: a 20-band
    // record replaces bands 0..19 and leaves 20..29 as they were.
    auto p = read<ShmPayload_FFT> (data);
    p.time = t;
    const auto count = std::min ((size_t) ShmPayload_FFT::maxBands, (size_t) r.size());
    for (size_t b = 0; b < count; ++b)
        p.bands[b] = r[b];
    write (p, data);
}

template <typename SpectrumRecord>
void unpackSpectrum (const Shm_ResultData& data, SpectrumRecord& r, double& t, float floor) noexcept
{
    const auto p = read<ShmPayload_FFT> (data);
    time (p.time, t);
    // Record bands past 30 are left unchanged; a record holding fewer bands reads only that many.
    const auto count = std::min ((size_t) ShmPayload_FFT::maxBands, (size_t) r.size());
    for (size_t b = 0; b < count; ++b)
        r[b] = level (p.bands[b], floor);
}

/** The first 29 bands ride in the payload; a 30th rides in the block's band-30 word. */
template <typename CorrelationRecord>
void packCorrelation (const CorrelationRecord& r, double t, Shm_ResultData& data) noexcept
{
    // Reads the existing payload for the same reason as packSpectrum: bands past the record's
    // count keep their previous values.
    auto p = read<ShmPayload_CORR> (data);
    p.time = t;
    p.mainPhase = r.mainPhase;
    const auto count = std::min ((size_t) ShmPayload_CORR::maxPayloadBands, (size_t) r.bands.size());
    for (size_t b = 0; b < count; ++b)
        p.bands[b] = r.bands[b];
    write (p, data);

    // With 29 or fewer bands the band-30 word is left as it was in `data`. Example: a 30-band
    // record puts bands 0..28 in the payload and bands[29] here.
    if ((size_t) r.bands.size() > (size_t) ShmPayload_CORR::maxPayloadBands)
        data.extraBand = r.bands[ShmPayload_CORR::maxPayloadBands];
}

template <typename CorrelationRecord>
void unpackCorrelation (const Shm_ResultData& data, CorrelationRecord& r, double& t) noexcept
{
    const auto p = read<ShmPayload_CORR> (data);
    time (p.time, t);
    r.mainPhase = correlation (p.mainPhase);

    // The record's own band count decides how much is read, not anything in the payload.
    const auto held = (size_t) r.bands.size();
    const auto count = std::min ((size_t) ShmPayload_CORR::maxPayloadBands, held);
    for (size_t b = 0; b < count; ++b)
        r.bands[b] = correlation (p.bands[b]);

    // Only a record with more than 29 bands takes the band-30 word; a writer that left it zero
    // yields a correlation of 0.
    if (held > (size_t) ShmPayload_CORR::maxPayloadBands)
        r.bands[ShmPayload_CORR::maxPayloadBands] = correlation (data.extraBand);
}

inline void pack (const juce::qv::dsp_meter::MData_FFT& r, double t, Shm_ResultData& data) noexcept
{
    packSpectrum (r, t, data);
}

inline void unpack (const Shm_ResultData& data, juce::qv::dsp_meter::MData_FFT& r, double& t) noexcept
{
    // The FFT record's floorLevel is the floor for every band.
    unpackSpectrum (data, r, t, juce::qv::dsp_meter::MData_FFT::floorLevel);
}

inline void pack (const juce::qv::dsp_meter::MData_Correl_WMB& r, double t, Shm_ResultData& data) noexcept
{
    packCorrelation (r, t, data);
}

inline void unpack (const Shm_ResultData& data, juce::qv::dsp_meter::MData_Correl_WMB& r, double& t) noexcept
{
    // Correlations are clamped to [-1, 1], never to the level bounds.
    unpackCorrelation (data, r, t);
}
} // namespace ShmPayloadCodec
