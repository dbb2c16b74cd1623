// The LED-bar meter on a real hub: the LED law and zones of each type, rebuilds only on a changed
// count, the two-bar and arc layouts, channel roles, non-finite readings, the source switch and
// the hub's own LED-bar meter fed a sine.

#include "HubMeterFixture.h"
#include "QvGuiTestHarness.h"

#include "hub/gui/meters/QVTL_DorroughComponent.h"
#include "shared_names/MeterTypeBits.h"

#include <limits>

namespace
{
namespace ParamId = Drak_ParamId;
using Meter = QVTL_DorroughComponent;
using Record = Meter::Record;

class LedBar : public qvtest::HubMeterFixture
{
protected:
    Meter& makeMeter (int type, juce::int32 role = 1)
    {
        set (ParamId::ledBarType.left, type);
        set (ParamId::ledBarSlot.left, entryFor (0x4e01, role));
        meter = std::make_unique<Meter> (hub, 0);
        meter->setBounds (0, 0, 766, 296);
        readTestLevels();
        return *meter;
    }

    /** The meter reads left and right from now on, until its source is chosen again (a slot or
        type change). */
    void readTestLevels()
    {
        meter->getDataSource().mUpdateCallback = [this] (Record& r)
        {
            r.peak[0] = left;
            r.peak[1] = right;
        };
    }

    /** Enough frames for the smoothing (half the distance a frame) to settle on the reading. */
    void settle (float l, float r)
    {
        left = l;
        right = r;
        for (int frame = 0; frame < 40; ++frame)
            meter->refresh();
    }

    void TearDown() override
    {
        meter.reset();
        HubMeterFixture::TearDown();
    }

    float left = Record::floorLevel, right = Record::floorLevel;
    std::unique_ptr<Meter> meter;
};

TEST_F (LedBar, EachTypeMapsItsRangeOntoFortyLeds)
{
    struct Case
    {
        int type;
        float level;
        int lit;
    };
    const Case cases[] = {
        { 1, -50.0f, 0 }, { 1, -36.0f, 0 },  { 1, -17.0f, 20 }, { 1, -1.0f, 36 },
        { 1, 3.0f, 40 },  { 1, 9.0f, 40 },   { 2, -20.0f, 0 },  { 2, -1.0f, 20 },
        { 2, 9.5f, 30 },  { 2, 20.0f, 40 },  { 2, 19.0f, 39 }, // 21 dB for the upper 20
        { 3, -39.0f, 0 }, { 3, -20.0f, 20 }, { 3, 0.0f, 40 },   { 0, -25.0f, 0 },
        { 0, -6.0f, 20 }, { 0, 11.0f, 37 },  { 4, 14.0f, 40 },  { 7, -6.0f, 20 },
    };
    auto& m = makeMeter (0);
    for (const auto& c : cases)
    {
        set (ParamId::ledBarType.left, c.type);
        m.updateLeds (0, c.level);
        EXPECT_EQ (m.getLitCount (0), c.lit) << "type " << c.type << " at " << c.level;
    }

    // type 0 with 37 lit: green 12, yellow 12 + 10, red 3 (LEDs 24 to 26); 37 to 39 dark
    set (ParamId::ledBarType.left, 0);
    m.updateLeds (0, 11.0f);
    EXPECT_EQ (m.getZoneLitCount (0, 0), 12);
    EXPECT_EQ (m.getZoneLitCount (0, 1), 22);
    EXPECT_EQ (m.getZoneLitCount (0, 2), 3);
    const auto redLit = m.getLitPath (0, 2).getBounds();
    EXPECT_TRUE (redLit.contains (m.getLedOutline (0, 24).getBounds().getCentre()));
    EXPECT_TRUE (redLit.contains (m.getLedOutline (0, 26).getBounds().getCentre()));
    EXPECT_FALSE (m.getLitPath (0, 2).contains (m.getLedOutline (0, 37).getBounds().getCentre()));

    // a type outside 0 to 4 takes the default levels and keeps the zones it had
    set (ParamId::ledBarType.left, 2);
    set (ParamId::ledBarType.left, 9);
    EXPECT_EQ (m.getTable().bottom, -25.0f);
    EXPECT_EQ (m.getTable().boundaries, (std::array<int, 5> { 10, 19, 22, 33, 40 }));
}

TEST_F (LedBar, ALevelWithinOneLedStepRebuildsNothing)
{
    auto& m = makeMeter (1);
    m.updateLeds (0, -17.0f);
    const int rebuilds = m.getLitPathRebuilds();
    for (const float level : { -16.9f, -17.2f, -17.0f, -16.6f })
        m.updateLeds (0, level);
    EXPECT_EQ (m.getLitPathRebuilds(), rebuilds);

    // one more LED in the green zone rebuilds that zone only
    m.updateLeds (0, -16.0f);
    EXPECT_EQ (m.getLitCount (0), 21);
    EXPECT_EQ (m.getLitPathRebuilds(), rebuilds + 1);
    // into the yellow zone: green and yellow change, red does not
    m.updateLeds (0, -3.0f);
    EXPECT_EQ (m.getLitPathRebuilds(), rebuilds + 3);
}

TEST_F (LedBar, ChannelRolesChooseWhatEachBarShows)
{
    struct Case
    {
        int type, role;
        float expectedA, expectedB; // levels whose counts the bars show; NaN: bar B shows nothing
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 3, 0, -10.0f, -10.0f }, // a mono node lights both bars alike
        { 3, 1, -10.0f, -30.0f }, { 0, 0, -10.0f, none }, { 0, 2, -10.0f, none },
        { 0, 3, -30.0f, none },   { 0, 1, -10.0f, none }, // a stereo node shows the louder
        { 2, 5, -10.0f, none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("type ") + juce::String (c.type) + " role " + juce::String (c.role));
        auto& m = makeMeter (c.type, c.role);
        settle (-10.0f, -30.0f);
        EXPECT_EQ (m.getLitCount (0), Meter::litCountFor (c.expectedA, m.getTable()));
        if (std::isnan (c.expectedB))
        {
            for (int zone = 0; zone < Meter::numZones; ++zone)
                EXPECT_EQ (m.getZoneLitCount (1, zone), 0);
        }
        else
        {
            EXPECT_EQ (m.getLitCount (1), Meter::litCountFor (c.expectedB, m.getTable()));
        }
    }
}

TEST_F (LedBar, NonFiniteLevelsLightNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto& m = makeMeter (3);
    for (const float level : { nan, inf, -inf })
    {
        m.updateLeds (0, 0.0f);
        ASSERT_EQ (m.getLitCount (0), 40);
        m.updateLeds (0, level);
        EXPECT_EQ (m.getLitCount (0), 0) << level;
    }

    settle (-5.0f, -5.0f);
    ASSERT_GT (m.getLitCount (1), 0);
    settle (nan, inf);
    EXPECT_EQ (m.getLitCount (0), 0);
    EXPECT_EQ (m.getLitCount (1), 0);
    EXPECT_TRUE (std::isfinite (m.getSmoothed (0)));
    EXPECT_TRUE (std::isfinite (m.getSmoothed (1)));
    settle (-20.0f, -20.0f);
    EXPECT_EQ (m.getLitCount (1), 20);
}

TEST_F (LedBar, SwitchingFromTwoBarsToAnArcHidesBarBAndBendsBarA)
{
    auto& m = makeMeter (3);
    settle (-3.0f, -6.0f);
    ASSERT_GT (m.getLitCount (1), 30);
    const auto straight = m.getLedOutline (0, 39).getBounds();
    EXPECT_EQ (straight.getY(), m.getLedOutline (0, 0).getBounds().getY());
    const auto twoBars = qvtest::gui::render (m);
    qvtest::gui::writeRender (twoBars, "ledbar_type3_two_bars");

    set (ParamId::ledBarType.left, 1);
    EXPECT_EQ (m.getType(), 1);
    EXPECT_FALSE (m.getDataSource().isInternalMeasurement());
    readTestLevels();
    for (int zone = 0; zone < Meter::numZones; ++zone)
    {
        EXPECT_EQ (m.getZoneLitCount (1, zone), 0);
        EXPECT_TRUE (m.getLitPath (1, zone).isEmpty());
    }
    EXPECT_TRUE (m.getLedOutline (1, 0).isEmpty());

    // on the arc the end LEDs sit lower than the middle ones and are mirror images about it
    const auto first = m.getLedOutline (0, 0).getBounds(), middle = m.getLedOutline (0, 20).getBounds(),
               last = m.getLedOutline (0, 39).getBounds();
    EXPECT_GT (first.getY(), middle.getY());
    EXPECT_NEAR (first.getY(), last.getY(), 0.5f);
    EXPECT_LT (first.getX(), middle.getX());

    settle (-3.0f, -6.0f);
    EXPECT_EQ (m.getLitCount (0), 34);
    EXPECT_EQ (m.getZoneLitCount (0, 0), 25);
    EXPECT_FALSE (m.getLitPath (0, 0).isEmpty());
    const auto arc = qvtest::gui::render (m);
    EXPECT_GT (qvtest::gui::countDifferences (twoBars, arc, 30), 10000);
    qvtest::gui::writeRender (arc, "ledbar_type1_arc");
}

TEST_F (LedBar, RendersEachTypeAtSeveralLevels)
{
    for (const int type : { 0, 1, 2, 3 })
    {
        auto& m = makeMeter (type);
        const auto& t = m.getTable();
        const float levels[] = { t.bottom - 5.0f, t.middle, t.top - 2.0f };
        for (size_t i = 0; i < 3; ++i)
        {
            settle (levels[i], levels[2 - i]);
            const auto image = qvtest::gui::render (m);
            qvtest::gui::writeRender (image,
                                      "ledbar_type" + juce::String (type) + "_level"
                                          + juce::String ((int) i));

            // the first LED's centre is dark green unlit and bright green lit
            const auto centre = m.getLedOutline (0, 0).getBounds().getCentre().toInt();
            const auto led = qvtest::gui::pixelAt (image, centre.x, centre.y);
            EXPECT_GT (led.getGreen(), led.getRed()) << type << " " << i;
            EXPECT_EQ (led.getGreen() > 150, m.getLitCount (0) > 0) << type << " " << i;
        }
    }
}

// Neighbouring scale labels keep apart, as in the condensed face the scale was laid out for: on
// the arc the hot range labels every LED ("-1", "0", "1" one LED pitch apart), the two bars every
// second LED.
TEST_F (LedBar, ScaleLabelsDoNotRunIntoEachOther)
{
    auto inkOf = [] (const juce::Path& outline, float grow)
    {
        return qvtest::gui::draw (766,
                                  296,
                                  [&] (juce::Graphics& g)
                                  {
                                      g.setColour (juce::Colours::white);
                                      g.fillPath (outline);
                                      if (grow > 0.0f)
                                          g.strokePath (outline, juce::PathStrokeType (2.0f * grow));
                                  });
    };

    for (int type : { 0, 1, 2, 3 })
    {
        auto& m = makeMeter (type);
        const auto& labels = m.getLabelOutlines();
        ASSERT_GE (labels.size(), 21u) << "type " << type;

        for (size_t i = 0; i + 1 < labels.size(); ++i)
        {
            // label i's ink against label i + 1 grown by 7 pixels: a gap between two labels well
            // wider than the 2 or 3 pixels between the figures of one, so "-13" and "-11" never
            // read as "-13-11"
            const auto a = inkOf (labels[i], 0.0f), b = inkOf (labels[i + 1], 7.0f);
            int touching = 0;
            const auto area =
                labels[i].getBounds().getUnion (labels[i + 1].getBounds()).getSmallestIntegerContainer();
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (qvtest::gui::pixelAt (a, x, y).getAlpha() > 64
                        && qvtest::gui::pixelAt (b, x, y).getAlpha() > 64)
                        ++touching;
            EXPECT_EQ (touching, 0) << "type " << type << ", labels " << i << " and " << i + 1;
        }

        qvtest::gui::writeRender (qvtest::gui::render (m), "ledbar_labels_type" + juce::String (type));
    }
}

TEST_F (LedBar, TheSlotChoosesTheSourceAndTheHubsOwnMeterShowsASine)
{
    auto& m = makeMeter (0);
    struct Case
    {
        const char* what;
        juce::var slot;
        bool internal;
    };
    const Case cases[] = { { "the hub", hubEntry(), true },
                           { "a node", entryFor (0x4e01), false },
                           { "the hub again", hubEntry(), true },
                           { "text", juce::var ("hub"), false } };
    for (const auto& c : cases)
    {
        set (ParamId::ledBarSlot.left, c.slot);
        EXPECT_EQ (m.getDataSource().isInternalMeasurement(), c.internal) << c.what;
    }
    meter.reset();

    set (ParamId::ledBarType.left, 0);
    measureOwn (juce::qv::ScreenType::ledBar, juce::qv::MeterType::ledBar, ParamId::ledBarSlot.left);
    meter = std::make_unique<Meter> (hub, 0);
    meter->setBounds (0, 0, 766, 296);
    ASSERT_TRUE (meter->getDataSource().isInternalMeasurement());

    // a sine peaking at -6 dBFS sits near the middle of type 0's scale: about 20 LEDs
    int frames = 0;
    EXPECT_TRUE (qvtest::pumpUntil (
        [&]
        {
            playSine (1000.0f, 0.5f);
            meter->refresh();
            ++frames;
            return meter->getLitCount (0) >= 17 && meter->getLitCount (0) <= 21 && frames > 50;
        },
        10000))
        << meter->getLitCount (0);
    qvtest::gui::writeRender (qvtest::gui::render (*meter), "ledbar_own_sine");
}
} // namespace
