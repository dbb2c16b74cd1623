#pragma once

#include "HidConfig.h"
#include "HidNaPrm.h"

/** One VU needle: a level in dB (its parameter) turned into the screen point of the needle's
    tip, sent as a 24-bit word (x in bits 0-9, y in bits 10-19, counted down from the top).

    The tip comes from the translator: a level-to-angle curve chosen by the VU style and a pivot
    and length chosen by the screen type and the needle's place. The translator is recomputed
    inside the next level conversion after the scheduler raises the geometry-outdated flag, from
    the screen's current type and style values (held by the group). A NaN level converts like
    the bottom of the scale; infinities like its ends. Tips wrap to 10 bits.

    Threads: the level parameter is set on the device thread, so the conversions and the
    translator live there; the flag and the screen values are atomic.
*/
class HidVuData : public HidFieldBlock
{
public:
    struct HidTranslator
    {
        int pivotX = 400;
        int pivotY = 480;
        float length = 300.0f;
        /** Level in dB to the needle angle in radians, 0 straight up, clockwise positive. */
        std::function<float (float)> getVuAngle = [] (float) { return 0.0f; };
    };

    HidVuData (juce::QvParamsManager& manager,
               HidConfig::VU_DATA_gpt& record,
               int index,
               juce::Atomic<int>& screenTypeValue,
               juce::Atomic<int>& styleValue);

    /** Sets pivot, length and curve for a needle of this parameter index on this screen type
        (13: one meter, otherwise four) in this style (0 PPM, 1 and 2 the VU faces, 3 dBFS; any
        other value as 0). */
    static void updateVuGeometryAndStyle (HidTranslator& translator, int index, int screenType, int style);

    /** The device value of a level: x + 1024 y, each wrapped to 10 bits. */
    static int tipFor (const HidTranslator& translator, float levelDb) noexcept;

    void raiseGeometryOutdated() noexcept { geometryOutdated.store (1); }

private:
    const int index;
    juce::Atomic<int>& screenType;
    juce::Atomic<int>& style;
    std::atomic<uint8_t> geometryOutdated { 0 };
    HidTranslator translator;
};

/** Report 214: the eight needles of both screens (parameters 352-355 left, 356-359 right), with
    each screen's screen-type and style values. The values start at 0, so the scheduler's first
    comparison for a VU screen finds a change (followScreen). */
class HidNaPrms_VuData : public HidFrameGroup<HidConfig::VU_DATA_FRAME>
{
public:
    explicit HidNaPrms_VuData (juce::QvParamsManager& manager);

    /** Device thread: stores the screen's type and style (bits 0-1) where they differ from the
        values held and then raises the four needles' geometry-outdated flags. Returns whether
        anything changed. */
    bool followScreen (int screen, int screenType, int style) noexcept;

    int getScreenType (int screen) const noexcept { return screenTypes[(size_t) (screen != 0)].get(); }
    int getStyle (int screen) const noexcept { return styles[(size_t) (screen != 0)].get(); }

private:
    std::array<juce::Atomic<int>, 2> screenTypes, styles;
    std::array<HidVuData*, 8> needles {};
};
