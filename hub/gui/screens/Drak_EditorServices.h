#pragma once

#include "gui_toolkit/DrakColourPicker.h"

class Drak_PluginInstance;
class Drak_ParamsManager;

/** What a screen needs of the editor window that shows it: the hub it draws, its parameter
    manager, and the window's one colour picker.

    The hub's editor implements it; screens take it instead of the editor, so the screens library
    never includes the editor's (the editor builds the screens, never the other way round). Tests
    hand screens a small implementation of their own.

    Thread contract: message thread only.
*/
class Drak_EditorServices
{
public:
    virtual ~Drak_EditorServices() = default;

    virtual Drak_PluginInstance& getProcessor() const noexcept = 0;
    virtual Drak_ParamsManager& getParamsManager() const noexcept = 0;

    /** Opens the window's colour picker for one caller (null: a picker without a client),
        closing a picker already open. */
    virtual void openColourPicker (DrakColourPicker::Listener* listener, juce::Colour startColour) = 0;
};
