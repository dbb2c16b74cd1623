// The bindings of settings controls to parameters: what a control writes, who hears it, and how a
// value from elsewhere shows on the control without being written back.

#include "FrameworkTestListeners.h"
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QVTL_ParamBinding.h"
#include "gui_toolkit/QvLookAndFeel.h"

#include <memory>

using namespace juce;
using namespace qvtest::gui;

namespace
{
// Each fixture parameter from 0 to numParams - 1 gets one listener, and the group-write test
// copies a value to ids 1 to numParams - 1 on the strength of this count.
constexpr int numParams = 4;

// The fixture holds four non-automatable parameters that all start at 0. One recording listener
// hears all of them, so a test can check which ids were written and in what order.
struct ParamBindingTest : ::testing::Test
{
    ParamBindingTest()
    {
        for (int i = 0; i < numParams; ++i)
            params.addNonAutomatableParameter (0);

        // hears every write from now on, the first call skipped
        for (int i = 0; i < numParams; ++i)
            handles.push_back (params.addNonAutomatableParamListener (&heard, i, true));
    }

    // Writes with nullptr as the first argument, as a change coming from outside any control. A
    // binding that follows this id shows the value and must not write it back.
    void set (int id, const var& value) { params.setNonAutomatableValue (nullptr, id, value); }
    var get (int id) const { return params.getNonAutomatableValue (id); }

    // Reduces the recorded calls to their indices, in order. An echo from a binding would show up
    // as an extra entry, so comparing against { id } checks both that the write happened and that
    // nothing followed it.
    std::vector<int> idsHeard() const
    {
        std::vector<int> ids;
        for (const auto& call : heard.calls)
            ids.push_back (call.index);
        return ids;
    }

    // Each position gets 50 px of width at 40 px height, so press() has room to hit the centre of
    // any segment.
    static std::unique_ptr<QVTL_SettingsSwitch> makeSwitch (int positions)
    {
        auto s = std::make_unique<QVTL_SettingsSwitch> (positions);
        s->setSize (50 * positions, 40);
        return s;
    }

    // Selects through a mouse click on the segment centre, the same path a user takes, so the
    // binding sees a real change and not a programmatic one.
    static void press (QVTL_SettingsSwitch& s, int position)
    {
        click (s, s.getSegment (position).getCentre());
    }

    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    QvParamsManager params;
    qvtest::RecordingValueListener heard;
    // Members are destroyed in reverse order of declaration, so these handles go first and the
    // listener registrations end before heard and params are destroyed.
    std::vector<QvParamsManager::NonAutomatableListenerHandle> handles;
};
} // namespace

TEST_F (ParamBindingTest, ASwitchShowsItsParameterWithinItsPositionsAndWritesItsIndexToEveryoneElse)
{
    auto s = makeSwitch (3);
    set (1, 1);
    QVTL_SwitchBinding binding (*s, params, 1);
    int shown = 0;
    binding.onShown = [&] (const var&) { ++shown; };
    EXPECT_EQ (s->getSelectedIndex(), -1) << "nothing shown before it follows";

    // follow() reads the value already set (1) and shows it at once, which fires onShown exactly
    // once.
    binding.follow();
    EXPECT_EQ (s->getSelectedIndex(), 1) << "the current value at once";
    EXPECT_EQ (shown, 1);

    struct Case
    {
        var value;
        int selected;
    };
    // 7 is clamped to the last position, 2. A negative -5 clears the selection to -1. The string
    // "2" is taken as index 2.
    const Case cases[] = { { 2, 2 }, { 7, 2 }, { -5, -1 }, { 0, 0 }, { "2", 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        // Cleared each round so that the only expected entry is the set() itself.
        heard.calls.clear();
        set (1, c.value);
        EXPECT_EQ (s->getSelectedIndex(), c.selected);
        EXPECT_EQ (idsHeard(), std::vector<int> { 1 }) << "nothing written back";
    }

    heard.calls.clear();
    shown = 0;
    // The press writes the position index as an int. onShown stays at 0 because the binding does
    // not report its own write here.
    press (*s, 2);
    ASSERT_EQ (idsHeard(), std::vector<int> { 1 });
    EXPECT_TRUE (get (1).isInt());
    EXPECT_EQ ((int) get (1), 2);
    EXPECT_EQ (shown, 0) << "the binding does not hear its own write";
}

TEST_F (ParamBindingTest, ASwitchOfItsOwnRulesLeavesAValueWithoutAPositionAlone)
{
    auto s = makeSwitch (3);
    // positions stand for 10, 20 and 30
    QVTL_SwitchBinding binding (
        *s,
        params,
        0,
        [] (const QVTL_SettingsSwitch& sw) { return var ((sw.getSelectedIndex() + 1) * 10); },
        [] (const var& value, const QVTL_SettingsSwitch&) -> std::optional<int>
        {
            // The first lambda maps a selection to a value, and this one maps a value back to a
            // position or nullopt. For example, 20 gives 20 / 10 - 1 = 1. 25 fails v % 10 == 0, so
            // it gives nullopt. 0 fails v >= 10, so follow() leaves the switch at -1.
            const auto v = (int) value;
            return v % 10 == 0 && v >= 10 && v <= 30 ? std::optional<int> (v / 10 - 1) : std::nullopt;
        });
    binding.follow();
    EXPECT_EQ (s->getSelectedIndex(), -1) << "0 has no position";

    set (0, 20);
    EXPECT_EQ (s->getSelectedIndex(), 1);
    set (0, 25);
    EXPECT_EQ (s->getSelectedIndex(), 1) << "left as it was";

    // Position 2 is written as (2 + 1) * 10 = 30.
    press (*s, 2);
    EXPECT_EQ ((int) get (0), 30);
}

TEST_F (ParamBindingTest, AToggleLightsForATrueValueAndWritesOneOrTrue)
{
    struct Case
    {
        QVTL_ToggleBinding::Written written;
        var lit, unlit;
    };
    // Written chooses whether a press stores int 1/0 or bool true/false. The lit and unlit columns
    // hold the values expected in each mode.
    const Case cases[] = { { QVTL_ToggleBinding::Written::asInt, 1, 0 },
                           { QVTL_ToggleBinding::Written::asBool, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lit.toString());
        auto box = makeSwitch (1);
        set (2, true);
        QVTL_ToggleBinding binding (*box, params, 2, c.written);
        binding.follow();
        EXPECT_EQ (box->getSelectedIndex(), 0);

        // Any non-zero value lights the box: 5 shows index 0, while 0 and false show -1. The last
        // value set is 1, so the box is lit before the presses below.
        for (const auto& [value, index] : { std::pair<var, int> { 0, -1 },
                                            std::pair<var, int> { 5, 0 },
                                            std::pair<var, int> { false, -1 },
                                            std::pair<var, int> { 1, 0 } })
        {
            set (2, value);
            EXPECT_EQ (box->getSelectedIndex(), index) << value.toString();
        }

        heard.calls.clear();
        // Because the box starts lit, the first press writes the unlit value and the second writes
        // the lit one. Both writes must match the type of the chosen mode.
        press (*box, 0);
        press (*box, 0);
        ASSERT_EQ (heard.calls.size(), 2u);
        for (const auto& call : heard.calls)
            EXPECT_EQ (call.value.isBool(), c.lit.isBool());
        EXPECT_TRUE (heard.calls[0].value == c.unlit) << "unlit first: it was lit";
        EXPECT_TRUE (heard.calls[1].value == c.lit);
        EXPECT_EQ (box->getSelectedIndex(), 0);
    }
}

TEST_F (ParamBindingTest, ASliderAndASwatchHearTheirOwnWritesAndSettleOnWhatTheParameterKeeps)
{
    QVTL_FlatSlider slider ("REFERENCE LEVEL");
    slider.setRange (-20.0, 30.0);
    QVTL_SliderBinding shift (slider, params, 0);
    QVTL_PanelColourSwatch swatch (0xff98cfc9);
    QVTL_ColourSwatchBinding colour (swatch, params, 1);
    int shown = 0;
    // Both bindings are cast to their common base so one loop can install onShown and start
    // following. shown is then reset, because follow() has already shown each current value.
    for (auto* b : { (QVTL_ParamBinding*) &shift, (QVTL_ParamBinding*) &colour })
    {
        b->onShown = [&] (const var&) { ++shown; };
        b->follow();
    }
    shown = 0;

    // a value from elsewhere: rounded, without a change report, in the value box
    set (0, 7.4);
    // 7.4 is rounded to 7, and the value box shows it with a sign, as "+7".
    EXPECT_EQ (slider.getValue(), 7.0);
    EXPECT_EQ (slider.getValueBox().getText(), "+7");
    EXPECT_EQ (idsHeard(), std::vector<int> { 0 });

    // moved: a whole number is written and the slider takes it back
    heard.calls.clear();
    // -3.6 becomes the int -4. The parameter keeps -4, and the slider settles on it.
    slider.setValue (-3.6, sendNotificationSync);
    EXPECT_EQ (idsHeard(), std::vector<int> { 0 });
    EXPECT_TRUE (get (0).isInt());
    EXPECT_EQ ((int) get (0), -4);
    EXPECT_EQ (slider.getValue(), -4.0);
    EXPECT_EQ (slider.getValueBox().getText(), "-4");

    // a colour with alpha shows opaque; a pick writes its RGB once
    set (1, (int) 0x00336699);
    // An alpha of 0x00 is replaced by full alpha, so the swatch keeps an opaque 0xff336699.
    EXPECT_EQ (swatch.getKeptColour(), Colour (0xff336699));

    heard.calls.clear();
    DrakColourPicker picker (nullptr);
    picker.setCurrentColour (Colour (0xffd63232), false);
    // The same pick is delivered twice, but only the first changes the value, so parameter 1 is
    // heard only once.
    swatch.changeListenerCallback (&picker);
    swatch.changeListenerCallback (&picker);
    // Masking with 0x00ffffff drops the alpha, leaving the RGB that should be stored.
    const auto rgb = (int) (picker.getCurrentColour().getARGB() & 0x00ffffffu);
    EXPECT_EQ (idsHeard(), std::vector<int> { 1 }) << "the same pick again writes nothing";
    EXPECT_EQ ((int) get (1), rgb);
    EXPECT_EQ (swatch.getKeptColour(), Colour ((uint32) rgb | 0xff000000u));
    // The four shows are: the external 7.4 and the slider's own write for the slider binding, then
    // the external colour and the pick for the swatch binding.
    EXPECT_EQ (shown, 4) << "both bindings showed their own writes too";
}

TEST_F (ParamBindingTest, ATimePickerShowsTheMinuteOfTheDayAndWritesThePickedOne)
{
    QvTimePicker picker;
    QVTL_TimePickerBinding binding (picker, params, 3);
    binding.follow();
    EXPECT_EQ (picker.getMinuteOfDay(), 0);

    // Values wrap within the 1440 minutes of a day: 1500 shows 60, -1 shows 1439, and 1439 stays
    // as it is.
    for (const auto& [value, minute] :
         { std::pair { 1500, 60 }, std::pair { -1, 1439 }, std::pair { 1439, 1439 } })
    {
        set (3, value);
        EXPECT_EQ (picker.getMinuteOfDay(), minute) << value;
    }

    heard.calls.clear();
    // The second argument is true, so the binding hears this change and writes 90.
    picker.setMinuteOfDay (90, true);
    EXPECT_EQ (idsHeard(), std::vector<int> { 3 });
    EXPECT_EQ ((int) get (3), 90);
}

TEST_F (ParamBindingTest, AGroupWriteReachesEveryParameterAndFollowingEndsWhenToldOrWhenTheBindingGoes)
{
    auto s = makeSwitch (2);
    const auto registeredBefore = params.countListenerRegistrations();
    {
        QVTL_SwitchBinding binding (*s, params, 0);
        // onWritten runs after the binding's own write to id 0 and copies the value to ids 1 to 3
        // through writeTo. That produces the heard order 0, 1, 2, 3.
        binding.onWritten = [&binding] (const var& v)
        {
            for (int id = 1; id < numParams; ++id)
                binding.writeTo (id, v);
        };
        binding.follow();
        EXPECT_TRUE (binding.isFollowing());
        // Following adds exactly one registration to the manager.
        EXPECT_EQ (params.countListenerRegistrations(), registeredBefore + 1);

        heard.calls.clear();
        press (*s, 1);
        EXPECT_EQ (idsHeard(), (std::vector<int> { 0, 1, 2, 3 }));
        for (int id = 0; id < numParams; ++id)
            EXPECT_EQ ((int) get (id), 1) << id;

        binding.stopFollowing();
        EXPECT_FALSE (binding.isFollowing());
        // After stopFollowing(), an outside write leaves the switch alone. Calling follow() again
        // shows the current 0 at once.
        set (0, 0);
        EXPECT_EQ (s->getSelectedIndex(), 1) << "no longer follows";

        binding.follow();
        EXPECT_EQ (s->getSelectedIndex(), 0);
    }
    // Destroying the binding at the end of the scope removes its registration, so the count
    // returns to where it started.
    EXPECT_EQ (params.countListenerRegistrations(), registeredBefore);
}
