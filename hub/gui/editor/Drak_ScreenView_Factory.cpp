/*
 * Looks up the screen type's build function in the screen type table; a type without one yields no
 * screen.
 */
#include "Drak_ScreenView.h"

#include "Drak_ScreenTypeTable.h"

std::unique_ptr<juce::Component>
    Drak_ScreenView::createScreen (int screenType, int screenIndex, Drak_EditorServices& editor)
{
    const auto build = Drak_ScreenTypeTable::of (screenType).build;
    return build != nullptr ? build (screenIndex, editor) : nullptr;
}
