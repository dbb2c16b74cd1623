#pragma once

#include <juce_core/juce_core.h>

/** Replaces a file whole or not at all: the bytes go into a hidden temporary sibling (its name
    holds "_temp"), are flushed to the disk and checked, and only then is the sibling renamed over
    the target. A failed or interrupted write leaves the previous file as it was and no sibling
    behind.

    Any thread; it touches only the files it is given.
*/
namespace AtomicFileWrite
{
/** Returns whether the target now holds exactly the given bytes. */
bool replaceWith (const juce::File& target, const void* data, size_t numBytes);
} // namespace AtomicFileWrite
