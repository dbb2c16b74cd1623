#pragma once

#include "framework/core/QvParamsManager.h"

class Drak_PluginInstance;

/** What the menu bar needs of the window it sits in: the hub processor, and the window's
    meter-chooser panel, which the bar's chooser toggle opens and closes. The hub's editor window
    is the one host.

    Thread contract: message thread only.
*/
class Drak_MenuBarHost
{
public:
    virtual ~Drak_MenuBarHost() = default;

    /** The same signature as the screens' Drak_EditorServices::getProcessor, so the editor's one
        definition serves both. */
    virtual Drak_PluginInstance& getProcessor() const noexcept = 0;

    /** The window's own listener of "IS METER CHOOSER PANEL OPENED": the bar leaves it out when
        it writes the parameter, and tells the window through setChooserOpened instead. */
    virtual juce::QvParamsManager::NonAutomatableParamListener* getChooserParamListener() noexcept = 0;

    /** Shows or hides the meter-chooser panel, sliding it when animate is set. */
    virtual void setChooserOpened (bool opened, bool animate) = 0;
};
