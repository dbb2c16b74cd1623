/*
 * Tests the clock component: its static time and counter formatters, the displays it builds from
 * stored parameters, and how it reacts to parameter changes on its own screen and not on the
 * other. ClockParams builds a parameter table with one entry per ParamId and seeds each screen's
 * clock values directly. The fixture's set then writes through the params manager, so the clock's
 * listeners see each change. A layout test checks the bounds and outlines at 760x370, and a sheet
 * of several looks is compared with a golden image.
 */
#include "QvGuiTestHarness.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/QVTL_ClockComponent.h"
#include "hub/params/Drak_ParamIds.h"

using namespace juce;
using namespace qvtest::gui;

namespace
{
namespace ParamId = Drak_ParamId;

/** The hub's non-automatable table with the clock defaults, without the hub's settings file. */
struct ClockParams : QvParamsManager
{
    // One empty non-automatable parameter is added per id first, so that init's index into
    // nonAutomatableParameters exists for every clock id.
    ClockParams()
    {
        for (int i = 0; i < ParamId::numParameters; ++i)
            addNonAutomatableParameter ({});

        for (int screen : { 0, 1 })
        {
            // The same defaults go to both screens, so a clock built for either screen starts from
            // identical values.
            init (ParamId::clockColour.of (screen), (int) 0xff6fea1f);
            init (ParamId::clockAlarmColour.of (screen), (int) 0xffef4206);
            // A false alarm flag means the alarm is due, so the session display starts in the
            // alarm colour.
            init (ParamId::clockAlarm.of (screen), false);
            init (ParamId::clockTimeFormat.of (screen), 1);
            // Time of day packs the hour times 256 plus the minute: 9 * 256 + 5 shows as "09:05".
            init (ParamId::clockData.of (screen), 9 * 256 + 5);
            init (ParamId::clockCounter.of (screen), 0);
        }
    }

    // Assigns the stored value directly rather than through setNonAutomatableValue, the path set
    // uses.
    void init (int id, const var& value) { nonAutomatableParameters[id]->value = value; }
};

Colour segmentOn (Drak_7SegDisplay& d) { return d.findColour (Drak_7SegDisplay::segmentOnColourId); }

const Colour clockGreen { 0xff6fea1f }, alarmOrange { 0xffef4206 };

struct ClockComponent : ::testing::Test
{
    ClockParams params;
    // Goes through setNonAutomatableValue so the clock reacts as it does to a real change; the
    // screen defaults to 0, the left one.
    void set (ParamId::Pair id, const var& value, int screen = 0)
    {
        params.setNonAutomatableValue (nullptr, id.of (screen), value);
    }
};
} // namespace

TEST (ClockTexts, TimeOfDayAndCounter)
{
    struct TimeCase
    {
        int hour, minute;
        bool twentyFour;
        const char* expected;
    };

    // In 12-hour form hour 0 shows as 12 AM, hour 12 as 12 PM, and hour 13 as 01 PM.
    const TimeCase times[] = {
        { 9, 5, true, "09:05" },       { 23, 59, true, "23:59" },     { 0, 5, false, "12:05 AM" },
        { 11, 59, false, "11:59 AM" }, { 12, 0, false, "12:00 PM" },  { 12, 30, false, "12:30 PM" },
        { 13, 0, false, "01:00 PM" },  { 23, 59, false, "11:59 PM" },
    };
    for (const auto& t : times)
        EXPECT_EQ (QVTL_ClockComponent::timeText (t.hour * 256 + t.minute, t.twentyFour), t.expected)
            << t.hour << ":" << t.minute;

    // 3661 s is 1 h 1 min 1 s. 359999 s is the largest shown value, 99:59:59. Both 360000 s (100
    // hours) and negative counts show zeros.
    const std::pair<int, const char*> counters[] = { { 0, "00:00:00" },
                                                     { 3661, "01:01:01" },
                                                     { 360000, "00:00:00" },
                                                     { 359999, "99:59:59" },
                                                     { -5, "00:00:00" } };
    for (const auto& [seconds, expected] : counters)
        EXPECT_EQ (QVTL_ClockComponent::counterText (seconds), expected) << seconds;
}

TEST_F (ClockComponent, ShowsTheStoredValuesFromTheStart)
{
    // The stored values appear at construction, before any parameter changes.
    QVTL_ClockComponent clock (params, 0);
    EXPECT_EQ (clock.getClockDisplay().getText(), "09:05");
    EXPECT_EQ (clock.getSessionDisplay().getText(), "00:00:00");
    EXPECT_EQ (segmentOn (clock.getClockDisplay()), clockGreen);
    EXPECT_EQ (segmentOn (clock.getSessionDisplay()), alarmOrange) << "the alarm flag is false: due";
    for (auto* d : { &clock.getClockDisplay(), &clock.getSessionDisplay() })
    {
        EXPECT_EQ (d->findColour (Drak_7SegDisplay::backgroundColourId),
                   QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
        EXPECT_EQ (d->findColour (Drak_7SegDisplay::segmentOffColourId), Colours::black);
        EXPECT_TRUE (d->isVisible());
    }
}

TEST_F (ClockComponent, ReactionsToItsParameters)
{
    QVTL_ClockComponent clock (params, 1);
    const Colour blue { 0xff123456 }, teal { 0xffabcdef };

    struct ColourStep
    {
        const char* what;
        ParamId::Pair id;
        var value;
        Colour clockOn, sessionOn;
    };

    // clang-format off
    const ColourStep colourSteps[] = {
        { "colour while due",             ParamId::clockColour,      0x123456,         blue, alarmOrange },
        { "alarm not due",                ParamId::clockAlarm,       true,             blue, blue },
        { "alarm colour shows at once",   ParamId::clockAlarmColour, (int) 0x80abcdef, blue, teal },
        { "alarm again picks its colour", ParamId::clockAlarm,       true,             blue, blue },
        { "alarm due",                    ParamId::clockAlarm,       false,            blue, teal },
    };
    // clang-format on

    for (const auto& s : colourSteps)
    {
        set (s.id, s.value, 1);
        EXPECT_EQ (segmentOn (clock.getClockDisplay()), s.clockOn) << s.what;
        EXPECT_EQ (segmentOn (clock.getSessionDisplay()), s.sessionOn) << s.what;
    }

    struct TextStep
    {
        const char* what;
        ParamId::Pair id;
        int value;
        const char* clockText;
        const char* sessionText;
    };

    // clang-format off
    const TextStep textSteps[] = {
        { "12-hour",   ParamId::clockTimeFormat, 0,            "09:05 AM", "00:00:00" },
        { "afternoon", ParamId::clockData,       15 * 256 + 7, "03:07 PM", "00:00:00" },
        { "24-hour",   ParamId::clockTimeFormat, 1,            "15:07",    "00:00:00" },
        { "counter",   ParamId::clockCounter,    3661,         "15:07",    "01:01:01" },
    };
    // clang-format on

    for (const auto& s : textSteps)
    {
        set (s.id, s.value, 1);
        EXPECT_EQ (clock.getClockDisplay().getText(), s.clockText) << s.what;
        EXPECT_EQ (clock.getSessionDisplay().getText(), s.sessionText) << s.what;
    }

    // the left screen's parameters are not this clock's
    set (ParamId::clockCounter, 5, 0);
    // The counter keeps the right screen's 3661 s after the left screen's counter changes.
    EXPECT_EQ (clock.getSessionDisplay().getText(), "01:01:01");
}

TEST_F (ClockComponent, LayoutAt760By370)
{
    QVTL_ClockComponent clock (params, 0);
    clock.setSize (760, 370);

    // Both displays are 680x141 at x 40. The second starts 191 px below the first, at y 221.
    EXPECT_EQ (clock.getClockDisplay().getBounds(), Rectangle<int> (40, 30, 680, 141));
    EXPECT_EQ (clock.getSessionDisplay().getBounds(), Rectangle<int> (40, 221, 680, 141));

    // The outlines: strokes 1 wide (half a pixel either side) around (1, 1, 759, 172) and (1, 192, 759, 172).
    const auto bounds = clock.getDecorationPath().getBounds();
    // The rectangles (1, 1, 759, 172) and (1, 192, 759, 172), stroked 1 px wide, reach from 0.5 to
    // 760.5 across and from 0.5 to 192 + 172 + 0.5 = 364.5 down.
    EXPECT_NEAR (bounds.getX(), 0.5f, 0.01f);
    EXPECT_NEAR (bounds.getY(), 0.5f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), 760.5f, 0.01f);
    EXPECT_NEAR (bounds.getBottom(), 364.5f, 0.01f);

    const auto image = render (clock);
    writeRender (image, "clock_component_layout");
    const Colour ink { 0xffeeeeee };
    // Counts pixels within 40 of the caption ink 0xffeeeeee.
    auto inkIn = [&image, ink] (Rectangle<int> area) { return countColour (image, area, ink, 40); };

    // captions bottom-aligned in (190, 0, 380, 30) and (190, 191, 380, 30), between the frames' edges
    EXPECT_GT (inkIn ({ 190, 5, 380, 25 }), 150);
    EXPECT_GT (inkIn ({ 190, 196, 380, 25 }), 150);
    // Strips left and right of the centred captions hold no caption ink.
    EXPECT_EQ (inkIn ({ 35, 5, 150, 20 }), 0);
    EXPECT_EQ (inkIn ({ 575, 5, 150, 20 }), 0);
    for (const auto& edge : { Point<int> (380, 1),
                              Point<int> (380, 173),
                              Point<int> (380, 192),
                              Point<int> (380, 364),
                              Point<int> (1, 86),
                              Point<int> (1, 278) })
        EXPECT_GT (pixelAt (image, edge.x, edge.y).getPerceivedBrightness(), 0.3f) << edge.toString();

    // a layout again holds one set of captions and outlines
    const auto once = clock.getDecorationPath();
    // Laying out again, and resizing away and back, must replace the captions and outlines rather
    // than add to them.
    clock.resized();
    clock.setSize (760, 371);
    clock.setSize (760, 370);
    EXPECT_TRUE (clock.getDecorationPath() == once);
}

// The clock in 24-hour and 12-hour format (AM and PM), with the session display in the clock
// colour and in the alarm colour, a display that shows "--:--" and one too small for digits,
// for a person to look at (gui_renders/hub_gui_meters/clock_sheet.png); flat shapes from
// constants and one embedded face, so the sheet is a golden.
TEST_F (ClockComponent, Sheet)
{
    struct Look
    {
        int format, timeOfDay, counter;
        bool notDue;
    };

    // The first look is 21:41 in 24-hour form with a counter of 3 h 25 min 7 s = 03:25:07. The
    // last shows the counter's largest value, 99:59:59.
    const Look looks[] = { { 1, 21 * 256 + 41, 3 * 3600 + 25 * 60 + 7, true },
                           { 0, 0 * 256 + 5, 59, true },
                           { 0, 12 * 256 + 30, 7 * 3600 + 45 * 60, false },
                           { 0, 23 * 256 + 59, 99 * 3600 + 59 * 60 + 59, false } };

    // Two columns of 770 and two rows of 380, plus 160 px below for the two bare displays.
    Image sheet (Image::ARGB, 2 * 770, 2 * 380 + 160, true);
    Graphics g (sheet);
    g.fillAll (Colour (0xff303030));

    for (int i = 0; i < 4; ++i)
    {
        const auto& look = looks[i];
        set (ParamId::clockTimeFormat, look.format);
        set (ParamId::clockData, look.timeOfDay);
        set (ParamId::clockCounter, look.counter);
        set (ParamId::clockAlarm, look.notDue);

        // A new clock is built after the parameters are set, so each one shows its look from
        // construction.
        QVTL_ClockComponent clock (params, 0);
        clock.setSize (760, 370);
        g.drawImageAt (render (clock), 5 + (i % 2) * 770, 5 + (i / 2) * 380);
    }

    // The first display has no text set and the second is too small for digits. Both must still
    // render into the sheet.
    Drak_7SegDisplay dashes, tooSmall;
    dashes.setSize (680, 141);
    tooSmall.setSize (30, 4);
    tooSmall.setText ("12:34");
    g.drawImageAt (render (dashes), 5, 2 * 380 + 10);
    g.drawImageAt (render (tooSmall), 700, 2 * 380 + 10);

    writeRender (sheet, "clock_sheet");
    EXPECT_TRUE (matchesGolden (sheet, "clock_sheet"));
}
