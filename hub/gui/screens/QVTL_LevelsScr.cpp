/*
 * Builds one side's levels screen. It holds the bar component, a reset button that fades in when
 * the pointer comes near it, and the settings panel that the tab slides in. The screen listens to
 * the side's last scale label and to each slot parameter. The label sets the bars' scale range,
 * and each slot tells the bars whether it binds the hub. The panel binds each track's name, colour
 * and slot parameters to its rows and swatches, and passes what it reads on to the bars. The
 * panel's scale and type switches each write all eight of the side's parameters of their kind.
 */
#include "QVTL_LevelsScr.h"

#include "QVTL_ScreenLayout.h"
#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvWidgetStyle.h"
#include "hub/node_link/Drak_NodesManager.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "hub/processor/Drak_PluginInstance.h"
#include "shared_names/ScreenType.h"

#include <cmath>
#include <cstdlib>

namespace
{
namespace ParamId = Drak_ParamId;
// A copy of the class's track count, so the file-local helpers below can size their arrays with
// it.
constexpr int numTracks = QVTL_LevelsScr::numTracks;
} // namespace

// Any nonzero side counts as side 1. The slot id comes from that side's own slot range, while the
// other four ids use the bar index. With eight tracks, side 1 track 2 gives bar 10.
QVTL_LevelsScr::TrackIds QVTL_LevelsScr::TrackIds::of (int side, int track) noexcept
{
    const auto s = side != 0 ? 1 : 0;
    const auto bar = s * numTracks + track; // the bars count on across both screens
    return { ParamId::levelsSlots.of (s).at (track),
             ParamId::levelConfigName (bar),
             ParamId::levelConfigRgb (bar),
             ParamId::levelConfigScaleLabel (bar),
             ParamId::levelConfigRms (bar) };
}

//==============================================================================
QVTL_LevelsScr::QVTL_LevelsScr (Drak_EditorServices& editorToUse, int screenSide)
    : Drak_ScreenInterface (juce::qv::toInt (juce::qv::ScreenType::levels))
    , side (screenSide != 0 ? 1 : 0)
    , editor (editorToUse)
    , params (editorToUse.getParamsManager())
    , registry (editorToUse.getProcessor().getNodesManager())
    , levels (editorToUse.getProcessor(), side)
    , panel (*this, editorToUse)
    , scaleBottomId (TrackIds::of (side, numTracks - 1).scaleLabel)
{
    levels.setName ("METERS");
    addAndMakeVisible (levels);

    // The component ID, not the name, is what actionListenerCallback matches in the animator's end
    // message.
    resetButton.setName ("RESET ALL CLIPS");
    resetButton.setComponentID ("ResetClip");
    // The button is a one-shot trigger: a click runs resetAllClips and leaves no toggled state
    // behind.
    resetButton.setClickingTogglesState (false);
    resetButton.onClick = [this] { resetAllClips(); };
    // transparent and hidden until the pointer comes near: it takes no click unseen
    resetButton.setAlpha (0.0f);
    // Keeps the button above its sibling components in z-order.
    resetButton.setAlwaysOnTop (true);
    // Added without being made visible, so it starts hidden as well as transparent.
    addChildComponent (resetButton);

    tab.addToScreen();
    // Deep listening sends moves over the bars and over the button itself to mouseMove, so the
    // nearness test still runs while the pointer is over a child.
    levels.addMouseListener (this, true);
    resetButton.addMouseListener (this, true);

    // End-of-animation messages reach actionListenerCallback, which hides the button once a
    // fade-out is done.
    animator.addActionListener (this);

    // The handles are kept in registrations. The screen listens to the last track's scale label,
    // which is the bottom of the scale, and to each track's slot.
    registrations.push_back (params.addNonAutomatableParamListener (this, scaleBottomId));
    for (int track = 0; track < numTracks; ++track)
        registrations.push_back (
            params.addNonAutomatableParamListener (this, TrackIds::of (side, track).slot));
}

QVTL_LevelsScr::~QVTL_LevelsScr()
{
    // Detached in the body, so the animator stops calling back before any member is destroyed.
    animator.removeActionListener (this);
    // Clearing here drops the handles before the members they refer to are destroyed, because C++
    // runs the destructor body before it destroys the members.
    registrations.clear();
}

//==============================================================================
void QVTL_LevelsScr::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
}

void QVTL_LevelsScr::resized()
{
    const auto w = getWidth(), h = getHeight();
    tab.layOut (w, h);
    // Centres a 190 by 40 button across the width and puts it 140 px above the bottom. With a
    // width of 800, x is 305.
    resetButton.setBounds ((w - 190) / 2, h - 140, 190, 40);
    levels.setBounds (QVTL_ScreenLayout::displayArea());
}

// The attachment re-checks on each visibility change, so the per-frame refresh runs only while the
// screen is shown.
void QVTL_LevelsScr::visibilityChanged() { refreshAttachment.update(); }

void QVTL_LevelsScr::refresh()
{
    // the bars repaint what changed in them; a whole repaint would redraw (and blend the
    // frame's glass over) the whole opening every display frame
    levels.refresh();
}

//==============================================================================
void QVTL_LevelsScr::mouseMove (const juce::MouseEvent& e)
{
    // The button's bounds grow by resetReach (70 px) on every side. The point is taken in screen
    // coordinates because the event may come from a child. A button at x 305 and 190 wide reacts
    // from x 235 to x 565.
    const auto near =
        resetButton.getBounds().expanded (resetReach).contains (e.getEventRelativeTo (this).getPosition());
    // A fade starts only when nearness changes, so moves within the zone or outside it do not
    // restart the animation.
    if (near != resetShown)
        fadeReset (near);
}

void QVTL_LevelsScr::mouseExit (const juce::MouseEvent& e)
{
    // leaving the screen for one of its children is no leaving
    if (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;

    // The button fades out only if it is shown or fading in.
    if (resetShown)
        fadeReset (false);
}

void QVTL_LevelsScr::fadeReset (bool show)
{
    // The flag is set before the slide starts, so the end callback compares against the state that
    // was asked for.
    resetShown = show;
    // The bounds stay the same and only the alpha changes: 1 to fade in, 0 to fade out.
    QVTL_SettingsTab::slide (animator, resetButton, resetButton.getBounds(), show ? 1.0f : 0.0f);
}

// An end message for the button hides it only while resetShown is false. If a fade-in began after
// the fade-out, the flag is true and the button stays.
void QVTL_LevelsScr::actionListenerCallback (const juce::String& message)
{
    // the fade-in shows the button again at its start
    if (! resetShown && message == "AnimEnd: " + resetButton.getComponentID())
        resetButton.setVisible (false);
}

void QVTL_LevelsScr::resetAllClips()
{
    // the change is the request: each trigger flips, and every listener of it clears its bar
    for (int track = 0; track < numTracks; ++track)
    {
        // The reset trigger of this side's track.
        const auto id = ParamId::levelReset.of (side).at (track);
        // Writes the negation of the current value, so each click is a change, whatever the value
        // was.
        params.setNonAutomatableValue (nullptr, id, ! (bool) params.getNonAutomatableValue (id));
    }
}

void QVTL_LevelsScr::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // Only the bottom label is heard, because it fixes the range. Its absolute value is the range:
    // the labels end at -21, -42 or -84, which give 21, 42 or 84.
    if (index == scaleBottomId)
    {
        levels.setScaleRange ((int) std::llabs ((long long) (int) value));
        return;
    }

    // Slot ids of other sides or other kinds fall through and are ignored.
    const auto& slots = ParamId::levelsSlots.of (side);
    if (slots.contains (index))
        levels.setInternalMeterSlot (index - slots.first, registry.slotBindsHub (value));
}

//==============================================================================
QVTL_LevelsScr::LEVEL_SettingsPanel::ColourSwatchButton::ColourSwatchButton (
    Drak_NodesManager& nodes,
    const juce::NodeEntry& trackEntry)
    : QVTL_PanelColourSwatch (juce::NodeEntry::defaultColour), registry (nodes), entry (trackEntry)
{
    // a track without a node passes id 0, which names no node
    onColourPicked = [this] (juce::uint32 rgb) { registry.setNodeColour (entry.nodeId, rgb | 0xff000000u); };
}

//==============================================================================
namespace
{
// Builds the panel's per-track ids for one side, so that the tracks array can be filled in the
// panel's initialiser list.
std::array<QVTL_LevelsScr::TrackIds, numTracks> tracksOf (int side)
{
    std::array<QVTL_LevelsScr::TrackIds, numTracks> tracks;
    for (int track = 0; track < numTracks; ++track)
        tracks[(size_t) track] = QVTL_LevelsScr::TrackIds::of (side, track);
    return tracks;
}
} // namespace

// tracks is declared before both bindings, so tracks.front() and tracks.back() are ready when the
// bindings are built. The type switch maps index 1 (RMS) to true and back, and any other value
// shows index 0.
QVTL_LevelsScr::LEVEL_SettingsPanel::LEVEL_SettingsPanel (QVTL_LevelsScr& screenToUse,
                                                          Drak_EditorServices& editorToUse)
    : QVTL_SettingsPanelFrame (screenToUse, &editorToUse.getParamsManager(), Look::cardInOutline)
    , screen (screenToUse)
    , editor (editorToUse)
    , tracks (tracksOf (screenToUse.side))
    , typeBinding (
          typeSwitch,
          editorToUse.getParamsManager(),
          tracks.front().rms,
          [] (const QVTL_SettingsSwitch& s) { return juce::var (s.getSelectedIndex() == 1); },
          [] (const juce::var& value, const QVTL_SettingsSwitch&) -> std::optional<int>
          { return (bool) value ? 1 : 0; })
    , scaleBinding (editorToUse.getParamsManager(),
                    tracks.back().scaleLabel,
                    [this] (const juce::var& value) { showScaleBottom (value); })
{
    title = "LEVELS";
    labelColumn = 90.0f;

    for (int track = 0; track < numTracks; ++track)
    {
        // Each row is made with its track index and stored in nameRows before it is set up.
        auto& row = *(nameRows[(size_t) track] = std::make_unique<QVTL_SettingsTextEditor> (track));
        juce::qv::setBareLabelColours (row.label,
                                       QVTL_GuiColours[QVTL_GuiColourId::text],
                                       QVTL_GuiColours[QVTL_GuiColourId::editingText]);
        // Single-click editing, with no double-click editing; losing focus throws away an
        // unfinished edit.
        row.label.setEditable (true, false, true);
        // The placeholder stays and the row stays disabled until the slot binding reports a bound
        // node (see bindTrack).
        row.label.setText (DragAndDropTarget_Meter::placeholderText, juce::dontSendNotification);
        row.setEnabled (false);
        addAndMakeVisible (row);

        // The swatch keeps a reference to entries[track], which the slot binding overwrites in
        // place. A picked colour therefore goes to whichever node the track binds at that moment.
        auto& swatch =
            *(swatches[(size_t) track] =
                  std::make_unique<ColourSwatchButton> (screenToUse.registry, entries[(size_t) track]));
        // The swatch itself is passed to the picker, together with the colour it currently keeps.
        swatch.swatch.onMouseDownFunc = [this, &swatch]
        { editor.openColourPicker (&swatch, swatch.getKeptColour()); };
        addAndMakeVisible (swatch);
    }

    // The switch indices 0, 1 and 2 match the choices that scaleLabelsFor and showScaleBottom use.
    scaleSwitch.setLabels ({ "21", "42", "84" });
    typeSwitch.setLabels ({ "peak", "RMS" });
    // Any change of the switch, whether from a click or from showScaleBottom, rewrites the labels.
    scaleSwitch.onChange = [this] { writeScaleLabels(); };
    // the type is one setting of the side: all eight flags take what track 1's takes
    typeBinding.onWritten = [this] (const juce::var& rms)
    {
        // The loop starts at 1 because track 1's flag is the binding's own parameter, which has
        // already been written.
        for (int track = 1; track < numTracks; ++track)
            typeBinding.writeTo (tracks[(size_t) track].rms, rms);
    };
    addAndMakeVisible (scaleSwitch);
    addAndMakeVisible (typeSwitch);
    rows.push_back ({ "Meter scale on dB", &scaleSwitch, 2.0f });
    rows.push_back ({ "Vertical meter type", &typeSwitch, 1.5f });

    // Each track adds three bindings (name, colour, slot), so the bindings of track t sit at
    // indices 3t to 3t + 2.
    for (int track = 0; track < numTracks; ++track)
        bindTrack (track);

    typeBinding.follow();
    scaleBinding.follow();
    // the names first, then the colours, then the slots, each in track order
    for (int first = 0; first < 3; ++first)
        for (int track = 0; track < numTracks; ++track)
            trackBindings[(size_t) (track * 3 + first)]->follow();
}

QVTL_LevelsScr::LEVEL_SettingsPanel::~LEVEL_SettingsPanel() = default;

void QVTL_LevelsScr::LEVEL_SettingsPanel::bindTrack (int track)
{
    const auto& ids = tracks[(size_t) track];
    auto& row = *nameRows[(size_t) track];
    auto& entry = entries[(size_t) track];

    // Each binding is owned through a unique_ptr, so the reference returned here, and the ones the
    // lambdas capture, stay valid when the vector grows.
    const auto bind = [this] (int id, QVTL_ParamBinding::Show show) -> QVTL_ParamBinding&
    {
        return *trackBindings.emplace_back (
            std::make_unique<QVTL_ParamBinding> (editor.getParamsManager(), id, std::move (show)));
    };

    auto& name = bind (ids.name,
                       [this, track, &row] (const juce::var& value)
                       {
                           // Names are cut to eight characters, so "Overheads" is shown as
                           // "Overhead" in both the row and the bar.
                           const auto text = value.toString().substring (0, 8);
                           row.label.setText (text, juce::dontSendNotification);
                           screen.levels.setTrackName (track, text);
                       });
    // An edit in the row writes back through this track's name binding.
    row.onTextChange = [&name, &row] { name.write (row.getCurrentText()); };

    bind (ids.colour,
          [this, track, &entry] (const juce::var& value)
          {
              // The stored int is read as RGB with the alpha forced to opaque: 0x336699 becomes
              // 0xff336699. The colour is then kept in the entry, the swatch and the bar.
              const auto colour = (juce::uint32) (int) value | 0xff000000u;
              entry.colour = colour;
              swatches[(size_t) track]->showColour (colour);
              screen.levels.setTrackColour (track, juce::Colour (colour));
          });

    bind (ids.slot,
          [&entry, &row] (const juce::var& value)
          {
              // anything but an entry reads as the unbound one
              entry = juce::NodeEntry::fromVar (value);
              // The name row is editable only while the entry names a node.
              row.setEnabled (entry.namesNode());
          });
}

std::array<int, QVTL_LevelsScr::numTracks>
    QVTL_LevelsScr::LEVEL_SettingsPanel::scaleLabelsFor (int choice) noexcept
{
    // The step is 3 dB for choice 0, 6 for choice 1 and 12 for any other. Labels run 0, -step, -2
    // step and so on, so with eight tracks choice 1 gives 0 down to -42. That bottom value matches
    // the switch's "42".
    const auto step = choice == 0 ? 3 : (choice == 1 ? 6 : 12);
    std::array<int, numTracks> labels {};
    for (int track = 0; track < numTracks; ++track)
        labels[(size_t) track] = -step * track;
    return labels;
}

void QVTL_LevelsScr::LEVEL_SettingsPanel::showScaleBottom (const juce::var& value)
{
    // with notification: the switch's handler writes all eight labels for the range chosen
    const auto range = std::llabs ((long long) (int) value);
    // A bottom of 42 selects index 1 and 21 selects index 0. Any other value selects index 2
    // ("84").
    scaleSwitch.setSelectedIndex (range == 42 ? 1 : (range == 21 ? 0 : 2), true);
}

void QVTL_LevelsScr::LEVEL_SettingsPanel::writeScaleLabels()
{
    // A label that already holds its value is left alone: another panel of the side (the shown
    // screen's and a preview's) hears the last label and writes the eight again, so writing
    // unchanged values too would pass them back and forth without end.
    const auto labels = scaleLabelsFor (scaleSwitch.getSelectedIndex());
    for (int track = 0; track < numTracks; ++track)
    {
        const auto id = tracks[(size_t) track].scaleLabel;
        const auto current = params->getNonAutomatableValue (id);
        // A label that is missing, is not an int, or differs from the target is written.
        if (! current.isInt() || (int) current != labels[(size_t) track])
            scaleBinding.writeTo (id, labels[(size_t) track]);
    }
}

void QVTL_LevelsScr::LEVEL_SettingsPanel::resized()
{
    const auto w = getWidth();

    cornerSize = 5.0f;
    // The outline is rebuilt after the corner size is set.
    rebuildOutline();
    titleBar = { 80.0f, 60.0f, (float) w - 160.0f, 40.0f };
    labelColumn = 90.0f;

    scaleSwitch.setBounds (w - 90 - 150, 109, 150, 40);
    typeSwitch.setBounds (w - 90 - 100, scaleSwitch.getBottom() + 9, 100, 40);

    // The width left after the 90 px margins and 35 px of gaps is split into eighths. With a width
    // of 800 that is 585 × 0.125 = 73.125, rounded to 73, so the pitch is 78.
    const auto columnWidth = juce::roundToInt ((float) (w - 2 * 90 - 35) * 0.125f);
    const auto pitch = columnWidth + 5;
    for (int track = 0; track < numTracks; ++track)
    {
        auto& row = *nameRows[(size_t) track];
        row.setBounds (90 + track * pitch, typeSwitch.getBottom() + 70, columnWidth, 40);
        swatches[(size_t) track]->setBounds (row.getX(), row.getBottom() + 4, columnWidth, 40);
    }

    // the card ends 10 px below the swatches
    card = { 70.0f, 10.0f, (float) w - 140.0f, (float) swatches.front()->getBottom() };
}

void QVTL_LevelsScr::LEVEL_SettingsPanel::paint (juce::Graphics& g)
{
    // The frame paints first, so the heading is drawn over it.
    QVTL_SettingsPanelFrame::paint (g);

    // the columns' heading, with no control of its own
    g.setColour (QVTL_GuiColours[QVTL_GuiColourId::text]);
    g.setFont (juce::Font (textHeight));
    // The heading's 40 px-tall box starts 30 px below the type switch, so it ends exactly where
    // the name rows begin, 70 px below it.
    g.drawText (tracksLabel,
                (int) labelColumn,
                typeSwitch.getBottom() + 30,
                juce::roundToInt ((float) getWidth() / 1.5f),
                typeSwitch.getHeight(),
                juce::Justification::centredLeft,
                true);
}
