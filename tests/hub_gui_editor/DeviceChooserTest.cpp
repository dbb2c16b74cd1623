// The device chooser on simulated units: its rows for each unit state, connecting and
// disconnecting through the hub's own auto-connect step, 64-bit connection identifiers, and the
// USB button's colour and blinking.

#include "MenuBarFixture.h"

namespace
{
using namespace qvtest;
using namespace qvtest::gui;
namespace ParamId = Drak_ParamId;
using Item = Drak_HidManager::DeviceListItem;

// Tests call timerCallback with this id themselves, so the auto-connect step runs at once instead
// of waiting for the timer.
constexpr int autoConnectTimer = Drak_PluginInstance::autoConnectTimerId;

class DeviceChooserTest : public MenuBarFixture
{
protected:
    void SetUp() override
    {
        MenuBarFixture::SetUp();
        // The hub's hardware link is downcast so tests can read its bridge and pending bridge. The
        // assertion fails the test if the hub carries a different kind of link.
        link = dynamic_cast<Drak_HidManagerLink*> (hub->getHardwareLink());
        ASSERT_NE (link, nullptr);
    }

    void TearDown() override
    {
        // The second hub, if a test built one, is destroyed before the fixture's own teardown
        // runs.
        other.reset();
        MenuBarFixture::TearDown();
    }

    bool connected() { return (bool) get (ParamId::isConnected); }

    std::shared_ptr<SimulatedHidUnit> plugIdentified (std::uint32_t id)
    {
        return plugIdentifiedUnit (*backend, deviceManager(), id);
    }

    /** Attaches this hub's bridge to the unit, as a choice of the user with the step's own ticks. */
    void attachHub (Drak_PluginInstance& processor, std::uint32_t id)
    {
        auto& hubParams = processor.getDrakParamsManager();
        // The serial is written before shouldBeConnected, so the step already knows which unit to
        // open when connecting is switched on.
        hubParams.setNonAutomatableValue (nullptr, ParamId::connectedDeviceSn, (juce::int64) id);
        hubParams.setNonAutomatableValue (nullptr, ParamId::shouldBeConnected, true);
        // Each poll runs the auto-connect step once and then reads isConnected. An ASSERT in this
        // void helper only returns from the helper, and the calling test goes on.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                processor.timerCallback (autoConnectTimer);
                return (bool) hubParams.getNonAutomatableValue (ParamId::isConnected);
            }));
    }

    /** The rows of the chooser as the bar last filled it, with their item ids. */
    std::vector<std::pair<int, Drak_MenuBar::DeviceComponent*>> rows()
    {
        std::vector<std::pair<int, Drak_MenuBar::DeviceComponent*>> found;
        // Returns an empty list when the bar has no chooser. Each item id is paired with its
        // custom component cast to a row.
        if (auto* chooser = bar->getDeviceChooser())
            for (juce::PopupMenu::MenuItemIterator it (*chooser); it.next();)
                found.emplace_back (
                    it.getItem().itemID,
                    dynamic_cast<Drak_MenuBar::DeviceComponent*> (it.getItem().customComponent.get()));
        return found;
    }

    /** "text | button text (enabled, shown) | blue" of each row. */
    juce::StringArray describeRows()
    {
        juce::StringArray lines;
        for (auto& [id, row] : rows())
        {
            auto& button = row->getButton();
            // A row shows its button text only while the button is its child; otherwise "-".
            // Example: "2 QV Dialrack, connection ID: 12 | DISCONNECT | blue".
            lines.add (juce::String (id) + " " + row->getText() + " | "
                       + (button.getParentComponent() == row ? button.getButtonText() : juce::String ("-"))
                       + (row->isThisHubsUnit() ? " | blue" : ""));
        }
        return lines;
    }

    Drak_MenuBar::DeviceComponent& rowFor (std::int64_t connectionId)
    {
        for (auto& [id, row] : rows())
            if (row->getConnectionId() == connectionId)
                return *row;
        // A missing id records a non-fatal failure and hands back the first row, so the test can
        // carry on.
        ADD_FAILURE() << connectionId;
        return *rows().front().second;
    }

    Drak_HidManagerLink* link = nullptr;
    std::unique_ptr<Drak_PluginInstance> other;
};

TEST_F (DeviceChooserTest, RowsShowWhatEachUnitAllows)
{
    // With connecting off, no unit is opened by the hub on its own; only attachHub attaches.
    set (ParamId::shouldBeConnected, false); // nothing attached by itself
    auto free = plugIdentified (11u);
    auto here = plugIdentified (12u);
    auto elsewhere = plugIdentified (13u);

    // Unit 12 becomes this hub's and unit 13 a second hub's, while 11 stays free. From this hub's
    // view that gives a CONNECT row, a DISCONNECT row in blue, and a row with no button.
    attachHub (*hub, 12u);
    other = makeHubWithHardwareLink();
    attachHub (*other, 13u);

    // The manager's list, and a unit being opened or closed.
    auto units = bar->getDeviceList();
    ASSERT_EQ (units.size(), 3u);
    // A busy unit the manager never listed still gets a row, with no button.
    units.push_back ({ 14, Drak_HidManager::statusBusy, nullptr });
    bar->showDeviceChooser (units);

    EXPECT_EQ (describeRows(),
               juce::StringArray ({ "1 QV Dialrack, connection ID: 11 | CONNECT",
                                    "2 QV Dialrack, connection ID: 12 | DISCONNECT | blue",
                                    "3 QV Dialrack, connection ID: 13 | -",
                                    "4 QV Dialrack, connection ID: 14 | -" }));
    // Item ids start at 1, so only the free unit's and this hub's unit's buttons are enabled.
    for (auto& [id, row] : rows())
        EXPECT_EQ (row->getButton().isEnabled(), id <= 2) << id;

    auto* window = openedMenuWindow();
    ASSERT_NE (window, nullptr);
    writeRender (render (*window), "device_chooser");

    // Clicking beside a button does nothing.
    EXPECT_FALSE (rowFor (11).isTriggeredAutomatically());
}

TEST_F (DeviceChooserTest, ConnectWritesTheChoiceThenAttachesThatUnit)
{
    set (ParamId::shouldBeConnected, false);
    auto first = plugIdentified (21u);
    auto second = plugIdentified (22u);

    // Both writes, in the order they arrive.
    struct WriteOrder : juce::QvParamsManager::NonAutomatableParamListener
    {
        // Records the index of each listened parameter in the order its change arrives.
        void nonAutomatableParamValueChanged (int index, const juce::var&) override { ids.push_back (index); }
        std::vector<int> ids;
    } order;
    const auto h1 = params().addNonAutomatableParamListener (&order, ParamId::shouldBeConnected, true);
    const auto h2 = params().addNonAutomatableParamListener (&order, ParamId::connectedDeviceSn, true);

    bar->openDeviceSelector();
    ASSERT_NE (openedMenuWindow(), nullptr);
    // (5, 5) lies inside the button, so the click lands on it rather than on the row.
    click (rowFor (22).getButton(), { 5.0f, 5.0f });

    // shouldBeConnected is written before the serial.
    EXPECT_EQ (order.ids, (std::vector<int> { ParamId::shouldBeConnected, ParamId::connectedDeviceSn }));
    EXPECT_EQ ((juce::int64) get (ParamId::connectedDeviceSn), 22);
    EXPECT_EQ (openedMenuWindow(), nullptr) << "closed";
    EXPECT_TRUE (rows().empty()) << "and emptied";

    // The step ran at once: the bridge is attached and the unit opens for it.
    ASSERT_NE (link->getBridge(), nullptr);
    EXPECT_TRUE (pumpUntil ([this] { return connected(); }));
    EXPECT_TRUE (second->isOpen());
    EXPECT_FALSE (first->isOpen());
}

TEST_F (DeviceChooserTest, ConnectingElsewhereDropsTheBridgeFirst)
{
    set (ParamId::shouldBeConnected, false);
    auto first = plugIdentified (31u);
    auto second = plugIdentified (32u);
    attachHub (*hub, 31u);

    bar->openDeviceSelector();
    click (rowFor (32).getButton(), { 5.0f, 5.0f });

    // Released at once; the step waits until the processor has heard it is disconnected.
    EXPECT_EQ (link->getBridge(), nullptr);
    // The step is left on its timer at 1000 ms. The test then drives it by hand until the new
    // bridge exists.
    EXPECT_TRUE (hub->isTimerRunning (autoConnectTimer));
    EXPECT_EQ (hub->getTimerInterval (autoConnectTimer), 1000);

    ASSERT_TRUE (pumpUntil (
        [this]
        {
            hub->timerCallback (autoConnectTimer);
            return connected() && link->getBridge() != nullptr;
        }));
    EXPECT_TRUE (pumpUntil ([&] { return second->isOpen() && ! first->isOpen(); }));
    EXPECT_EQ ((juce::int64) get (ParamId::connectedDeviceSn), 32);
}

TEST_F (DeviceChooserTest, DisconnectDropsTheBridgeAndStopsConnecting)
{
    auto unit = plugIdentified (41u);
    attachHub (*hub, 41u);

    bar->openDeviceSelector();
    ASSERT_NE (openedMenuWindow(), nullptr);
    // Unit 41 is this hub's own, so its row's button is the disconnect one.
    click (rowFor (41).getButton(), { 5.0f, 5.0f });
    EXPECT_EQ (openedMenuWindow(), nullptr);

    EXPECT_FALSE ((bool) get (ParamId::shouldBeConnected));
    EXPECT_EQ (link->getBridge(), nullptr);
    // The timer keeps running after a disconnect. The final callback shows it creates no pending
    // bridge while shouldBeConnected is false.
    EXPECT_TRUE (hub->isTimerRunning (autoConnectTimer));
    EXPECT_TRUE (rows().empty());
    EXPECT_TRUE (pumpUntil ([&] { return ! connected() && ! unit->isOpen(); }));

    // The step does nothing while connecting is off.
    hub->timerCallback (autoConnectTimer);
    EXPECT_EQ (link->getPendingBridge(), nullptr);
}

TEST_F (DeviceChooserTest, RowsKeepTheWholeIdentifier)
{
    // Two units whose identifiers share their low 32 bits, one whose low bits are 0, a negative
    // one, and one not identified yet.
    const std::int64_t high7a = (std::int64_t (1) << 32) | 7, high7b = (std::int64_t (2) << 32) | 7;
    const std::int64_t lowZero = std::int64_t (3) << 32;
    set (ParamId::shouldBeConnected, false);
    bar->showDeviceChooser (
        { { high7a, Drak_HidManager::statusFree, nullptr },
          { high7b, Drak_HidManager::statusFree, nullptr },
          { lowZero, Drak_HidManager::statusFree, nullptr },
          { -5, Drak_HidManager::statusFree, nullptr },
          { juce::HidDevice::unknownConnectionId, Drak_HidManager::statusFree, nullptr } });

    // The unidentified unit shows its identifier as -1 and gets no button. A negative identifier
    // that is not that value still gets CONNECT.
    EXPECT_EQ (describeRows(),
               juce::StringArray ({ "1 QV Dialrack, connection ID: 4294967303 | CONNECT",
                                    "2 QV Dialrack, connection ID: 8589934599 | CONNECT",
                                    "3 QV Dialrack, connection ID: 12884901888 | CONNECT",
                                    "4 QV Dialrack, connection ID: -5 | CONNECT",
                                    "5 QV Dialrack, connection ID: -1 | -" }));

    // The chooser is filled again on each pass because a click closes and empties it. Picking
    // high7b or lowZero must store the whole 64-bit value, not the part it shares with another
    // row.
    for (const auto id : { high7b, lowZero })
    {
        bar->showDeviceChooser ({ { high7a, Drak_HidManager::statusFree, nullptr },
                                  { high7b, Drak_HidManager::statusFree, nullptr },
                                  { lowZero, Drak_HidManager::statusFree, nullptr } });
        click (rowFor (id).getButton(), { 5.0f, 5.0f });
        EXPECT_EQ ((juce::int64) get (ParamId::connectedDeviceSn), id);
        EXPECT_TRUE ((bool) get (ParamId::shouldBeConnected));
    }
}

TEST_F (DeviceChooserTest, RowLayoutAndLook)
{
    // The three rows differ only in their identifier and two flags. The renders below compare the
    // highlighted blue row with the grey plain one.
    Drak_MenuBar::DeviceComponent plain (*bar, -5, false, true);
    Drak_MenuBar::DeviceComponent own (*bar, 1234567, true, true);
    Drak_MenuBar::DeviceComponent elsewhere (*bar, 99, true, false);

    for (auto* row : { &plain, &own, &elsewhere })
    {
        int w = 0, h = 0;
        row->getIdealSize (w, h);
        EXPECT_EQ (std::make_pair (w, h), std::make_pair (400, 25));
        row->setSize (w, h);
        row->setVisible (true);
    }
    // In the 400 × 25 row, the 78 wide button ends at 398, leaving a 2 pixel margin. It also has 2
    // pixels above and below its 21 pixel height.
    EXPECT_EQ (plain.getButton().getBounds(), juce::Rectangle<int> (320, 2, 78, 21));

    own.setHighlighted (true);
    const auto highlighted = render (own);
    const auto unlit = render (plain);
    writeRender (highlighted, "device_row_own_highlighted");
    writeRender (unlit, "device_row_negative");
    writeRender (render (elsewhere), "device_row_without_button");

    // The highlight's gradient passes 0xff282828 half-way down, between rows 2 and 22 only.
    EXPECT_TRUE (sameColour (pixelAt (highlighted, 5, 12), juce::Colour (0xff282828), 3));
    // Row 0 lies above the gradient's band, so it stays transparent even when highlighted.
    EXPECT_EQ (pixelAt (highlighted, 5, 0).getAlpha(), 0);
    EXPECT_EQ (pixelAt (unlit, 5, 12).getAlpha(), 0);

    // This hub's unit in blue, the others in grey.
    const juce::Rectangle<int> text (10, 0, 300, 25);
    EXPECT_GT (countColour (highlighted, text, juce::Colour (0xff0092ff), 40), 40);
    EXPECT_EQ (countColour (unlit, text, juce::Colour (0xff0092ff), 40), 0);
    EXPECT_GT (countColour (unlit, text, juce::Colour (0xffb3b6bd), 40), 40);
}

TEST_F (DeviceChooserTest, UsbButtonShowsTheConnectionState)
{
    set (ParamId::shouldBeConnected, false);
    auto& usb = bar->getUsbButton();
    const juce::Colour idle (0xffb3b6bd), connectedColour (0xff0092ff);

    // The shown colour is whichever of blue or grey covers more pixels at tolerance 2. The answer
    // does not hang on exact anti-aliasing.
    const auto shownColour = [&usb]
    {
        const auto image = render (usb);
        return countColour (image, image.getBounds(), juce::Colour (0xff0092ff), 2)
                       > countColour (image, image.getBounds(), juce::Colour (0xffb3b6bd), 2)
                   ? juce::String ("connected")
                   : juce::String ("idle");
    };

    // No unit: steady idle.
    EXPECT_FALSE (usb.isBlinking());
    EXPECT_EQ (usb.offColour, idle);
    writeRender (render (usb), "usb_no_unit");

    // A unit listed, none connected: blinking every 500 ms, starting idle.
    auto unit = plugIdentified (51u);
    // The unit appears in the list through the backend rather than at once, so the test pumps
    // until the button starts blinking.
    ASSERT_TRUE (pumpUntil ([&usb] { return usb.isBlinking(); }));
    EXPECT_EQ (usb.getBlinkTimerIntervalMs(), 500);
    EXPECT_EQ (shownColour(), "idle");
    // Flips to the blink's other phase by hand instead of waiting 500 ms.
    usb.toggleBlink();
    EXPECT_EQ (shownColour(), "connected");
    writeRender (render (usb), "usb_units_listed_blink_on");

    // Connected: steady in the connected colour, whatever the list holds.
    set (ParamId::isConnected, true);
    EXPECT_FALSE (usb.isBlinking());
    EXPECT_EQ (usb.offColour, connectedColour);
    writeRender (render (usb), "usb_connected");
    // A list refresh while connected must not restart the blinking.
    bar->connectionListChanged();
    EXPECT_FALSE (usb.isBlinking());

    // Not connected again, then unplugged: the blinking stops in the idle colour.
    set (ParamId::isConnected, false);
    // The unit is still listed, so dropping the connection starts the blinking again at once.
    EXPECT_TRUE (usb.isBlinking());
    backend->unplug (unit);
    // Once the only unit is unplugged the list is empty, and the button goes back to steady idle.
    ASSERT_TRUE (pumpUntil ([&usb] { return ! usb.isBlinking(); }));
    EXPECT_EQ (usb.offColour, idle);
    EXPECT_EQ (shownColour(), "idle");
}
} // namespace
