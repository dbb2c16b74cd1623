#pragma once

#include "ShmPayload.h"

#include "dsp_meter/MData_Dorr.h"
#include "dsp_meter/MData_LEVEL.h"
#include "dsp_meter/MData_VU_dbfs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

/** Moves meter records into result payloads and back, field by field in the payload's order.

    pack is the node's side; unpack the hub's. unpack treats the payload as outside input: a
    float that is NaN or infinite becomes the field's floor, finite levels are held inside
    [floor, maxLevelDb] and correlations inside [-1, 1], so nothing from the segment reaches a
    response's arithmetic or a later integer conversion out of range. A non-finite time leaves
    the caller's time as it was. All functions are real-time safe.
*/
namespace ShmPayloadCodec
{
constexpr float maxLevelDb = 1000.0f;

inline float level (float value, float floor) noexcept
{
    return std::isfinite (value) ? std::clamp (value, floor, maxLevelDb) : floor;
}

inline float correlation (float value) noexcept
{
    return std::isfinite (value) ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
}

inline void time (double payloadTime, double& time) noexcept
{
    if (std::isfinite (payloadTime))
        time = payloadTime;
}

template <typename Payload>
Payload read (const Shm_ResultData& data) noexcept
{
    static_assert (sizeof (Payload) <= sizeof (data.payload));
    Payload p;
    std::memcpy (&p, data.payload, sizeof (Payload));
    return p;
}

template <typename Payload>
void write (const Payload& p, Shm_ResultData& data) noexcept
{
    static_assert (sizeof (Payload) <= sizeof (data.payload));
    std::memcpy (data.payload, &p, sizeof (Payload));
}

//==============================================================================
// VU and LED-bar meter: peakMax travels before rms.

template <typename NeedleRecord>
void packNeedle (const NeedleRecord& r, double t, Shm_ResultData& data) noexcept
{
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
    std::memset (data.payload, 0, sizeof (data.payload));
    write (p, data);
}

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
    ShmPayload_LEVEL p {};
    p.time = t;
    for (int c = 0; c < 2; ++c)
    {
        p.level[c] = r.level[c];
        p.peakHold[c] = r.peakHold[c];
        p.peakMax[c] = r.peakMax[c];
        p.clip[c] = r.clip[c];
    }
    std::memset (data.payload, 0, sizeof (data.payload));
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
        r.clip[c] = p.clip[c] != 0 ? 1 : 0;
    }
}
} // namespace ShmPayloadCodec
