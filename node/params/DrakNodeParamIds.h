#pragma once

/** The indices of the node's non-automatable parameters that code refers to. The table that gives
    each index its key, default and load rule is DrakNodeParamsManager's. Header-only, so the link
    controller, the processor and the editor share the names.

    Indices are part of the saved state: they never change. */
namespace DrakNodeParamId
{
constexpr int isMouseOverEditor = 0;
constexpr int editorSize = 1;
constexpr int sampleRate = 2;
constexpr int kmeterMode = 3;
constexpr int kmeterSdColour = 4;
constexpr int kmeterShowOvers = 5;
constexpr int kmeterShowPeaks = 6;
constexpr int kmeterShowDbfs = 7;
constexpr int kmeterItur = 8;
constexpr int levelRms = 9;
constexpr int levelStereo = 10;
constexpr int lufsMessageA = 11;
constexpr int lufsMessageB = 12;
constexpr int lufsNumbersColour = 13;
constexpr int lufsWarningColour = 14;
constexpr int lufsIntegralWarning = 15;
constexpr int lufsUnit = 16;
constexpr int lufsEbuScale = 17;
constexpr int lufsShowRelative = 18;
constexpr int lufsTruePeakWarning = 19;
constexpr int lufsShowLra = 20;
constexpr int lufsEnableWarnMessage = 21;
constexpr int rtaScale = 22;
constexpr int rtaSdColour = 25;
constexpr int rtaShowPeaks = 26;
constexpr int rtaMode = 27;
constexpr int corrShowPhase = 31;
constexpr int corrSdColour = 32;
constexpr int vuStyle = 35;
constexpr int dorroughType = 36;
constexpr int lufsPlay = 37;
constexpr int lufsAutoPlay = 38;
constexpr int lufsPropertyButton = 39;
constexpr int lufsTarget = 40;
constexpr int lufsShortMin = 41;
constexpr int lufsShortMax = 42;
constexpr int lufsDbtpLimit = 43;
constexpr int lufsIntegrationTime = 44;
constexpr int lufsHoldAllWarnings = 45;
constexpr int kmeterPeakHoldTime = 46;
constexpr int instanceLabel = 55;
constexpr int instanceColour = 56;
constexpr int measureTypeFlags = 57;
constexpr int nodeLabel = 58;
constexpr int resetLufs = 59;
constexpr int resetLufsTruePeak = 60;
constexpr int resetLufsMomentary = 61;
constexpr int isNodeStereo = 62;
constexpr int resetLevel = 63;
constexpr int preparedToPlay = 64;

constexpr int numParameters = 65;

/** Parameter 57 carries the requested meter-type set in its upper 16 bits. */
constexpr int measureTypeShift = 16;
} // namespace DrakNodeParamId
