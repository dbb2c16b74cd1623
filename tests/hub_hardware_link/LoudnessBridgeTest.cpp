// The loudness screen's bridge: values written as they change and gated by the integration,
// relative values, the transport's texts and clearing, resets handed to the device thread, the
// integration time's restart and the choice of source.

#include "MeterBridgeTestSupport.h"
#include "QvMessagePump.h"
#include "hub/hardware/link/HidBridge_Lufs.h"
#include "shared_names/LoudnessPlayState.h"

namespace
{
using namespace qvtest;
namespace Id = Drak_ParamId;
using Record = HidBridge_Lufs::Record;
using juce::qv::LoudnessPlayState;
using juce::qv::toInt;

// Builds one HidBridge_Lufs for screen 0 and feeds records through loudness pipeline 0 of the
// registry. Each test then reads the parameters the bridge wrote.
class LoudnessBridgeTest : public MeterBridgeFixture
{
protected:
    // Relative display starts off, so momentary and the other values read as absolute; the
    // relative test turns it on itself.
    void SetUp() override { set (Id::lufsShowRelative.left, false); }

    HidBridge_Lufs& make()
    {
        // Replaces any earlier bridge, so each loop case gets a bridge built from the parameters
        // set just before it.
        bridge = std::make_unique<HidBridge_Lufs> (hub, 0);
        return *bridge;
    }

    void feedNode (const Record& r) { feed (registry.getLoudnessPipeline (0).getTypedUpdater(), r); }

    void play (LoudnessPlayState state) { set (Id::lufsPlay.left, toInt (state)); }

    // Sets every field, with integration reached. measuredMs is 37234 tenths plus 50 ms, which is
    // 3723.4 s, shown as 01:02:03.4. A rising restart count marks a new engine run.
    static Record measured (float momentary, std::uint32_t restarts = 0)
    {
        Record r;
        r.momentary = momentary;
        r.maxMomentary = momentary + 1.0f;
        r.truePeak = -3.0;
        r.shortTerm = -18.0f;
        r.integrated = -20.0f;
        r.loudnessRange = 6.5f;
        r.aboveShortMaxCount = 4;
        r.integrationTimeReached = 1;
        r.targetWarningHold = 1;
        r.measuredMs = 37234 * 100.0 + 50.0;
        r.restartCount = restarts;
        return r;
    }

    double momentary() const { return number (Id::lufsData (0, 2)); }
    double shortTerm() const { return number (Id::lufsData (0, 3)); }

    std::unique_ptr<HidBridge_Lufs> bridge;
};

// timeText takes tenths of a second. Negative values clamp to zero, 37234 gives 01:02:03.4, and
// from 3600000 tenths (100 h) on it shows the overflow text.
TEST_F (LoudnessBridgeTest, TimeTexts)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        { -5, "00:00:00.0" }, { 0, "00:00:00.0" },       { 37234, "01:02:03.4" },
        { 9, "00:00:00.9" },  { 3599999, "99:59:59.9" }, { 3600000, "t > 99 h" },
    };
    for (const auto& [tenths, expected] : cases)
        EXPECT_EQ (HidBridge_Lufs::timeText (tenths), expected) << tenths;
}

TEST_F (LoudnessBridgeTest, FieldsAreWrittenAsTheyChangeAndTheRestOnlyOnceIntegrated)
{
    auto& b = make();
    auto r = measured (-14.0f);
    // Until integration is reached, only momentary and true peak are written; short-term stays at
    // the -120 floor and LRA stays hidden.
    r.integrationTimeReached = 0;
    feedNode (r);
    b.updateMeasurement();

    EXPECT_EQ (momentary(), -14.0);
    EXPECT_EQ (number (Id::lufsData (0, 1)), -3.0);
    EXPECT_EQ (shortTerm(), -120.0); // held back until the integration completes
    EXPECT_FALSE ((bool) get (Id::lufsShowLra.left));

    r.integrationTimeReached = 1;
    feedNode (r);
    b.updateMeasurement();
    EXPECT_TRUE ((bool) get (Id::lufsShowLra.left));
    EXPECT_EQ (shortTerm(), -18.0);
    EXPECT_EQ (number (Id::lufsData (0, 0)), 6.5);
    EXPECT_EQ ((int) get (Id::lufsData (0, 7)), 4);
    EXPECT_EQ ((int) get (Id::lufsWarningColour.left), (int) HidBridge_Lufs::warningColour);

    // A value that is not finite never reaches a parameter.
    r.momentary = std::numeric_limits<float>::quiet_NaN();
    r.shortTerm = -std::numeric_limits<float>::infinity();
    feedNode (r);
    b.updateMeasurement();
    // Both non-finite fields read the same -120 floor that a missing value gets.
    EXPECT_EQ (momentary(), -120.0);
    EXPECT_EQ (shortTerm(), -120.0);
}

TEST_F (LoudnessBridgeTest, RelativeValuesFollowTheTarget)
{
    struct Case
    {
        double target;
        float momentary;
        double shown, afterMomentaryReset;
    };
    // The shown value is momentary minus target, so -20 at target -16 shows -4. After the
    // momentary reset the empty record reads -120, shown as -120 - (-23) = -97 or -120 - (-16) =
    // -104.
    const Case cases[] = {
        { -23.0, -23.0f, 0.0, -97.0 },
        { -16.0, -16.0f, 0.0, -104.0 },
        { -16.0, -20.0f, -4.0, -104.0 },
    };

    int trigger = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        set (Id::lufsTarget.left, c.target);
        set (Id::lufsShowRelative.left, true);
        auto& b = make();
        feedNode (measured (c.momentary));
        b.updateMeasurement();
        EXPECT_EQ (momentary(), c.shown);

        // The reset fires on a change of value, so the trigger rises for each case.
        set (Id::resetLufsMomentary.left, ++trigger);
        EXPECT_EQ (momentary(), c.shown); // the device thread writes it, at its next update
        feedNode (Record {});
        b.updateMeasurement();
        EXPECT_EQ (momentary(), c.afterMomentaryReset);
        EXPECT_EQ (number (Id::lufsData (0, 9)), -120.0);
        // Dropping the bridge before the next case lets the next make() pick up the new target and
        // relative setting.
        bridge.reset();
        set (Id::lufsShowRelative.left, false);
    }
}

// Button 2 shows the short-term minimum. Button 3 shows a text that does not follow lufsShortMin.
// Button 1 shows the target, -23 until it is changed.
TEST_F (LoudnessBridgeTest, PropertiesShowTheirLimitsInLineA)
{
    set (Id::lufsShortMin.left, -30.0);
    make();

    set (Id::lufsPropertyButton.left, 2);
    EXPECT_EQ (text (Id::lufsMessageA.left), "-30.0");

    set (Id::lufsPropertyButton.left, 3);
    const auto shown = text (Id::lufsMessageA.left);
    set (Id::lufsShortMin.left, -33.0);
    EXPECT_EQ (text (Id::lufsMessageA.left), shown);

    set (Id::lufsPropertyButton.left, 1);
    EXPECT_EQ (text (Id::lufsMessageA.left), "-23.0");
    set (Id::lufsTarget.left, -16.0);
    EXPECT_EQ (text (Id::lufsMessageA.left), "-16.0");
}

TEST_F (LoudnessBridgeTest, LineAWrittenOnTheMessageThreadOutlastsATimeStillOnItsWay)
{
    const struct
    {
        const char* what;
        int id;
        juce::var value;
        const char* shown;
    } cases[] = {
        { "a limit chosen", Id::lufsPropertyButton.left, 2, "-30.0" },
        { "a reset", Id::resetLufs.left, 1, "00:00:00.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the same limit and no property shown, so line A begins from the
        // same state.
        set (Id::lufsShortMin.left, -30.0);
        set (Id::lufsPropertyButton.left, 0);
        auto& b = make();

        // The device thread hands the new time over; before it arrives, the message thread
        // writes line A itself.
        feedNode (measured (-14.0f));
        b.updateMeasurement();
        set (c.id, c.value);
        EXPECT_EQ (text (Id::lufsMessageA.left), c.shown);

        // Delivers the time the device thread handed over. Line A must still show what the message
        // thread wrote, not that older time.
        pumpPending();
        EXPECT_EQ (text (Id::lufsMessageA.left), c.shown);

        // Pumping again after dropping the bridge lets anything still queued for it run before the
        // next case.
        bridge.reset();
        pumpPending();
    }
}

TEST_F (LoudnessBridgeTest, PlayingAfterPausedKeepsTheValuesAfterStoppedOrReadyClearsThem)
{
    auto& b = make();
    EXPECT_EQ (text (Id::lufsMessageB.left), "READY");

    struct Case
    {
        LoudnessPlayState before;
        bool keeps;
    };
    const Case cases[] = { { LoudnessPlayState::paused, true },
                           { LoudnessPlayState::stopped, false },
                           { LoudnessPlayState::ready, false } };

    // Each playing record gets a new restart count, so values written after a clear can flow
    // again.
    std::uint32_t restarts = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (toInt (c.before));
        play (LoudnessPlayState::playing);
        feedNode (measured (-14.0f, ++restarts));
        b.updateMeasurement();
        ASSERT_EQ (momentary(), -14.0);

        play (c.before);
        b.updateMeasurement();
        // Waits until the time has reached the message thread before playing again, so the
        // kept-or-cleared check does not race the handover.
        ASSERT_TRUE (pumpUntil ([this] { return text (Id::lufsMessageA.left) == "01:02:03.4"; }));
        play (LoudnessPlayState::playing);
        EXPECT_EQ (text (Id::lufsMessageB.left), "PLAYING");
        EXPECT_EQ (text (Id::lufsMessageA.left), c.keeps ? "01:02:03.4" : "00:00:00.0");
        b.updateMeasurement();

        // Cleared values wait for the engine's next record; kept ones stay.
        EXPECT_EQ (momentary(), c.keeps ? -14.0 : -120.0);
        EXPECT_EQ (shortTerm(), c.keeps ? -18.0 : -120.0);
    }
}

TEST_F (LoudnessBridgeTest, IntegrationChangeWhilePlayingStopsClearsAndWaitsForTheEngine)
{
    auto& b = make();
    play (LoudnessPlayState::playing);
    set (Id::lufsAutoPlay.left, true);
    feedNode (measured (-14.0f, 7));
    b.updateMeasurement();
    ASSERT_EQ (momentary(), -14.0);
    // The time travels to the message thread.
    EXPECT_TRUE (pumpUntil ([this] { return text (Id::lufsMessageA.left) == "01:02:03.4"; }));

    // Changing the integration time while playing stops the transport, turns auto play off and
    // resets the time text at once.
    set (Id::lufsIntegrationTime.left, 1);
    EXPECT_EQ ((int) get (Id::lufsPlay.left), toInt (LoudnessPlayState::stopped));
    EXPECT_EQ (text (Id::lufsMessageB.left), "STOPPED");
    EXPECT_FALSE ((bool) get (Id::lufsAutoPlay.left));
    EXPECT_EQ (text (Id::lufsMessageA.left), "00:00:00.0");

    // The same restart count: everything stays cleared.
    b.updateMeasurement();
    EXPECT_EQ (momentary(), -120.0);
    EXPECT_EQ (shortTerm(), -120.0);
    // A second update with restart count still 7 keeps everything at -120.
    b.updateMeasurement();
    EXPECT_EQ (momentary(), -120.0);

    // The engine restarted: values flow again.
    feedNode (measured (-15.0f, 8));
    b.updateMeasurement();
    EXPECT_EQ (momentary(), -15.0);
    EXPECT_EQ (shortTerm(), -18.0);

    // The same selector again changes nothing.
    set (Id::lufsIntegrationTime.left, 1);
    b.updateMeasurement();
    EXPECT_EQ (momentary(), -15.0);
}

TEST_F (LoudnessBridgeTest, TheHubsOwnIdReadsTheHubsEngine)
{
    auto& b = make();
    // The hub's own engine reads -11 and the node reads -31. The slot cases show that only the
    // hub's own entry selects its engine; entry 0, entry 0x4e01 and a plain number all read the
    // node. Returning to the hub entry shows the source follows the slot on each update.
    publishOwn (hub.getLufsPipeline(), measured (-11.0f));
    feedNode (measured (-31.0f));

    const std::pair<juce::var, double> cases[] = {
        { hubEntry(), -11.0 },        { entryFor (0), -31.0 },    { hubEntry(), -11.0 },
        { entryFor (0x4e01), -31.0 }, { juce::var (425), -31.0 },
    };
    for (const auto& [slot, expected] : cases)
    {
        set (Id::lufsSlotA.left, slot);
        b.updateMeasurement();
        EXPECT_EQ (momentary(), expected);
    }
}
} // namespace
