/*
 * Holds a vertical-blank attachment that runs the frame step only while the owner is visible.
 */
#include "QvMeterRefresh.h"

namespace juce::qv
{
QvMeterRefresh::QvMeterRefresh (juce::Component& ownerToUse, std::function<void()> frameStep)
    : owner (ownerToUse), step (std::move (frameStep))
{
}

void QvMeterRefresh::update()
{
    // Visibility unchanged since the last call: the attachment already matches it.
    if (owner.isVisible() == attached)
        return;

    attached = owner.isVisible();
    attachment = attached ? juce::VBlankAttachment (&owner, [this] { step(); }) : juce::VBlankAttachment();
}
} // namespace juce::qv
