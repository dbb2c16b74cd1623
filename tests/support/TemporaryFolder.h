#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace qvtest
{
/** A new folder under the system's temporary folder, named prefix_XXXXXX. CTest starts many
    processes of one binary at once, so the folder is made atomically with a unique name, not
    merely looked up as free. An empty File when it could not be made. */
inline juce::File makeTemporaryFolder (const char* prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "_XXXXXX")
                       .getFullPathName()
                       .toStdString();

    return ::mkdtemp (pattern.data()) != nullptr ? juce::File (pattern) : juce::File();
}
} // namespace qvtest
