/*
 * Checks how QvDawParameter and QvDawParameterBool sit between a host and a QvParamsManager. A
 * host setValue is clamped to 0..1, ignores NaN, and can be read back at once; it reaches the
 * manager later, collapsed to one update with the newest value, and is not reported back to the
 * host. A manager setValue reaches the host listener before it returns, nested gestures are
 * reported once, and the manager does not hear the change a second time. Further tests cover how a
 * default is made legal and normalised, and how text is formatted and parsed.
 */
#include "framework/core/QvDawParameter.h"
#include "FrameworkTestListeners.h"
#include "QvMessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace juce;
using qvtest::AutomatableEvent;
using qvtest::RecordingAutomatableListener;

namespace
{
struct DecibelParameter : QvDawParameter
{
    // The range is {start, end, interval}; an interval of 0 leaves gain continuous. The dB label
    // is used by the text-parsing test.
    DecibelParameter (QvParamsManager* m) : QvDawParameter (m, 0, "GAIN", { -10.0, 10.0, 0.0 }, 0.0)
    {
        label = "dB";
    }
};

// What the host would see through JUCE's parameter listener interface.
struct HostSide : AudioProcessorParameter::Listener
{
    // Records every value and gesture the parameter reports to JUCE parameter listeners.
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    std::vector<float> values;
    std::vector<bool> gestures;
};

struct EngageTest : ::testing::Test
{
    // The parameter is added to the manager, then a manager listener for index 0, then the host
    // listener. The handle stays a member so the manager registration lasts as long as the
    // fixture.
    EngageTest()
    {
        manager.addAutomatableParameter (&engage);
        insideRegistration = manager.addAutomatableParamListener (&inside, 0);
        engage.addListener (&host);
    }

    ~EngageTest() override { engage.removeListener (&host); }

    QvParamsManager manager;
    // Choices OFF and ON with default index 1, so the normalised default is 1.0.
    QvDawParameterBool engage { &manager, 0, "ENGAGE", { "OFF", "ON" }, 1 };
    RecordingAutomatableListener inside;
    QvParamsManager::AutomatableListenerHandle insideRegistration;
    HostSide host;
};
} // namespace

TEST_F (EngageTest, DescribesItselfAsABooleanChoiceDefaultingToOn)
{
    EXPECT_EQ (engage.getName (2), "ENGAGE");
    EXPECT_EQ (engage.getValue(), 1.0f);
    EXPECT_EQ (engage.getDefaultValue(), 1.0f);
    EXPECT_TRUE (engage.isBoolean());
    EXPECT_TRUE (engage.isDiscrete());
    EXPECT_EQ (engage.getNumSteps(), 2);
    EXPECT_EQ (manager.getValue (0), 1.0f);
}

TEST_F (EngageTest, TextFollowsTheRoundedPlainValue)
{
    // The switch reads ON from 0.5 upward; 0.499 still rounds to OFF.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "OFF" }, { 0.25f, "OFF" }, { 0.499f, "OFF" }, { 0.5f, "ON" }, { 0.75f, "ON" }, { 1.0f, "ON" },
    };
    for (auto [normalised, text] : cases)
        EXPECT_EQ (engage.getText (normalised, 16), text) << normalised;
}

TEST_F (EngageTest, ValueForTextIsTheChoiceIndexAndUnknownTextGivesZero)
{
    // Matching is case sensitive: "on", like any unknown text, gives 0.
    const std::pair<const char*, float> cases[] = {
        { "ON", 1.0f }, { "OFF", 0.0f }, { "on", 0.0f }, { "maybe", 0.0f }, { "", 0.0f },
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ (engage.getValueForText (text), expected) << text;
}

// What a host sends is what it reads back at once and what the manager (and so a saved state)
// holds, between the steps too; the switch is on from 0.5. Nothing is told back to the host.
TEST_F (EngageTest, WhatTheHostSendsIsHeldAsSentAndReadBackAtOnce)
{
    struct Case
    {
        std::vector<float> sent;
        float held;
        const char* text;
    };

    // Each case ends at its last value sent. 1.7 and -0.2 are clamped to the range ends, and the
    // NaN leaves the preceding 0.4 in place.
    const Case cases[] = {
        { { 0.76f }, 0.76f, "ON" },
        { { 0.2f }, 0.2f, "OFF" },
        { { 0.5f }, 0.5f, "ON" },
        { { 0.3f, 0.0f }, 0.0f, "OFF" },
        { { 0.0f, 0.9f }, 0.9f, "ON" },
        { { 1.7f }, 1.0f, "ON" }, // beyond the range: its end
        { { -0.2f }, 0.0f, "OFF" },
        { { 0.4f, std::numeric_limits<float>::quiet_NaN() }, 0.4f, "OFF" }, // no number: ignored
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sent.back());
        // Each case starts from ON with no update left pending and an empty host record.
        engage.setValue (1.0f);
        qvtest::pumpPending();
        host.values.clear();

        for (const auto value : c.sent)
            engage.setValue (value);

        EXPECT_EQ (engage.getValue(), c.held) << "read at once";
        EXPECT_EQ (engage.getText (engage.getValue(), 16), c.text);
        qvtest::pumpPending();
        // Host-side changes are never reported back to the host listener, even after pumping.
        EXPECT_TRUE (host.values.empty());
        EXPECT_EQ (manager.getValue (0), c.held);
    }
}

TEST_F (EngageTest, HostSettingTheSameValueDoesNotReachTheManager)
{
    engage.setValue (1.0f);
    qvtest::pumpPending();
    EXPECT_TRUE (inside.events.empty());
    // Setting the value the parameter already holds schedules no update at all.
    EXPECT_FALSE (engage.isUpdatePending());
}

TEST_F (EngageTest, HostChangeReachesTheManagerOnceWithTheNewestValueAndIsNotEchoed)
{
    // several host changes before the message thread runs collapse into one update
    engage.setValue (0.0f);
    engage.setValue (0.2f);
    engage.setValue (0.0f);
    // Waits for the first delivery, then pumps again so a second delivery would be counted before
    // the size check.
    ASSERT_TRUE (qvtest::pumpUntil ([this] { return ! inside.events.empty(); }));
    qvtest::pumpPending();

    ASSERT_EQ (inside.events.size(), 1u);
    EXPECT_EQ (inside.events[0].kind, AutomatableEvent::value);
    EXPECT_EQ (inside.events[0].number, 0.0f);
    EXPECT_EQ (manager.getValue (0), 0.0f);
    // the parameter was the source, so it did not tell the host back
    EXPECT_TRUE (host.values.empty());
}

TEST_F (EngageTest, AChangeFromAnotherHostThreadPostsNoMessageAndReachesTheManagerOnce)
{
    // the audio thread, say: posting a message would lock the message queue and write to it
    std::thread hostThread (
        [this]
        {
            engage.setValue (0.0f);
            engage.setValue (0.2f);
            engage.setValue (0.0f);
        });
    hostThread.join();
    // Right after the other thread's changes nothing is pending, yet the manager still receives
    // the newest value within the wait below.
    EXPECT_FALSE (engage.isUpdatePending());

    ASSERT_TRUE (qvtest::pumpUntil ([this] { return ! inside.events.empty(); }, 1000));
    qvtest::pumpPending();
    ASSERT_EQ (inside.events.size(), 1u);
    EXPECT_EQ (inside.events[0].number, 0.0f);
    EXPECT_EQ (manager.getValue (0), 0.0f);
    EXPECT_TRUE (host.values.empty());
}

TEST_F (EngageTest, TheNewestOfManyChangesFromAnotherThreadIsTheOneTheManagerKeeps)
{
    std::atomic<bool> done { false };
    std::thread hostThread (
        [&]
        {
            // 20000 alternating 0/1 changes race the message thread's deliveries, and the final 0
            // must be the value that stays.
            for (int i = 0; i < 20000; ++i)
                engage.setValue ((float) (i % 2));
            engage.setValue (0.0f);
            done = true;
        });

    // the message thread delivers while the host thread goes on changing the value
    EXPECT_TRUE (qvtest::pumpUntil ([&] { return done.load() && manager.getValue (0) == 0.0f; }, 5000));
    hostThread.join();
    qvtest::pumpPending();
    EXPECT_EQ (manager.getValue (0), 0.0f);
    EXPECT_EQ (engage.getValue(), 0.0f);
}

TEST_F (EngageTest, ManagerChangeReachesTheHostWithoutPostingBack)
{
    // Nested begin/end pairs reach the host as a single start and a single end.
    manager.beginChangeGesture (nullptr, 0);
    manager.beginChangeGesture (nullptr, 0);
    manager.setValue (nullptr, 0, 0.0f);
    manager.endChangeGesture (nullptr, 0);
    manager.endChangeGesture (nullptr, 0);

    EXPECT_EQ (host.values, std::vector<float> { 0.0f });
    EXPECT_EQ (host.gestures, (std::vector<bool> { true, false }));
    EXPECT_EQ (engage.getValue(), 0.0f);
    EXPECT_FALSE (engage.isUpdatePending());

    qvtest::pumpPending();
    EXPECT_EQ (inside.count (AutomatableEvent::value), 1) << "the manager heard the change once, no echo";
}

TEST_F (EngageTest, AManagerValueReachesTheHostAsItIsWithinTheRange)
{
    // Manager values outside 0..1 arrive at the host clamped; values inside pass unchanged.
    const std::pair<float, float> cases[] = { { 0.7f, 0.7f },
                                              { 0.3f, 0.3f },
                                              { 1.5f, 1.0f },
                                              { -1.0f, 0.0f } };
    for (auto [set, read] : cases)
    {
        manager.setValue (nullptr, 0, set);
        EXPECT_EQ (engage.getValue(), read) << set;
    }
}

//==============================================================================
TEST (QvDawParameter, DefaultIsMadeLegalAndNormalised)
{
    QvParamsManager manager;
    QvDawParameter stepped (&manager, 0, "STEPS", { 0.0, 10.0, 1.0 }, 3.4);
    // 3.4 on 0..10 with interval 1 is legalised to 3, which normalises to 0.3.
    EXPECT_FLOAT_EQ (stepped.getValue(), 0.3f);
    EXPECT_FLOAT_EQ (stepped.getDefaultValue(), 0.3f);

    QvDawParameter clamped (&manager, 0, "CLAMPED", { 0.0, 10.0, 1.0 }, 42.0);
    // 42 is clamped to the range end 10, which normalises to 1.0.
    EXPECT_FLOAT_EQ (clamped.getValue(), 1.0f);
}

TEST (QvDawParameter, DefaultTextHasTwoDecimalsOfTheLegalValueUnlessATextFunctionIsSet)
{
    QvParamsManager manager;
    QvDawParameter stepped (&manager, 0, "STEPS", { 0.0, 10.0, 0.5 }, 0.0);
    // 0.33 maps to plain 3.3, which snaps to the nearest 0.5 step, 3.5, and is shown with two
    // decimals.
    EXPECT_EQ (stepped.getText (0.33f, 8), "3.50");
    EXPECT_EQ (stepped.getName (2), "STEPS") << "never shortened";

    // The function receives the normalised value as given, 0.5 rather than plain 5.0, and the
    // length limit.
    stepped.textFunction = [] (float v, int len) { return String (v, 1) + "/" + String (len); };
    EXPECT_EQ (stepped.getText (0.5f, 8), "0.5/8");
}

TEST (QvDawParameter, ValueForTextReadsTypedNumbers)
{
    QvParamsManager manager;
    DecibelParameter gain (&manager);

    // A comma decimal is read, leading spaces and plus signs are skipped, the unit is ignored in
    // either case, values beyond ±10 clamp to the range ends, and unreadable text gives plain 0.
    const std::pair<const char*, double> cases[] = {
        { "+3,5 dB", 3.5 }, { "3.5", 3.5 }, { "  + +2 DB", 2.0 }, { "-2,25 dB", -2.25 },
        { "abc", 0.0 },     { "", 0.0 },    { "40 dB", 10.0 },    { "-40dB", -10.0 },
    };
    for (auto [text, plain] : cases)
        EXPECT_NEAR (gain.getRange().convertFrom0to1 (gain.getValueForText (text)), plain, 1.0e-6) << text;
}
