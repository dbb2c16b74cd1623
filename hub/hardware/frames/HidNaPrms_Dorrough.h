#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** The LED-bar configuration of one screen: a name of up to 25 bytes, a colour and the meter type
    (bits 0-1). The record starts as the name "Dorrough text test", 66 00 66 and a type byte
    that cycles 0, 1, 2 over every record built in the process, until the first pass writes it.
*/
class HidDorroughCfg : public HidFieldBlock
{
public:
    /** indexes: name, colour, type. */
    HidDorroughCfg (juce::QvParamsManager& manager,
                    HidConfig::DORR_CFG_gpt& record,
                    const std::array<int, 3>& indexes);
};

/** The LEDs of one screen: four 20-bit masks (lower and higher segment of bars A and B), each
    lighting its n most significant bits for a level in dB within the segment's range.

    The ranges follow the screen's meter type, which the block hears as a listener of the type
    parameter (364 for screen 0, 365 otherwise); a new type applies from the next level
    conversion and marks nothing by itself. Types 1 to 3 have their own breakpoints, every other
    type those of type 0. A NaN level lights nothing; infinities light nothing or everything.

    Threads: the levels are set on the device thread, where the breakpoints are kept; the type
    arrives on the thread that sets it (the message thread) through an atomic.
*/
class HidDorroughData
    : public HidFieldBlock
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    /** indexes: lower A, higher A, lower B, higher B. */
    HidDorroughData (juce::QvParamsManager& manager,
                     HidConfig::DORR_DATA& record,
                     const std::array<int, 4>& indexes,
                     int screen);
    ~HidDorroughData() override;

    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    /** The mask of n lit LEDs for a level in a segment from lowDb to highDb. */
    static int ledMask (float levelDb, float lowDb, float highDb) noexcept;

private:
    void followType() noexcept;

    const int typeIndex;
    std::atomic<int> currentType { 0 };
    int breakpointsType = 0;
    std::array<float, 3> breakpointsDb { -25.0f, -6.0f, 14.0f }; // bottom, middle, top
    juce::QvParamsManager::NonAutomatableListenerHandle typeRegistration;
};

/** Report 215: the configuration of both screens (360, 362, 364 and 361, 363, 365); byte 60
    is always 0. */
class HidNaPrms_DorroughCfg : public HidFrameGroup<HidConfig::DORR_CFG_FRAME>
{
public:
    explicit HidNaPrms_DorroughCfg (juce::QvParamsManager& manager);
};

/** Report 216: the LEDs of both screens (366-369 and 370-373). */
class HidNaPrms_DorroughData : public HidFrameGroup<HidConfig::DORR_DATA_FRAME>
{
public:
    explicit HidNaPrms_DorroughData (juce::QvParamsManager& manager);
};
