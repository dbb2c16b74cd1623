/*
 * Draws the strip of screen-type previews and turns clicks on it into parameter writes.
 * setThumbnails is the one place that lays entries out. It fixes the left-to-right order from the
 * list parameter and derives each preview, frame and name rectangle, which entryAt, mouseMove,
 * mouseUp and paint read back. A click writes the type parameter, and the hovered entry's close
 * button rewrites the list parameter. A type change made elsewhere returns through the listener
 * and moves the selection ring.
 */
#include "Drak_MetersDock.h"

#include "gui_toolkit/QVTL_Colours.h"
#include "hub/params/Drak_ParamIds.h"
#include "hub/processor/Drak_ParamsManager.h"
#include "shared_names/ScreenType.h"

#include <algorithm>

Drak_MetersDock::Drak_MetersDock (int typeParameter, int listParameter, Drak_ParamsManager& manager)
    : typeParam (typeParameter), listParam (listParameter), params (manager)
{
    addChildComponent (closeButton);
    closeButton.setAlwaysOnTop (true);
    closeButton.setEnabled (false);
    closeButton.setSize (closeButtonSize, closeButtonSize);

    typeRegistration = params.addNonAutomatableParamListener (this, typeParam);
}

Drak_MetersDock::~Drak_MetersDock() { typeRegistration = {}; }

juce::String Drak_MetersDock::getName (int screenType)
{
    return juce::qv::isScreenType (screenType) ? juce::qv::describe (juce::qv::toScreenType (screenType)).name
                                               : "";
}

void Drak_MetersDock::setThumbnails (const std::unordered_map<int, juce::Image>& newThumbnails)
{
    // The map is ordered, so types that are not on the list follow the listed ones in ascending
    // order.
    thumbnails = std::map<int, juce::Image> (newThumbnails.begin(), newThumbnails.end());

    // Rectangles of types that no longer have a preview are dropped. Every remaining type gets a
    // fresh rectangle below.
    for (auto it = thumbnailRects.begin(); it != thumbnailRects.end();)
        it = thumbnails.count (it->first) == 0 ? thumbnailRects.erase (it) : std::next (it);

    // Left to right in the order of the side's list, each type once.
    order.clear();
    // Repeated types and types without a preview are skipped. Example: the list [5, 2, 5, 9] with
    // previews for 2, 5 and 7 gives the order 5, 2, 7. A value that is not an array adds nothing
    // here.
    const auto list = params.getNonAutomatableValue (listParam);
    if (const auto* types = list.getArray())
        for (const auto& element : *types)
            if (const auto type = (int) element;
                thumbnails.count (type) != 0 && std::find (order.begin(), order.end(), type) == order.end())
                order.push_back (type);

    for (const auto& [type, image] : thumbnails)
        if (std::find (order.begin(), order.end(), type) == order.end())
            order.push_back (type);

    // Each step uses the current preview's own width. Example: previews of 200 x 100 pixels give
    // 100 x 50 rectangles at x 30, 160 and 290, all at y 20.
    for (size_t a = 0; a < order.size(); ++a)
    {
        const auto& image = thumbnails[order[a]];
        const auto w = (float) image.getWidth() * 0.5f, h = (float) image.getHeight() * 0.5f;
        thumbnailRects[order[a]] = { 30.0f + (float) a * (w + 30.0f), 20.0f, w, h };
    }

    frameRects.clear();
    textRects.clear();
    // Frames use the dock's height at the time of this call, and resized does not recompute them.
    // Example: at height 150, the preview at (30, 20, 100, 50) gets the frame (20, 10, 120, 130),
    // and its name gets the 70 px between y 70 and 140.
    const auto dockHeight = (float) getHeight();

    for (const auto& [type, r] : thumbnailRects)
    {
        const juce::Rectangle<float> frame (r.getX() - 10.0f,
                                            r.getY() - 10.0f,
                                            r.getWidth() + 20.0f,
                                            dockHeight - (r.getY() - 10.0f) - 10.0f);
        frameRects[type] = frame;
        textRects[type] = { r.getX() - 10.0f,
                            r.getBottom(),
                            r.getWidth() + 20.0f,
                            frame.getBottom() - r.getBottom() };
    }

    // Until this is set, paint draws only the body and its 4 px bands.
    complete = thumbnailRects.size() == thumbnails.size();
    repaint();
}

juce::Rectangle<float> Drak_MetersDock::getThumbnailRect (int type) const
{
    const auto it = thumbnailRects.find (type);
    return it != thumbnailRects.end() ? it->second : juce::Rectangle<float>();
}

juce::Rectangle<float> Drak_MetersDock::getFrameRect (int type) const
{
    const auto it = frameRects.find (type);
    return it != frameRects.end() ? it->second : juce::Rectangle<float>();
}

juce::Rectangle<float> Drak_MetersDock::getTextRect (int type) const
{
    const auto it = textRects.find (type);
    return it != textRects.end() ? it->second : juce::Rectangle<float>();
}

int Drak_MetersDock::entryAt (juce::Point<float> position) const
{
    // Frames are tested in display order.
    for (auto type : order)
        if (getFrameRect (type).contains (position))
            return type;

    return -1;
}

void Drak_MetersDock::mouseMove (const juce::MouseEvent& e)
{
    const auto type = entryAt (e.getEventRelativeTo (this).position);

    if (type < 0)
    {
        closeButton.onClick = [] {};
        closeButton.setVisible (false);
        closeButton.setEnabled (false);
        return;
    }

    const auto frame = getFrameRect (type);
    closeButton.onClick = [this, type] { removeType (type); };
    // The button is centred on the frame's top-left corner. Example: a frame at (20, 10) with the
    // 24 px button puts the button at (8, -2).
    closeButton.setTopLeftPosition (juce::roundToInt (frame.getX()) - closeButton.getWidth() / 2,
                                    juce::roundToInt (frame.getY()) - closeButton.getHeight() / 2);
    closeButton.setVisible (true);
    closeButton.setEnabled (true);
}

void Drak_MetersDock::removeType (int type)
{
    // type is a copy: replacing the click action ends the closure that called this
    closeButton.onClick = [] {};
    closeButton.setVisible (false);
    closeButton.setEnabled (false);

    const auto list = params.getNonAutomatableValue (listParam);
    const auto* elements = list.getArray();

    // A value that is not an array cannot be filtered, so the list goes back to its default.
    if (elements == nullptr)
    {
        params.setNonAutomatableValue (nullptr, listParam, Drak_ParamsManager::getDefaultValue (listParam));
        return;
    }

    juce::Array<juce::var> remaining (*elements);
    // Walking from the end means remove never skips the element that slides into the freed index,
    // so every occurrence of the type goes.
    for (int i = remaining.size(); --i >= 0;)
        if ((int) remaining.getReference (i) == type)
            remaining.remove (i);

    // The dock's entries stay as they are until setThumbnails runs again.
    params.setNonAutomatableValue (nullptr, listParam, remaining);
}

void Drak_MetersDock::mouseUp (const juce::MouseEvent& e)
{
    const auto relative = e.getEventRelativeTo (this);
    const auto pressed = entryAt (relative.getMouseDownPosition().toFloat());

    // A click counts only when the press and the release fall in the same entry. Dragging off an
    // entry, or between two entries, does nothing.
    if (pressed < 0 || entryAt (relative.position) != pressed)
        return;

    // The write names this dock as its source, and selected is set here directly instead of
    // waiting for the listener callback.
    selected = pressed;
    params.setNonAutomatableValue (this, typeParam, pressed);
    repaint();
}

void Drak_MetersDock::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    juce::ColourGradient
        body (juce::Colour (0xff131413), 0.0f, 0.0f, juce::Colour (0xff101010), 0.0f, H, false);
    body.addColour (0.2, juce::Colour (0xff181818));
    g.setGradientFill (body);
    g.fillAll();

    juce::ColourGradient
        top (juce::Colour (0xaa232323), 0.0f, 0.0f, juce::Colour (0xaa292929), 0.0f, 4.0f, false);
    top.addColour (0.5, juce::Colour (0xaa505050));
    g.setGradientFill (top);
    g.fillRect (0.0f, 0.0f, W, 4.0f);

    juce::ColourGradient
        bottom (juce::Colour (0xaa232323), 0.0f, H - 4.0f, juce::Colour (0xaa292929), 0.0f, H, false);
    bottom.addColour (0.5, juce::Colour (0xaa020202));
    g.setGradientFill (bottom);
    g.fillRect (0.0f, H - 4.0f, W, 4.0f);

    if (! complete)
        return;

    const juce::Colour text (QVTL_GuiColours[QVTL_GuiColourId::text]);
    g.setFont (juce::Font (16.0f));

    for (auto type : order)
    {
        const auto frame = getFrameRect (type);
        const auto thumb = getThumbnailRect (type);

        g.setColour (juce::Colour (0xff0a0a0a));
        g.fillRoundedRectangle (frame, 8.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (frame.expanded (1.5f), 9.5f, 3.0f);
        // This inner rim fades from grey at the frame's top to transparent at its bottom.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff484949),
                                                 0.0f,
                                                 frame.getY(),
                                                 juce::Colour (0x00484949),
                                                 0.0f,
                                                 frame.getBottom(),
                                                 false));
        g.drawRoundedRectangle (frame.reduced (1.0f), 7.0f, 2.0f);

        g.setColour (text);
        g.drawRect (thumb.expanded (0.5f), 0.5f);
        g.drawText (getName (type), getTextRect (type).toNearestInt(), juce::Justification::centred, true);

        if (type == selected)
            g.drawRoundedRectangle (frame.expanded (2.25f), 10.25f, 1.5f);

        if (const auto& image = thumbnails[type]; image.isValid())
            g.drawImage (image, thumb);
    }
}

void Drak_MetersDock::resized() { closeButton.setSize (closeButtonSize, closeButtonSize); }

void Drak_MetersDock::nonAutomatableParamValueChanged (int index, const juce::var& value)
{
    // Only the two screen-type parameter ids move the selection. Any other index is ignored.
    if (index != Drak_ParamId::screenMeterType.left && index != Drak_ParamId::screenMeterType.right)
        return;

    selected = (int) value;
    repaint();
}
