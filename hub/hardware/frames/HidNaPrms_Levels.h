#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** The configuration of one level meter: a name of up to 8 bytes, a colour, one scale label
    (signed dB) and the RMS and stereo flags in bits 0 and 1 of the last byte (bits 2-7 cleared
    by both writers). */
class HidLevelsCfg : public HidFieldBlock
{
public:
    /** indexes: name, colour, scale label, RMS, stereo. */
    HidLevelsCfg (juce::QvParamsManager& manager,
                  HidConfig::LEVELS_CFG_gpt& record,
                  const std::array<int, 5>& indexes);
};

/** One level channel as a 24-bit word: level code in bits 0-8, peak-hold code in bits 9-17,
    clip in bit 18; every writer keeps the other fields and clears bits 19-23. The codes use the
    group's scale floor as it is when the value is converted. */
class HidLevelsData : public HidFieldBlock
{
public:
    /** indexes: level, peak hold, clip. Sets the floor to -84 dB. */
    HidLevelsData (juce::QvParamsManager& manager,
                   HidConfig::LEVELS_DATA_gpt& record,
                   const std::array<int, 3>& indexes,
                   juce::Atomic<float>& floorDb);
};

/** Reports 197 to 200: the configuration of four meters. Variants 0 and 1 are the left
    screen's meters 1-4 and 5-8, variants 2 and 3 the right screen's; meter c of variant v binds
    {73, 77, 81, 85, 89} + 20v + c. */
class HidNaPrms_LevelsCfg : public HidFrameGroup<HidConfig::LEVELS_CFG_FRAME>
{
public:
    HidNaPrms_LevelsCfg (juce::QvParamsManager& manager, int variant);

    const HidConfig::LEVELS_CFG_FRAME& getFrame() const noexcept { return frame; }
};

/** Reports 201 (left) and 202 (right): the sixteen channels of a screen, channel i binding
    {153 + i, 169 + i, 185 + i} on the left and {201 + i, 217 + i, 233 + i} on the right.

    The codes are scaled to the screen's lowest scale label (the scale floor), which the scheduler
    copies in with refreshScaleFloor before it lets the level bridges write. Until the label
    first differs from the initial -24, the floor stays -84 dB.

    Threads: the floor is read by the level conversions on the thread that sets the data
    parameters and written by refreshScaleFloor on the device thread; both are atomic.
*/
class HidNaPrms_LevelsData : public HidFrameGroup<HidConfig::LEVELS_DATA_FRAME>
{
public:
    HidNaPrms_LevelsData (juce::QvParamsManager& manager, int screen);

    /** Device thread: takes the scale label of the screen's eighth meter (byte 12 of record 3 of
        the screen's second configuration group, variant 2 * screen + 1) and, when it differs
        from the one held, makes it the new floor. Returns whether the floor changed. */
    bool refreshScaleFloor (const HidNaPrms_LevelsCfg& secondConfigOfScreen) noexcept;

    float getScaleFloorDb() const noexcept { return scaleFloorDb.get(); }

private:
    std::atomic<int8_t> scaleLabel { -24 };
    juce::Atomic<float> scaleFloorDb { -84.0f };
};
