#pragma once

#include <array>
#include <cstddef>

/** The ids of the hub's parameters that code refers to, beside the table that gives every id its
    key, default and saved flag (Drak_ParamsManager_Table.cpp). A parameter that each screen has
    once is a pair; a run of consecutive ids is a range. Header-only and without dependencies, so
    the node registry and the hardware frames use the same names without the processor.

    Ids are part of the saved state and of the unit's protocol: they never change. */
namespace Drak_ParamId
{
/** One value per screen: left (0) and right (1). */
template <typename T>
struct PerScreen
{
    T left, right;

    /** Any screen other than 0 is the right one. */
    constexpr const T& of (int screen) const noexcept { return screen != 0 ? right : left; }
};

/** count consecutive ids from first. */
struct Range
{
    int first, count;

    constexpr int at (int i) const noexcept { return first + i; }
    constexpr int last() const noexcept { return first + count - 1; }
    constexpr bool contains (int id) const noexcept { return id >= first && id < first + count; }

    /** The first N ids of the range. */
    template <size_t N>
    constexpr std::array<int, N> firstIds() const noexcept
    {
        std::array<int, N> ids {};
        for (size_t i = 0; i < N; ++i)
            ids[i] = first + (int) i;
        return ids;
    }
};

using Pair = PerScreen<int>;

/** 0 or 1 for the left or right id of a pair, -1 for any other id. */
constexpr int screenOf (const Pair& pair, int id) noexcept
{
    return id == pair.left ? 0 : (id == pair.right ? 1 : -1);
}

constexpr int numParameters = 513;

/** The one automatable parameter, "ENGAGE" (index into the automatable table). */
constexpr int engage = 0;

//==============================================================================
constexpr int isConnected = 0;
constexpr int connectedDeviceSn = 1; // the chosen unit's connection identifier (64-bit), 0: none chosen
constexpr int shouldBeConnected = 2;
constexpr int canUndo = 3;
constexpr int canRedo = 4;
constexpr int canPaste = 5;
constexpr int mouseOverEditor = 6;
constexpr int editorSize = 7;
constexpr int snapshotVisible = 8;
constexpr int selectedPreset = 9; // a preset file's full path, or "Default"
constexpr int hintsVisible = 10;
constexpr int hintDescription = 11; // the hint bar's text
constexpr int automatableHintParamId = 12; // "AUTOMATABLE PARAM ID": the hint id under the pointer, -1: none
constexpr int hintParamId = 13; // "NON AUTOMATABLE PARAM ID": the hint id under the pointer, -1: none
constexpr int systemExtIo = 15; // the unit's system byte
constexpr Pair screenMeterType { 16, 17 };
constexpr int screenBrightness = 18;

// The five clock parameters of a screen, in the order the clock registers them.
constexpr Pair clockData { 19, 24 };
constexpr Pair clockCounter { 20, 25 };
constexpr Pair clockColour { 21, 26 };
constexpr Pair clockAlarmColour { 22, 27 };
constexpr Pair clockAlarm { 23, 28 };

// "KMRT CFG": mode, SD colour, show overs, show peaks, show dBFS, ITU-R.
constexpr PerScreen<Range> kMeterConfig { { 29, 6 }, { 35, 6 } };
constexpr Pair kMeterMode { 29, 35 }; // "KMRT CFG MODE": the K-meter scale
constexpr Pair kMeterScaleColour { 30, 36 }; // "KMRT CFG SD COLOR"
constexpr Pair kMeterShowOvers { 31, 37 };
constexpr Pair kMeterShowPeaks { 32, 38 };
constexpr Pair kMeterShowDbfs { 33, 39 };
constexpr Pair kMeterItur { 34, 40 }; // "KMRT CFG ITUR": 1 selects the K-weighting

// "KMRT DATA": four runs of four (extras, level, peak hold, clip), one id of each run per block.
constexpr PerScreen<Range> kMeterData { { 41, 16 }, { 57, 16 } };
constexpr int kMeterDataRun = 4;

// "LEVEL CFG g ... b": four groups of four bars (groups 1 and 2 on the left screen, 3 and 4 on
// the right), each field 20 ids apart per group. A levels bar counts 0 to 15 across both screens.
constexpr int numLevelBars = 16;
constexpr int levelConfigName (int bar) noexcept { return 73 + 20 * (bar / 4) + bar % 4; }
constexpr int levelConfigRgb (int bar) noexcept { return levelConfigName (bar) + 4; }
constexpr int levelConfigScaleLabel (int bar) noexcept { return levelConfigName (bar) + 8; }
constexpr int levelConfigRms (int bar) noexcept { return levelConfigName (bar) + 12; }
constexpr int levelConfigStereo (int bar) noexcept { return levelConfigName (bar) + 16; }

// "LEVEL DATA": three runs of 16 (level, peak, clip) per screen.
constexpr PerScreen<Range> levelData { { 153, 48 }, { 201, 48 } };
constexpr int levelDataRun = 16;

// "LUFS ..." frame fields, interleaved: field k of a screen is 2k after the screen's first id.
constexpr Pair lufsDataFirst { 249, 250 };
constexpr int numLufsDataFields = 22;
constexpr int lufsData (int screen, int field) noexcept { return lufsDataFirst.of (screen) + 2 * field; }

// "RTA CFG": scale, colour, warning colour, SD colour, show peaks, mode.
constexpr PerScreen<Range> spectrumConfig { { 293, 6 }, { 299, 6 } };
constexpr Pair spectrumScale { 293, 299 }; // "RTA CFG SCALE": a block whose byte 8 is the speed
constexpr Range spectrumBands { 305, 4 }; // "RTA DATA n": halves 0 and 1 left, 2 and 3 right

// "CORR ...": eight data records, colour, warning colour, phase, show phase, SD colour.
constexpr PerScreen<Range> correlationFrame { { 309, 13 }, { 322, 13 } };
constexpr PerScreen<Range> correlationData { { 309, 8 }, { 322, 8 } };

// Loudness display settings, each a pair of neighbouring ids.
constexpr Pair lufsMessageA { 271, 272 };
constexpr Pair lufsMessageB { 273, 274 };
constexpr Pair lufsNumbersColour { 275, 276 };
constexpr Pair lufsWarningColour { 277, 278 };
constexpr Pair lufsIntegralWarning { 279, 280 };
constexpr Pair lufsUnit { 281, 282 };
constexpr Pair lufsEbuScale { 283, 284 };
constexpr Pair lufsShowRelative { 285, 286 }; // "LUFS SHOW RELATIVE VALUES [LU]"
constexpr Pair lufsTruePeakWarning { 287, 288 };
constexpr Pair lufsShowLra { 289, 290 };
constexpr Pair lufsEnableWarnMessage { 291, 292 };

constexpr Pair spectrumScaleColour { 296, 302 }; // "RTA CFG SD COLOR"
constexpr Pair spectrumShowPeaks { 297, 303 };
constexpr Pair spectrumMode { 298, 304 };

constexpr Pair correlationPhase { 319, 332 }; // "CORR PHASE": the unit's phase pointer, 0 to 1
constexpr Pair correlationShowPhase { 320, 333 };
constexpr Pair correlationScaleColour { 321, 334 }; // "CORR SD COLOR"

// "VU CFG NAME i" / "VU CFG RGB i": cells 0-3 on the left screen, 4-7 on the right.
constexpr int numVuCells = 8;
constexpr int vuConfigName (int cell) noexcept { return 335 + 2 * cell; }
constexpr int vuConfigRgb (int cell) noexcept { return vuConfigName (cell) + 1; }
constexpr int vuStyle = 351; // "VU CFG STYLE SCR LEFT", for both screens
constexpr PerScreen<Range> vuLevels { { 352, 4 }, { 356, 4 } }; // "VU LEVEL n": cells 0-3 of each screen

// LED-bar meter: the keys of each pair are the same text (both "... RIGHT"); the ids tell the
// screens apart.
constexpr Pair ledBarConfigName { 360, 361 };
constexpr Pair ledBarConfigRgb { 362, 363 };
constexpr Pair ledBarType { 364, 365 };
constexpr PerScreen<Range> ledBarLevels { { 366, 4 }, { 370, 4 } };

constexpr Pair lufsPlay { 374, 381 }; // a LoudnessPlayState
constexpr Pair lufsAutoPlay { 375, 382 };
constexpr Pair lufsPropertyButton { 376, 383 };
constexpr Pair lufsTarget { 377, 384 };
constexpr Pair lufsShortMin { 378, 385 };
constexpr Pair lufsShortMax { 379, 386 };
constexpr Pair lufsTruePeakLimit { 380, 387 }; // "LUFS DBTP LIMIT"
constexpr Pair lufsIntegrationTime { 388, 390 };
constexpr Pair lufsHoldAllWarnings { 389, 391 };
constexpr int kMeterPeakHoldTime = 392; // "WINDOW K-METER PEAK HOLD TIME", for both screens

// The VU screen's settings, for both screens.
constexpr int vu1ReferenceShift = 393;
constexpr int vu2ReferenceShift = 394;
constexpr int ppmReferenceShift = 395;
constexpr int dbfsShowHoldPeakNeedle = 396;
constexpr int dbfsShowRmsNeedle = 397;
constexpr int dbfsShowTextValues = 398;

constexpr Pair clockStopperStart { 401, 403 };
constexpr Pair clockStopperReset { 402, 404 }; // a request: any notification resets the session timer

//==============================================================================
// Meter slots: each holds the node entry of the node bound to it.
constexpr Range meterSlots { 405, 40 };
constexpr Pair kMeterSlot { 405, 406 };
constexpr PerScreen<Range> levelsSlots { { 407, 8 }, { 415, 8 } };
constexpr Pair lufsSlotA { 423, 425 };
constexpr Pair lufsSlotB { 424, 426 };
constexpr Pair spectrumSlot { 427, 428 };
constexpr Pair correlation30Slot { 429, 430 }; // "CORRELATION S"
constexpr Pair correlation10Slot { 431, 432 }; // "CORRELATION M"
constexpr Pair correlation3Slot { 433, 434 }; // "CORRELATION L"
constexpr PerScreen<Range> quadVuSlots { { 435, 4 }, { 439, 4 } };
constexpr Pair ledBarSlot { 443, 444 };

constexpr bool isMeterSlot (int id) noexcept { return meterSlots.contains (id); }

//==============================================================================
constexpr int showMeterControls = 445; // the editor's meter controls (the eye buttons flip it)
constexpr int windowWidgetRmsIn = 446;
constexpr int windowWidgetCrestFactorIn = 447;
constexpr int alwaysShowWidget = 448;
constexpr int openAudioPlayer = 449;
constexpr int auditionId = 450;

constexpr Pair resetLufs { 453, 454 };
constexpr Pair resetLufsTruePeak { 455, 456 };
constexpr Pair resetLufsMomentary { 457, 458 };
constexpr PerScreen<Range> levelReset { { 459, 8 }, { 467, 8 } }; // one per levels bar of the screen

constexpr int meterChooserPanelOpened = 475;

// What the screens show of the node bound to their meter slot.
constexpr Pair kMeterNodeName { 476, 477 };
constexpr Pair lufsNodeName { 478, 479 };
constexpr Pair spectrumNodeName { 480, 481 };
constexpr Pair correlationNodeName { 482, 483 };
constexpr Pair kMeterNodeColour { 484, 485 };
constexpr Pair lufsNodeColour { 486, 487 };
constexpr Pair spectrumNodeColour { 488, 489 };
constexpr Pair correlationNodeColour { 490, 491 };

constexpr Pair vuVariant { 492, 493 }; // 0-3: single VU of quad slot 1-4; quadVuVariant: the quad VU
constexpr int quadVuVariant = 4;
constexpr Pair correlationVariant { 494, 495 }; // 0: 30 bands, 1: 10 bands, 2: 3 bands
constexpr Pair lufsVariant { 496, 497 }; // loudness screen type 5 + variant
constexpr int chooserLayoutBarPosition = 498;
constexpr int chooserSortNodesByName = 499; // 0: unsorted, 1: ascending, 2: descending
constexpr int vuTextValuesKeepMax = 500;
constexpr int singleVuNodeEntry = 501;
constexpr Pair screenMeterTypes { 502, 503 }; // the screen's shown types, most recent last
constexpr Pair clockTimeFormat { 504, 505 }; // 0: 12-hour, any other value: 24-hour
constexpr Pair clockSessionDuration { 506, 507 }; // minutes
constexpr Pair clockAlarmThreshold { 508, 509 }; // minutes before the session's end
constexpr Pair screenNodeEntry { 510, 511 }; // "NE-SHM SLOT": the node of the screen's single-slot meters
constexpr int preparedToPlay = 512;
} // namespace Drak_ParamId
