/*
 * Tests QvTimePicker, which holds a minute of the day in 0..1439. Arrow and page keys step it and
 * wrap around the day, and setMinuteOfDay wraps any integer and reports only when asked and the
 * value changes. Its popup's hour and minute steppers roll over into each other. Further tests
 * check where the popup opens in the parent, and that dismissal is posted as a message that must
 * outlive a deleted picker. The fixture holds the picker in a unique_ptr so one test can delete it
 * early, and records each reported minute next to the picker's value at that moment.
 */
#include "QvGuiTestHarness.h"
#include "QvMessagePump.h"
#include "gui_toolkit/QvLookAndFeel.h"
#include "gui_toolkit/QvTimePicker.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
struct TimePickerTest : ::testing::Test
{
    TimePickerTest()
    {
        parent.setSize (400, 300);
        parent.addAndMakeVisible (*picker);
        picker->setBounds (100, 40, 80, 24);
        // Reading getMinuteOfDay inside the callback shows whether the picker already holds the
        // new value when it reports.
        picker->onTimeChanged = [this] (int minute)
        {
            reports.push_back (minute);
            valueWhenReported.push_back (picker->getMinuteOfDay());
        };
    }

    bool press (int keyCode, ModifierKeys mods = {})
    {
        return picker->keyPressed (KeyPress (keyCode, mods, 0));
    }

    // The stepper's own "+" or "-" button, pressed.
    static void step (Slider& stepper, bool increment)
    {
        // Finds the increment or decrement button among the stepper's children by its text and
        // calls its onClick directly, so no mouse event is needed.
        for (auto* child : stepper.getChildren())
            if (auto* b = dynamic_cast<Button*> (child);
                b != nullptr && b->getButtonText() == (increment ? "+" : "-"))
                return b->onClick();

        FAIL() << "no stepper button";
    }

    // The step is set before showPicker, and the editor belongs to the popup that call opens, so a
    // test takes a new reference after each openEditor.
    QvTimeOfDayEditor& openEditor (int minuteStep)
    {
        picker->setMinuteStep (minuteStep);
        picker->showPicker();
        return picker->getPopup()->getEditor();
    }

    QvLookAndFeel look { QvLookAndFeel::getHubEditorColourScheme() };
    Component parent;
    // Declared after parent, so at teardown the picker is destroyed first; the unique_ptr also
    // lets a test delete it while a message is pending.
    std::unique_ptr<QvTimePicker> picker = std::make_unique<QvTimePicker>();
    std::vector<int> reports, valueWhenReported;
};
} // namespace

TEST_F (TimePickerTest, KeysStepAndWrapAndModifiersLeaveThemAlone)
{
    struct Case
    {
        int start, key;
        int reported;
    };
    // Up and down step one minute, and the page keys an hour, all wrapping around the day: 0 down
    // gives 1439, and 30 minus 60 is -30, which gives 1410.
    const Case cases[] = {
        { 1439, KeyPress::upKey, 0 },        { 0, KeyPress::downKey, 1439 },
        { 30, KeyPress::pageDownKey, 1410 }, { 1410, KeyPress::pageUpKey, 30 },
        { 720, KeyPress::upKey, 721 },
    };

    for (const auto& c : cases)
    {
        picker->setMinuteOfDay (c.start, false);
        reports.clear();
        EXPECT_TRUE (press (c.key));
        EXPECT_EQ (reports, std::vector<int> { c.reported }) << c.start << " key " << c.key;
        EXPECT_EQ (picker->getMinuteOfDay(), c.reported);
    }

    reports.clear();
    // With shift, ctrl or alt held, up is not used, and neither is a letter key. The value stays
    // at 721 from the last case and nothing is reported.
    for (auto mods : { ModifierKeys::shiftModifier, ModifierKeys::ctrlModifier, ModifierKeys::altModifier })
        EXPECT_FALSE (press (KeyPress::upKey, ModifierKeys (mods)));
    EXPECT_FALSE (press ('a'));
    EXPECT_TRUE (reports.empty());
    EXPECT_EQ (picker->getMinuteOfDay(), 721);
}

TEST_F (TimePickerTest, SetMinuteOfDayWrapsAndReportsOnlyChangesItIsAskedTo)
{
    const std::pair<int, int> cases[] = { { 1440, 0 },
                                          { -1440, 0 },
                                          { 1441, 1 },
                                          { -1, 1439 },
                                          { 2 * 1440 + 75, 75 } };
    for (const auto& [given, stored] : cases)
    {
        // Each case first moves to a value other than the expected one, 5 or 0, so the check sees
        // a real change; negatives wrap too, -1 giving 1439.
        picker->setMinuteOfDay (stored == 0 ? 5 : 0, false);
        picker->setMinuteOfDay (given, false);
        EXPECT_EQ (picker->getMinuteOfDay(), stored) << given;
    }
    EXPECT_TRUE (reports.empty());

    // The last case left 75, so asking to report 75 changes nothing and reports nothing; 76
    // changes the value and reports once.
    picker->setMinuteOfDay (75, true);
    picker->setMinuteOfDay (76, true);
    EXPECT_EQ (reports, std::vector<int> { 76 });
}

TEST_F (TimePickerTest, StepperChangesRollOverAndReportOnceWithThePickerUpdated)
{
    picker->setMinuteOfDay (0, false);
    // With step 1, 00:00 minus a minute rolls back to 23:59, and the hour stepper follows to 23.
    // 23:59 plus a minute gives 0, and hour 0 minus one gives 23:00.
    auto& everyMinute = openEditor (1);
    step (everyMinute.getMinuteStepper(), false);
    EXPECT_EQ (reports, std::vector<int> { 1439 }) << "00:00 - 1 minute";
    EXPECT_EQ (valueWhenReported, std::vector<int> { 1439 });
    EXPECT_EQ (everyMinute.getHourStepper().getValue(), 23.0);

    step (everyMinute.getMinuteStepper(), true);
    EXPECT_EQ (reports.back(), 0) << "23:59 + 1 minute";

    step (everyMinute.getHourStepper(), false);
    EXPECT_EQ (reports.back(), 23 * 60) << "hour 0 - 1";

    reports.clear();
    picker->setMinuteOfDay (0, false);
    // With a 5-minute step, minus at 00 stays put, while 00:55 plus 5 rolls into the next hour at
    // 60.
    auto& fiveMinutes = openEditor (5);
    step (fiveMinutes.getMinuteStepper(), false);
    EXPECT_TRUE (reports.empty()) << "step 5 stops at 00";

    picker->setMinuteOfDay (55, false);
    auto& again = openEditor (5);
    step (again.getMinuteStepper(), true);
    EXPECT_EQ (reports, std::vector<int> { 60 }) << "00:55 + 5 minutes";
}

TEST_F (TimePickerTest, TypingPastTheTopRollsOverLikeTheIncrement)
{
    picker->setMinuteOfDay (10 * 60 + 20, false);
    auto& editor = openEditor (1);
    // Child 0 is the fallback; the loop keeps the last Label child of the minute stepper as its
    // text box.
    auto* box = dynamic_cast<Label*> (editor.getMinuteStepper().getChildComponent (0));
    for (auto* child : editor.getMinuteStepper().getChildren())
        if (auto* label = dynamic_cast<Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);

    // At 10:20, typing 75 goes past 59 and gives 11:00 (660), not 11:15, as an increment from 59
    // would.
    box->setText ("75", sendNotificationSync);
    EXPECT_EQ (reports, std::vector<int> { 11 * 60 });
}

TEST_F (TimePickerTest, PopupOpensInTheParentBelowOrAboveItsAnchor)
{
    QvTimePicker orphan;
    orphan.showPicker();
    EXPECT_EQ (orphan.getPopup(), nullptr) << "no parent, no popup";

    EXPECT_TRUE (press (KeyPress::returnKey));
    auto* below = picker->getPopup();
    ASSERT_NE (below, nullptr);
    EXPECT_EQ (below->getParentComponent(), &parent);
    EXPECT_EQ (below->getBounds(), parent.getLocalBounds());
    // The anchor's bottom is 40 + 24 = 64, so the editor begins 14 below it. Its 200 width is
    // centred under the 80-wide anchor: 100 + 40 - 100 = 40.
    EXPECT_EQ (below->getEditor().getBounds(), Rectangle<int> (40, 78, 200, 64));

    picker->setBounds (100, 260, 80, 24); // too close to the bottom
    picker->showPicker();
    auto& above = picker->getPopup()->getEditor();
    EXPECT_EQ (above.getY(), 260 - 66 + 8) << "the 216 x 60 box starts 66 above the anchor";

    writeRender (render (parent), "time_picker_popup_above");
}

TEST_F (TimePickerTest, DismissalIsPostedAndTouchesNoDeletedPicker)
{
    picker->showPicker();
    auto* popup = picker->getPopup();
    // Shift+Escape is left unused, while plain Escape is used but only posts the close. The popup
    // stays until the message loop delivers it.
    EXPECT_FALSE (popup->keyPressed (KeyPress (KeyPress::escapeKey, ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (popup->keyPressed (KeyPress (KeyPress::escapeKey)));
    EXPECT_NE (picker->getPopup(), nullptr) << "closed only when the message arrives";
    qvtest::pumpUntil ([this] { return picker->getPopup() == nullptr; });
    EXPECT_EQ (picker->getPopup(), nullptr);
    // Once closed, only the picker remains a child of parent.
    EXPECT_EQ (parent.getNumChildComponents(), 1);

    picker->showPicker();
    // A mouse-down on the popup's backdrop posts a close. Deleting the picker before it arrives
    // must take the popup out of parent, and the pending message must not touch the deleted
    // picker.
    picker->getPopup()->mouseDown (mouseEvent (*picker->getPopup(), { 2.0f, 2.0f }));
    picker.reset(); // deleted before its dismissal message arrives
    qvtest::pumpPending();
    EXPECT_EQ (parent.getNumChildComponents(), 0) << "the popup went with its picker";
}

TEST_F (TimePickerTest, ClickOpensAndClosesAndLosingTheParentCloses)
{
    picker->mouseDown (mouseEvent (*picker, { 5.0f, 5.0f }));
    EXPECT_NE (picker->getPopup(), nullptr);
    // A second mouse-down on the picker closes the popup the first one opened.
    picker->mouseDown (mouseEvent (*picker, { 5.0f, 5.0f }));
    EXPECT_EQ (picker->getPopup(), nullptr);

    picker->showPicker();
    // Removing the picker from its parent closes an open popup at once, with no messages pumped.
    parent.removeChildComponent (picker.get());
    EXPECT_EQ (picker->getPopup(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}
