/*
 * Builds the level-meter report groups: configuration groups of four meters each, and per-screen
 * data groups of sixteen channels packed into 24-bit words. A level is converted into a code
 * relative to a scale floor that the data group owns and passes by reference to every channel
 * block. refreshScaleFloor replaces that floor with a configuration group's scale label when the
 * label changes. The floor is read at conversion time, so a new floor applies only to values
 * converted after it.
 */
#include "HidNaPrms_Levels.h"
#include "HidReportIds.h"

#include "hub/params/Drak_ParamIds.h"

namespace
{
namespace ParamId = Drak_ParamId;

constexpr float initialFloorDb = -84.0f;
constexpr int8_t initialScaleLabel = -24;
constexpr int unusedLevelBits = 19; // bits 19-23 of a channel word

// Clears bits 19-23 on every write, so they stay zero whichever field was written last.
void putLevelField (uint8_t* word, int firstBit, int numBits, int value) noexcept
{
    HidFrameBytes::putBits (word, firstBit, numBits, (uint64_t) value);
    HidFrameBytes::putBits (word, unusedLevelBits, 5, 0);
}
} // namespace

HidLevelsCfg::HidLevelsCfg (juce::QvParamsManager& manager,
                            HidConfig::LEVELS_CFG_gpt& record,
                            const std::array<int, 5>& indexes)
    : HidFieldBlock (manager)
{
    bindText<sizeof (record.name)> (indexes[0], record.name);
    bindColour (indexes[1], record.colour);
    // Stored as its low byte, so a negative label keeps its two's-complement form; for example,
    // -24 is stored as 0xE8, which refreshScaleFloor reads back through int8_t.
    bindInt (indexes[2], [&record] (char*, int label) { record.scaleLabel = (uint8_t) label; });

    for (int flag = 0; flag < 2; ++flag)
    {
        bindBool (indexes[(size_t) (3 + flag)],
                  [&record, flag] (char*, int on)
                  {
                      // Flag 0 (RMS) goes to bit 0 and flag 1 (stereo) to bit 1; bits 2-7 are
                      // cleared on every write.
                      HidFrameBytes::putBits (&record.flags, flag, 1, (uint64_t) on);
                      HidFrameBytes::putBits (&record.flags, 2, 6, 0);
                  });
    }
}

HidLevelsData::HidLevelsData (juce::QvParamsManager& manager,
                              HidConfig::LEVELS_DATA_gpt& record,
                              const std::array<int, 3>& indexes,
                              juce::Atomic<float>& floorDb)
    : HidFieldBlock (manager)
{
    // Each channel block resets the shared floor, so building the sixteen blocks leaves it at -84
    // dB; the group sets it once more after its loop.
    floorDb = initialFloorDb;

    auto* word = record.word;
    // The floor is read each time a value is converted, not when the block is built.
    const auto toCode = [&floorDb] (int& out, const juce::var& value)
    { out = HidValue::toLevelCode (value, floorDb.get()); };

    // The level code goes to bits 0-8, the peak-hold code to bits 9-17 and the clip flag to bit
    // 18.
    bind<IntKind> (indexes[0], toCode, [word] (char*, int code) { putLevelField (word, 0, 9, code); });
    bind<IntKind> (indexes[1], toCode, [word] (char*, int code) { putLevelField (word, 9, 9, code); });
    bindBool (indexes[2], [word] (char*, int clip) { putLevelField (word, 18, 1, clip); });
}

HidNaPrms_LevelsCfg::HidNaPrms_LevelsCfg (juce::QvParamsManager& manager, int variant)
    : HidFrameGroup (HidReportId::firstLevelsConfig + variant)
{
    for (int c = 0; c < 4; ++c)
    {
        // Variant v covers bars 4v to 4v + 3; for example, variant 1 binds bars 4-7.
        const int bar = 4 * variant + c;
        addBlock<HidLevelsCfg> (manager,
                                frame.meters[c],
                                std::array<int, 5> { ParamId::levelConfigName (bar),
                                                     ParamId::levelConfigRgb (bar),
                                                     ParamId::levelConfigScaleLabel (bar),
                                                     ParamId::levelConfigRms (bar),
                                                     ParamId::levelConfigStereo (bar) });
    }
}

HidNaPrms_LevelsData::HidNaPrms_LevelsData (juce::QvParamsManager& manager, int screen)
    : HidFrameGroup (HidReportId::firstLevelsData + screen)
{
    const auto& ids = ParamId::levelData.of (screen);
    constexpr int run = ParamId::levelDataRun;
    // Channel i binds entries i, run + i and 2 * run + i of the screen's range: level, peak hold
    // and clip.
    for (int i = 0; i < run; ++i)
    {
        addBlock<HidLevelsData> (manager,
                                 frame.channels[i],
                                 std::array<int, 3> { ids.at (i), ids.at (run + i), ids.at (2 * run + i) },
                                 scaleFloorDb);
    }

    // Clears the frame and resets the label and floor after all blocks exist, so the report starts
    // all zero at the -84 dB floor.
    frame = {};
    scaleLabel.store (initialScaleLabel);
    scaleFloorDb = initialFloorDb;
}

bool HidNaPrms_LevelsData::refreshScaleFloor (const HidNaPrms_LevelsCfg& secondConfigOfScreen) noexcept
{
    // Reads only meter 3 of the group passed in, so the caller decides which screen's label is
    // used.
    const auto label = (int8_t) secondConfigOfScreen.getFrame().meters[3].scaleLabel;
    // An unchanged label returns early, so the initial -24 keeps the -84 dB floor until a
    // different label arrives.
    if (label == scaleLabel.load())
        return false;

    scaleLabel.exchange (label);
    // The floor becomes the label itself in dB; for example, a label of -60 gives a floor of -60
    // dB.
    scaleFloorDb.exchange ((float) label);
    return true;
}
