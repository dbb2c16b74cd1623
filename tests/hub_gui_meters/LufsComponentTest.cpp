// The loudness component on a real hub: bar lengths and scale labels around the target, the
// maxima and their click resets, the refresh rules of the readout groups, resets on show and
// hide, non-finite readings, the source switch, the hub's own measurement end to end, and renders
// as loudness screens 5 and 7 place it.

#include "LufsMeterFixture.h"
#include "ScaleRenderSupport.h"

#include <cmath>
#include <limits>

namespace
{
using namespace qvtest::lufs;

// The bar is 680 px long and the EBU +9 scale spans 27 LU, from 18 below the target to 9 above, so
// one LU is about 25.19 px.
constexpr float oneLu = 680.0f / 27.0f; // on the EBU +9 scale

// The length is (momentary - target - min) / (max - min) · 680, clamped to 0 and 680, with min and
// max in LU about the target. On the +9 scale, -28 at a -23 target is -5 LU, and -5 + 18 = 13 LU
// gives 13 · oneLu; on the +18 scale, -32 at -23 is -9 LU, and -9 + 36 = 27 of 54 gives 340 px.
TEST (LufsComponentRules, BarOneShowsMomentaryMinusTargetWhateverTheLabels)
{
    struct Case
    {
        float momentary, target;
        int ebuScale;
        float expected;
    };
    // 18 of 27 and 36 of 54 are both two thirds of 680, so the target sits at the same place on
    // either scale.
    const float atTarget = 18.0f * oneLu; // 0 LU on either scale: 453.3 px
    const Case cases[] = {
        { -23.0f, -23.0f, 0, atTarget },
        { -28.0f, -23.0f, 0, 13.0f * oneLu },
        { -23.0f, -18.0f, 0, 13.0f * oneLu },
        { -20.0f, -20.0f, 0, atTarget },
        { -14.0f, -23.0f, 0, 680.0f }, // at target + 9
        { -5.0f, -23.0f, 0, 680.0f },
        { -41.0f, -23.0f, 0, 0.0f }, // at the range minimum
        { -70.0f, -23.0f, 0, 0.0f },
        { -120.0f, -23.0f, 0, 0.0f },
        { -23.0f, -23.0f, 1, atTarget },
        { -5.0f, -23.0f, 1, 680.0f }, // target + 18
        { -32.0f, -23.0f, 1, 27.0f / 54.0f * 680.0f },
        { -59.0f, -23.0f, 1, 0.0f },
        { -45.0f, -9.0f, 1, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.momentary) + " at " + juce::String (c.target) + ", EBU "
                      + juce::String (c.ebuScale));
        // The +9 scale runs from -18 to +9 LU and the +18 scale from -36 to +18; the test passes
        // these bounds itself, so the labels play no part.
        const float min = c.ebuScale == 0 ? -18.0f : -36.0f, max = c.ebuScale == 0 ? 9.0f : 18.0f;
        EXPECT_NEAR (QVTL_LufsComponent::momentaryBarLength (c.momentary, c.target, min, max),
                     c.expected,
                     1.0e-3f);
    }
    EXPECT_NEAR (atTarget, 453.33f, 0.01f);
}

// Linear over the 27 dB from -25 to +2 dBTP and clamped at both ends: -11.5 is 13.5 dB up, half of
// 680; 1.9 is 26.9 / 27 · 680 = 677.48.
TEST (LufsComponentRules, BarTwoRunsFromMinus25To2Dbtp)
{
    const std::pair<double, float> cases[] = { { 2.0, 680.0f },  { 6.0, 680.0f },   { -25.0, 0.0f },
                                               { -120.0, 0.0f }, { -11.5, 340.0f }, { 1.9, 677.48f } };
    for (const auto& [truePeak, length] : cases)
        EXPECT_NEAR (QVTL_LufsComponent::truePeakBarLength (truePeak), length, 0.01f) << truePeak;
}

TEST (LufsComponentRules, ScaleLabelsReadLuWhenRelativeAndLufsOtherwise)
{
    // Collects the labels of the odd ticks 1 to 27 into one line.
    auto labels = [] (int ebuScale, bool relative, float target)
    {
        juce::StringArray texts;
        for (int tick = 1; tick < 28; tick += 2)
            texts.add (QVTL_LufsComponent::momentaryLabel (tick, ebuScale, relative, target));
        return texts.joinIntoString (" ");
    };

    // Relative, tick t reads t - 18 on the +9 scale (1 gives -17, 27 gives 9) and 2t - 36 on the
    // +18 scale (1 gives -34, 27 gives 18).
    EXPECT_EQ (labels (0, true, -23.0f), "-17 -15 -13 -11 -9 -7 -5 -3 -1 1 3 5 7 9");
    EXPECT_EQ (labels (1, true, -23.0f), "-34 -30 -26 -22 -18 -14 -10 -6 -2 2 6 10 14 18");
    EXPECT_EQ (labels (0, true, -20.0f), labels (0, true, -23.0f)); // LU do not move with the target
    // Absolute labels add the target: -17 LU at a -23 target reads -40. A target of -20.5 keeps
    // its half on every label, while whole targets show no decimals.
    EXPECT_EQ (labels (0, false, -23.0f), "-40 -38 -36 -34 -32 -30 -28 -26 -24 -22 -20 -18 -16 -14");
    EXPECT_EQ (labels (0, false, -20.0f), "-37 -35 -33 -31 -29 -27 -25 -23 -21 -19 -17 -15 -13 -11");
    EXPECT_EQ (labels (1, false, -23.0f), "-57 -53 -49 -45 -41 -37 -33 -29 -25 -21 -17 -13 -9 -5");
    EXPECT_EQ (labels (0, false, -20.5f),
               "-37.5 -35.5 -33.5 -31.5 -29.5 -27.5 -25.5 -23.5 -21.5 -19.5 -17.5 -15.5 -13.5 -11.5");

    juce::StringArray truePeak;
    // Ticks without a label return an empty text and are skipped; a labelled tick t reads t - 25
    // dB, with a plus sign above zero (tick 26 gives +1, tick 27 gives +2).
    for (int tick = 0; tick < 28; ++tick)
        if (const auto text = QVTL_LufsComponent::truePeakLabel (tick); text.isNotEmpty())
            truePeak.add (text);
    EXPECT_EQ (truePeak.joinIntoString (" "), "-24 -21 -18 -15 -12 -10 -8 -7 -6 -5 -4 -3 -2 -1 0 +1 +2");
}

TEST (LufsComponentRules, MaximaTexts)
{
    // Two decimals, with a plus sign on positive values and none on zero; at ±120 or beyond the
    // text is a signed "INF", while 119.99 still prints as a number.
    const std::pair<float, const char*> cases[] = {
        { 0.5f, "+0.50" },       { -0.5f, "-0.50" },  { 0.0f, "0.00" },   { -23.456f, "-23.46" },
        { 119.99f, "+119.99" },  { 120.0f, "+INF" },  { 500.0f, "+INF" }, { -120.0f, "-INF" },
        { -119.99f, "-119.99" }, { -300.0f, "-INF" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (QVTL_LufsComponent::maximumText (value), text) << value;
}

//==============================================================================
using LufsComponent = LufsMeterTest;

// The bar follows the target parameter and the scale setting, and relative and absolute labels
// give the same lengths as momentaryBarLength does above.
TEST_F (LufsComponent, TheShownBarFollowsTheTargetParameterAndNotTheLabelMode)
{
    readFake();
    struct Case
    {
        float momentary, target;
        int ebuScale;
        float expected;
    };
    const Case cases[] = { { -23.0f, -23.0f, 0, 18.0f * oneLu }, { -28.0f, -23.0f, 0, 13.0f * oneLu },
                           { -23.0f, -18.0f, 0, 13.0f * oneLu }, { -14.0f, -23.0f, 0, 680.0f },
                           { -42.0f, -23.0f, 0, 0.0f },          { -23.0f, -23.0f, 1, 18.0f * oneLu } };
    for (const bool relative : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.momentary) + " at " + juce::String (c.target)
                          + (relative ? " relative" : " absolute"));
            setRelative (relative);
            setEbuScale (c.ebuScale);
            // The target is written as a double parameter and read back as the same float.
            set (ParamId::lufsTarget.left, (double) c.target);
            EXPECT_EQ (meter->getTarget(), c.target);
            fake.momentary = c.momentary;
            meter->refresh();
            EXPECT_NEAR (meter->getBar1Length(), c.expected, 1.0e-3f);
        }

    // Bar 2 at its ends: +2 dBTP fills all 680 px and -25 leaves it empty.
    fake.truePeak = 2.0;
    meter->refresh();
    EXPECT_EQ (meter->getBar2Length(), 680.0f);
    fake.truePeak = -25.0;
    meter->refresh();
    EXPECT_EQ (meter->getBar2Length(), 0.0f);
}

// Absolute labels are the target plus LU, so moving the target from -23 to -20 redraws them;
// relative labels stay put, and their background must not change at all.
TEST_F (LufsComponent, ATargetChangeRedrawsTheAbsoluteScaleOnly)
{
    for (const bool relative : { false, true })
    {
        SCOPED_TRACE (relative ? "relative" : "absolute");
        setRelative (relative);
        set (ParamId::lufsTarget.left, -23.0);
        // A juce::Image shares its pixels between copies, so a deep copy is taken to keep the old
        // background apart from the one the meter redraws.
        const auto before = meter->getBackground().createCopy();
        set (ParamId::lufsTarget.left, -20.0);
        const int differing = qvtest::gui::countDifferences (before, meter->getBackground());
        if (relative)
            EXPECT_EQ (differing, 0);
        else
            EXPECT_GT (differing, 100);
    }
}

TEST_F (LufsComponent, AClickInAMaximumBoxResetsOnlyThatMaximumAndFlipsItsTrigger)
{
    readFake();
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        bool truePeakCleared, momentaryCleared;
    };
    // The boxes come from the meter itself. The cases press the true-peak centre, the momentary
    // top-left corner, a point between the boxes, one on bar 1, and the pixel just inside the
    // true-peak box's bottom-right corner, because a juce rectangle's right and bottom edges lie
    // outside it.
    const auto tpBox = meter->getTruePeakMaximumBox().toFloat(),
               mBox = meter->getMomentaryMaximumBox().toFloat();
    const Case cases[] = {
        { "true-peak box", tpBox.getCentre(), true, false },
        { "momentary box", mBox.getTopLeft(), false, true },
        { "between the boxes", { 770.0f, 160.0f }, false, false },
        { "on bar 1", { 300.0f, 120.0f }, false, false },
        { "true-peak box again", tpBox.getBottomRight() - juce::Point<float> (1.0f, 1.0f), true, false },
    };

    const int tpTrigger = ParamId::resetLufsTruePeak.left, mTrigger = ParamId::resetLufsMomentary.left;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The maxima are set and shown again before each press, so a clear left by the previous
        // case cannot pass for this one's.
        fake.maxTruePeak = 1.5f;
        fake.maxMomentary = -10.25f;
        meter->refresh();
        const bool tpBefore = (bool) params.getNonAutomatableValue (tpTrigger);
        const bool mBefore = (bool) params.getNonAutomatableValue (mTrigger);

        meter->mouseDown (qvtest::gui::mouseEvent (*meter, c.at));
        // A cleared maximum shows -120, which maximumText writes as "-INF".
        EXPECT_EQ (meter->getShownTruePeakMaximum(), c.truePeakCleared ? -120.0f : 1.5f);
        EXPECT_EQ (meter->getShownMomentaryMaximum(), c.momentaryCleared ? -120.0f : -10.25f);
        // A trigger flips from whatever it held, so the check compares against its value before
        // the press instead of against a fixed true.
        EXPECT_EQ ((bool) params.getNonAutomatableValue (tpTrigger), tpBefore != c.truePeakCleared);
        EXPECT_EQ ((bool) params.getNonAutomatableValue (mTrigger), mBefore != c.momentaryCleared);
    }
}

TEST_F (LufsComponent, GroupsWaitForTheReadyFlagThenShowWhatChanged)
{
    readFake();
    // programme() fills the fake with a full record; the ready flag is then held off and a warning
    // set, to show what waits for the flag.
    fake = programme();
    fake.integrationTimeReached = 0;
    fake.targetWarningHold = 1;

    meter->refresh();
    // Until integrationTimeReached is set, the three main texts keep "---", group B's counts keep
    // the "0" of the show reset and no warning shows, while the momentary maximum already reads
    // -12.5.
    for (auto* g : { &groupA, &groupB, &groupC })
        EXPECT_EQ (g->getText (Group::main), "---");
    EXPECT_EQ (groupB.getText (Group::topLeft), "0"); // as the show reset it
    EXPECT_FALSE (groupA.isWarning());
    EXPECT_EQ (meter->getShownMomentaryMaximum(), -12.5f); // the bars and maxima do not wait

    // With the flag set, the groups take the record's values, and the warning turns group A's main
    // text and third corner red.
    fake.integrationTimeReached = 1;
    meter->refresh();
    EXPECT_EQ (groupA.getText (Group::main), "-22.6");
    EXPECT_EQ (groupA.getText (Group::bottomLeft), "-24.1");
    EXPECT_EQ (groupA.getText (Group::topLeft), "-21.9");
    EXPECT_EQ (groupB.getText (Group::main), "-21.3");
    EXPECT_EQ (groupB.getText (Group::topLeft), "4");
    EXPECT_EQ (groupB.getText (Group::bottomLeft), "11");
    EXPECT_EQ (groupC.getText (Group::main), "6.2");
    EXPECT_EQ (groupA.getText (Group::bottomRight), "LUFS"); // the screen's unit stays
    EXPECT_TRUE (groupA.isWarning());
    EXPECT_EQ (groupA.mainColour, juce::Colour (0xffff0000));
    EXPECT_EQ (groupA.cornerColours[2], juce::Colour (0xffff0000));
    EXPECT_EQ (groupA.fifthColour, juce::Colour (0xffee1122));

    // Clearing the hold restores the normal colours on the next refresh.
    fake.targetWarningHold = 0;
    meter->refresh();
    EXPECT_FALSE (groupA.isWarning());
    EXPECT_EQ (groupA.mainColour, juce::Colour (0xff98cfc9));
    EXPECT_EQ (groupA.cornerColours[0], juce::Colour (0xff888888));
    EXPECT_EQ (groupA.fifthColour, juce::Colour (0xff98cfc9));

    // the thresholds of "---"
    struct Case
    {
        float shortTerm, range;
        const char *shortText, *rangeText;
    };
    // Short-term loudness below -70 and a negative loudness range both read "---"; -70 itself and
    // a range of 0 still print, and 25.04 rounds to "25.0".
    for (const auto& c : { Case { -70.0f, 0.0f, "-70.0", "0.0" },
                           Case { -70.1f, -0.5f, "---", "---" },
                           Case { -120.0f, -1.0f, "---", "---" },
                           Case { 3.0f, 25.04f, "3.0", "25.0" } })
    {
        fake.shortTerm = c.shortTerm;
        fake.loudnessRange = c.range;
        meter->refresh();
        EXPECT_EQ (groupB.getText (Group::main), c.shortText) << c.shortTerm;
        EXPECT_EQ (groupC.getText (Group::main), c.rangeText) << c.range;
    }

    // a text that the meter did not change stays as someone else wrote it
    groupB.setText (Group::topLeft, "x");
    meter->refresh();
    EXPECT_EQ (groupB.getText (Group::topLeft), "x");
    fake.aboveShortMaxCount = 4000000000u;
    meter->refresh();
    EXPECT_EQ (groupB.getText (Group::topLeft), "4000000000");
}

TEST_F (LufsComponent, HideAndShowResetEveryReadout)
{
    readFake();
    fake = programme();
    fake.targetWarningHold = 1;

    // The state a hide or a show leaves: the texts at "---" or "0", both maxima at "-INF", both
    // bars at 0 and no warning.
    auto expectEmpty = [&]
    {
        for (auto* g : { &groupA, &groupB, &groupC })
            EXPECT_EQ (g->getText (Group::main), "---");
        EXPECT_EQ (groupA.getText (Group::topLeft), "---");
        EXPECT_EQ (groupA.getText (Group::bottomLeft), "---");
        EXPECT_EQ (groupB.getText (Group::topLeft), "0");
        EXPECT_EQ (groupB.getText (Group::bottomLeft), "0");
        EXPECT_EQ (QVTL_LufsComponent::maximumText (meter->getShownMomentaryMaximum()), "-INF");
        EXPECT_EQ (QVTL_LufsComponent::maximumText (meter->getShownTruePeakMaximum()), "-INF");
        EXPECT_EQ (meter->getBar1Length(), 0.0f);
        EXPECT_EQ (meter->getBar2Length(), 0.0f);
        EXPECT_FALSE (groupA.isWarning());
    };

    for (const bool showAgain : { false, true })
    {
        SCOPED_TRACE (showAgain ? "shown" : "hidden");
        // the group shows a warning when it rises, not while it lasts: a reset acknowledges it
        fake.targetWarningHold = 0;
        // Hold 0 and then 1 across two refreshes makes a rise the meter can see, so the warning
        // shows again in each pass after the previous reset acknowledged it.
        meter->refresh();
        fake.targetWarningHold = 1;
        meter->refresh();
        ASSERT_EQ (groupA.getText (Group::main), "-22.6");
        ASSERT_TRUE (groupA.isWarning());
        ASSERT_GT (meter->getBar1Length(), 0.0f);

        meter->setVisible (showAgain); // hidden first, then shown again
        expectEmpty();
        // A hidden meter is detached from the refresh; shown again, it is attached.
        EXPECT_EQ (meter->isRefreshAttached(), showAgain);
    }

    // the next refresh shows the same record again: nothing was left behind as "unchanged"
    meter->refresh();
    EXPECT_EQ (groupB.getText (Group::main), "-21.3");
    EXPECT_EQ (groupB.getText (Group::bottomLeft), "11");
    EXPECT_EQ (groupA.getText (Group::topLeft), "-21.9");
    // The warning hold is still 1, but with no new rise no warning shows.
    EXPECT_FALSE (groupA.isWarning());
}

TEST_F (LufsComponent, NonFiniteReadingsNeverReachATextOrABar)
{
    readFake();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Every reading is NaN or infinite at once, with the ready flag set so that the groups would
    // show them.
    fake.integrationTimeReached = 1;
    fake.truePeak = std::numeric_limits<double>::quiet_NaN();
    fake.momentary = nan;
    fake.shortTerm = nan;
    fake.integrated = -inf;
    fake.loudnessRange = nan;
    fake.maxTruePeak = inf;
    fake.maxMomentary = nan;
    fake.minIntegrated = nan;
    fake.maxIntegrated = inf;

    for (int frame = 0; frame < 3; ++frame)
    {
        meter->refresh();
        // On each of three refreshes, every text of every group is searched for "nan" and "inf" in
        // any case.
        for (auto* g : { &groupA, &groupB, &groupC })
            for (int t = Group::main; t <= Group::bottomRight; ++t)
                EXPECT_FALSE (g->getText (t).containsIgnoreCase ("nan")
                              || g->getText (t).containsIgnoreCase ("inf"))
                    << g->getName() << " " << t << ": " << g->getText (t);
        EXPECT_TRUE (std::isfinite (meter->getBar1Length()));
        EXPECT_TRUE (std::isfinite (meter->getBar2Length()));
    }
    // A NaN momentary leaves bar 1 empty; an infinite true-peak maximum reads "+INF", but a NaN
    // momentary maximum reads "-INF".
    EXPECT_EQ (meter->getBar1Length(), 0.0f);
    EXPECT_EQ (groupB.getText (Group::main), "---");
    EXPECT_EQ (groupC.getText (Group::main), "---");
    EXPECT_EQ (QVTL_LufsComponent::maximumText (meter->getShownTruePeakMaximum()), "+INF");
    EXPECT_EQ (QVTL_LufsComponent::maximumText (meter->getShownMomentaryMaximum()), "-INF");

    // Finite readings show again at once: -23 gives the at-target length 18 · oneLu, so the
    // non-finite frames left nothing behind.
    fake.momentary = -23.0f;
    fake.shortTerm = -24.0f;
    meter->refresh();
    EXPECT_NEAR (meter->getBar1Length(), 18.0f * oneLu, 1.0e-3f);
    EXPECT_EQ (groupB.getText (Group::main), "-24.0");
}

TEST_F (LufsComponent, TheSlotChoosesTheHubsOwnMeasurementOrTheNodesUpdater)
{
    // Distinct momentary values, -10 for the hub's own engine and -30 for the node, tell which
    // source a refresh read.
    Record own, node;
    own.momentary = -10.0f;
    node.momentary = -30.0f;
    {
        auto& engine = hub.getLufsPipeline().getEngine();
        engine.blockRecord = own;
        engine.heldRecord = own;
        engine.publish (0.0);
    }
    Shm_ResultData data {};
    // The node's record reaches the updater packed into shared-memory result data, stamped with
    // the current clock time.
    ShmPayloadCodec::pack (node, juce::qv::dsp_meter::MClock::system().now(), data);
    updater.update (data);
    updater.tick (0.0);

    // Both sources are read from this thread, so it is registered as a reader on the hub's own
    // pipelines and on the updater.
    hub.registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());
    updater.registerReaderThread (juce::qv::dsp_meter::currentReaderThreadId());

    juce::NodeEntry other;
    other.nodeId = 0x4e01;
    // The hub entry selects the own measurement; another node's entry and the plain text "hub" do
    // not, and switching back to the hub works again.
    const std::pair<juce::var, bool> slots[] = { { hubEntry(), true },
                                                 { other.toVar(), false },
                                                 { hubEntry(), true },
                                                 { juce::var ("hub"), false } };
    for (const auto& [slot, internal] : slots)
    {
        set (ParamId::lufsSlotA.left, slot);
        EXPECT_EQ (meter->getDataSource().isInternalMeasurement(), internal);
        // Each case pumps until a refresh returns its source's momentary value, so the switch need
        // not land on the first refresh.
        EXPECT_TRUE (qvtest::pumpUntil (
            [&]
            {
                meter->refresh();
                return meter->getRecord().momentary == (internal ? -10.0f : -30.0f);
            }));
    }
}

TEST_F (LufsComponent, TheHubsOwnMeasurementOfASteadySineReadsItsLevel)
{
    constexpr int blockSize = 480;
    constexpr double sampleRate = 48000.0;
    // Prepared at 48 kHz with 480-sample blocks, 10 ms each.
    hub.prepareToPlay (sampleRate, blockSize);
    qvtest::pumpPending();
    set (ParamId::screenMeterType.left, juce::qv::toInt (juce::qv::ScreenType::loudnessVariant0));
    set (ParamId::lufsSlotA.left, hubEntry());
    set (ParamId::lufsTarget.left, -23.0);
    // The hub's own loudness measurement is waited for through the loudness bit of its internal
    // meter mask at index 0 before any audio is fed.
    ASSERT_TRUE (qvtest::pumpUntil (
        [&] { return (hub.getInternalMeterMask (0) & juce::qv::MeterType::loudness) != 0; }));
    hub.registerReaderThreadOnOwnPipelines (juce::qv::dsp_meter::currentReaderThreadId());
    ASSERT_TRUE (meter->getDataSource().isInternalMeasurement());

    // a 1 kHz stereo sine peaking at -20 dBFS measures -20 LUFS: 3 LU above the target
    const float amplitude = juce::Decibels::decibelsToGain (-20.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::int64 n = 0;
    // n keeps counting across blocks, so each block continues the sine without a phase jump.
    auto play = [&]
    {
        for (int i = 0; i < blockSize; ++i, ++n)
            for (int c = 0; c < 2; ++c)
                block.setSample (c,
                                 i,
                                 amplitude
                                     * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0
                                                         * (double) n / sampleRate));
        hub.processBlock (block, midi);
    };

    // -20 LUFS at the -23 target is 3 LU up, and 3 + 18 = 21 LU on the +9 scale.
    const float expected = 21.0f * oneLu;
    int steadyRefreshes = 0;
    EXPECT_TRUE (qvtest::pumpUntil (
        [&]
        {
            play();
            meter->refresh();
            // Counts consecutive refreshes within 0.2 LU of the expected length; any miss starts
            // the count over, so five in a row show a settled bar rather than one passing through.
            steadyRefreshes =
                std::abs (meter->getBar1Length() - expected) < 0.2f * oneLu ? steadyRefreshes + 1 : 0;
            return steadyRefreshes >= 5;
        },
        10000))
        << meter->getRecord().momentary;
    EXPECT_NEAR (meter->getRecord().momentary, -20.0f, 0.2f);
    hub.releaseResources();
}

//==============================================================================
TEST_F (LufsComponent, Renders)
{
    readFake();
    screen.setVisible (true);
    fake = programme();

    // The bar colour at alpha 0xbf, which countColour below looks for as it appears over black.
    const auto bar = juce::Colour (0xff98cfc9).withAlpha ((juce::uint8) 0xbf);
    auto barPixels = [&] (const juce::Image& image, int y)
    {
        // Counts bar-coloured pixels in a 680 by 10 strip from x 60; dividing by the 10 rows gives
        // the bar's length in pixels.
        return qvtest::gui::countColour (image,
                                         { 60, y + 5, 680, 10 },
                                         juce::Colours::black.overlaidWith (bar),
                                         40);
    };

    struct Case
    {
        const char* name;
        bool relative;
        int ebuScale;
        bool warning;
        bool reset;
    };
    const Case cases[] = { { "lufs_relative_ebu9", true, 0, false, false },
                           { "lufs_absolute_ebu18", false, 1, false, false },
                           { "lufs_relative_ebu18_warning", true, 1, true, false },
                           { "lufs_after_reset", true, 0, false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRelative (c.relative);
        setEbuScale (c.ebuScale);
        fake.targetWarningHold = c.warning ? 1 : 0;
        meter->refresh();
        // resetAll after the refresh leaves the empty display for the reset case.
        if (c.reset)
            meter->resetAll();

        const auto image = qvtest::gui::render (screen);
        qvtest::gui::writeRender (image, c.name);
        if (c.reset) // the empty display is the stable one: no value texts move
        {
            EXPECT_TRUE (qvtest::gui::matchesGolden (image, c.name, 2));
        }

        // bar 1: 3 LU above the target on either scale; bar 2: -6.5 dBTP
        const float bar1 = c.reset ? 0.0f : (c.ebuScale == 0 ? 21.0f / 27.0f : 39.0f / 54.0f) * 680.0f;
        const float bar2 = c.reset ? 0.0f : 18.5f / 27.0f * 680.0f;
        EXPECT_NEAR (barPixels (image, 112) / 10.0f, bar1, 2.0f);
        EXPECT_NEAR (barPixels (image, 192) / 10.0f, bar2, 2.0f);

        // a red main value in group A only while warning
        const int red = qvtest::gui::countPixels (
            image,
            groupA.getBounds(),
            [] (juce::Colour p) { return p.getRed() > 200 && p.getGreen() < 60 && p.getBlue() < 60; });
        // More than 50 strongly red pixels in group A count as a red main value.
        EXPECT_EQ (red > 50, c.warning);
        // the maxima: white text right of the bars unless reset ("-INF" is white as well)
        EXPECT_GT (qvtest::gui::countPixels (image,
                                             meter->getMomentaryMaximumBox(),
                                             [] (juce::Colour p) { return p.getBrightness() > 0.9f; }),
                   5);
    }

    // the disabled groups are drawn at alpha 64/255
    for (auto* g : { &groupA, &groupB, &groupC })
        g->setEnabled (false);
    EXPECT_NEAR (groupA.getAlpha(), 64.0f / 255.0f, 1.0e-6f);
    // The groups are enabled again under a disabled screen, to test the parent alone.
    screen.setEnabled (false);
    for (auto* g : { &groupA, &groupB, &groupC })
        g->setEnabled (true);
    EXPECT_NEAR (groupB.getAlpha(), 64.0f / 255.0f, 1.0e-6f); // a disabled parent is enough
    const auto disabled = qvtest::gui::render (screen);
    qvtest::gui::writeRender (disabled, "lufs_groups_disabled");
    screen.setEnabled (true);
    // With the screen enabled again, the groups draw at full alpha.
    EXPECT_EQ (groupC.getAlpha(), 1.0f);
}

// The scale drawn at the window scales 0.5, 1 and 2, each at its own pixels, with the readouts
TEST_F (LufsComponent, RendersAtEachWindowScale)
{
    readFake();
    fake = programme();
    // The fake programme is refreshed in first, so the readouts carry values at every scale.
    meter->refresh();
    qvtest::scales::checkScales (screen, "loudness");
}

} // namespace
