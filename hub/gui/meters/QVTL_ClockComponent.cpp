/*
 * Shows one screen's clock as two seven-segment displays beneath a path of captions and outlines.
 * The constructor picks the six parameter ids for the screen, colours both displays and registers
 * as a listener on each id. From then on, nonAutomatableParamValueChanged is the only way data
 * reaches the displays, and each id updates just the display it belongs to. The 12/24-hour choice
 * is cached in formatFlag, so a new time can be formatted without reading the format parameter,
 * while a format change reads back the stored time of day. resized rebuilds the decoration path
 * that paint fills.
 */
#include "QVTL_ClockComponent.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "gui_toolkit/QvDrawing.h"
#include "gui_toolkit/QvEmbeddedFaces.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_PluginInstance.h"

namespace
{
namespace ParamId = Drak_ParamId;

// Pads to at least two digits: 7 gives "07", while 123 stays "123".
juce::String twoDigits (int value) { return juce::String (value).paddedLeft ('0', 2); }

/** A colour parameter counts by its low 24 bits; the display shows it opaque. */
juce::Colour opaqueColour (int argb)
{
    // Whatever alpha the top byte carries is replaced by full opacity, so only the red, green and
    // blue bytes matter.
    return juce::Colour ((juce::uint32) argb).withAlpha ((juce::uint8) 0xff);
}
} // namespace

// Delegates to the manager constructor with the processor's params manager.
QVTL_ClockComponent::QVTL_ClockComponent (Drak_PluginInstance& processor, int screen)
    : QVTL_ClockComponent (processor.getParamsManager(), screen)
{
}

QVTL_ClockComponent::QVTL_ClockComponent (juce::QvParamsManager& manager, int screen)
    : params (manager)
    , colourId (ParamId::clockColour.of (screen))
    , alarmColourId (ParamId::clockAlarmColour.of (screen))
    , alarmId (ParamId::clockAlarm.of (screen))
    , formatId (ParamId::clockTimeFormat.of (screen))
    , timeOfDayId (ParamId::clockData.of (screen))
    , counterId (ParamId::clockCounter.of (screen))
{
    for (auto* display : { &clockDisplay, &sessionDisplay })
    {
        display->setColour (Drak_7SegDisplay::backgroundColourId,
                            QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
        display->setColour (Drak_7SegDisplay::segmentOffColourId, juce::Colours::black);
    }

    // Each listener handle is held in registrations for as long as the component exists.
    registrations = { params.addNonAutomatableParamListener (this, colourId),
                      params.addNonAutomatableParamListener (this, alarmColourId),
                      params.addNonAutomatableParamListener (this, alarmId),
                      params.addNonAutomatableParamListener (this, formatId),
                      params.addNonAutomatableParamListener (this, timeOfDayId),
                      params.addNonAutomatableParamListener (this, counterId) };

    addAndMakeVisible (clockDisplay);
    addAndMakeVisible (sessionDisplay);
}

QVTL_ClockComponent::~QVTL_ClockComponent() = default;

juce::String QVTL_ClockComponent::timeText (int value, bool twentyFourHour)
{
    // The hour sits in bits 8 to 15 and the minute in the low byte: 0x0D05 (3333) gives hour 13,
    // minute 5, which reads "13:05" in 24-hour form and "01:05 PM" in 12-hour form.
    const int hour = (value >> 8) & 0xff, minute = value & 0xff;

    if (twentyFourHour)
        return twoDigits (hour) + ":" + twoDigits (minute);

    // 0 is midnight (12 AM), 12 is noon (12 PM).
    const int hour12 = hour == 0 ? 12 : (hour <= 12 ? hour : hour - 12);
    return twoDigits (hour12) + ":" + twoDigits (minute) + (hour < 12 ? " AM" : " PM");
}

juce::String QVTL_ClockComponent::counterText (int seconds)
{
    seconds = juce::jmax (0, seconds);
    // Negative counts are clamped to 0 first, and hours wrap at 100: 3725 s reads "01:02:05", and
    // 360000 s (100 h) reads "00:00:00".
    return twoDigits ((seconds / 3600) % 100) + ":" + twoDigits ((seconds / 60) % 60) + ":"
           + twoDigits (seconds % 60);
}

void QVTL_ClockComponent::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    if (index == timeOfDayId)
    {
        // Uses the cached formatFlag, which starts at 1 (24-hour) until a format change is
        // notified.
        clockDisplay.setText (timeText ((int) value, formatFlag != 0));
    }
    else if (index == formatId)
    {
        formatFlag = (int) value;
        // The stored time of day is read back, so the display switches format at once instead of
        // waiting for the next time change.
        clockDisplay.setText (timeText (readInt (timeOfDayId), formatFlag != 0));
    }
    else if (index == counterId)
    {
        sessionDisplay.setText (counterText ((int) value));
        repaint();
    }
    else if (index == colourId)
    {
        clockDisplay.setColour (Drak_7SegDisplay::segmentOnColourId, opaqueColour ((int) value));
        // After the clock colour changes, the session display is recoloured from the current alarm
        // flag, since showAlarm picks the clock colour while that flag is true.
        showAlarm ((bool) params.getNonAutomatableValue (alarmId));
    }
    else if (index == alarmColourId)
    {
        sessionDisplay.setColour (Drak_7SegDisplay::segmentOnColourId, opaqueColour ((int) value));
    }
    else if (index == alarmId)
    {
        showAlarm ((bool) value);
    }
}

// Reads the chosen colour parameter back from the manager rather than taking a notified value, so
// any handler can call it.
void QVTL_ClockComponent::showAlarm (bool notDue)
{
    sessionDisplay.setColour (Drak_7SegDisplay::segmentOnColourId,
                              opaqueColour (readInt (notDue ? colourId : alarmColourId)));
}

int QVTL_ClockComponent::readInt (int index) const { return (int) params.getNonAutomatableValue (index); }

void QVTL_ClockComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    // The displays take the upper and lower halves, inset 40 px at each side; a 30 px caption band
    // sits above each one.
    clockDisplay.setBounds (40, 30, w - 80, h / 2 - 44);
    sessionDisplay.setBounds (40, h / 2 + 36, w - 80, h / 2 - 44);

    // Emptied first: a second layout must not leave a second set of captions and outlines.
    decorationPath.clear();

    const auto captionFont =
        juce::Font (juce::qv::EmbeddedFaces::createTypeface ("Lato", "Regular")).withHeight (20.0f);
    const auto justification = juce::Justification::centredBottom;
    // Captions are centred in the middle half of the width: for w = 400 that is x 100 to 300.
    const float quarter = (float) (w / 4), half = (float) (w / 2);
    juce::qv::addTextToPath (decorationPath,
                             captionFont,
                             "REAL-TIME CLOCK",
                             justification,
                             false,
                             quarter,
                             0.0f,
                             half,
                             30.0f,
                             1.0f);
    juce::qv::addTextToPath (decorationPath,
                             captionFont,
                             "SESSION TIMER",
                             justification,
                             false,
                             quarter,
                             (float) (h / 2 + 6),
                             half,
                             30.0f,
                             0.0f);

    // Each frame is stroked into an outline and merged into decorationPath, so paint needs a
    // single fillPath for captions and frames alike.
    const juce::PathStrokeType outline (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (const float top : { 1.0f, (float) (h / 2 + 7) })
    {
        juce::Path frame, stroked;
        // Each frame is h/2 - 13 tall; the upper one starts at y 1 and the lower one at h/2 + 7.
        frame.addRoundedRectangle (1.0f, top, (float) (w - 1), (float) (h / 2 - 13), 30.0f);
        outline.createStrokedPath (stroked, frame);
        decorationPath.addPath (stroked);
    }

    repaint();
}

void QVTL_ClockComponent::paint (juce::Graphics& g)
{
    g.fillAll (QVTL_GuiColours[QVTL_GuiColourId::screenBackground]);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillPath (decorationPath);
}
