/*
 * Holds a MessageManagerLock while alive, taking none when no message manager exists or this
 * thread already holds one.
 */
#include "QvHostCallLock.h"

namespace juce
{
QvHostCallLock::QvHostCallLock (Start start)
{
    if (start == Start::locked)
        acquire();
}

QvHostCallLock::~QvHostCallLock() { release(); }

void QvHostCallLock::acquire()
{
    if (lock != nullptr)
        return;

    auto* messageManager = MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return;

    lock = std::make_unique<MessageManagerLock>();
}

void QvHostCallLock::release() noexcept { lock.reset(); }
} // namespace juce
