/*
 * Tests single-parameter bindings and a whole set of frame groups. The integer and 16-byte text
 * bindings are built from a reverse converter, a value converter and a frame writer. The tests
 * check conversion at construction and on each change, the dirty flag that writeFrameIfDirty
 * clears, writeFrame, the reverse path, the echo check and a busy text writer. A last test counts
 * heap allocations while data parameters change and frame passes run.
 */
#include "AllocationCounter.h"
#include "FramesTestSupport.h"
#include "hub/hardware/frames/HidNonAutomatableParameter.h"
#include "hub/hardware/frames/HidValue.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// These indices follow the order of addNonAutomatableParameter in the fixture: index 0 holds the
// integer 7 and index 1 holds the text ABC.
constexpr int intIndex = 0;
constexpr int textIndex = 1;

/** A manager with an integer and a text parameter, and bindings whose frame writers record
    what they write. The integer conversion doubles the value and rejects texts. */
class BindingTest : public ::testing::Test
{
protected:
    BindingTest()
    {
        manager.addNonAutomatableParameter (7);
        manager.addNonAutomatableParameter ("ABC");
    }

    // The reverse converter adds 1000 and the value converter doubles, so the default 7 becomes
    // 14. For a string, the value converter leaves out untouched, so the previous value stays. It
    // counts every call in conversions.
    std::unique_ptr<HidNonAutomatableParameter_INT> makeIntBinding (int index)
    {
        return std::make_unique<HidNonAutomatableParameter_INT> (
            manager,
            index,
            [] (juce::var& out, int reported) { out = reported + 1000; },
            [this] (int& out, juce::var value)
            {
                ++conversions;
                if (! value.isString())
                    out = HidValue::toInt (value) * 2;
            },
            [this] (char* unused, int value)
            {
                // An integer binding passes no text buffer to its writer.
                EXPECT_EQ (unused, nullptr);
                written.push_back (value);
            });
    }

    std::unique_ptr<HidNonAutomatableParameter_BUF<16>> makeTextBinding()
    {
        return std::make_unique<HidNonAutomatableParameter_BUF<16>> (
            manager,
            textIndex,
            [] (juce::var&, const char*) {},
            [] (char* out, const juce::var& value) { HidValue::toText (out, 16, value); },
            [this] (char*, const char* text) { writtenTexts.emplace_back (text); });
    }

    // Goes to the fixture's own manager rather than a framestest table.
    void set (int index, const juce::var& value) { manager.setNonAutomatableValue (nullptr, index, value); }

    juce::QvParamsManager manager;
    int conversions = 0;
    std::vector<int> written;
    std::vector<std::string> writtenTexts;
};

TEST_F (BindingTest, ConstructionConvertsTheCurrentValueOnceAndStartsDirty)
{
    // Converting 7 once at construction gives 14, and the binding starts dirty, so the first pass
    // writes 14 and the second writes nothing.
    auto binding = makeIntBinding (intIndex);
    EXPECT_EQ (conversions, 1);
    EXPECT_TRUE (binding->isDirty());

    EXPECT_TRUE (binding->writeFrameIfDirty());
    EXPECT_FALSE (binding->writeFrameIfDirty());
    EXPECT_EQ (written, std::vector<int> { 14 });
    EXPECT_EQ (binding->getLastSentValue().load(), 14);
}

TEST_F (BindingTest, OnlyAChangeOfValueOrTypeMarksTheField)
{
    struct Step
    {
        juce::var value;
        bool marks;
    };

    // The last accepted value starts as the double -1.0, so a first -1.0 is no change.
    const Step steps[] = { { -1.0, false }, { 5, true },  { 5, false },   { 5.0, true },
                           { 5.0, false },  { -1, true }, { true, true }, { true, false } };

    // Trace of the steps: 5 (an int) writes 10; 5.0 (a double) marks a type change and writes 10
    // again; -1 writes -2; true converts to 1 and writes 2. Repeats with the same type write
    // nothing.
    auto binding = makeIntBinding (intIndex);
    binding->writeFrameIfDirty();

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.value.toString() + (step.value.isDouble() ? " (double)" : ""));
        set (intIndex, step.value);
        EXPECT_EQ (binding->writeFrameIfDirty(), step.marks);
    }

    EXPECT_EQ (written, (std::vector<int> { 14, 10, 10, -2, 2 }));
}

TEST_F (BindingTest, TheFirstMinusOneKeepsTheConstructionValue)
{
    // -1.0 equals the starting last accepted value, so no conversion runs: conversions stays 1 and
    // the device value stays 14.
    auto binding = makeIntBinding (intIndex);
    set (intIndex, -1.0);
    EXPECT_EQ (binding->getDeviceValue().load(), 14);
    EXPECT_EQ (conversions, 1);
}

TEST_F (BindingTest, TwoSetsBetweenPassesAreWrittenOnceWithTheLaterValue)
{
    auto binding = makeIntBinding (intIndex);
    binding->writeFrameIfDirty();
    // Only the newer value 2 is written, doubled to 4, in a single write.
    set (intIndex, 1);
    set (intIndex, 2);

    EXPECT_TRUE (binding->writeFrameIfDirty());
    EXPECT_FALSE (binding->writeFrameIfDirty());
    EXPECT_EQ (written, (std::vector<int> { 14, 4 }));
}

TEST_F (BindingTest, WriteFrameWritesEvenWhenClean)
{
    auto binding = makeIntBinding (intIndex);
    // writeFrame writes even when the field is clean, so 14 is written twice and the flag stays
    // clear.
    binding->writeFrame();
    binding->writeFrame();
    EXPECT_FALSE (binding->isDirty());
    EXPECT_EQ (written, (std::vector<int> { 14, 14 }));
}

TEST_F (BindingTest, AConverterThatRejectsAValueKeepsThePreviousDeviceValue)
{
    auto binding = makeIntBinding (intIndex);
    // 4 converts to 8. The text is then refused because the converter leaves out as it was, so 8
    // remains.
    set (intIndex, 4);
    set (intIndex, "not a number");
    EXPECT_EQ (binding->getDeviceValue().load(), 8);
}

TEST_F (BindingTest, AnIndexOutsideTheTableConvertsMinusOneAndRegistersNothing)
{
    // The table has two parameters, so 2, 99 and -1 are all outside it. The converter then gets
    // -1, which is written as -2.
    for (int index : { 2, 99, -1 })
    {
        SCOPED_TRACE (index);
        written.clear();
        auto binding = makeIntBinding (index);
        EXPECT_TRUE (binding->writeFrameIfDirty());
        EXPECT_EQ (written, std::vector<int> { -2 });
    }
}

TEST_F (BindingTest, DestroyingABindingLeavesTheOtherListenersInOrder)
{
    struct OrderListener : juce::QvParamsManager::NonAutomatableParamListener
    {
        OrderListener (std::string n, std::vector<std::string>& log) : name (std::move (n)), calls (log) {}
        void nonAutomatableParamValueChanged (int, const juce::var&) override { calls.push_back (name); }
        std::string name;
        std::vector<std::string>& calls;
    };

    std::vector<std::string> calls;
    OrderListener first ("first", calls), last ("last", calls);
    // The binding registers between the two listeners, so removing it must leave first and last in
    // their order.
    auto firstHandle = manager.addNonAutomatableParamListener (&first, intIndex, true);
    auto binding = makeIntBinding (intIndex);
    auto lastHandle = manager.addNonAutomatableParamListener (&last, intIndex, true);

    binding.reset();
    set (intIndex, 3);
    EXPECT_EQ (calls, (std::vector<std::string> { "first", "last" }));
}

TEST_F (BindingTest, TheReverseDirectionSetsTheParameterWithoutNotifyingTheBinding)
{
    auto binding = makeIntBinding (intIndex);
    binding->writeFrameIfDirty();
    // A reported 5 becomes 1005 through the reverse converter. This update does not mark the
    // binding dirty.
    binding->getReportedValue().store (5);

    binding->updatePrmFromHid();
    EXPECT_EQ ((int) manager.getNonAutomatableValue (intIndex), 1005);
    EXPECT_FALSE (binding->isDirty());

    // The parameter's value is now the last accepted one: setting it again is no change.
    set (intIndex, 1005);
    EXPECT_FALSE (binding->isDirty());
}

TEST_F (BindingTest, TheEchoCheckEndsOnAMatchAndOtherwiseSendsTheLastValueAgain)
{
    auto binding = makeIntBinding (intIndex);
    binding->writeFrameIfDirty(); // last sent: 14

    // An echo of 3 does not match the last sent 14, so the field is marked dirty and 14 is written
    // again.
    binding->getEchoValue().store (3);
    binding->checkHidEcho();
    EXPECT_TRUE (binding->isDirty());
    EXPECT_TRUE (binding->writeFrameIfDirty());

    // The pending 50 converts to 100, and the echo check leaves that newer value in place.
    set (intIndex, 50); // a newer value is pending: the check leaves it alone
    binding->checkHidEcho();
    EXPECT_EQ (binding->getDeviceValue().load(), 100);

    binding->writeFrameIfDirty(); // last sent: 100
    // A matching echo clears the dirty flag and resets the last sent value to -1.
    binding->getEchoValue().store (100);
    binding->checkHidEcho();
    EXPECT_FALSE (binding->isDirty());
    EXPECT_EQ (binding->getLastSentValue().load(), -1);
    EXPECT_EQ (written, (std::vector<int> { 14, 14, 100 }));
}

TEST_F (BindingTest, TheDeviceSideLeavesABufferFieldDirtyWhileItsWriterIsBusy)
{
    auto binding = makeTextBinding();
    binding->writeFrameIfDirty();
    set (textIndex, "NEW");

    {
        // While this scope holds the device buffer, no pass may write the field. Both
        // writeFrameIfDirty and writeFrame leave it dirty, and the next pass after the scope
        // writes NEW.
        HidSeqBytes<16>::WriteScope busyWriter (binding->getDeviceValue());
        EXPECT_FALSE (binding->writeFrameIfDirty());
        binding->writeFrame();
        EXPECT_TRUE (binding->isDirty());
    }

    EXPECT_TRUE (binding->writeFrameIfDirty());
    EXPECT_EQ (writtenTexts, (std::vector<std::string> { "ABC", "NEW" }));
}

// What the bridges set on the device thread, and the passes that follow, allocate nothing.
TEST (BindingAllocation, DataSetsAndTheirFramePassesAllocateNothing)
{
    auto manager = framestest::makeDefaultTable();
    HidNaPrms_KmtrData kmtr (*manager);
    HidNaPrms_LevelsCfg levelsConfig (*manager, 1);
    HidNaPrms_LevelsData levels (*manager, 0);
    HidNaPrms_LufsData lufs (*manager, 0);
    HidNaPrms_Corr corr (*manager, 0);
    HidNaPrms_VuData vu (*manager);
    HidNaPrms_DorroughData leds (*manager);
    const std::initializer_list<HidNaPrm*> groups = {
        &kmtr, &levelsConfig, &levels, &lufs, &corr, &vu, &leds
    };
    // Construction and the first passes run before the measurement, so only the loop's work is
    // counted.
    for (auto* group : groups)
        group->updateHidFrameIfChanged();

    const auto allocations = qvtest::allocationsDuring (
        [&]
        {
            for (int i = 0; i < 100; ++i)
            {
                const double level = -0.5 * i;
                // Indices 53 and 185 get booleans and the other indices get doubles; the level
                // falls by 0.5 dB each round.
                for (int index : { 45, 53, 153, 169, 185, 253, 263, 319, 352, 366, 367 })
                    framestest::set (*manager,
                                     index,
                                     index == 53 || index == 185 ? juce::var (i % 2 == 0)
                                                                 : juce::var (level));
                framestest::set (*manager, 309, (juce::int64) i);

                // The scale refresh and the screen follow are inside the measured block, so they
                // count toward the allocation total as well.
                levels.refreshScaleFloor (levelsConfig);
                vu.followScreen (0, 13 + i % 2, i % 4);
                for (auto* group : groups)
                    group->updateHidFrameIfChanged();
            }
        });
    EXPECT_EQ (allocations, 0);
}
} // namespace
