#pragma once

#include "CloseButton.h"

#include "framework/core/QvParamsManager.h"

#include <map>
#include <unordered_map>
#include <vector>

class Drak_ParamsManager;

/** The strip of screen-type thumbnails that a screen view slides up over the bottom of its
    screen: one entry per type on the side's list of shown types (in the list's order), each a
    preview framed with its short name. A click on an entry shows that type on the screen; the
    close button on the hovered entry's corner takes the type off the list (every occurrence).

    Entries are laid out from the previews the view hands over: a preview of w x h pixels takes
    w/2 x h/2 units (the view renders at twice the size), the first at (30, 20) and each next one
    w/2 + 30 to the right; its frame reaches from 10 above it to 10 above the dock's bottom, its
    name sits between the preview and the frame's bottom.

    Thread contract: message thread only.
*/
class Drak_MetersDock
    : public juce::Component
    , public juce::QvParamsManager::NonAutomatableParamListener
{
public:
    static constexpr int closeButtonSize = 24;

    Drak_MetersDock (int typeParam, int listParam, Drak_ParamsManager& params);
    ~Drak_MetersDock() override;

    /** Takes a copy of the previews, lays the entries out and repaints. */
    void setThumbnails (const std::unordered_map<int, juce::Image>& thumbnails);

    /** The short name of a screen type (empty for the intro and for unknown types). */
    juce::String getName (int screenType);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void nonAutomatableParamValueChanged (int index, const juce::var& value) override;

    /** The entries from left to right. */
    const std::vector<int>& getOrder() const noexcept { return order; }
    juce::Rectangle<float> getThumbnailRect (int type) const;
    juce::Rectangle<float> getFrameRect (int type) const;
    juce::Rectangle<float> getTextRect (int type) const;
    int getSelected() const noexcept { return selected; }
    bool isComplete() const noexcept { return complete; }
    CloseButton& getCloseButton() noexcept { return closeButton; }

private:
    /** The entry whose frame holds the point, or -1. */
    int entryAt (juce::Point<float> position) const;
    void removeType (int type);

    const int typeParam, listParam;
    Drak_ParamsManager& params;
    CloseButton closeButton;
    int selected = 0;
    std::map<int, juce::Image> thumbnails;
    std::map<int, juce::Rectangle<float>> thumbnailRects, frameRects, textRects;
    std::vector<int> order;
    bool complete = false;

    juce::QvParamsManager::NonAutomatableListenerHandle typeRegistration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Drak_MetersDock)
};
