/*
 * Builds the LED bar config report and the LED bar level report, each holding one record per
 * screen. A config block seeds its record with a name, a colour and a start type from a
 * process-wide counter, then binds name, colour and type. A level block turns four level
 * parameters into 20-bit LED masks. It learns the bar type through a parameter listener that
 * stores into an atomic, and applies the type to its breakpoints before each conversion. The level
 * group copies fixed start bytes over each record after adding its blocks.
 */
#include "HidNaPrms_Dorrough.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

#include <cmath>

namespace
{
constexpr int ledsPerSegment = 20;
constexpr uint32_t allLeds = 0xFFFFF;

/** The next start value of a record's type byte; shared by every record of the process. */
std::atomic<int> nextStartType { 0 };

// The three values are bottom, middle and top in dB. Types 1-3 have their own set, and every other
// value falls back to the last set.
std::array<float, 3> breakpointsFor (int type) noexcept
{
    switch (type)
    {
        case 1:
            return { -36.0f, -17.0f, 3.0f };
        case 2:
            return { -20.0f, -1.0f, 20.0f };
        case 3:
            return { -39.0f, -20.0f, 0.0f };
        default:
            return { -25.0f, -6.0f, 14.0f };
    }
}
} // namespace

HidDorroughCfg::HidDorroughCfg (juce::QvParamsManager& manager,
                                HidConfig::DORR_CFG_gpt& record,
                                const std::array<int, 3>& indexes)
    : HidFieldBlock (manager)
{
    HidFrameBytes::putText (record.name, sizeof (record.name), "Dorrough text test");
    record.colour[0] = 0x66;
    record.colour[1] = 0x00;
    record.colour[2] = 0x66;
    // Each record takes the next count modulo 3. The first four records built in the process start
    // with types 0, 1, 2 and 0.
    record.type = (uint8_t) (nextStartType.fetch_add (1) % 3);

    bindText<sizeof (record.name)> (indexes[0], record.name);
    bindColour (indexes[1], record.colour);
    // Only the low two bits reach the frame, so a type of 5 is written as 1.
    bindInt (indexes[2], [&record] (char*, int type) { record.type = (uint8_t) (type & 3); });
}

HidDorroughData::HidDorroughData (juce::QvParamsManager& manager,
                                  HidConfig::DORR_DATA& record,
                                  const std::array<int, 4>& indexes,
                                  int screen)
    : HidFieldBlock (manager), typeIndex (Drak_ParamId::ledBarType.of (screen))
{
    auto* masks = record.masks;
    for (int segment = 0; segment < 4; ++segment)
    {
        // Lower segments span bottom to middle, higher ones middle to top.
        const auto low = (size_t) (segment % 2);
        // Segments 0 and 2 use the bottom-to-middle span and segments 1 and 3 the middle-to-top
        // span. Each segment owns 20 bits from bit 20 × segment, so segment 2 rewrites bits 40-59
        // and leaves the rest alone.
        bind<IntKind> (
            indexes[(size_t) segment],
            [this, low] (int& out, const juce::var& value)
            {
                // The breakpoints are refreshed on every conversion, so a new type takes effect on
                // the next level converted.
                followType();
                out = ledMask (HidValue::toFloat (value), breakpointsDb[low], breakpointsDb[low + 1]);
            },
            [masks, segment] (char*, int mask)
            { HidFrameBytes::putBits (masks, ledsPerSegment * segment, ledsPerSegment, (uint64_t) mask); });
    }

    typeRegistration = params.addNonAutomatableParamListener (this, typeIndex);
}

// The registration is ended in the body, before any member of the block is destroyed.
HidDorroughData::~HidDorroughData() { typeRegistration.reset(); }

void HidDorroughData::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // This accepts the bar type index of any screen and stores it as an integer for followType to
    // pick up.
    if (Drak_ParamId::screenOf (Drak_ParamId::ledBarType, index) >= 0)
        currentType.store (HidValue::toInt (value));
}

void HidDorroughData::followType() noexcept
{
    const auto type = currentType.load();
    if (type != breakpointsType)
    {
        breakpointsDb = breakpointsFor (type);
        breakpointsType = type;
    }
}

int HidDorroughData::ledMask (float levelDb, float lowDb, float highDb) noexcept
{
    // The level is clamped to the span, and a NaN level counts as the bottom.
    const auto x = (std::isnan (levelDb) || levelDb < lowDb) ? lowDb : std::min (levelDb, highDb);
    const auto perDb = (float) ledsPerSegment / (highDb - lowDb);
    // The result is (x - lowDb) × 20 / span, rounded. With type 3's upper span from -20 to 0 dB,
    // -10 dB gives 10 lit.
    const auto lit = HidValue::roundHalfEven (x * perDb + (0.0f - lowDb * perDb));
    if (lit <= 0)
        return 0;

    const auto unlit = lit > ledsPerSegment ? 0 : ledsPerSegment - lit;
    // The lit LEDs are the high bits of the 20. For 10 lit, 10 are unlit and the mask is 0xFFC00,
    // and a full span gives 0xFFFFF.
    return (int) ((allLeds >> unlit) << unlit);
}

HidNaPrms_DorroughCfg::HidNaPrms_DorroughCfg (juce::QvParamsManager& manager)
    : HidFrameGroup (HidReportId::dorroughConfig)
{
    namespace ParamId = Drak_ParamId;

    for (int screen = 0; screen < 2; ++screen)
    {
        addBlock<HidDorroughCfg> (manager,
                                  frame.screens[screen],
                                  std::array<int, 3> { ParamId::ledBarConfigName.of (screen),
                                                       ParamId::ledBarConfigRgb.of (screen),
                                                       ParamId::ledBarType.of (screen) });
    }

    // The spare byte is set to 0 after both blocks have written their records.
    frame.spare = 0;
}

HidNaPrms_DorroughData::HidNaPrms_DorroughData (juce::QvParamsManager& manager)
    : HidFrameGroup (HidReportId::dorroughData)
{
    static constexpr uint8_t startBytes[] = { 0x01, 0x00, 0xC0, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x80 };
    static_assert (sizeof (startBytes) == sizeof (HidConfig::DORR_DATA));

    for (int screen = 0; screen < 2; ++screen)
    {
        addBlock<HidDorroughData> (manager,
                                   frame.screens[screen],
                                   Drak_ParamId::ledBarLevels.of (screen).firstIds<4>(),
                                   screen);
    }

    // The static_assert ties the table to the record size. The copy overwrites only content, so
    // the mask pointers the bindings captured still hold.
    for (auto& record : frame.screens)
        std::memcpy (&record, startBytes, sizeof (startBytes));
}
