#pragma once

#include <cstddef>
#include <cstdint>

/** The packed frame layouts that the unit's screens read. Every field is a byte array: numbers
    are stored little-endian (the clock's time of day alone is hour first), colours as blue, green,
    red, texts NUL-terminated within their field, and bit fields are written through
    HidFrameBytes. A group's frame is one of the *_FRAME structures; its size is the length sent
    behind the report identifier.
*/
namespace HidConfig
{
#pragma pack(push, 1)

//==============================================================================
struct CLOCK_DATA_gpt
{
    uint8_t timeOfDay[2]; // hour, minute
    uint8_t counter[3]; // hours mod 100, minutes, seconds
    uint8_t clockColour[3];
    uint8_t alarmColour[3];
    uint8_t alarm;
};

struct CLOCK_FRAME
{
    CLOCK_DATA_gpt screens[2];
};

//==============================================================================
struct KMTR_CFG_gpt
{
    uint8_t bits; // 0-1 mode, 2 SD colour, 3 overs, 4 peaks, 5 dBFS, 6 ITU-R, 7 unused
};

struct KMTR_CFG_FRAME
{
    KMTR_CFG_gpt screens[2];
};

struct KMTR_DATA_gpt
{
    uint8_t extra[2];
    uint8_t level[2];
    uint8_t peakHold[2];
    uint8_t clip; // bit 0
};

struct KMTR_DATA_FRAME
{
    KMTR_DATA_gpt blocks[8]; // 0-3 left screen, 4-7 right
};

//==============================================================================
struct LEVELS_CFG_gpt
{
    uint8_t name[9];
    uint8_t colour[3];
    uint8_t scaleLabel; // signed dB
    uint8_t flags; // bit 0 RMS, bit 1 stereo
};

struct LEVELS_CFG_FRAME
{
    LEVELS_CFG_gpt meters[4];
};

struct LEVELS_DATA_gpt
{
    uint8_t word[3]; // bits 0-8 level, 9-17 peak hold, 18 clip
};

struct LEVELS_DATA_FRAME
{
    LEVELS_DATA_gpt channels[16];
};

//==============================================================================
struct LUFS_DATA_gpt
{
    uint8_t range[2];
    uint8_t truePeak[2];
    uint8_t momentary[2];
    uint8_t shortTerm[2];
    uint8_t integrated[2];
    uint8_t integratedMin[2];
    uint8_t integratedMax[2];
    uint8_t overShortTermLimit[2];
    uint8_t underShortTermLimit[2];
    uint8_t momentaryPeak[2];
    uint8_t truePeakMax[2];
    uint8_t messageA[16];
    uint8_t messageB[16];
    uint8_t numbersColour[3];
    uint8_t warningColour[3];
    uint8_t flags; // bits 0-6, bit 7 always 0
};

//==============================================================================
struct RTA_CFG_gpt
{
    uint8_t scale[9]; // signed dB marks, the top one first
    uint8_t colour[3];
    uint8_t warningColour[3];
    uint8_t flags; // bit 0 SD colour, bit 1 peaks, bits 2-3 mode, 4-7 unused
};

struct RTA_CFG_FRAME
{
    RTA_CFG_gpt screens[2];
};

struct RTA_DATA_GPT
{
    uint8_t word[3]; // bits 0-8 level, 9-17 peak, 18 clip, 19 warn
};

struct RTA_DATA_FRAME
{
    RTA_DATA_GPT bands[15];
};

//==============================================================================
struct CORR_FrameStruct_GPT
{
    uint8_t records[8][5]; // low 40 bits of each data parameter: four 9-bit band codes
    uint8_t colour[3];
    uint8_t warningColour[3];
    uint8_t flags[2]; // bits 0-9 phase, 10 show phase, 11 SD colour, 12-15 always 0
};

//==============================================================================
struct VU_CFG_gpt
{
    uint8_t name[9];
    uint8_t colour[3];
};

struct VU_CFG_FRAME
{
    VU_CFG_gpt channels[4];
    uint8_t style;
};

struct VU_DATA_gpt
{
    uint8_t word[3]; // bits 0-9 tip x, 10-19 tip y (downwards), 20-23 always 0
};

struct VU_DATA_FRAME
{
    VU_DATA_gpt needles[8]; // 0-3 left screen, 4-7 right
};

//==============================================================================
struct DORR_CFG_gpt
{
    uint8_t name[26];
    uint8_t colour[3];
    uint8_t type; // meter type & 3
};

struct DORR_CFG_FRAME
{
    DORR_CFG_gpt screens[2];
    uint8_t spare; // always 0
};

struct DORR_DATA
{
    uint8_t masks[10]; // four 20-bit LED masks: lower A, higher A, lower B, higher B
};

struct DORR_DATA_FRAME
{
    DORR_DATA screens[2];
};

#pragma pack(pop)

//==============================================================================
static_assert (sizeof (CLOCK_DATA_gpt) == 12);
static_assert (offsetof (CLOCK_DATA_gpt, timeOfDay) == 0);
static_assert (offsetof (CLOCK_DATA_gpt, counter) == 2);
static_assert (offsetof (CLOCK_DATA_gpt, clockColour) == 5);
static_assert (offsetof (CLOCK_DATA_gpt, alarmColour) == 8);
static_assert (offsetof (CLOCK_DATA_gpt, alarm) == 11);
static_assert (sizeof (CLOCK_FRAME) == 24);

static_assert (sizeof (KMTR_CFG_gpt) == 1);
static_assert (sizeof (KMTR_CFG_FRAME) == 2);
static_assert (sizeof (KMTR_DATA_gpt) == 7);
static_assert (offsetof (KMTR_DATA_gpt, extra) == 0);
static_assert (offsetof (KMTR_DATA_gpt, level) == 2);
static_assert (offsetof (KMTR_DATA_gpt, peakHold) == 4);
static_assert (offsetof (KMTR_DATA_gpt, clip) == 6);
static_assert (sizeof (KMTR_DATA_FRAME) == 56);

static_assert (sizeof (LEVELS_CFG_gpt) == 14);
static_assert (offsetof (LEVELS_CFG_gpt, name) == 0);
static_assert (offsetof (LEVELS_CFG_gpt, colour) == 9);
static_assert (offsetof (LEVELS_CFG_gpt, scaleLabel) == 12);
static_assert (offsetof (LEVELS_CFG_gpt, flags) == 13);
static_assert (sizeof (LEVELS_CFG_FRAME) == 56);
static_assert (sizeof (LEVELS_DATA_gpt) == 3);
static_assert (sizeof (LEVELS_DATA_FRAME) == 48);

static_assert (sizeof (LUFS_DATA_gpt) == 61);
static_assert (offsetof (LUFS_DATA_gpt, range) == 0);
static_assert (offsetof (LUFS_DATA_gpt, truePeak) == 2);
static_assert (offsetof (LUFS_DATA_gpt, momentary) == 4);
static_assert (offsetof (LUFS_DATA_gpt, shortTerm) == 6);
static_assert (offsetof (LUFS_DATA_gpt, integrated) == 8);
static_assert (offsetof (LUFS_DATA_gpt, integratedMin) == 10);
static_assert (offsetof (LUFS_DATA_gpt, integratedMax) == 12);
static_assert (offsetof (LUFS_DATA_gpt, overShortTermLimit) == 14);
static_assert (offsetof (LUFS_DATA_gpt, underShortTermLimit) == 16);
static_assert (offsetof (LUFS_DATA_gpt, momentaryPeak) == 18);
static_assert (offsetof (LUFS_DATA_gpt, truePeakMax) == 20);
static_assert (offsetof (LUFS_DATA_gpt, messageA) == 22);
static_assert (offsetof (LUFS_DATA_gpt, messageB) == 38);
static_assert (offsetof (LUFS_DATA_gpt, numbersColour) == 54);
static_assert (offsetof (LUFS_DATA_gpt, warningColour) == 57);
static_assert (offsetof (LUFS_DATA_gpt, flags) == 60);

static_assert (sizeof (RTA_CFG_gpt) == 16);
static_assert (offsetof (RTA_CFG_gpt, scale) == 0);
static_assert (offsetof (RTA_CFG_gpt, colour) == 9);
static_assert (offsetof (RTA_CFG_gpt, warningColour) == 12);
static_assert (offsetof (RTA_CFG_gpt, flags) == 15);
static_assert (sizeof (RTA_CFG_FRAME) == 32);
static_assert (sizeof (RTA_DATA_GPT) == 3);
static_assert (sizeof (RTA_DATA_FRAME) == 45);

static_assert (sizeof (CORR_FrameStruct_GPT) == 48);
static_assert (offsetof (CORR_FrameStruct_GPT, records) == 0);
static_assert (offsetof (CORR_FrameStruct_GPT, colour) == 40);
static_assert (offsetof (CORR_FrameStruct_GPT, warningColour) == 43);
static_assert (offsetof (CORR_FrameStruct_GPT, flags) == 46);

static_assert (sizeof (VU_CFG_gpt) == 12);
static_assert (offsetof (VU_CFG_gpt, name) == 0);
static_assert (offsetof (VU_CFG_gpt, colour) == 9);
static_assert (sizeof (VU_CFG_FRAME) == 49);
static_assert (offsetof (VU_CFG_FRAME, style) == 48);
static_assert (sizeof (VU_DATA_gpt) == 3);
static_assert (sizeof (VU_DATA_FRAME) == 24);

static_assert (sizeof (DORR_CFG_gpt) == 30);
static_assert (offsetof (DORR_CFG_gpt, name) == 0);
static_assert (offsetof (DORR_CFG_gpt, colour) == 26);
static_assert (offsetof (DORR_CFG_gpt, type) == 29);
static_assert (sizeof (DORR_CFG_FRAME) == 61);
static_assert (offsetof (DORR_CFG_FRAME, spare) == 60);
static_assert (sizeof (DORR_DATA) == 10);
static_assert (sizeof (DORR_DATA_FRAME) == 20);
} // namespace HidConfig
