#pragma once

// A hub with the editor's parameter manager and a screen view on it, as the main view holds one:
// laid out at 800 x 480, listening to the shared animator.

#include "QvMessagePump.h"
#include "QvScreenTestSupport.h"

#include "hub/gui/editor/Drak_PluginEditor.h"
#include "hub/gui/editor/Drak_ScreenView.h"
#include "hub/gui/screens/Drak_ScreenInterface.h"
#include "shared_names/ScreenType.h"

#include <memory>

namespace viewtest
{
using namespace screentest;

inline juce::var list (std::initializer_list<int> types)
{
    juce::Array<juce::var> a;
    for (auto t : types)
        a.add (t);
    return a;
}

inline std::vector<int> ints (const juce::var& value)
{
    std::vector<int> out;
    if (const auto* a = value.getArray())
        for (const auto& e : *a)
            out.push_back ((int) e);
    return out;
}

class ViewFixture : public HubFixture
{
protected:
    void TearDown() override { destroyView(); }

    Drak_ScreenView& makeView (int side = 0)
    {
        destroyView();
        view = std::make_unique<Drak_ScreenView> (editor, side, animator);
        animator.addActionListener (view.get());
        view->setBounds (0, 0, 800, 480);
        return *view;
    }

    void destroyView()
    {
        if (view == nullptr)
            return;
        animator.cancelAllAnimations();
        animator.removeActionListener (view.get());
        view.reset();
    }

    /** Shows the list on the left screen, as a preset would. */
    void showList (std::initializer_list<int> types) { set (ParamId::screenMeterTypes.left, list (types)); }

    /** The left screen shows the metronome, with the variants a tile drop reads. */
    void showMetronomeWithVariants (int lufsVariant, int correlationVariant, int vuVariant)
    {
        // back to the quad first: leaving a single VU otherwise waits for its flight home
        set (ParamId::vuVariant.left, 4);
        set (ParamId::vuVariant.right, 4);
        showList ({ 0, 2 });
        set (ParamId::lufsVariant.left, lufsVariant);
        set (ParamId::correlationVariant.left, correlationVariant);
        set (ParamId::vuVariant.left, vuVariant);
    }

    Drak_ScreenInterface* shownScreen() const { return Drak_ScreenView::interfaceOf (view->getScreen()); }

    /** Runs every preview timer the view has pending. */
    void renderPreviews()
    {
        std::vector<int> ids { view->getPreviewTimerId (view->getScreen()),
                               view->getPreviewTimerId (view->getAlternateScreen()) };
        for (int type = 0; juce::qv::isScreenType (type); ++type)
            ids.push_back (~type);

        for (auto id : ids)
            if (id != Drak_ScreenView::dockTimerId && view->isTimerRunning (id))
                view->timerCallback (id);
    }

    // opened as a host opens it, so the hub knows its editor is open
    std::unique_ptr<juce::AudioProcessorEditor> window { hub.createEditorIfNeeded() };
    Drak_PluginEditor& editor = dynamic_cast<Drak_PluginEditor&> (*window);
    juce::QvVBlankComponentAnimator animator;
    std::unique_ptr<Drak_ScreenView> view;
};
} // namespace viewtest
