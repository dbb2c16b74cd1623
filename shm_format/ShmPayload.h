#pragma once

#include "ShmLayout.h"

/*  The 128-byte result payloads, one packed struct per meter type. Offset 0 is always the f64
    result time. The order is the format's, not the records': the needle payload carries peakMax
    before rms, and the loudness payload has no gap before its unaligned measuredMs. Both sides
    copy a payload into one of these structs with memcpy and move fields one by one.
*/

#pragma pack(push, 1)

struct ShmPayload_KMTR
{
    double time;
    float peak[2];
    float peakHold[2];
    float rms[2];
    float rmsHold[2];
    uint64_t overCount[2];
};

struct ShmPayload_LEVEL
{
    double time;
    float level[2];
    float peakHold[2];
    float peakMax[2];
    uint8_t clip[2];
};

struct ShmPayload_LUFS
{
    double time;
    double truePeak;
    float momentary;
    float shortTerm;
    float integrated;
    float loudnessRange;
    uint32_t belowShortMinCount;
    uint32_t aboveShortMaxCount;
    float maxTruePeak;
    float maxMomentary;
    float lastIntegrated;
    float minIntegrated;
    float maxIntegrated;
    uint8_t targetWarning;
    uint8_t targetWarningHold;
    uint8_t integrationTimeReached;
    double measuredMs;
    uint32_t restartCount;
};

struct ShmPayload_FFT
{
    static constexpr int maxBands = 30;

    double time;
    float bands[maxBands];
};

/** A correlation payload holds 29 bands; the 30th of a 30-band record travels in the result
    block's band-30 word. */
struct ShmPayload_CORR
{
    static constexpr int maxPayloadBands = 29;

    double time;
    float mainPhase;
    float bands[maxPayloadBands];
};

/** VU and LED-bar meter. */
struct ShmPayload_Needle
{
    double time;
    float peak[2];
    float peakHold[2];
    float peakMax[2];
    float rms[2];
    float rmsMax[2];
};

#pragma pack(pop)

static_assert (offsetof (ShmPayload_KMTR, peak) == 8);
static_assert (offsetof (ShmPayload_KMTR, peakHold) == 16);
static_assert (offsetof (ShmPayload_KMTR, rms) == 24);
static_assert (offsetof (ShmPayload_KMTR, rmsHold) == 32);
static_assert (offsetof (ShmPayload_KMTR, overCount) == 40);
static_assert (offsetof (ShmPayload_KMTR, overCount) + sizeof (uint64_t) == 48);
static_assert (sizeof (ShmPayload_KMTR) == 56);

static_assert (offsetof (ShmPayload_LEVEL, level) == 8);
static_assert (offsetof (ShmPayload_LEVEL, peakHold) == 16);
static_assert (offsetof (ShmPayload_LEVEL, peakMax) == 24);
static_assert (offsetof (ShmPayload_LEVEL, clip) == 32);
static_assert (sizeof (ShmPayload_LEVEL) == 34);

static_assert (offsetof (ShmPayload_LUFS, truePeak) == 8);
static_assert (offsetof (ShmPayload_LUFS, momentary) == 16);
static_assert (offsetof (ShmPayload_LUFS, shortTerm) == 20);
static_assert (offsetof (ShmPayload_LUFS, integrated) == 24);
static_assert (offsetof (ShmPayload_LUFS, loudnessRange) == 28);
static_assert (offsetof (ShmPayload_LUFS, belowShortMinCount) == 32);
static_assert (offsetof (ShmPayload_LUFS, aboveShortMaxCount) == 36);
static_assert (offsetof (ShmPayload_LUFS, maxTruePeak) == 40);
static_assert (offsetof (ShmPayload_LUFS, maxMomentary) == 44);
static_assert (offsetof (ShmPayload_LUFS, lastIntegrated) == 48);
static_assert (offsetof (ShmPayload_LUFS, minIntegrated) == 52);
static_assert (offsetof (ShmPayload_LUFS, maxIntegrated) == 56);
static_assert (offsetof (ShmPayload_LUFS, targetWarning) == 60);
static_assert (offsetof (ShmPayload_LUFS, targetWarningHold) == 61);
static_assert (offsetof (ShmPayload_LUFS, integrationTimeReached) == 62);
static_assert (offsetof (ShmPayload_LUFS, measuredMs) == 63);
static_assert (offsetof (ShmPayload_LUFS, restartCount) == 71);
static_assert (sizeof (ShmPayload_LUFS) == 75);

static_assert (offsetof (ShmPayload_FFT, bands) == 8);
static_assert (sizeof (ShmPayload_FFT) == ShmFormat::payloadSize);

static_assert (offsetof (ShmPayload_CORR, mainPhase) == 8);
static_assert (offsetof (ShmPayload_CORR, bands) == 12);
static_assert (sizeof (ShmPayload_CORR) == ShmFormat::payloadSize);

static_assert (offsetof (ShmPayload_Needle, peak) == 8);
static_assert (offsetof (ShmPayload_Needle, peakHold) == 16);
static_assert (offsetof (ShmPayload_Needle, peakMax) == 24);
static_assert (offsetof (ShmPayload_Needle, rms) == 32);
static_assert (offsetof (ShmPayload_Needle, rmsMax) == 40);
static_assert (sizeof (ShmPayload_Needle) == 48);
