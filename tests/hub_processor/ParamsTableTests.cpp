/*
 * Checks the hub parameter table against fixed expectations: how many parameters, saved ids and
 * barriers it has, spot rows of key, default and saved flag across the id range, defaults that are
 * computed or out of range, lookups by key, the settings-file names, and the one automatable
 * parameter and how a plugin processor takes it over. The helpers build byte blocks and int arrays
 * as juce::var, and sameValue compares with type as well as content, so a default of the wrong var
 * type fails even when its number matches. Each test builds its own Drak_ParamsManager or calls
 * the static table functions, so nothing stored carries over between tests.
 */
#include "framework/core/QvDawParameter.h"
#include "framework/plugin/QvPluginInstance.h"
#include "hub/node_link/NodeEntry.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"

#include <gtest/gtest.h>

namespace
{
// Each value is cut to its low byte before it is appended, so 0x1ff would store 0xff; the block
// becomes the var's binary data.
juce::var bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
    {
        const auto b = (juce::uint8) v;
        block.append (&b, 1);
    }
    return block;
}

// Appends the whole pattern times times in order, so a three-byte pattern repeated 15 times gives
// a 45-byte block, the length the RTA data row expects.
juce::var repeatedBytes (std::initializer_list<int> pattern, int times)
{
    juce::MemoryBlock block;
    for (int i = 0; i < times; ++i)
        for (auto v : pattern)
        {
            const auto b = (juce::uint8) v;
            block.append (&b, 1);
        }
    return block;
}

// Array defaults are compared as a var array of ints, so expected lists are built the same way.
juce::var ints (std::initializer_list<int> values)
{
    juce::Array<juce::var> a;
    for (auto v : values)
        a.add (v);
    return a;
}

/** Same type and same content; var's own equality would take int 1 for true and 1.0. */
::testing::AssertionResult sameValue (const juce::var& actual, const juce::var& expected)
{
    if (actual.equalsWithSameType (expected))
        return ::testing::AssertionSuccess();

    // The byte count is added for binary values because two blocks of different length are
    // otherwise hard to tell apart in the failure text.
    return ::testing::AssertionFailure()
           << "got " << juce::JSON::toString (actual, true) << " ("
           << (actual.isBinaryData() ? juce::String (actual.getBinaryData()->getSize()) + " bytes"
                                     : juce::String())
           << "), expected " << juce::JSON::toString (expected, true);
}
} // namespace

// Checks the totals of the table as a whole, where the spot rows test checks single rows.
TEST (HubParamsTable, CountsOfTheTable)
{
    Drak_ParamsManager manager;

    EXPECT_EQ (manager.getNumNonAutomatableParameters(), 513);
    EXPECT_EQ (manager.getNumAutomatableParameters(), 1);

    int saved = 0, barriers = 0;
    // The scan runs from -5 to 599, past both ends of the 513 ids, so the counts below also prove
    // that ids outside the table are never saved and never have a barrier.
    for (int id = -5; id < 600; ++id)
    {
        saved += Drak_ParamsManager::isSavedInState (id) ? 1 : 0;
        barriers += manager.getBarrier (id) != nullptr ? 1 : 0;
    }

    // 254 of the 513 ids are saved in the state.
    EXPECT_EQ (saved, 254);
    EXPECT_EQ (barriers, 254 - 24); // no barrier for the saved meter slots 407-422 and 435-442

    // every id has a default, and the defaults are what the table starts with (no settings stored)
    for (int id = 0; id < 513; ++id)
    {
        // Every id in range has a default that is not void and a key that is not empty, so a load
        // by key can find any row.
        EXPECT_FALSE (Drak_ParamsManager::getDefaultValue (id).isVoid()) << id;
        EXPECT_FALSE (Drak_ParamsManager::getKey (id).isEmpty()) << id;
    }
}

// Each row is checked four ways: its key, its static default, the value a fresh manager holds, and
// whether it is saved and has a barrier.
TEST (HubParamsTable, SpotRowsAcrossTheWholeRange)
{
    // All meter-slot rows start from the same default node entry, so one var serves them all.
    const auto nodeEntry = juce::NodeEntry::defaultVar();

    const struct
    {
        int id;
        const char* key;
        juce::var value;
        bool saved;
    } rows[] = {
        { 0, "IS CONNECTED", false, false },
        { 1, "CONNECTED DEV SN", 0, false },
        { 2, "SHOULD BE CONNECTED", true, false },
        { 7, "EDITOR SIZE", 1.0, true },
        { 9, "SELECTED PRESET", "Default", true },
        { 11, "HINT DESCRIPTION", "", false },
        { 12, "AUTOMATABLE PARAM ID", -1, false },
        { 14, "AUDIO PROCESSOR SAMPLE RATE", 44100.0, true },
        { 17, "SCREEN METER TYPE RiGHT", 0, false },
        { 18, "SCREEN BRIGHTNESS", 50, true },
        { 21, "CLOCK COLOUR SCR-L", (int) 0xff6fea1f, false },
        { 22, "CLOCK ALARM COLOUR SCR-L", (int) 0xffef4206, false },
        { 43, "KMRT DATA EXTRAS LEFT WIDGET RMS SCR-L", -70.0, false },
        { 44, "KMRT DATA EXTRAS RIGHT WIDGET CREAST SCR-L", 0.0, false },
        { 52, "KMRT DATA PEAK HOLD LEVEL 3 SCR-L", -120.0, false },
        { 76, "LEVEL CFG 1 NAME 3", "---", true },
        { 80, "LEVEL CFG 1 RGB 3", (int) 0xffef07c3, true },
        { 83, "LEVEL CFG 1 SCALE LABEL 2", -12, true },
        { 104, "LEVEL CFG 2 SCALE LABEL 3", -42, true },
        { 141, "LEVEL CFG 4 SCALE LABEL 0", -24, true },
        { 152, "LEVEL CFG 4 STEREO 3", true, true },
        { 168, "LEVEL DATA 16 LEVEL SCR-L", 0, false },
        { 169, "LEVEL DATA 01 PEAK SCR-L", -200.0, false },
        { 248, "LEVEL DATA 16 CLIP SCR-R", false, false },
        { 263, "LUFS OVER SHORT-TERM LIMIT SCR-L", 0, true },
        { 271, "LUFS MESSAGE A SCR-L", "00:00:00:0", false },
        { 274, "LUFS MESSAGE B SCR-R", "READY", false },
        { 283, "LUFS EBU SCALE SCR-L", 1, true },
        { 293,
          "RTA CFG SCALE SCR-L",
          bytes ({ 0x00, 0xf4, 0xe8, 0xdc, 0xd0, 0xc4, 0xb8, 0xac, 0xa0 }),
          true },
        { 305, "RTA DATA 1 LEVEL/PEAK/CLIP/WARN", repeatedBytes ({ 0x8f, 0x1f, 0x03 }, 15), false },
        { 309, "CORR DATA 0 - SCR L", (juce::int64) 0x2589625896LL, false },
        { 329, "CORR DATA 7 - SCR R", (juce::int64) 0x2589625896LL, false },
        { 332, "CORR PHASE SCR R", 0.5, false },
        { 349, "VU CFG NAME 3 RIGHT", "TRACK 8", true },
        { 351, "VU CFG STYLE SCR LEFT", 2, true },
        { 360, "DORROUGH CFG NAME 0 RIGHT", "Dorrough L", true },
        { 361, "DORROUGH CFG NAME 0 RIGHT", "Dorrough R", true },
        { 365, "DORROUGH CFG TYPE 1 RIGHT", 0, true },
        { 373, "DORROUGH LEVEL - HIGHER LEDS B - RIGHT", -180.0, false },
        { 379, "LUFS SHORT MAX SCREEN-L", -12.0, true },
        { 399, "DAW PLAYHEAD BAR POSITION IN QUARTER NOTES", ints ({ 0, 0, 0, 0 }), false },
        { 400, "DAW PLAYHEAD TIME POSITION IN SECONDS", ints ({ 0, 0, 0, 0, 0 }), false },
        { 401, "CLOCK STOPPER START SCR-L", false, true },
        { 402, "CLOCK STOPPER RESER SCR-L", false, false },
        { 404, "CLOCK STOPPER RESET SCR-R", false, false },
        { 405, "SHM SLOT - K-METER - SCR-L", nodeEntry, false },
        { 414, "SHM SLOT - LEVELS 8 - SCR-L", nodeEntry, true },
        { 423, "SHM SLOT - LUFS A - SCR-L", nodeEntry, false },
        { 442, "SHM SLOT - QUADRO VU 4 - SCR-R", nodeEntry, true },
        { 444, "SHM SLOT - DORROUGH - SCR-R", nodeEntry, false },
        { 446, "WINDOW METER WIDGET RMS IN", -120.0, true },
        { 451, "PEAK FALL RATE", 1, true },
        { 466, "LEVEL 8 - RESET - SCR L", false, false },
        { 475, "IS METER CHOOSER PANEL OPENED", true, true },
        { 491, "CORR NODE COLOUR - SCR R", -1, false },
        { 493, "VU SCREEN VARIANT (SINGLE/QUAD) - SCR R", 4, false },
        { 497, "LUFS SCREEN VARIANT (SMALL/LARGE) - SCR R", 0, true },
        { 498, "DRAK CHOOSER LAYOUT BAR POSITION", 0.30000001192092896, true },
        { 501, "NODE ENTRY OF SINGLE VU", nodeEntry, true },
        { 502, "SCREEN METER TYPES ARRAY - SCR L", ints ({ 0 }), true },
        { 505, "CLOCK TIME FORMAT 12/24 - SCR R", 1, true },
        { 507, "CLOCK DURATION OF THE SESSION SCR-R", 480, true },
        { 508, "CLOCK ALARM THRESHOLD SCR-L", 15, true },
        { 511, "NE-SHM SLOT - SCR-R", nodeEntry, true },
        { 512, "IS DRAK PREPARED TO PLAY", false, false },
    };

    // A fresh manager with nothing set, so getNonAutomatableValue must return exactly the table
    // default.
    Drak_ParamsManager manager;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        EXPECT_EQ (Drak_ParamsManager::getKey (row.id), row.key);
        EXPECT_TRUE (sameValue (Drak_ParamsManager::getDefaultValue (row.id), row.value));
        EXPECT_TRUE (sameValue (manager.getNonAutomatableValue (row.id), row.value));
        EXPECT_EQ (Drak_ParamsManager::isSavedInState (row.id), row.saved);
        // A barrier exists only for rows that are saved and are not meter slots; this is the
        // per-row form of the 254 - 24 count above.
        EXPECT_EQ (manager.getBarrier (row.id) != nullptr, row.saved && ! Drak_ParamId::isMeterSlot (row.id));
    }
}

// Some defaults are computed from a time, and any id outside the table falls back to -1.
TEST (HubParamsTable, ComputedAndOutOfRangeDefaults)
{
    // A fixed local time keeps the computed clock default the same on every run.
    const juce::Time fiveAfterTwo (2026, 11, 13, 14, 5, 0, 0, true);
    EXPECT_TRUE (
        sameValue (Drak_ParamsManager::getDefaultValue (Drak_ParamId::clockData.left, fiveAfterTwo), 0x0e05));
    EXPECT_TRUE (sameValue (Drak_ParamsManager::getDefaultValue (Drak_ParamId::clockData.right, fiveAfterTwo),
                            0x0e05));

    // Ids past the end and negative ids both give int -1, and not void.
    for (auto id : { 513, 600, -1 })
        EXPECT_TRUE (sameValue (Drak_ParamsManager::getDefaultValue (id), -1)) << id;

    // each call gives a fresh value: changing one array does not change the next default
    auto first = Drak_ParamsManager::getDefaultValue (Drak_ParamId::screenMeterTypes.left);
    // Changes the returned array in place; the next call still gives one element, so each call
    // builds a new default array and does not hand out a shared one.
    first.getArray()->add (9);
    EXPECT_EQ (Drak_ParamsManager::getDefaultValue (Drak_ParamId::screenMeterTypes.left).size(), 1);
}

// Checks lookups by key, the empty key past the table, and which ids are written to the settings
// file under what names.
TEST (HubParamsTable, KeysAndSettingsNames)
{
    // the doubled keys find their first id, as a load by key does
    EXPECT_EQ (Drak_ParamsManager::findIdForKey ("DORROUGH CFG NAME 0 RIGHT"), 360);
    // Key lookup returns the first id that carries the key, so 360 wins over 361 for the doubled
    // name key and 362 for the RGB key.
    EXPECT_EQ (Drak_ParamsManager::findIdForKey ("DORROUGH CFG RGB 0 RIGHT"), 362);
    EXPECT_EQ (Drak_ParamsManager::findIdForKey ("DORROUGH CFG TYPE 1 RIGHT"), 364);
    EXPECT_EQ (Drak_ParamsManager::findIdForKey ("SCREEN METER TYPE RiGHT"), 17);
    // Matching is exact and case-sensitive: the table key is spelled "RiGHT", so the all-capitals
    // spelling finds nothing.
    EXPECT_EQ (Drak_ParamsManager::findIdForKey ("SCREEN METER TYPE RIGHT"), -1);
    // ENGAGE is the automatable parameter's name, not a key of the non-automatable table, so it is
    // not found.
    EXPECT_EQ (Drak_ParamsManager::findIdForKey ("ENGAGE"), -1);
    EXPECT_EQ (Drak_ParamsManager::getKey (513), "");

    // Wherever the key appears in this file, the settings name is that key with each space
    // replaced by an underscore.
    const std::pair<int, const char*> settings[] = {
        { 7, "EDITOR_SIZE" },
        { 10, "HINTS_VISIBLE" },
        { 21, "CLOCK_COLOUR_SCR-L" },
        { 22, "CLOCK_ALARM_COLOUR_SCR-L" },
        { 26, "CLOCK_COLOUR_SCR-R" },
        { 27, "CLOCK_ALARM_COLOUR_SCR-R" },
        { 498, "DRAK_CHOOSER_LAYOUT_BAR_POSITION" },
        { 504, "CLOCK_TIME_FORMAT_12/24_-_SCR_L" },
        { 505, "CLOCK_TIME_FORMAT_12/24_-_SCR_R" },
    };

    int count = 0;
    for (int id = 0; id < 513; ++id)
        count += Drak_ParamsManager::isSettingsFileParameter (id) ? 1 : 0;
    // Exactly nine ids are settings-file parameters, so the list above is complete and a new one
    // would break the count.
    EXPECT_EQ (count, 9);

    for (auto [id, name] : settings)
    {
        EXPECT_TRUE (Drak_ParamsManager::isSettingsFileParameter (id)) << id;
        EXPECT_EQ (Drak_ParamsManager::getSettingsPropertyName (id).toString(), name);
    }
}

// The manager has one automatable parameter, at index 0.
TEST (HubParamsTable, EngageIsTheOneAutomatableParameter)
{
    Drak_ParamsManager manager;
    auto* record = manager.getAutomatableParameter (0);
    ASSERT_NE (record, nullptr);

    // The record must hold a QvDawParameterBool; with any other type the cast gives null and the
    // test stops here.
    auto* engage = dynamic_cast<juce::QvDawParameterBool*> (record->parameter);
    ASSERT_NE (engage, nullptr);
    EXPECT_EQ (engage->getName (100), "ENGAGE");
    EXPECT_EQ (engage->getChoices(), juce::StringArray ({ "OFF", "ON" }));
    // ENGAGE starts on, which reads as 1.0 through the manager.
    EXPECT_FLOAT_EQ (manager.getValue (0), 1.0f);
    EXPECT_EQ (record->listeners.getListeners().getFirst(), engage); // the host parameter hears first
    // The undo history at step indices 0, 0 holds the same 1.0 as the starting value.
    EXPECT_EQ (manager.getUndoHistory().getStepValue (0, 0), 1.0f);
}

// A minimal processor that passes a fresh Drak_ParamsManager to QvPluginInstance, to check that
// the host sees ENGAGE and that the record points back to the processor's manager.
TEST (HubParamsTable, AProcessorPublishesEngageAndTakesItOver)
{
    struct Processor : juce::QvPluginInstance
    {
        // The manager is handed over through a unique_ptr, with one stereo input bus and no
        // outputs.
        Processor()
            : QvPluginInstance (std::make_unique<Drak_ParamsManager>(),
                                BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true),
                                "QV Dialrack")
        {
        }

        // No editor is needed to check parameters, so the processor reports none and creates none.
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
    };

    // built and destroyed twice: the host parameter belongs to the processor and is deleted once
    for (int i = 0; i < 2; ++i)
    {
        Processor processor;
        ASSERT_EQ (processor.getParameters().size(), 1);
        EXPECT_EQ (processor.getParameters()[0]->getName (100), "ENGAGE");
        EXPECT_EQ (processor.getParameters()[0]->getValue(), 1.0f);
        // After the handover, the record's manager pointer is the processor's own manager and not
        // some other instance.
        EXPECT_EQ (&processor.getParamsManager(),
                   processor.getParamsManager().getAutomatableParameter (0)->manager);
    }
}

// A name in the ids header that pointed at the wrong row would make code read or write another
// parameter; the keys are the persisted truth.
TEST (HubParamsTable, NamedIdsCarryTheKeysTheyStandFor)
{
    namespace id = Drak_ParamId;

    // Each named id from the ids header must resolve to the key given here; the pairs cover both
    // screens and the first and last entries of ranges such as levelsSlots, quadVuSlots and
    // meterSlots.
    const std::pair<int, const char*> named[] = {
        { id::isConnected, "IS CONNECTED" },
        { id::canUndo, "CAN UNDO" },
        { id::canRedo, "CAN REDO" },
        { id::canPaste, "CAN PASTE" },
        { id::editorSize, "EDITOR SIZE" },
        { id::selectedPreset, "SELECTED PRESET" },
        { id::hintsVisible, "HINTS VISIBLE" },
        { id::screenMeterType.left, "SCREEN METER TYPE LEFT" },
        { id::screenMeterType.right, "SCREEN METER TYPE RiGHT" },
        { id::clockData.left, "CLOCK DATA SCR-L" },
        { id::clockCounter.right, "CLOCK COUNTER SCR-R" },
        { id::clockColour.left, "CLOCK COLOUR SCR-L" },
        { id::clockAlarmColour.right, "CLOCK ALARM COLOUR SCR-R" },
        { id::clockAlarm.right, "CLOCK ALARM SCR-R" },
        { id::kMeterMode.left, "KMRT CFG MODE SCR-L" },
        { id::kMeterItur.right, "KMRT CFG ITUR SCR-R" },
        { id::levelConfigName (0), "LEVEL CFG 1 NAME 0" },
        { id::levelConfigName (15), "LEVEL CFG 4 NAME 3" },
        { id::levelConfigRgb (6), "LEVEL CFG 2 RGB 2" },
        { id::levelConfigStereo (9), "LEVEL CFG 3 STEREO 1" },
        { id::spectrumScale.right, "RTA CFG SCALE SCR-R" },
        { id::vuConfigName (0), "VU CFG NAME 0 LEFT" },
        { id::vuConfigRgb (7), "VU CFG RGB 3 RIGHT" },
        { id::vuStyle, "VU CFG STYLE SCR LEFT" },
        { id::ledBarConfigName.left, "DORROUGH CFG NAME 0 RIGHT" },
        { id::ledBarConfigRgb.right, "DORROUGH CFG RGB 0 RIGHT" },
        { id::ledBarType.right, "DORROUGH CFG TYPE 1 RIGHT" },
        { id::lufsPlay.left, "LUFS PLAY SCREEN-L" },
        { id::lufsPlay.right, "LUFS PLAY SCREEN-R" },
        { id::lufsAutoPlay.right, "LUFS AUTO PLAY SCREEN-R" },
        { id::lufsTarget.left, "LUFS TARGET SCREEN-L" },
        { id::lufsShortMin.right, "LUFS SHORT MIN SCREEN-R" },
        { id::lufsShortMax.left, "LUFS SHORT MAX SCREEN-L" },
        { id::lufsIntegrationTime.right, "LUFS INTEGRATION TIME SCREEN-R" },
        { id::lufsHoldAllWarnings.left, "LUFS HOLD ALL WARNINGS SCREEN-L" },
        { id::clockStopperStart.right, "CLOCK STOPPER START SCR-R" },
        { id::kMeterSlot.left, "SHM SLOT - K-METER - SCR-L" },
        { id::levelsSlots.left.at (0), "SHM SLOT - LEVELS 1 - SCR-L" },
        { id::levelsSlots.right.last(), "SHM SLOT - LEVELS 8 - SCR-R" },
        { id::lufsSlotA.right, "SHM SLOT - LUFS A - SCR-R" },
        { id::lufsSlotB.left, "SHM SLOT - LUFS B - SCR-L" },
        { id::spectrumSlot.right, "SHM SLOT - RTA - SCR-R" },
        { id::correlation30Slot.left, "SHM SLOT - CORRELATION S - SCR-L" },
        { id::correlation10Slot.right, "SHM SLOT - CORRELATION M - SCR-R" },
        { id::correlation3Slot.left, "SHM SLOT - CORRELATION L - SCR-L" },
        { id::quadVuSlots.left.at (1), "SHM SLOT - QUADRO VU 2 - SCR-L" },
        { id::quadVuSlots.right.last(), "SHM SLOT - QUADRO VU 4 - SCR-R" },
        { id::ledBarSlot.right, "SHM SLOT - DORROUGH - SCR-R" },
        { id::meterSlots.first, "SHM SLOT - K-METER - SCR-L" },
        { id::meterSlots.last(), "SHM SLOT - DORROUGH - SCR-R" },
        { id::windowWidgetRmsIn, "WINDOW METER WIDGET RMS IN" },
        { id::windowWidgetCrestFactorIn, "WINDOW METER WIDGET CREST FACTOR IN" },
        { id::auditionId, "AUDITION ID" },
        { id::resetLufs.right, "RESET LUFS TRIGGER - SCR R" },
        { id::resetLufsTruePeak.left, "RESET LUFS TRUE PEAK TRIGGER - SCR L" },
        { id::resetLufsMomentary.right, "RESET LUFS MOMENTARY TRIGGER - SCR R" },
        { id::levelReset.left.at (0), "LEVEL 1 - RESET - SCR L" },
        { id::levelReset.right.last(), "LEVEL 8 - RESET - SCR R" },
        { id::meterChooserPanelOpened, "IS METER CHOOSER PANEL OPENED" },
        { id::kMeterNodeName.left, "K-METER NODE NAME - SCR L" },
        { id::lufsNodeName.right, "LUFS NODE NAME - SCR R" },
        { id::spectrumNodeName.left, "RTA NODE NAME - SCR L" },
        { id::correlationNodeName.right, "CORR NODE NAME - SCR R" },
        { id::kMeterNodeColour.right, "K-METER NODE COLOUR - SCR R" },
        { id::lufsNodeColour.left, "LUFS NODE COLOUR - SCR L" },
        { id::spectrumNodeColour.right, "RTA NODE COLOUR - SCR R" },
        { id::correlationNodeColour.left, "CORR NODE COLOUR - SCR L" },
        { id::vuVariant.right, "VU SCREEN VARIANT (SINGLE/QUAD) - SCR R" },
        { id::chooserLayoutBarPosition, "DRAK CHOOSER LAYOUT BAR POSITION" },
        { id::singleVuNodeEntry, "NODE ENTRY OF SINGLE VU" },
        { id::screenMeterTypes.left, "SCREEN METER TYPES ARRAY - SCR L" },
        { id::clockTimeFormat.right, "CLOCK TIME FORMAT 12/24 - SCR R" },
        { id::preparedToPlay, "IS DRAK PREPARED TO PLAY" },
    };

    // The failure message carries the numeric id, so a name that points at the wrong row can be
    // traced.
    for (const auto& [paramId, key] : named)
        EXPECT_EQ (Drak_ParamsManager::getKey (paramId), key) << paramId;

    // The header's count and the manager's count must agree, and the last id must be the
    // prepared-to-play row, so the table has no extra rows at its end.
    EXPECT_EQ (id::numParameters, Drak_ParamsManager::numParameters);
    EXPECT_EQ (Drak_ParamsManager::getKey (id::numParameters - 1), "IS DRAK PREPARED TO PLAY");
}
