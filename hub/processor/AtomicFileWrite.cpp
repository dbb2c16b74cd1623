#include "AtomicFileWrite.h"

namespace AtomicFileWrite
{
bool replaceWith (const juce::File& target, const void* data, size_t numBytes)
{
    constexpr size_t bufferBytes = 16384;

    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile(), bufferBytes);

        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        // flush also syncs the file to the disk; a full disk shows in the status
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace AtomicFileWrite
