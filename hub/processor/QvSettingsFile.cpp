#include "QvSettingsFile.h"

#include "AtomicFileWrite.h"
#include "framework/core/QvStateStream.h"

namespace juce
{
JUCE_IMPLEMENT_SINGLETON (QvSettingsFile)

namespace
{
    CriticalSection& overrideLock()
    {
        static CriticalSection lock;
        return lock;
    }

    File& locationOverride()
    {
        static File file;
        return file;
    }
} // namespace

QvSettingsFile::QvSettingsFile() = default;

QvSettingsFile::~QvSettingsFile()
{
    // A change made just before shutdown is still only in memory: write it now.
    if (isUpdatePending())
    {
        cancelPendingUpdate();
        saveNow();
    }

    clearSingletonInstance();
}

File QvSettingsFile::getDefaultLocation()
{
    return File::getSpecialLocation (File::userApplicationDataDirectory)
        .getChildFile ("Quorvane")
        .getChildFile ("QV_Dialrack.qvs");
}

File QvSettingsFile::getLocation()
{
    const ScopedLock sl (overrideLock());
    return locationOverride() == File() ? getDefaultLocation() : locationOverride();
}

void QvSettingsFile::setLocationOverride (const File& file)
{
    const ScopedLock sl (overrideLock());
    locationOverride() = file;
}

void QvSettingsFile::attach()
{
    handleUpdateNowIfNeeded();

    const auto file = getLocation();
    filePath = file.getFullPathName();

    if (file.existsAsFile())
    {
        loadFromFile();
        return;
    }

    file.getParentDirectory().createDirectory();
    tree = ValueTree (treeType);
    saveNow();
}

void QvSettingsFile::loadFromFile()
{
    if (filePath.isEmpty())
        return;

    // The file comes from outside like a host state: its size is checked before a byte is read,
    // and its bytes go through the same checked reader.
    const File file (filePath);
    MemoryBlock bytes;
    const auto size = file.getSize();
    const auto readable = size > 0 && size <= (int64) maxFileBytes && file.loadFileAsData (bytes)
                          && bytes.getSize() == (size_t) size;

    const auto loaded = readable ? QvStateStream::readTree (bytes.getData(), bytes.getSize()) : ValueTree();

    if (loaded.isValid() && loaded.hasType (treeType))
    {
        tree = loaded;
        return;
    }

    // An unreadable or foreign file must not turn into an invalid tree that every later save
    // would write back; keep what is in memory, or start afresh with the defaults.
    Logger::writeToLog ("QV Dialrack: the settings file " + filePath
                        + " could not be read; the settings start from their defaults.");

    if (! tree.isValid())
        tree = ValueTree (treeType);
}

bool QvSettingsFile::saveNow()
{
    if (filePath.isEmpty() || ! tree.isValid())
        return false;

    MemoryOutputStream out;
    tree.writeToStream (out);

    return AtomicFileWrite::replaceWith (File (filePath), out.getData(), out.getDataSize());
}

bool QvSettingsFile::setSetting (const Identifier& name, const var& value)
{
    if (! tree.isValid())
        return false;

    if (const auto* current = tree.getPropertyPointer (name))
        if (current->equalsWithSameType (value))
            return false;

    tree.setProperty (name, value, nullptr);
    triggerAsyncUpdate();
    return true;
}

void QvSettingsFile::handleAsyncUpdate() { saveNow(); }

} // namespace juce
