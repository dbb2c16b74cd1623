// The colour swatches of the levels and LED-bar panels with a real picker window, opened as the
// editor opens it: a pick reaches the swatch's owner while its screen stands, and nothing once the
// screen has gone (its type changed) while the picker stayed open.

#include "MeterScreenTestSupport.h"

#include "gui_toolkit/DrakColourPickerWindow.h"
#include "hub/gui/screens/QVTL_DorrScr.h"
#include "hub/gui/screens/QVTL_LevelsScr.h"

#include <functional>
#include <memory>

namespace
{
using namespace metertest;
using namespace qvtest::gui;

/** The editor's colour picker: one window at a time, attached to the swatch that asked. */
struct PickerWindowServices : Drak_EditorServices
{
    explicit PickerWindowServices (Drak_PluginInstance& h) : hub (h) {}

    Drak_PluginInstance& getProcessor() const noexcept override { return hub; }
    Drak_ParamsManager& getParamsManager() const noexcept override { return hub.getDrakParamsManager(); }

    void openColourPicker (DrakColourPicker::Listener* listener, juce::Colour startColour) override
    {
        window.reset();
        window = std::make_unique<DrakColourPickerWindow> (hub);
        auto* picker = window->getPicker();
        ASSERT_NE (picker, nullptr) << "the window finds the editor";

        picker->removeAllListeners();
        picker->setCurrentColour (startColour, false);
        if (auto* row = dynamic_cast<QVTL_PanelColourSwatch*> (listener))
        {
            picker->addChangeListener (row);
            row->swatch.active = true;
            picker->attachSwatch (&row->swatch);
        }
    }

    Drak_PluginInstance& hub;
    std::unique_ptr<DrakColourPickerWindow> window;
};

struct Case
{
    const char* name;
    std::function<std::unique_ptr<juce::Component> (Drak_EditorServices&)> make;
    std::function<QVTL_PanelColourSwatch&(juce::Component&)> swatchOf;
    int colourId; // the parameter a pick reaches
};

using PanelColourPicker = MeterScreenFixture;

TEST_F (PanelColourPicker, APickAfterTheScreenWentReachesNothing)
{
    const std::unique_ptr<juce::AudioProcessorEditor> editor (hub.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // the levels bar's colour follows its node, so the hub is bound to bar 0 there
    set (ParamId::levelsSlots.left.at (0), hubEntry());

    const Case cases[] = {
        { "levels",
          [] (Drak_EditorServices& s) { return std::make_unique<QVTL_LevelsScr> (s, 0); },
          [] (juce::Component& c) -> QVTL_PanelColourSwatch&
          { return *dynamic_cast<QVTL_LevelsScr&> (c).panel.swatches[0]; },
          ParamId::levelConfigRgb (0) },
        { "LED-bar",
          [] (Drak_EditorServices& s) { return std::make_unique<QVTL_DorrScr> (s, 0); },
          [] (juce::Component& c) -> QVTL_PanelColourSwatch&
          { return dynamic_cast<QVTL_DorrScr&> (c).panel.colourSwatch; },
          ParamId::ledBarConfigRgb.left },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PickerWindowServices windowServices (hub);
        auto screen = c.make (windowServices);
        screen->setBounds (0, 0, 800, 480);
        auto& swatch = c.swatchOf (*screen);

        const auto pickAndDeliver = [&] (juce::Colour colour)
        {
            auto* picker = windowServices.window->getPicker();
            picker->setCurrentColour (colour, true);
            qvtest::pumpPending();
            return picker->getCurrentColour();
        };

        swatch.swatch.mouseDown (mouseEvent (swatch.swatch, { 5.0f, 5.0f }));
        ASSERT_NE (windowServices.window, nullptr);
        EXPECT_EQ (windowServices.window->getPicker()->getNumAttachedSwatches(), 1);

        const auto first = pickAndDeliver (juce::Colour (0xff0092ff));
        EXPECT_EQ ((int) get (c.colourId) & 0xffffff, (int) (first.getARGB() & 0xffffffu))
            << "the pick arrives";

        // the side shows another type: the screen goes, the picker stays open
        screen.reset();
        EXPECT_EQ (windowServices.window->getPicker()->getNumAttachedSwatches(), 0);
        const auto before = get (c.colourId);
        pickAndDeliver (juce::Colour (0xffd63232));
        EXPECT_EQ (get (c.colourId), before);

        windowServices.window.reset();
        qvtest::pumpPending();
    }
}
} // namespace
