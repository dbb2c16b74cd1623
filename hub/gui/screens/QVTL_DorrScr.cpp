/*
 * Builds the LED-bar screen, its type buttons and its settings panel. The type moves through its
 * parameter: the buttons and the panel's switch write it, and parameterHook selects the matching
 * button whenever it changes. The panel's bindings follow the type and colour parameters.
 */
#include "QVTL_DorrScr.h"

#include "QVTL_ScreenLayout.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "hub/gui/meters/MeterSlotHolder.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

namespace
{
namespace ParamId = Drak_ParamId;
} // namespace

// Any side above 0 is the right side; the drop target uses the side as given, while the ids and
// the meter use 0 or 1.
QVTL_DorrScr::QVTL_DorrScr (Drak_EditorServices& editor, int side)
    : Drak_ScreenInterface (juce::qv::toInt (juce::qv::ScreenType::ledBar))
    , DragAndDropTarget_Meter (editor.getProcessor(),
                               juce::qv::meterSlotHolderOf (ParamId::ledBarSlot.of (side)))
    , rightSide (side > 0)
    , nameId (ParamId::ledBarConfigName.of (rightSide ? 1 : 0))
    , colourId (ParamId::ledBarConfigRgb.of (rightSide ? 1 : 0))
    , typeId (ParamId::ledBarType.of (rightSide ? 1 : 0))
    , meter (editor.getProcessor(), rightSide ? 1 : 0)
    , panel (*this, editor)
{
    setName ("Dorrough window");
    meter.setName ("METERS");
    addAndMakeVisible (meter);
    // Starts the hover state from whether the mouse is over the screen or any of its children.
    setMouseOverState (isMouseOver (true));

    typeButtons.onChosen = [this] (int type) { params.setNonAutomatableValue (this, typeId, type); };
    typeButtons.addTo (*this);

    tab.addToScreen();
    meter.addMouseListener (this, true);

    // the drop target hears the name and the colour already
    typeRegistration = params.addNonAutomatableParamListener (this, typeId);
}

// Unregisters in the body, before any member is destroyed.
QVTL_DorrScr::~QVTL_DorrScr() { typeRegistration.reset(); }

void QVTL_DorrScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::panelBackground]);
}

void QVTL_DorrScr::resized()
{
    DragAndDropTarget_Meter::resized();

    tab.layOut (getWidth(), getHeight());
    meter.setBounds (QVTL_ScreenLayout::meterArea());
    typeButtons.layOut();
}

void QVTL_DorrScr::parameterHook (int index, const juce::var& value)
{
    // a type outside 0..4 leaves the buttons as they are
    if (index == typeId)
        typeButtons.select ((int) value);
}

//==============================================================================
QVTL_DorrScr::SettingsPanel::SettingsPanel (QVTL_DorrScr& screen, Drak_EditorServices& editorToUse)
    : QVTL_SettingsPanelFrame (screen, &editorToUse.getParamsManager(), Look::cardInOutline)
    , colourSwatch (editorToUse.getParamsManager(), screen.colourId)
    , typeBinding (typeSwitch, editorToUse.getParamsManager(), screen.typeId)
    , editor (editorToUse)
{
    // The screen's colourId and typeId are declared before its panel, so both are already set when
    // this runs.
    title = "Dorrough";
    cornerSize = 10.0f;

    typeSwitch.setLabels ({ "40A", "40B", "40C", "280D", "280E" });
    // A click opens the editor's picker on the swatch's kept colour.
    colourSwatch.swatch.onMouseDownFunc = [this]
    { editor.openColourPicker (&colourSwatch, colourSwatch.getKeptColour()); };

    addAndMakeVisible (typeSwitch);
    addAndMakeVisible (colourSwatch);
    rows.push_back ({ "Type", &typeSwitch, 2.0f });
    rows.push_back ({ "Colour", &colourSwatch, 2.0f });

    typeBinding.follow();
    colourSwatch.binding.follow();
}

void QVTL_DorrScr::SettingsPanel::resized()
{
    const auto w = getWidth();

    // Each layout sets the corner size to 5 and rebuilds the outline with it.
    cornerSize = 5.0f;
    rebuildOutline();
    titleBar = { 180.0f, 60.0f, (float) w - 360.0f, 40.0f };
    labelColumn = 190.0f;

    // For w = 800, the switch spans x 360..610 and y 110..150. The title bar ends at 620, so the
    // swatch sits at (560, 160) and the card reaches y 210.
    typeSwitch.setBounds (w - 190 - 50 * numTypes, 110, 50 * numTypes, 40);
    colourSwatch.setBounds (juce::roundToInt (titleBar.getRight() - 50.0f - 10.0f),
                            typeSwitch.getBottom() + 10,
                            50,
                            40);

    // the card ends 10 px below the swatch
    card = { 170.0f, 10.0f, (float) w - 340.0f, (float) colourSwatch.getBottom() };
}
